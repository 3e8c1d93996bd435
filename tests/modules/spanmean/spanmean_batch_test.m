## spanmean on a matrix y in Octave: one column of means per curve, each
## equal to the call on its column alone, at any CURVETOOLS_THREADS.

%!assert (spanmean ([0; 1; 2], [3 1; 8 1; 15 1], [0 2], [2 1]), [8.5 1; NaN NaN])
%!assert (size (spanmean ([0; 1; 2], zeros (3, 0), [0 2], [2 1])), [2 0])

%!test
%! ts = (0:0.3:59.7)';
%! y = cumsum (rand (200, 300) - 0.3);
%! fstart = [0 1 2 4 8 16 32];
%! flengths = [1 1 2 4 8 16 27.7];
%! alone = zeros (7, 300);
%! for k = 1:300
%!   alone(:, k) = spanmean (ts, y(:, k), fstart, flengths);
%! endfor
%! old = getenv ("CURVETOOLS_THREADS");
%! unwind_protect
%!   for threads = {"1", "3", ""}
%!     setenv ("CURVETOOLS_THREADS", threads{1});
%!     assert (isequaln (spanmean (ts, y, fstart, flengths), alone));
%!   endfor
%! unwind_protect_cleanup
%!   setenv ("CURVETOOLS_THREADS", old);
%! end_unwind_protect

%!error <Y must have one row per sample time> spanmean ([0; 1; 2], zeros (2, 3), 0, 1)
%!error <Y must have one row per sample time> spanmean ([0; 1; 2], zeros (4, 3), 0, 1)
