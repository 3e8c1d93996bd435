## [a, b] = bench_times_pair (fa, fb, repeats)
## Wall times of fa and of fb (function handles of no arguments), called in
## turn repeats times each after one untimed call of each, so that a change
## in the load of the machine touches both alike; a(r) and b(r) come from
## the same turn r.
function [a, b] = bench_times_pair (fa, fb, repeats)
  result = fa ();
  result = fb ();
  a = b = zeros (repeats, 1);
  for r = 1:repeats
    t0 = tic ();
    result = fa ();
    a(r) = toc (t0);
    t0 = tic ();
    result = fb ();
    b(r) = toc (t0);
  endfor
endfunction
