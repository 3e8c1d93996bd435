% CONVFIT  Fit the three parameters of a convolution model to frame values.
%
%   p = convfit (x0, input, times, measured, starts, lengths)
%   p = convfit (x0, input, times, measured, starts, lengths, options)
%   [p, fval, exitflag, output] = convfit (...)
%
%   Fits p = [p0 p1 p2] of the model curve
%
%     m(i) = p0 * h * sum_{j=1..i} input(j) * exp (-p1 * times(i-j+1))
%            + p2 * input(i)
%
%   to measured frame values by the downhill simplex (Nelder-Mead) method:
%   the model curve is averaged over each frame and the sum of squared
%   differences from the measured values (weighted, with Weights) is
%   minimised.  h = times(2) - times(1); the samples are taken as equally
%   spaced by that first gap.
%
%   Check every fit: [p, fval, exitflag] = convfit (...), and look at
%   exitflag before you use p (see Stopping below).
%
%   [P, FVAL, EXITFLAG, OUTPUT] = convfit (x0, input, times, MEASURED, ...)
%
%   Many curves in one call (a whole image's voxels, say): MEASURED has
%   one row per frame and one column per curve, and P has one row of
%   parameters per curve.  Row k of P, and entry k of FVAL, EXITFLAG,
%   OUTPUT.iterations and OUTPUT.funcCount (columns), are to the last bit
%   what convfit gives for MEASURED(:, k) alone, however many threads run;
%   OUTPUT.modelCurve and OUTPUT.frameMeans have one column per curve and
%   OUTPUT.message sums up how the fits ended.  x0 is one row shared by
%   every curve, or one row per curve (curves-by-n).  A frames-by-0
%   MEASURED is a batch of no curves: P is 0-by-n, FVAL, EXITFLAG,
%   OUTPUT.iterations and OUTPUT.funcCount 0-by-1, OUTPUT.modelCurve and
%   OUTPUT.frameMeans have no columns, and x0 may then be 0-by-n.  (Empty
%   MEASURED of one row or none is one curve of no values, as ever.)  The
%   options apply to
%   every curve.  The curves are fitted on all the cores the process may
%   use; the option Threads, or else the environment variable
%   CURVETOOLS_THREADS (a positive whole number), sets how many.  Each
%   thread fits several curves side by side in the processor's vector
%   lanes, with the same bits as one at a time; CURVETOOLS_SIMD (scalar,
%   plain, sse2, avx2, avx512) and CURVETOOLS_LANES (1 to the path's most)
%   choose, for tests and speed comparisons (unset: the widest path).  With a
%   Display other than 'off', a batch that runs longer than about two
%   seconds shows one progress line (curves done, curves per second, time
%   left); 'final' and 'iter' then print the summary, 'notify' only when a
%   fit did not meet the tolerances; no fit traces its steps in a batch.
%   Ctrl-C in Octave stops the workers within a fraction of a second and
%   the call ends with "Interrupted (Ctrl-C): no result."; the next call
%   runs as usual.  (MATLAB gives modules no way to see a Ctrl-C: there the
%   batch runs to its end.)
%
%   Arguments (vectors may be rows or columns; all must be real doubles):
%     x0        start point, at least three finite values [p0 p1 p2];
%               values after the third take no part in the model (they
%               must be finite too: the simplex moves them)
%     input     input curve, one finite value for each sample time (values
%               after the last sample time are not read)
%     times     sample times, finite, ascending and equally spaced, at
%               least two
%     measured  measured frame values, at most one for each frame; or a
%               frames-by-curves matrix, one column per curve
%     starts    frame start times, in any order
%     lengths   frame lengths, one for each frame start
%     options   [] (every default) or a struct as optimset makes it; an
%               empty field is the default, and so is a NaN tolerance;
%               names in any case; every other optimset field is
%               accepted and ignored; a field neither optimset nor convfit
%               knows is refused:
%       TolX         coordinate tolerance (default 1.0)
%       TolFun       tolerance of the sum of squares (default 1.0)
%                    Both must be numbers >= 0 (Inf: always met); a
%                    negative one is refused, as optimset refuses it.
%       MaxFunEvals  the most evaluations of the model (default 600)
%       MaxIter      the most iterations (default: no cap of its own)
%                    Both counts must be whole numbers >= 1, or Inf for no
%                    cap; 0, a negative or fractional number and NaN are
%                    refused.  1 evaluates the starting simplex only.
%       Display      'off' or 'none' (default), 'notify', 'final', 'iter'
%       Weights      one finite weight >= 0 for each measured value: the
%                    cost is sum (w .* (means - measured) .^ 2).  A frame of
%                    weight 0 takes no part at all (its value may be NaN).
%                    PET fits often weight frames by their length or counts.
%       Convolution  'direct' (default): the fixed-order sum, O(N^2) per
%                    evaluation, the bits convfit has always given.
%                    'recursive': c(i) = r c(i-1) + exp (-p1 times(1))
%                    input(i), r = exp (-p1 h), O(N): a full fit about 10
%                    times faster at N = 1000 and 30 at N = 3000.  It is NOT bit
%                    for bit the direct form (the curves differ by about
%                    1e-14 relative, so a fit may end elsewhere within its
%                    tolerances), and it needs times equally spaced to 1e-9
%                    relative: others are refused.
%       Threads      a whole number from 1 to 1024: the threads of a batch
%                    (default CURVETOOLS_THREADS, else every core); no
%                    effect on one curve.  More is refused, not cut down.
%
%   The rules of TolX, TolFun, MaxFunEvals, MaxIter, Convolution and
%   Threads, and their wording after "must be", are the ones voxelfit
%   applies to --tolx, --tolfun, --max-evals, --convolution and --threads.
%
%   Outputs (each made only when asked for):
%     p         the best point found, a 1-by-n row, n the length of x0
%     fval      the sum of squares at p
%     exitflag  1 the tolerances stopped the fit; 0 the cap (MaxFunEvals or
%               MaxIter) did; -1 the sum of squares was not finite at any
%               vertex (NaN from a NaN measured value, say, or Inf from
%               one that overflows it): no point was a fit, and p and fval
%               are NaN
%     output    a struct: iterations, funcCount, algorithm, message (what
%               ended the fit), modelCurve (the model at p on the sample
%               times, shaped like times), frameMeans (its mean over each
%               frame, NaN for a frame outside the sample times, shaped like
%               starts) and convolution ('direct' or 'recursive')
%
%   p2 never comes back negative: every point the fit looks at has its
%   third coordinate raised to 0 if it is below.  So start with p2 >= 0:
%   from a negative p2 every starting vertex lands on p2 = 0, and the fit
%   cannot leave that plane.
%
%   Units: times, starts and lengths must be in one unit of time (all in
%   minutes, or all in seconds), and input and measured in one unit of
%   value.  p1 and p0 are then per that unit of time (1/min or 1/s), p2 has
%   no unit, and the model curve is in the unit of the input.
%
%   Stopping: the fit stops when every vertex of the simplex lies within
%   TolX of the best one in each coordinate and within TolFun of it in the
%   sum of squares, or after MaxFunEvals evaluations (checked between
%   steps, so a few more may run).  Both tolerances are ABSOLUTE.  The
%   defaults (1.0, 1.0, 600) suit rates of order 0.1 per unit of time and
%   values in the thousands; with times in seconds (rates of order 0.001 per
%   second) or values in MBq/mL (a sum of squares far below 1) they stop
%   the fit almost at once, wherever it is.  Then give tolerances in the
%   data's units, e.g. optimset ("TolX", 1e-8, "TolFun", 1e-6), and a start
%   point in them too.  exitflag 0 says the cap stopped the fit: raise
%   MaxFunEvals or start nearer.
%
%   Things to know:
%   - The kernel uses the ABSOLUTE sample times: exp (-p1 * times(k)), not
%     exp (-p1 * (times(k) - times(1))).  With times starting at t0 > 0 the
%     convolved part carries the factor exp (-p1 * t0).
%   - A frame that lies outside the sample times counts as a mean of 0.
%     A frame that covers the samples only in part is averaged over the
%     part it covers.
%   - Ctrl-C: in Octave it ends the fit before the next evaluation of the
%     model, with the error "Interrupted (Ctrl-C): no result.".
%
%   Errors (identifiers curvetools:convfit:<reason>), each raised after the
%   usage text:
%     "Incorrect number of arguments."                   not six or seven inputs
%     "At most four outputs: [p, fval, exitflag, output]."
%     "Start point must hold at least three values (p0, p1, p2)."
%     "Sample times must hold at least two values."
%     "Input samples must hold one value for each sample time."
%     "Frame lengths must hold one value for each frame start."
%     "Measured values must not outnumber the frames."
%     "Start point must hold finite values (no NaN or Inf)."
%     "Input samples must be finite (no NaN or Inf)."   (or Sample times)
%     "Start point must be a real double array." (or Input samples, Sample
%       times, Measured values, Frame starts, Frame lengths): an integer,
%       single, logical, char, complex or sparse argument is refused.
%     "Options (input 7) must be a 1-by-1 struct, as optimset makes it, or []."
%     "Unknown option field 'NAME': neither optimset nor convfit knows it."
%     "Option 'NAME' must be ..."                        a value of the wrong kind
%     "Weights must be a real double vector with one value for each measured value."
%     "Weights must be finite and non-negative."
%     "Sample times must be equally spaced (to 1e-9 relative) for Convolution 'recursive'."
%     "Input samples must be a vector (a row or a column)." (or Sample
%       times): a matrix would be read as one long curve.
%     "Measured values of several curves must have one row per frame
%       (frames x curves)."
%     "Start point must be one row, or one row per curve (curves x n) for
%       several curves."
%   Raised without the usage text:
%     "Out of memory!"
%     "Interrupted (Ctrl-C): no result."
%     "CURVETOOLS_THREADS must be a positive whole number (or unset)."
%       (a batch without the Threads option)
%     "CURVETOOLS_SIMD must be ..." or "CURVETOOLS_LANES must be ...":
%       a value that is no path, or one this processor lacks
%
%   Example:
%     t = 0:59;                              % minutes, spacing 1
%     b = 10000 * t .* exp (-t / 3);         % input curve, values in the thousands
%     starts = [0 2 4 6 10 15 20 30 40 50];
%     lengths = diff ([starts 59]);
%     m = 0.3 * conv (b, exp (-0.1 * t))(1:60) + 0.05 * b;   % p = [0.3 0.1 0.05]
%     y = arrayfun (@(s, l) trapz (s:s+l, m(s+1:s+l+1)) / l, starts, lengths);
%     [p, fval, exitflag] = convfit ([0.2 0.2 0.1], b, t, y, starts, lengths)
%                                            % close to [0.3 0.1 0.05], exitflag 1
%     [p, fval, exitflag, output] = convfit ([0.2 0.2 0.1], b, t, y, starts, lengths, ...
%                                            optimset ("MaxFunEvals", 50));
%     exitflag, output.message               % 0: the cap stopped it
%     plot (t, output.modelCurve, starts + lengths / 2, y, "o")
%
%   See also simplexfit, spanmean, areasum, fminsearch, optimset, conv.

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
%!test
%! [p, fval, exitflag, output] = convfit ([0.2 0.2 0.1], b, t, y, starts, lengths);
%! assert (exitflag, 1);
%! assert (size (output.modelCurve), size (t));
%! assert (fval, sum ((output.frameMeans - y) .^ 2), -1e-12);
%!test
%! [~, ~, exitflag] = convfit ([0.2 0.2 0.1], b, t, y, starts, lengths, optimset ("MaxFunEvals", 50));
%! assert (exitflag, 0);
%!assert (convfit ([0.2 0.2 0.1], b, t, y, starts, lengths, struct ("Convolution", "recursive")), [0.3 0.1 0.05], -0.01)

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
