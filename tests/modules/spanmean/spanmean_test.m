## spanmean in Octave: results and shapes, the messages in their order,
## rejected classes, and agreement with a reference built from Octave's own
## interp1 and trapz.

%!assert (spanmean ([0; 1; 2], [3; 8; 15], 0, 2), 8.5)
%!assert (spanmean ([0; 1; 2], [3; 8; 15], [0 2], [2; 1]), [8.5; NaN])
%!assert (spanmean ([0; 1; 2], [3; 8; 15], [0; 2], [2 1]), [8.5; NaN])
%!assert (spanmean ([0; 2], [0; 4], [-2 1 -2], [4 5 2]), [2; 3; NaN])
%!assert (spanmean ([0; 1; 2; 3], [0; 2; 0; 0], [-1 3 1.5], [10 1 0]), [2/3; NaN; NaN])
%!assert (spanmean ([0; 1; 2; 3], [0; 2; 0; 0], [2 0], [1 2]), [0; 1])

## Regression: a frame that starts before samples an earlier frame passed
## used to skip them (8.5 here, not 43/6).
%!assert (spanmean ((0:10)', ((0:10) .^ 2)', [6 1], [3 3]), [343/6; 43/6], 1e-14)
%!assert (spanmean ([0; 1; 2; 3], [0; 2; 0; 0], 2.5, -1.5), 1)
%!assert (spanmean (5, 7, [3 4 5], [1 2 1]), [NaN; NaN; NaN])
%!assert (spanmean (zeros (0, 1), zeros (0, 1), [0 1], [1 1]), [NaN; NaN])

