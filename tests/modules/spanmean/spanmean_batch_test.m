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

## NaN samples in some curves of a batch touch only their own frames.
%!test
%! y = [1 1 NaN 1; 2 2 2 2; NaN 3 3 3; 4 4 4 4; 5 5 5 NaN; 6 6 NaN 6];
%! fstart = [0 2 3 -5 4.5 1 3.25];
%! flengths = [2 2 1 6 10 2 0.5];
%! expected = [NaN 2 NaN 2; NaN 4 4 NaN; 4.5 4.5 4.5 NaN; 1.5 1.5 NaN 1.5;
%!             5.75 5.75 NaN NaN; NaN 3 3 3; 4.5 4.5 4.5 NaN];
%! assert (spanmean ((0:5)', y, fstart, flengths), expected);
%! for k = 1:4
%!   assert (isequaln (spanmean ((0:5)', y(:, k), fstart, flengths), expected(:, k)));
%! endfor

%!error <Y must have one row per sample time> spanmean ([0; 1; 2], zeros (2, 3), 0, 1)
%!error <Y must have one row per sample time> spanmean ([0; 1; 2], zeros (4, 3), 0, 1)
