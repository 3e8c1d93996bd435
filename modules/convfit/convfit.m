% CONVFIT  Fit the three parameters of a convolution model to frame values.
%
%   p = convfit (x0, input, times, measured, starts, lengths)
%
%   Fits p = [p0 p1 p2] of the model curve
%
%     m(i) = p0 * h * sum_{j=1..i} input(j) * exp (-p1 * times(i-j+1))
%            + p2 * input(i)
%
%   to measured frame values by the downhill simplex (Nelder-Mead) method:
%   the model curve is averaged over each frame and the sum of squared
%   differences from the measured values is minimised.  h = times(2) -
%   times(1); the samples are taken as equally spaced by that first gap.
%
%   Arguments (vectors may be rows or columns; all must be real doubles):
%     x0        start point, at least three values [p0 p1 p2]; values
%               after the third take no part in the model
%     input     input curve, one value for each sample time
%     times     sample times, ascending and equally spaced, at least two
%     measured  measured frame values, at most one for each frame
%     starts    frame start times, in ascending order
%     lengths   frame lengths, one for each frame start
%
%   The result is a 1-by-n row, n the length of x0: the best point found.
%   p2 never comes back negative: every point the fit looks at has its
%   third coordinate raised to 0 if it is below.  So start with p2 >= 0:
%   from a negative p2 every starting vertex lands on p2 = 0, and the fit
%   cannot leave that plane.
%
%   Units: times, starts and lengths must be in one unit of time (all in
%   minutes, say), and input and measured in one unit of value.  p1 and
%   p0 are then per that unit of time (1/min), p2 has no unit, and the
%   model curve is in the unit of the input.
%
%   Things to know:
%   - The kernel uses the ABSOLUTE sample times: exp (-p1 * times(k)), not
%     exp (-p1 * (times(k) - times(1))).  With times starting at t0 > 0 the
%     convolved part carries the factor exp (-p1 * t0).
%   - The fit stops when every vertex of the simplex lies within 1.0 of the
%     best one in each coordinate and in the sum of squares, or after about
%     600 evaluations of the model.  These tolerances are fixed and coarse:
%     scale the data so that a change of 1.0 in the sum of squares is small
%     (frame values in the thousands, say), and start near the answer: a
%     fit that needs more than about 600 evaluations stops where it is.
%   - A frame that lies outside the sample times counts as a mean of 0.
%     A frame that covers the samples only in part is averaged over the
%     part it covers.
%
%   Errors, each raised after the usage text:
%     "Incorrect number of arguments."                   not six inputs
%     "Start point must hold at least three values (p0, p1, p2)."
%     "Sample times must hold at least two values."
%     "Input samples must hold one value for each sample time."
%     "Frame lengths must hold one value for each frame start."
%     "Measured values must not outnumber the frames."
%     "Start point must be a real double array." (or Input samples, Sample
%       times, Measured values, Frame starts, Frame lengths): an integer,
%       single, logical, char, complex or sparse argument is refused.
%     "Out of memory!"                                   no usage text
%
%   Example:
%     t = 0:59;                              % minutes, spacing 1
%     b = 10000 * t .* exp (-t / 3);         % input curve, values in the thousands
%     starts = [0 2 4 6 10 15 20 30 40 50];
%     lengths = diff ([starts 59]);
%     m = 0.3 * conv (b, exp (-0.1 * t))(1:60) + 0.05 * b;   % p = [0.3 0.1 0.05]
%     y = arrayfun (@(s, l) trapz (s:s+l, m(s+1:s+l+1)) / l, starts, lengths);
%     p = convfit ([0.2 0.2 0.1], b, t, y, starts, lengths)
%                                            % close to [0.3 0.1 0.05]
%
%   See also simplexfit, spanmean, areasum, fminsearch, conv.

%!shared t, b, starts, lengths, y
%! t = 0:59;
%! b = 10000 * t .* exp (-t / 3);
%! starts = [0 2 4 6 10 15 20 30 40 50];
%! lengths = diff ([starts 59]);
%! m = 0.3 * conv (b, exp (-0.1 * t))(1:60) + 0.05 * b;
%! y = arrayfun (@(s, l) trapz (s:s+l, m(s+1:s+l+1)) / l, starts, lengths);
%!assert (convfit ([0.2 0.2 0.1], b, t, y, starts, lengths), [0.3 0.1 0.05], -0.01)
%!assert (convfit ([0.2 0.2 -1], b, t, y, starts, lengths)(3), 0)
%!error <at least three values> convfit ([0.2 0.2], b, t, y, starts, lengths)
%!error <Incorrect number of arguments\.> convfit ([0.2 0.2 0.1], b, t, y, starts)

%!demo
%! ## A fit to frame values: the measured frame values as bars over their
%! ## frames, the model curve of the fit and the input curve.  The frame
%! ## values are spanmean's means of the model with known parameters.
%! ## Drawn off screen where there is no display.
%! t = 0:59;                                # minutes, spacing 1
%! b = 10000 * t .* exp (-t / 3);           # input curve, Bq/mL
%! starts = [0 2 4 6 10 15 20 30 40 50];    # minutes
%! lengths = diff ([starts 59]);
%! model = @(p) p(1) * conv (b, exp (-p(2) * t))(1:60) + p(3) * b;
%! measured = spanmean (t', model ([0.3 0.1 0.05])', starts, lengths)';
%! p = convfit ([0.2 0.2 0.1], b, t, measured, starts, lengths);
%! figure ("visible", merge (have_window_system (), "on", "off"));
%! h = plot (t, b, "-", t, model (p), "b-", [starts; starts + lengths], [measured; measured], "r-");
%! set (h(1), "color", [0.6 0.6 0.6]);
%! set (h(3:end), "linewidth", 3);
%! legend (h(1:3), "input curve", "fitted model curve", "frame values");
%! xlabel ("time (min)");
%! ylabel ("activity (Bq/mL)");
%! title (sprintf ("convfit: p = [%.3f %.3f %.3f]", p(1:3)));
