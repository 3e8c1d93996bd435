## simplexfit's fminsearch forms in Octave: the four outputs,
## [] and optimset structs as options, Display and FunValCheck, the tests
## of fminsearch that do not depend on its own simplex; and the faults that
## were mended, each named.

%!function kb = resident_kb ()
%!  status = fileread ("/proc/self/status");
%!  kb = str2double (regexp (status, 'VmRSS:\s*(\d+)', 'tokens', 'once'){1});
%!endfunction

## Counts its calls; on its 2,000th and its last planned call it records the
## process's resident memory.
%!function v = counted_bowl (x, last)
%!  persistent calls = 0;
%!  global curvetools_rss
%!  if (isempty (x))
%!    calls = 0;
%!    v = 0;
%!    return;
%!  endif
%!  calls++;
%!  if (calls == 2000 || calls == last)
%!    curvetools_rss(end+1) = resident_kb ();
%!  endif
%!  v = sum (x .^ 2);
%!endfunction

%!function v = nested_outer (x)
%!  ## The inner fit has no trace; its result (near 1) times 0 adds nothing.
%!  v = (x - 3) .^ 2 + 0 * simplexfit (@(y) (y - 1) .^ 2, 0.5);
%!endfunction
%!function v = plain_outer (x)
%!  v = (x - 3) .^ 2 + 0;
%!endfunction

## The four outputs.
%!test
%! [x, fval, exitflag, output] = simplexfit (@(x) (x - 3) .^ 2, 1);
%! assert (x, 3, 1e-3);
%! assert (fval, 0, 1e-6);
%! assert (exitflag, 1);
%! assert (fieldnames (output), {"iterations"; "funcCount"; "algorithm"; "message"});
%! assert (output.iterations > 0 && output.funcCount > output.iterations);
%! assert (output.algorithm, "Nelder-Mead simplex direct search");
%! assert (! isempty (strfind (output.message, "tolerances")));
%! ## fval is the function at x.
%! assert (fval, (x - 3) .^ 2);
%!test
%! ## The first output alone is the old result, bit for bit.
%! f = @(x) 100 * (x(2) - x(1)^2)^2 + (1 - x(1))^2;
%! [x, fval] = simplexfit (f, [-1.2 1]);
%! assert (x, simplexfit (f, [-1.2 1]));
%! assert (fval, f (x));

## The cap: exitflag 0, and the message says so.
%!test
%! [x, fval, exitflag, output] = simplexfit (@(x) (x - 3) .^ 2, 1, optimset ("MaxFunEvals", 5));
%! assert (exitflag, 0);
%! assert (output.funcCount >= 5 && output.funcCount <= 5 + 2);
%! assert (! isempty (regexp (output.message, "cap stopped.*MaxFunEvals = 5")));
%!test
%! [x, fval, exitflag, output] = simplexfit (@(x) (x - 3) .^ 2, 1, optimset ("MaxIter", 3));
%! assert ([exitflag, output.iterations], [0, 3]);
%! assert (! isempty (strfind (output.message, "MaxIter = 3")));

## [] is every default, and the extra arguments keep their place.
%!test
%! f = @(x) 100 * (x(2) - x(1)^2)^2 + (1 - x(1))^2;
%! assert (simplexfit (f, [-1.2 1], []), simplexfit (f, [-1.2 1]));
%! assert (simplexfit (f, [-1.2 1], zeros (1, 0)), simplexfit (f, [-1.2 1]));
%! g = @(x, a, b) sum ((x - a) .^ 2) + b;
%! assert (simplexfit (g, [0 0], [], [], [2 5], 7), simplexfit (g, [0 0], 0, [], [2 5], 7));
%! assert (simplexfit (g, [0 0], optimset ("TolX", 1e-4), "never read", [2 5], 7), ...
%!         simplexfit (g, [0 0], 0, [], [2 5], 7));

## Tighter tolerances, a tighter optimum.
%!test
%! f = @(x) 100 * (x(2) - x(1)^2)^2 + (1 - x(1))^2;
%! [x1, f1] = simplexfit (f, [-1.2 1]);
%! [x2, f2] = simplexfit (f, [-1.2 1], optimset ("TolX", 1e-10, "TolFun", 1e-10));
%! assert (f2 < f1 / 1000);
%! assert (norm (x2 - [1 1]) < norm (x1 - [1 1]));
%! assert (x2, [1 1], 1e-8);

