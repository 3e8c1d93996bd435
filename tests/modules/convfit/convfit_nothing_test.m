## convfit never reports a fit made of nothing, in Octave: each call of
## the tables below either ends with its identifier or gives its exitflag.

## Refused, with the identifier: NaN or Inf in the start point, the input
## curve or the sample times, a count that is not a whole number >= 1.
%!test
%! x0 = [2 0.5 1]; b = 1:3; t = 0:2;
%! calls = {
%!   @() convfit ([NaN 0.5 1], b, t, 8.5, 0, 2),  "curvetools:convfit:startNotFinite"
%!   @() convfit ([2 0.5 1 Inf], b, t, 8.5, 0, 2), "curvetools:convfit:startNotFinite"
%!   @() convfit ([2 0.5 1; 2 NaN 1], b, t, [8.5 9; 8.5 9], [0 0.5], [2 1.5]), "curvetools:convfit:startNotFinite"
%!   @() convfit (x0, [1 NaN 3], t, 8.5, 0, 2),   "curvetools:convfit:inputNotFinite"
%!   @() convfit (x0, [1 2 -Inf], t, 8.5, 0, 2),  "curvetools:convfit:inputNotFinite"
%!   @() convfit (x0, b, [0 NaN 2], 8.5, 0, 2),   "curvetools:convfit:timesNotFinite"
%!   @() convfit (x0, b, [0 1 Inf], 8.5, 0, 2),   "curvetools:convfit:timesNotFinite"
%!   @() convfit (x0, b, t, 8.5, 0, 2, optimset ("MaxFunEvals", -5)), "curvetools:convfit:badOption"
%!   @() convfit (x0, b, t, 8.5, 0, 2, optimset ("MaxFunEvals", 2.5)), "curvetools:convfit:badOption"
%!   @() convfit (x0, b, t, 8.5, 0, 2, struct ("MaxFunEvals", 0)),     "curvetools:convfit:badOption"
%!   @() convfit (x0, b, t, 8.5, 0, 2, struct ("MaxIter", NaN)),       "curvetools:convfit:badOption"
%! };
%! assert_refused (calls);

## The option's name is in the message.
%!error <Option 'MaxFunEvals' must be a whole number .= 1, or Inf for no cap> convfit ([2 0.5 1], 1:3, 0:2, 8.5, 0, 2, optimset ("MaxFunEvals", -5))
%!error <Option 'MaxIter' must be a whole number .= 1> convfit ([2 0.5 1], 1:3, 0:2, 8.5, 0, 2, optimset ("MaxIter", 2.5))

## Exitflags: a cost finite at no vertex is -1 with NaN p and fval (an
## overflowing measured value used to give 1); Inf and 1 are counts.
%!test
%! x0 = [2 0.5 1]; b = 1:3; t = 0:2;
%! calls = {
%!   @() convfit (x0, b, t, 8.5, 0, 2),   1
%!   @() convfit (x0, b, t, NaN, 0, 2),   -1
%!   @() convfit (x0, b, t, 1e300, 0, 2), -1
%!   @() convfit (x0, b, t, 8.5, 0, 2, optimset ("MaxIter", Inf)), 1
%!   @() convfit (x0, b, t, 8.5, 0, 2, optimset ("MaxFunEvals", 1)), 0
%! };
%! assert_exitflags (calls);
%! assert (convfit (x0, b, t, 8.5, 0, 2, optimset ("MaxIter", Inf)), convfit (x0, b, t, 8.5, 0, 2));

## A batch of no curves: empty outputs of the matching shapes.
%!test
%! [p, fval, exitflag, output] = convfit ([2 0.5 1], 1:3, 0:2, zeros (2, 0), [0 0.5], [2 1.5]);
%! assert ({size(p), size(fval), size(exitflag)}, {[0 3], [0 1], [0 1]});
%! assert ({size(output.iterations), size(output.funcCount)}, {[0 1], [0 1]});
%! assert ({size(output.modelCurve), size(output.frameMeans)}, {[3 0], [2 0]});
%! assert (size (convfit (zeros (0, 4), 1:3, 0:2, zeros (2, 0), [0 0.5], [2 1.5])), [0 4]);
## One curve of a batch overflows, one is NaN: their own -1, the third a fit.
%!test
%! [p, fval, exitflag] = convfit ([2 0.5 1], 1:3, 0:2, [8.5 1e300 NaN; 9 1e300 9], [0 0.5], [2 1.5]);
%! assert (exitflag', [1 -1 -1]);
%! assert (all (isnan (p(2:3, :)(:))) && all (isnan (fval(2:3))));
%! assert (p(1, :), convfit ([2 0.5 1], 1:3, 0:2, [8.5 9], [0 0.5], [2 1.5]));
