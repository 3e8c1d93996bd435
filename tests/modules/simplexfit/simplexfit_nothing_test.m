## simplexfit never reports a minimum of nothing, in Octave: each call of
## the tables below either ends with its identifier or gives its exitflag.

## Refused, with the identifier: a NaN or Inf start point, a count that is
## not a whole number >= 1 (in a struct or as options(14)).
%!test
%! f = @(x) sum ((x - 3) .^ 2);
%! cap = @(c) [0 1e-4 1e-4 0 0 0 0 0 0 0 0 0 0 c];
%! calls = {
%!   @() simplexfit (f, NaN),              "curvetools:simplexfit:startNotFinite"
%!   @() simplexfit (f, [1 Inf]),          "curvetools:simplexfit:startNotFinite"
%!   @() simplexfit (f, [-Inf 1], []),     "curvetools:simplexfit:startNotFinite"
%!   @() simplexfit (f, 1, optimset ("MaxFunEvals", -5)), "curvetools:simplexfit:badOption"
%!   @() simplexfit (f, 1, optimset ("MaxFunEvals", 2.5)), "curvetools:simplexfit:badOption"
%!   @() simplexfit (f, 1, struct ("MaxFunEvals", 0)),     "curvetools:simplexfit:badOption"
%!   @() simplexfit (f, 1, struct ("MaxIter", NaN)),       "curvetools:simplexfit:badOption"
%!   @() simplexfit (f, 1, cap (-5)),      "curvetools:simplexfit:badOption"
%!   @() simplexfit (f, 1, cap (2.5)),     "curvetools:simplexfit:badOption"
%!   @() simplexfit (f, 1, cap (NaN)),     "curvetools:simplexfit:badOption"
%! };
%! assert_refused (calls);
%!error <Option 'MaxFunEvals' must be a whole number .= 1, or Inf for no cap> simplexfit (@(x) x .^ 2, 1, optimset ("MaxFunEvals", -5))
%!error <Argument 2 must hold finite values> simplexfit (@(x) x .^ 2, NaN)

## Exitflags: a function finite at no vertex is -1 with NaN x and fval
## (Inf everywhere used to give 1); a finite vertex is enough for a fit.
%!test
%! calls = {
%!   @() simplexfit (@(x) sum ((x - 3) .^ 2), [1 1]), 1
%!   @() simplexfit (@(x) NaN, [4 5]),   -1
%!   @() simplexfit (@(x) Inf, [4 5]),   -1
%!   @() simplexfit (@(x) -Inf, [4 5]),  -1
%!   @() simplexfit (@(x) merge (x(1) > 4.2, Inf, sum ((x - [1 0]) .^ 2)), [4 5]), 1
%!   @() simplexfit (@(x) sum ((x - 3) .^ 2), [1 1], optimset ("MaxIter", Inf)), 1
%!   @() simplexfit (@(x) sum ((x - 3) .^ 2), [1 1], optimset ("MaxFunEvals", 1)), 0
%! };
%! assert_exitflags (calls);