## A struct with every optimset field, most of them empty, as MATLAB makes
## it, with MATLAB's default texts; field names in any case.
%!test
%! names = [fieldnames(optimset ())', {"ActiveConstrTol", "Algorithm", "DerivativeCheck", ...
%!          "Diagnostics", "DiffMaxChange", "DiffMinChange", "GradConstr", "HessMult", ...
%!          "Hessian", "LargeScale", "MaxTime", "ObjectiveLimit", "PlotFcns", "TolCon", ...
%!          "UseParallel", "TypicalX"}];
%! s = cell2struct (cell (numel (names), 1), names, 1);
%! s.MaxFunEvals = "200*numberofvariables";
%! s.MaxIter = "200*numberOfVariables";
%! s.Display = "off";
%! s.FunValCheck = "off";
%! f = @(x) (x - 3) .^ 2;
%! assert (simplexfit (f, 1, s), simplexfit (f, 1));
%! s.TolX = 1e-8;
%! s.TolFun = 1e-8;
%! assert (simplexfit (f, 1, s), simplexfit (f, 1, optimset ("TolX", 1e-8, "TolFun", 1e-8)));
%! assert (simplexfit (f, 1, struct ("tolx", 1e-8, "TOLFUN", 1e-8)), simplexfit (f, 1, s));

## Unknown fields and wrong values are refused, by name.
%!error <Unknown option field 'Bogus'> simplexfit (@(x) x .^ 2, 1, struct ("TolX", 1, "Bogus", 2))
%!error <Option 'TolX' must be a real number> simplexfit (@(x) x .^ 2, 1, struct ("TolX", "small"))
%!error <Option 'Display' must be> simplexfit (@(x) x .^ 2, 1, struct ("Display", "loud"))
%!error <Option 'FunValCheck' must be 'on' or 'off'> simplexfit (@(x) x .^ 2, 1, struct ("FunValCheck", 1))
%!error <Option 'MaxFunEvals' must be a count> simplexfit (@(x) x .^ 2, 1, struct ("MaxFunEvals", "many"))
%!error <1-by-1 struct> simplexfit (@(x) x .^ 2, 1, struct ("TolX", {1, 2}))

## The tests of fminsearch that do not depend on its own simplex: the
## start point's values as a row, extra arguments after the fourth input.
%!assert (simplexfit (@sin, 3, optimset ("MaxIter", 30)), 3 * pi / 2, 1e-4)
%!test
%! c = 1.5;
%! assert (simplexfit (@(x) x(1) .^ 2 + c * x(2) .^ 2, [1; 1]), [0 0], 1e-4);
%!test
%! c = 1.5;
%! assert (simplexfit (@(x, c) x(1) .^ 2 + c * x(2) .^ 2, [1; 1], [], [], c), [0 0], 1e-4);
%!test
%! [x, fval, exitflag, output] = simplexfit (@(x) x ^ 2, 1, optimset ("Display", "none"));
%! assert (isfield (output, {"iterations", "funcCount", "algorithm", "message"}), true (1, 4));
%! assert ([x, fval, exitflag], [0, 0, 1], 1e-4);
%!error <FunValCheck is on> simplexfit (@(x) NaN, 1, optimset ("FunValCheck", "on"))
%!error <FunValCheck is on> simplexfit (@(x) Inf, 1, optimset ("FunValCheck", "on"))
%!error <real numeric scalar> simplexfit (@(x) 1i, 1, optimset ("FunValCheck", "on"))
%!test
%! ## FunValCheck off (the default): NaN and Inf are values like others.
%! assert (simplexfit (@(x) merge (x > 2, Inf, (x - 1) .^ 2), 1.5, optimset ("FunValCheck", "off")), 1, 1e-3);

## Display: 'iter' is the trace of options(1) = 1, 'final' the message,
## 'notify' the message only when the cap stopped the search, 'off' nothing.
%!test
%! f = @(x) (x - 3) .^ 2;
%! iter = evalc ("simplexfit (f, 1, optimset ('Display', 'iter', 'TolX', 1e-3, 'TolFun', 1e-3));");
%! assert (iter, evalc ("simplexfit (f, 1, [1 1e-3 1e-3]);"));
%! [~, ~, ~, output] = simplexfit (f, 1);
%! assert (evalc ("simplexfit (f, 1, optimset ('Display', 'final'));"), [output.message "\n"]);
%! assert (evalc ("simplexfit (f, 1, optimset ('Display', 'notify'));"), "");
%! [~, ~, ~, output] = simplexfit (f, 1, optimset ("MaxFunEvals", 5));
%! assert (evalc ("simplexfit (f, 1, optimset ('Display', 'notify', 'MaxFunEvals', 5));"), [output.message "\n"]);
%! assert (evalc ("simplexfit (f, 1, optimset ('Display', 'off'));"), "");

