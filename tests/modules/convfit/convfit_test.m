## convfit in Octave: known parameters recovered from noise-free data (also
## with sample times that do not start at 0), the third element never
## negative, the usage text and the messages, rejected classes, shapes.

%!function [b, t, y, starts, lengths] = model_data (p, t0)
%!  ## The model written out with conv on absolute times t, averaged over
%!  ## frames that begin and end on sample times (values in the thousands).
%!  h = 0.5;
%!  s = (0:119) * h;
%!  t = t0 + s;
%!  b = 2000 * s .* exp (-s / 2);
%!  c = conv (b, exp (-p(2) * t))(1:120);
%!  m = p(1) * h * c + p(3) * b;
%!  edges = [0 2 4 6 8 12 16 20 30 40 60 80 100 119] + 1;
%!  for f = 1:numel (edges) - 1
%!    k = edges(f):edges(f+1);
%!    starts(f) = t(k(1));
%!    lengths(f) = t(k(end)) - t(k(1));
%!    y(f) = trapz (t(k), m(k)) / lengths(f);
%!  endfor
%!endfunction

%!test
%! p = [0.4 0.15 0.05];
%! [b, t, y, starts, lengths] = model_data (p, 0);
%! assert (convfit ([0.3 0.1 0.1], b, t, y, starts, lengths), p, -0.01);

%!test
%! ## The kernel is exp (-p1 * t) on the times as given, here from 3 on.
%! p = [0.4 0.15 0.05];
%! [b, t, y, starts, lengths] = model_data (p, 3);
%! assert (convfit ([0.3 0.1 0.1], b, t, y, starts, lengths), p, -0.01);

%!test
%! ## Columns in, a row out; the same point for a row or a column start.
%! p = [0.25 0.05 0.2];
%! [b, t, y, starts, lengths] = model_data (p, 0);
%! fit = convfit ([0.3; 0.1; 0.1], b.', t.', y.', starts.', lengths.');
%! assert (size (fit), [1 3]);
%! assert (fit, p, -0.01);
%! assert (convfit ([0.3 0.1 0.1], b, t, y, starts, lengths), fit);

%!test
%! ## Data made with p2 = 0, a negative start: the third element stays >= 0.
%! [b, t, y, starts, lengths] = model_data ([0.4 0.15 0], 0);
%! fit = convfit ([0.3 0.1 -0.2], b, t, y, starts, lengths);
%! assert (fit(3) >= 0);

%!test
%! ## Two calls in a row give the same bits; nothing is printed.
%! [b, t, y, starts, lengths] = model_data ([0.4 0.15 0.05], 0);
%! out = evalc ("first = convfit ([0.3 0.1 0.1], b, t, y, starts, lengths);");
%! assert (out, "");
%! assert (convfit ([0.3 0.1 0.1], b, t, y, starts, lengths), first);

%!error <Incorrect number of arguments\.> convfit ([1 2 3], 1:3, 0:2, 8.5, 0)
%!error <Incorrect number of arguments\.> convfit ([1 2 3], 1:3, 0:2, 8.5, 0, 2, [], 1)
%!error <Options \(input 7\) must be a 1-by-1 struct> convfit ([1 2 3], 1:3, 0:2, 8.5, 0, 2, 1)
%!error <Start point must hold at least three values> convfit ([1 2], 1:3, 0:2, 8.5, 0, 2)
%!error <Start point must hold at least three values> convfit (zeros (0, 3), 1:3, 0:2, 8.5, 0, 2)
%!error <Sample times must hold at least two values\.> convfit ([1 2 3], 1, 0, 8.5, 0, 2)
%!error <Input samples must hold one value for each sample time\.> convfit ([1 2 3], 1:2, 0:2, 8.5, 0, 2)
%!error <Frame lengths must hold one value for each frame start\.> convfit ([1 2 3], 1:3, 0:2, 8.5, [0 1], 2)
%!error <Measured values must not outnumber the frames\.> convfit ([1 2 3], 1:3, 0:2, [8.5 1], 0, 2)
## No cap on the number of frames.
%!assert (size (convfit ([1 2 3], 1:3, 0:2, 8.5, zeros (1, 8193), 2 * ones (1, 8193))), [1 3])

## Arguments that are not real, full double arrays are rejected unread.
%!error <Start point must be a real double array\.> convfit (int32 ([1 2 3]), 1:3, 0:2, 8.5, 0, 2)
%!error <Input samples must be a real double array\.> convfit ([1 2 3], single (1:3), 0:2, 8.5, 0, 2)
%!error <Sample times must be a real double array\.> convfit ([1 2 3], 1:3, "abc", 8.5, 0, 2)
%!error <Measured values must be a real double array\.> convfit ([1 2 3], 1:3, 0:2, 8.5i, 0, 2)
%!error <Frame starts must be a real double array\.> convfit ([1 2 3], 1:3, 0:2, 8.5, sparse (0), 2)
%!error <Frame lengths must be a real double array\.> convfit ([1 2 3], 1:3, 0:2, 8.5, 0, true)

## The usage text comes before the message.
%!test
%! out = evalc ("try, convfit (1); catch, end");
%! assert (out, ["Usage: p = convfit (x0, input, times, measured, starts, lengths)\n" ...
%!              "       [p, fval, exitflag, output] = convfit (x0, input, times, measured, starts, lengths, options)\n"]);
%!test
%! out = evalc ("try, convfit ([1 2], 1:3, 0:2, 8.5, 0, 2); catch, end");
%! assert (out, ["Usage: p = convfit (x0, input, times, measured, starts, lengths)\n" ...
%!              "       [p, fval, exitflag, output] = convfit (x0, input, times, measured, starts, lengths, options)\n"]);
