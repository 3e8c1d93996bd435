% SIMPLEXFIT  Minimise a function by the downhill simplex (Nelder-Mead) method.
%
%   x = simplexfit (F, X0)
%   x = simplexfit (F, X0, options)
%   x = simplexfit (F, X0, options, unused, P1, ..., P10)
%
%   simplexfit searches for a minimum of the function F, starting near X0,
%   and returns the best point it found as a 1-by-n row.  The calling form
%   follows the old fmins.
%
%   F    the function: its name as text ('rosen') or a function handle
%        (@(x) sum (x .^ 2)).  It is called as F (x, P1, ..., P10) with x a
%        1-by-n row and must return a scalar; only its first element is
%        used.
%   X0   the start point: n is the larger of its two dimensions and its
%        first n values (column by column) are the start.  The starting
%        simplex is 0.9 * X0 and X0 with one coordinate at a time multiplied
%        by 1.1 (or set to 0.1 where it is 0).  An empty X0 must be 0-by-0.
%   options   a vector, read as far as it goes:
%        options(1)    non-zero: print a trace of every step (default 0)
%        options(2)    coordinate tolerance (default 1e-4)
%        options(3)    function value tolerance (default 1e-4)
%        options(14)   the most function evaluations, truncated toward
%                      zero (default 200 * n; a NaN or a value outside the
%                      32-bit integer range keeps the default)
%        Elements 4 to 13 and beyond 14 are not read.
%   unused    never read; pass [].
%   P1, ..., P10   extra arguments handed to F after x.
%
%   The search stops when every vertex lies within the coordinate
%   tolerance of the best vertex in each coordinate and within the value
%   tolerance of its value, or when the number of function evaluations
%   reaches options(14); it is checked after each step, so up to n+1 more
%   evaluations can be made.  Whether it converged shows only in the trace.
%
%   Units: both tolerances are absolute, not relative: options(2) is in the
%   units of x (each coordinate in its own), options(3) in the unit of F's
%   value.  Scale the problem so that a change of the tolerance means the
%   same in every coordinate.
%
%   Errors, each raised after the two usage lines:
%     "Incorrect number of arguments."   fewer than 2 or more than 14 inputs
%     "Argument 3 must be a vector."     options is empty or a matrix
%     "Argument 1 must be a function name or a function handle."
%     "Argument 2 must be a real double array."   (also "Argument 3 ...")
%       an integer, single, logical, char, complex or sparse X0 or options
%     "Argument 2 must be 0-by-0 when it is empty."   such as zeros (0, 3)
%   An error inside F ends the call with F's own message.
%   An F that gives no value ends it with "The function returned no value."
%
%   Example:
%     rosen = @(x) 100 * (x(2) - x(1)^2)^2 + (1 - x(1))^2;
%     x = simplexfit (rosen, [-1.2 1])           % near [1 1]
%     x = simplexfit (@(x, a) sum ((x - a) .^ 2), [0 0], 0, [], [2 5])
%     simplexfit (@(x) (x - 3) .^ 2, 1, [1 0.001 0.001]);   % with the trace
%
%   See also convfit, fminsearch, optimset.

%!assert (simplexfit (@(x) 100 * (x(2) - x(1)^2)^2 + (1 - x(1))^2, [-1.2 1]), [1 1], 1e-3)
%!assert (simplexfit (@(x, a) sum ((x - a) .^ 2), [0 0], 0, [], [2 5]), [2 5], 1e-3)
%!assert (size (simplexfit (@(x) sum (x .^ 2), ones (2, 3))), [1 3])
%!error <Incorrect number of arguments\.> simplexfit ("F")
%!error <Argument 3 must be a vector\.> simplexfit (@(x) x .^ 2, 1, zeros (2, 3))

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
