## seconds = bench_time (fn, repeats, warm = true)
## Wall times (a column, one per repeat) of repeats calls of fn (a function handle of no
## arguments that returns one value), measured with tic and toc; when warm
## is true, after one call that is not timed (it loads the module and warms
## the caches).
function seconds = bench_time (fn, repeats, warm = true)
  if (warm)
    result = fn ();
  endif
  times = zeros (repeats, 1);
  for r = 1:repeats
    t0 = tic ();
    result = fn ();
    times(r) = toc (t0);
  endfor
  seconds = times;
endfunction
