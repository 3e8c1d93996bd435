## [a, b] = bench_time_pair (fa, fb, repeats)
## Median wall times of fa and of fb (function handles of no arguments),
## called in turn repeats times each after one untimed call of each, so that
## a change in the load of the machine touches both alike.
function [a, b] = bench_time_pair (fa, fb, repeats)
  result = fa ();
  result = fb ();
  times = zeros (repeats, 2);
  for r = 1:repeats
    t0 = tic ();
    result = fa ();
    times(r, 1) = toc (t0);
    t0 = tic ();
    result = fb ();
    times(r, 2) = toc (t0);
  endfor
  a = median (times(:, 1));
  b = median (times(:, 2));
endfunction
