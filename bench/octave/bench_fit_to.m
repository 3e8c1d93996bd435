## [seconds, evaluations, best] = bench_fit_to (cost, x0, target, cap)
## Runs fminsearch on cost (a handle of one point) from x0 until an
## evaluation reaches target or less, or cap evaluations have been made, or
## 500 evaluations in a row have not lowered the best cost by a millionth
## (a simplex that has stalled short of the target): the time of a full fit
## that ends at the cost another fit reached.
## Returns the wall time, the evaluations made and the lowest cost seen.
## Its tolerances are tiny, so that only the target or the cap stops it.
function [seconds, evaluations, best] = bench_fit_to (cost, x0, target, cap)
  global bench_fit
  bench_fit = struct ("cost", cost, "target", target, "count", 0, "best", Inf, "since", 0);
  opts = optimset ("MaxFunEvals", cap, "MaxIter", cap, "TolX", 1e-12, "TolFun", 1e-12,
                   "Display", "off");
  t0 = tic ();
  try
    fminsearch (@until_target, x0, opts);
  catch err
    if (! any (strcmp (err.identifier, {"bench:reached", "bench:stalled"})))
      rethrow (err);
    endif
  end_try_catch
  seconds = toc (t0);
  evaluations = bench_fit.count;
  best = bench_fit.best;
endfunction

function v = until_target (q)
  global bench_fit
  v = bench_fit.cost (q);
  bench_fit.count += 1;
  if (v < bench_fit.best * (1 - 1e-6))
    bench_fit.since = bench_fit.count;
  endif
  if (v < bench_fit.best)
    bench_fit.best = v;
  endif
  if (v <= bench_fit.target)
    error ("bench:reached", "target reached");
  endif
  if (bench_fit.count - bench_fit.since >= 500)
    error ("bench:stalled", "stalled");
  endif
endfunction