## NaN samples: a frame that depends on one (inside it, or an end on it or
## next to it) gets NaN; one whose ends lie on finite samples, whatever lies
## beyond them, gets its own mean.  The issue's call used to give
## [1.5; 4.5; NaN].
%!assert (spanmean ((0:5)', [1; 2; NaN; 4; 5; 6], [0 2 3], [2 2 1]), [NaN; NaN; 4.5])
%!assert (spanmean ((0:5)', [1; 2; NaN; 4; 5; 6], [0.5 2.5 3 -5 4.5], [3 1 1.5 6 10]),
%!        [NaN; NaN; 4.75; 1.5; 5.75])
%!assert (spanmean ((0:3)', [NaN; 2; 3; 4], [1 -5], [10 6]), [3; NaN])

## Frames outside the curve carry Octave's own NaN.
%!assert (isnan (spanmean ([0; 1], [1; 1], 5, 1)))

## A frame with more than 1021 samples inside it is computed like any other.
%!assert (spanmean ((0:2999)', ones (3000, 1), 0.5, 2000), 1)
%!assert (spanmean ((0:2999)', (0:2999)', 0.5, 2000), 1000.5)

## A call that requests no output still gives its result.
%!test
%! spanmean ([0; 1; 2], [3; 8; 15], 0, 2);
%! assert (ans, 8.5);

%!error <Incorrect number of input arguments> spanmean ([0; 1; 2], [3; 8; 15], 0)
%!error <Incorrect number of input arguments> spanmean ([0; 1; 2], [3; 8; 15], 0, 2, 1)
%!error <TS must be a column vector\.> spanmean ([0 1 2], [3; 8; 15], 0, 2)
%!error <Y must be a column vector\.> spanmean ([0; 1; 2], [3 8 15], 0, 2)
%!error <TS and Y must have the same number of rows\.> spanmean ([0; 1; 2], [3; 8], 0, 2)
%!error <fstart must be a vector\.> spanmean ([0; 1; 2], [3; 8; 15], zeros (2, 3), 2)
%!error <fstart must be a vector\.> spanmean ([0; 1; 2], [3; 8; 15], [], [])
%!error <flengths must be a vector\.> spanmean ([0; 1; 2], [3; 8; 15], [0 1], zeros (2))
%!error <fstart and flengths must be the same size\.> spanmean ([0; 1; 2], [3; 8; 15], [0 1 2], [1 1])

## A result that no memory holds (2^16 frames by 2^31 - 1 curves of no
## samples) is refused with the module's identifier, before Octave is asked.
%!error id=curvetools:spanmean:outOfMemory spanmean (zeros (0, 1), zeros (0, 2^31 - 1), zeros (2^16, 1), ones (2^16, 1))
%!error <Out of memory for the result> spanmean (zeros (0, 1), zeros (0, 2^31 - 1), zeros (2^16, 1), ones (2^16, 1))

## The rules apply in their order: the first broken one is reported.
%!error <TS must be a column vector\.> spanmean ([0 1 2], [3 8], zeros (2), 2)
%!error <TS and Y must have the same number of rows\.> spanmean ([0; 1; 2], [3; 8], zeros (2), 2)

## Arguments that are not real, full double arrays are rejected unread.
%!error <TS must be a real double array\.> spanmean (int32 ([0; 1; 2]), [3; 8; 15], 0, 2)
%!error <TS must be a real double array\.> spanmean (single ([0; 1; 2]), [3; 8; 15], 0, 2)
%!error <Y must be a real double array\.> spanmean ([0; 1; 2], logical ([1; 1; 1]), 0, 2)
%!error <Y must be a real double array\.> spanmean ([0; 1; 2], [3; 8; 15] + 1i, 0, 2)
%!error <fstart must be a real double array\.> spanmean ([0; 1; 2], [3; 8; 15], "a", 2)
%!error <flengths must be a real double array\.> spanmean ([0; 1; 2], [3; 8; 15], 0, sparse (2))

## The usage text comes before the message.
%!test
%! out = evalc ("try, spanmean (1); catch, end");
%! assert (out, "\nUsage:\nintegrals = spanmean (ts, y, fstart, flengths)\n");

## The mean of the linear interpolant over the covered part of each frame,
## from interp1 at the frame's ends and trapz over its points.
%!function m = reference_means (ts, y, fstart, flengths)
%!  fstop = fstart + flengths;
%!  ## NaN (NA) for an end outside the curve, which drops that end.
%!  va = interp1 (ts, y, fstart);
%!  vb = interp1 (ts, y, fstop);
%!  m = zeros (numel (fstart), 1);
%!  for i = 1:numel (fstart)
%!    a = fstart(i);
%!    b = fstop(i);
%!    if (b <= ts(1) || a >= ts(end))
%!      m(i) = NaN;
%!      continue;
%!    endif
%!    inner = ts > a & ts < b;
%!    t = [a; ts(inner); b];
%!    v = [va(i); y(inner); vb(i)];
%!    keep = ! isnan (v);
%!    t = t(keep);
%!    m(i) = trapz (t, v(keep)) / (t(end) - t(1));
%!  endfor
%!endfunction

## Random curves and ascending frames: short frames, frames of thousands of
## samples, frames that start on samples and frames past either end.
%!test
%! rand ("seed", 2385);
%! randn ("seed", 2385);
%! for round = 1:3
%!   n = 5000;
%!   ts = cumsum (0.01 + rand (n, 1)) - 100;
%!   y = 3 + sin (ts / 7) + 0.5 * randn (n, 1);
%!   span = ts(end) - ts(1);
%!   onsamples = ts(ceil (n * rand (200, 1)));
%!   anywhere = ts(1) - 20 + (span + 40) * rand (1800, 1);
%!   fstart = sort ([onsamples; anywhere]);
%!   flengths = [0.3 * rand(1000, 1); 10 * rand(900, 1); 2000 * rand(100, 1)];
%!   flengths = flengths(randperm (2000));
%!   got = spanmean (ts, y, fstart.', flengths);
%!   expected = reference_means (ts, y, fstart, flengths);
%!   assert (isnan (got), isnan (expected));
%!   assert (got, expected, -1e-12);
%! endfor
