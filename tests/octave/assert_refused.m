## assert_refused (CALLS): each row of CALLS, {function handle, identifier},
## must end with that identifier (what it prints is swallowed); a call that
## is accepted fails too.  Failures name the row.
function assert_refused (calls)
  for k = 1:rows (calls)
    try
      evalc ("calls{k, 1} ();");
      error ("call %d was accepted", k);
    catch err
      assert ({k, err.identifier}, {k, calls{k, 2}});
    end_try_catch
  endfor
endfunction