## A function that is NaN everywhere once gave 0.9 times
## the start point as if it were a fit.  No point is a minimum: NaN, -1.
%!test
%! assert (simplexfit (@(x) NaN, [4 5]), [NaN NaN]);
%! [x, fval, exitflag, output] = simplexfit (@(x) NaN, [4 5]);
%! assert ({x, fval, exitflag}, {[NaN NaN], NaN, -1});
%! assert (! isempty (strfind (output.message, "not finite (NaN or Inf) at any vertex")));

## A NaN tolerance stopped the fit at once; it is the
## default, as a NaN cap already was.
%!test
%! f = @(x) 100 * (x(2) - x(1)^2)^2 + (1 - x(1))^2;
%! assert (simplexfit (f, [-1.2 1], [0 NaN NaN]), simplexfit (f, [-1.2 1]));
%! assert (simplexfit (f, [-1.2 1], optimset ("TolX", NaN, "TolFun", NaN)), simplexfit (f, [-1.2 1]));

## Text was taken as its character code (97 for "abc"),
## a char matrix as a name gave "function '' not found"; both are refused.
## Other numeric classes are converted.
%!error <real numeric scalar> simplexfit (@(x) "abc", 1)
%!error <real numeric scalar> simplexfit (@(x) [x x], 1)
%!error <real numeric scalar> simplexfit (@(x) true, 1)
%!error <real numeric scalar> simplexfit (@(x) {x}, 1)
%!error <real numeric scalar> simplexfit (@(x) [], 1)
%!error <one row of text> simplexfit (["su"; "mm"], 1)
%!error <one row of text> simplexfit ("", 1)
%!assert (simplexfit (@(x) single ((x - 3) .^ 2), 1), 3, 1e-3)
%!assert (simplexfit (@(x) int32 (1000 * abs (x - 3)), 1, [0 1e-4 1]), 3, 1e-2)

## With the trace on and func2str shadowed by a function
## that returns nothing, Octave crashed (the module read a null result).
## Now the trace names the handle plainly; a func2str that fails ends the
## call with its own error.
%!function printed = trace_with_func2str (body)
%!  folder = tempname ();
%!  mkdir (folder);
%!  fid = fopen (fullfile (folder, "func2str.m"), "w");
%!  fprintf (fid, "%s\n", body);
%!  fclose (fid);
%!  f = @(x) (x - 3) .^ 2;
%!  warning ("off", "Octave:shadowed-function", "local");
%!  addpath (folder);
%!  unwind_protect
%!    printed = evalc ("x = simplexfit (f, 1, [1 1e-3 1e-3]);");
%!    assert (x, 3, 1e-2);
%!  unwind_protect_cleanup
%!    rmpath (folder);
%!    delete (fullfile (folder, "func2str.m"));
%!    rmdir (folder);
%!  end_unwind_protect
%!endfunction
%!test
%! printed = trace_with_func2str ("function varargout = func2str (varargin)\nend");
%! assert (! isempty (strfind (printed, "   Function name : (a function handle that func2str does not name)\n")));
%!test
%! printed = trace_with_func2str ("function varargout = func2str (varargin)\n  varargout = {3};\nend");
%! assert (! isempty (strfind (printed, "(a function handle that func2str does not name)")));
%!error <called with too many outputs> trace_with_func2str ("function func2str (varargin)\nend")

## A nested simplexfit (the user's function calling
## simplexfit) once switched off the outer call's trace.  The outer trace
## must be the same, step for step, as without the inner call.
%!test
%! nested = strsplit (evalc ("a = simplexfit ('nested_outer', 1, [1 1e-3 1e-3]);"), "\n");
%! plain = strsplit (evalc ("b = simplexfit ('plain_outer', 1, [1 1e-3 1e-3]);"), "\n");
%! assert (a, b);
%! named = ! cellfun (@isempty, strfind (nested, "Function name"));
%! assert (nested(! named), plain(! named));
%! assert (sum (! cellfun (@isempty, strfind (nested, "Terminated after"))), 1);

## Each result of the function was kept until the call
## ended, some 170 bytes an evaluation.  100,000 evaluations in one call
## must leave the resident memory flat while the call runs.
%!test
%! if (exist ("/proc/self/status", "file"))
%!   global curvetools_rss
%!   curvetools_rss = [];
%!   counted_bowl ([], 0);
%!   last = 100000;
%!   never = optimset ("MaxFunEvals", last, "TolX", 0, "TolFun", -1);
%!   [~, ~, exitflag, output] = simplexfit (@(x) counted_bowl (x, last), [1 2 3], never);
%!   assert (exitflag, 0);
%!   assert (numel (curvetools_rss), 2);
%!   growth = curvetools_rss(2) - curvetools_rss(1);
%!   assert (growth < 4096, sprintf ("resident memory grew by %d kB during the call", growth));
%!   clear -global curvetools_rss
%! endif
