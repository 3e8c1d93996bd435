## f = bench_rosenbrock (x): Rosenbrock's function, counting its calls.
function f = bench_rosenbrock (x)
  global bench_evaluations
  bench_evaluations = bench_evaluations + 1;
  f = 100 * (x(2) - x(1) ^ 2) ^ 2 + (1 - x(1)) ^ 2;
endfunction
