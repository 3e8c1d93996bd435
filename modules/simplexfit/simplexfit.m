% SIMPLEXFIT  Minimise a function by the downhill simplex (Nelder-Mead) method.
%
%   x = simplexfit (F, X0)
%   x = simplexfit (F, X0, options)
%   x = simplexfit (F, X0, options, unused, P1, ..., P10)
%   [x, fval, exitflag, output] = simplexfit (...)
%
%   simplexfit searches for a minimum of the function F, starting near X0,
%   and returns the best point it found as a 1-by-n row.  The calling form
%   follows the old fmins; the outputs and the optimset options follow
%   fminsearch.
%
%   F    the function: its name as one row of text ('rosen') or a function
%        handle (@(x) sum (x .^ 2)).  It is called as F (x, P1, ..., P10)
%        with x a 1-by-n row and must return a real numeric scalar (double,
%        single or an integer class, which is converted); text, logical,
%        complex or more than one value is refused.
%   X0   the start point: n is the larger of its two dimensions and its
%        first n values (column by column) are the start.  The starting
%        simplex is 0.9 * X0 and X0 with one coordinate at a time multiplied
%        by 1.1 (or set to 0.1 where it is 0).  Those n values must be
%        finite.  An empty X0 must be 0-by-0.
%   options   one of
%        []            every default (so are zeros (1, 0) and the like);
%        an optimset struct, with these fields (an empty field is the
%                      default; a NaN tolerance too; names in any
%                      case; every other optimset field is accepted and
%                      ignored; a field optimset does not know is refused):
%          TolX         coordinate tolerance (default 1e-4)
%          TolFun       function value tolerance (default 1e-4)
%          MaxFunEvals  the most function evaluations (default 200 * n;
%                       "200*numberOfVariables" as MATLAB writes it is the
%                       default too)
%          MaxIter      the most iterations (default: no cap of its own)
%                       Both counts must be whole numbers >= 1, or Inf for
%                       no cap; 0, a negative or fractional number and NaN
%                       are refused.
%          Display      'off' or 'none' (default), 'notify' (the message
%                       when a cap stopped the search), 'final' (the
%                       message), 'iter' (the trace of every step)
%          FunValCheck  'on': a NaN or Inf value ends the call with an
%                       error; 'off' (default)
%        a vector, as fmins reads it, as far as it goes:
%          options(1)    non-zero: print a trace of every step (default 0)
%          options(2)    coordinate tolerance (default 1e-4; NaN: default)
%          options(3)    function value tolerance (default 1e-4; NaN: default)
%          options(14)   the most function evaluations, a whole number
%                        >= 1 (default 200 * n; 2^31 or more, Inf
%                        included, keeps the default; 0, a negative or
%                        fractional number and NaN are refused)
%          Elements 4 to 13 and beyond 14 are not read.
%   unused    never read; pass [].
%   P1, ..., P10   extra arguments handed to F after x.
%
%   Outputs (each made only when asked for):
%   x         the best point found, a 1-by-n row
%   fval      F at x
%   exitflag  1 the tolerances stopped the search; 0 the cap (MaxFunEvals
%             or MaxIter) did; -1 F was not finite (NaN, Inf or -Inf) at
%             any vertex, so no point was a minimum: x and fval are then
%             NaN.  A vertex of finite value is enough for a result.
%   output    a struct: iterations, funcCount (evaluations of F, the
%             starting simplex's n+1 included), algorithm, message (what
%             ended the search, in one sentence)
%
%   The search stops when every vertex lies within the coordinate
%   tolerance of the best vertex in each coordinate and within the value
%   tolerance of its value, or when a cap is reached; both are checked
%   after each step, so up to n+1 more evaluations than MaxFunEvals can be
%   made.  Check exitflag: a search that the cap stopped may be far from a
%   minimum.
%
%   Units: both tolerances are absolute, not relative: TolX is in the units
%   of x (each coordinate in its own), TolFun in the unit of F's value.
%   Scale the problem so that a change of the tolerance means the same in
%   every coordinate.
%
%   Ctrl-C: in Octave it ends the search before the next evaluation, with
%   the error "Interrupted (Ctrl-C): no result.".
%
%   Errors (identifiers curvetools:simplexfit:<reason>), each raised after
%   the two usage lines:
%     "Incorrect number of arguments."   fewer than 2 or more than 14 inputs
%     "At most four outputs: [x, fval, exitflag, output]."
%     "Argument 3 must be a vector."     options is a matrix
%     "Argument 1 must be a function name or a function handle."
%     "Argument 1 must be one row of text when it is a name."
%     "Argument 2 must be a real double array."   (also "Argument 3 ...")
%       an integer, single, logical, char, complex or sparse X0 or options
%     "Argument 2 must be 0-by-0 when it is empty."   such as zeros (0, 3)
%     "Argument 2 must hold finite values (no NaN or Inf)."
%     "Unknown option field 'NAME': optimset does not know it."
%     "Option 'NAME' must be ..."        a value of the wrong kind (NAME is
%                                        options(14) for the vector's cap)
%   Raised without the usage lines:
%     "The function must return a real numeric scalar (...)."
%     "The function returned NaN or Inf, and FunValCheck is on."
%     "The function returned no value."
%     "Interrupted (Ctrl-C): no result."
%   An error inside F ends the call with F's own message.
%
%   Example:
%     rosen = @(x) 100 * (x(2) - x(1)^2)^2 + (1 - x(1))^2;
%     x = simplexfit (rosen, [-1.2 1])           % near [1 1]
%     [x, fval, exitflag, output] = simplexfit (rosen, [-1.2 1], ...
%                                     optimset ("TolX", 1e-10, "TolFun", 1e-10))
%     [x, fval, exitflag] = simplexfit (rosen, [-1.2 1], optimset ("MaxFunEvals", 50))
%                                                % exitflag 0: the cap stopped it
%     x = simplexfit (@(x, a) sum ((x - a) .^ 2), [0 0], [], [], [2 5])
%     simplexfit (@(x) (x - 3) .^ 2, 1, [1 0.001 0.001]);   % with the trace
%
%   See also convfit, fminsearch, optimset.

%!assert (simplexfit (@(x) 100 * (x(2) - x(1)^2)^2 + (1 - x(1))^2, [-1.2 1]), [1 1], 1e-3)
%!assert (simplexfit (@(x, a) sum ((x - a) .^ 2), [0 0], 0, [], [2 5]), [2 5], 1e-3)
%!assert (size (simplexfit (@(x) sum (x .^ 2), ones (2, 3))), [1 3])
%!error <Incorrect number of arguments\.> simplexfit ("F")
%!error <Argument 3 must be a vector\.> simplexfit (@(x) x .^ 2, 1, zeros (2, 3))
%!test
%! [x, fval, exitflag, output] = simplexfit (@(x) (x - 3) .^ 2, 1);
%! assert ([x, fval, exitflag], [3, 0, 1], 1e-6);
%! assert (isfield (output, {"iterations", "funcCount", "algorithm", "message"}), true (1, 4));
%!test
%! [~, ~, exitflag, output] = simplexfit (@(x) (x - 3) .^ 2, 1, optimset ("MaxFunEvals", 5));
%! assert (exitflag, 0);
%! assert (! isempty (strfind (output.message, "cap")));
%!assert (simplexfit (@(x) (x - 3) .^ 2, 1, []), simplexfit (@(x) (x - 3) .^ 2, 1))
%!error <Unknown option field 'Bogus'> simplexfit (@(x) x .^ 2, 1, struct ("Bogus", 1))

%!demo
%! ## The minimum of the Rosenbrock function from the usual start point,
%! ## on contours of the function's logarithm.  Drawn off screen where there is
%! ## no display.
%! rosen = @(x) 100 * (x(2) - x(1)^2)^2 + (1 - x(1))^2;
%! x = simplexfit (rosen, [-1.2 1]);
%! [u, v] = meshgrid (linspace (-2, 2, 81), linspace (-1, 3, 81));
%! f = 100 * (v - u .^ 2) .^ 2 + (1 - u) .^ 2;
%! figure ("visible", merge (have_window_system (), "on", "off"));
%! contour (u, v, log10 (f + 0.01), 20);
%! hold on;
%! h = plot (-1.2, 1, "ks", x(1), x(2), "r*", "markersize", 10);
%! hold off;
%! legend (h, "start", "minimum found");
%! xlabel ("x(1)");
%! ylabel ("x(2)");
%! title (sprintf ("simplexfit: from [-1.2 1] to [%.4f %.4f]", x));
