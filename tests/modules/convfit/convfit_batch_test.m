## convfit on a frames-by-curves matrix in Octave: one row per curve, each
## equal to the single call on its column, at any CURVETOOLS_THREADS; the
## shapes it refuses.

%!shared t, b, starts, lengths, y, x0
%! t = 0:59;
%! b = 10000 * t .* exp (-t / 3);
%! starts = [0 2 4 6 10 15 20 30 40 50];
%! lengths = diff ([starts 59]);
%! y = zeros (10, 40);
%! for k = 1:40
%!   p = [0.1 + k / 100, 0.05 + k / 400, 0.02 * mod(k, 3)];
%!   m = p(1) * conv (b, exp (-p(2) * t))(1:60) + p(3) * b;
%!   y(:, k) = arrayfun (@(s, l) trapz (s:s+l, m(s+1:s+l+1)) / l, starts, lengths);
%! endfor
%! y(3, 7) = NaN;
%! x0 = [0.2 0.1 0.05];

%!test
%! alone = zeros (40, 3);
%! for k = 1:40
%!   alone(k, :) = convfit (x0, b, t, y(:, k), starts, lengths);
%! endfor
%! old = getenv ("CURVETOOLS_THREADS");
%! unwind_protect
%!   for threads = {"1", "3", ""}
%!     setenv ("CURVETOOLS_THREADS", threads{1});
%!     assert (isequaln (convfit (x0, b, t, y, starts, lengths), alone));
%!   endfor
%! unwind_protect_cleanup
%!   setenv ("CURVETOOLS_THREADS", old);
%! end_unwind_protect

## One start per curve.
%!test
%! x = [0.2 0.1 0.05; 0.3 0.05 0];
%! p = convfit (x, b, t, y(:, 1:2), starts, lengths);
%! assert (p(2, :), convfit (x(2, :), b, t, y(:, 2), starts, lengths));
%! assert (size (p), [2 3]);

%!error <one row per frame> convfit (x0, b, t, y.', starts, lengths)
%!error <one row per curve> convfit ([x0; x0], b, t, y, starts, lengths)
%!error <Sample times must be a vector> convfit (x0, b, [t; t], y(:, 1), starts, lengths)
%!error <Input samples must be a vector> convfit (x0, [b; b], t, y(:, 1), starts, lengths)
