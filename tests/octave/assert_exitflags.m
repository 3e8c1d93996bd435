## assert_exitflags (CALLS): each row of CALLS, {function handle, exitflag},
## must give that exitflag as its third output, and NaN in all of its first
## two exactly when the exitflag is -1.  Failures name the row.
function assert_exitflags (calls)
  for k = 1:rows (calls)
    [x, fval, exitflag] = calls{k, 1} ();
    assert ({k, exitflag}, {k, calls{k, 2}});
    assert ({k, all(isnan([x, fval]))}, {k, exitflag == -1});
  endfor
endfunction
