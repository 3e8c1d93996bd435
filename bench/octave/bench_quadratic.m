## f = bench_quadratic (x): a weighted 5-dimensional quadratic bowl with its
## minimum away from the origin, counting its calls.
function f = bench_quadratic (x)
  global bench_evaluations
  bench_evaluations = bench_evaluations + 1;
  d = x(:).' - [1.5, -0.5, 2, 0.25, -1];
  f = sum ((1:5) .* d .^ 2);
endfunction
