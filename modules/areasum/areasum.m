% AREASUM  Trapezoid-rule area under sampled curves.
%
%   area = areasum (x, y)
%   area = areasum (x, y, weight)
%
%   areasum (x, y) integrates the curve y, sampled at the positions x, by the
%   trapezoid rule.  x is a vector of n sample positions, taken in the order
%   given (they need not ascend: a step back adds a negative area).
%   y is a vector of n values (x and y may be rows or columns), or an n-by-c
%   matrix whose columns are c curves sampled at x; x must then be a column.
%   The result is a 1-by-c row, one area per column.
%
%   areasum (x, y, weight) multiplies every sample by its weight before
%   integrating.  y is a vector of n values, or a c-by-n matrix whose ROWS
%   are the curves; x then has n rows.  weight holds the n weights (with a
%   matrix y: n rows, only the first column is read).  The result is a
%   c-by-1 column, one area per row.
%
%   An empty x or y gives 0, and so does a single sample.
%
%   Units: an area is in the unit of y times the unit of x, such as
%   kBq/mL * min for a curve in kBq/mL sampled at times in minutes.  To
%   compare areas, sample every curve at times in the same unit.
%
%   Errors, each raised after the usage text:
%     "Incorrect number of input arguments!"      not 2 or 3 inputs
%     "X must be a vector."                       x is a matrix
%     "X and Y must be vectors of the same length."
%     "X must be a column vector if Y is a matrix."
%     "X and Y must have the same number of rows."
%     "Number of X rows must equal number of Y columns
%      if a weight was given."
%     "Number of Y columns must equal number of Weight rows."
%     "Weight must hold one value for each sample."   fewer than n weights
%     "X must be a real double array." (or Y, Weight): an integer, single,
%       logical, char, complex or sparse argument is refused, not read as
%       doubles.
%   and, without the usage text, when memory cannot hold the result:
%     "Out of memory for the result (one area per curve of Y)."
%
%   Example:
%     x = 0:0.5:4;
%     areasum (x, x .^ 2)                    % 21.5 (the exact area is 64/3)
%     areasum ([0; 1; 2], [1 0; 1 1; 1 2])   % [2 2], one area per column
%     areasum ([0; 1; 2], [1 1 1; 0 1 2], [1; 1; 2])   % [2.5; 3], weighted rows
%
%   See also spanmean, convfit, trapz, cumtrapz.

%!assert (areasum (0:0.5:4, (0:0.5:4) .^ 2), 21.5)
%!assert (areasum ([0; 1; 2], [1 0; 1 1; 1 2]), [2 2])
%!assert (areasum ([0; 1; 2], [1 1 1; 0 1 2], [1; 1; 2]), [2.5; 3])
%!assert (areasum ([], [1 2]), 0)
%!error <X must be a vector\.> areasum (ones (2), [1 2])
%!error <X must be a real double array\.> areasum (int32 ([0 1 2]), [1 1 1])

%!demo
%! ## The area under a sampled curve: the trapezoids between the samples
%! ## against the curve itself.  Drawn off screen where there is no display.
%! t = 0:4;                                 # minutes
%! y = t .^ 2;                              # kBq/mL
%! a = areasum (t, y);                      # kBq/mL * min
%! figure ("visible", merge (have_window_system (), "on", "off"));
%! tt = linspace (0, 4, 201);
%! plot (tt, tt .^ 2, "b-", t, y, "ro-");
%! legend ("the curve", "the trapezoids' tops", "location", "northwest");
%! xlabel ("time (min)");
%! ylabel ("value (kBq/mL)");
%! title (sprintf ("areasum: %g kBq/mL min (exact: %.4f)", a, 64 / 3));
