% SPANMEAN  Mean of a sampled curve over each frame of a list.
%
%   means = spanmean (ts, y, fstart, flengths)
%
%   Frame i runs from fstart(i) to fstart(i) + flengths(i); its mean is the
%   area under the straight-line interpolant of the samples (ts, y) over
%   the part of the frame that the samples cover, divided by the width of
%   that part.  The area is the trapezoid rule over the frame's start, the
%   samples strictly inside it and its stop; the curve's value at an end is
%   interpolated.
%
%   A NaN sample makes NaN the mean of every frame that depends on it: a
%   frame that holds it, or whose start or stop lies on it or between it
%   and a neighbouring sample.  An end that lies on a finite sample takes
%   that sample's value, so a NaN beyond a frame's ends leaves its mean
%   alone.  A frame that runs past the curve's first or last sample still
%   gets the mean of the part the samples cover.
%
%   means = spanmean (ts, Y, fstart, flengths)
%
%   With a matrix Y of n rows, each column is one curve on the same sample
%   times, and means has one column per curve: column k is, to the last
%   bit, spanmean (ts, Y(:, k), fstart, flengths).  The curves are spread
%   over all the cores the process may use; the environment variable
%   CURVETOOLS_THREADS (a positive whole number) sets how many.
%
%   Arguments (real double arrays):
%     ts        column of the n sample times, in ascending order
%     y         column of the n sample values, or n-by-curves
%     fstart    vector (row or column) of the frame starts, in any order
%     flengths  vector of the frame lengths, as long as fstart
%
%   Result:
%     means     column with one mean per frame (frames-by-curves for a
%               matrix Y).  NaN for a frame that ends
%               at or before ts(1) or starts at or after ts(end) (every
%               frame, when ts and y have no rows), for a frame of zero
%               covered width, such as a frame of length 0, and for a frame
%               that depends on a NaN sample (above).
%
%   Units: ts, fstart and flengths must be in one unit of time (all in
%   minutes, say); a mean is in the unit of y.
%
%   Frames in ascending order of start cost one pass over the samples; a
%   frame that starts before an earlier one costs a search more, and sees
%   all of its samples all the same.  The order of ts is not tested.
%
%   Errors, each after the usage text:
%     not four inputs       "Incorrect number of input arguments"
%     an argument that is not a real, full double array, e.g.
%                           "TS must be a real double array."
%     ts not one column     "TS must be a column vector."
%     y not one column      "Y must be a column vector."
%     a matrix Y of other than n rows
%                           "Y must have one row per sample time (a column,
%                           or one column per curve)."
%     CURVETOOLS_THREADS not a count (with a matrix Y)
%                           "CURVETOOLS_THREADS must be a positive whole
%                           number (or unset)."
%     Ctrl-C during a matrix Y (Octave)   "Interrupted."
%     a result (frames by columns of Y) that memory cannot hold, without
%     the usage text       "Out of memory for the result (one mean per
%                          frame of fstart and column of Y)."
%     rows differ           "TS and Y must have the same number of rows."
%     fstart not a vector   "fstart must be a vector."  (also when empty)
%     flengths not a vector "flengths must be a vector."
%     lengths differ        "fstart and flengths must be the same size."
%
%   Example:
%     means = spanmean ([0; 1; 2], [3; 8; 15], [0 2], [2; 1])
%     % gives [8.5; NaN]: the first frame covers the whole curve, the
%     % second starts at its last sample.
%     means = spanmean ((0:5)', [1; 2; NaN; 4; 5; 6], [0 2 3], [2 2 1])
%     % gives [NaN; NaN; 4.5]: the first two frames end or start on the
%     % NaN sample, the third starts on the finite sample after it.
%
%   See also areasum, convfit, interp1.

%!assert (spanmean ([0; 1; 2], [3; 8; 15], 0, 2), 8.5)
%!assert (spanmean ([0; 1; 2], [3; 8; 15], [0 2], [2; 1]), [8.5; NaN])
%!assert (spanmean ((0:2999)', ones (3000, 1), 0.5, 2000), 1)
%!assert (spanmean ((0:5)', [1; 2; NaN; 4; 5; 6], [0 2 3], [2 2 1]), [NaN; NaN; 4.5])
%!error <TS must be a column vector\.> spanmean ([0 1 2], [3; 8; 15], 0, 2)
%!error <fstart and flengths must be the same size\.> spanmean ([0; 1; 2], [3; 8; 15], [0 1 2], [1 1])

%!demo
%! ## A curve and its means over six frames of growing length, each mean
%! ## drawn as a bar over its frame.  Drawn off screen where there is no
%! ## display.
%! ts = (0:0.25:10)';                       # minutes
%! y = 5 * ts .* exp (-ts / 2);             # kBq/mL
%! fstart = [0 1 2 4 6 8];                  # minutes
%! flengths = [1 1 2 2 2 2];                # minutes
%! means = spanmean (ts, y, fstart, flengths);
%! figure ("visible", merge (have_window_system (), "on", "off"));
%! h = plot (ts, y, "b-", [fstart; fstart + flengths], [means'; means'], "r-");
%! set (h(2:end), "linewidth", 3);
%! legend (h(1:2), "the curve", "its frame means");
%! xlabel ("time (min)");
%! ylabel ("value (kBq/mL)");
%! title ("spanmean: one mean per frame");
