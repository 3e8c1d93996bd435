## [value, evaluations] = bench_counted (fn)
## Calls fn (a function handle of no arguments) with the evaluation counter
## of the benchmark objectives cleared, and returns fn's result together with
## the number of objective calls that it made.
function [value, evaluations] = bench_counted (fn)
  global bench_evaluations
  bench_evaluations = 0;
  value = fn ();
  evaluations = bench_evaluations;
endfunction
