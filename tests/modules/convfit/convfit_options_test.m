## convfit's fminsearch forms in Octave: the four outputs with the
## model curve and the frame means, the options struct (tolerances, caps,
## Display, Weights, Convolution, Threads), the worked example in seconds and
## Bq/mL, and a NaN measured value.

## The worked example (examples/curvetools_demo.m): times in minutes, values
## in Bq/mL, 26 frames with 0.5 % of seeded noise.
%!function [input, t, measured, fstart, flengths, p_true] = worked_example ()
%!  t = 0 : 1/12 : 60;
%!  A = [851.1225 21.8798 20.8113];
%!  L = [-4.133859 -0.1191070 -0.0104190];
%!  input = 1000 * ((A(1) * t - A(2) - A(3)) .* exp (L(1) * t) ...
%!                  + A(2) * exp (L(2) * t) + A(3) * exp (L(3) * t));
%!  p_true = [0.25 0.08 0.05];
%!  h = t(2) - t(1);
%!  c = conv (input, exp (-p_true(2) * t)) * h;
%!  tissue = p_true(1) * c(1:numel (t)) + p_true(3) * input;
%!  flengths = [repmat(1/6, 1, 6), repmat(0.5, 1, 4), ones(1, 4), repmat(2.5, 1, 4), repmat(5, 1, 8)];
%!  fstart = [0, cumsum(flengths(1:end-1))];
%!  frames = spanmean (t(:), tissue(:), fstart, flengths);
%!  randn ("state", 1);
%!  measured = (frames .* (1 + 0.005 * randn (size (frames))))';
%!endfunction

## The help file's example: minutes, values in the thousands, no noise.
%!function [b, t, y, starts, lengths] = help_example ()
%!  t = 0:59;
%!  b = 10000 * t .* exp (-t / 3);
%!  starts = [0 2 4 6 10 15 20 30 40 50];
%!  lengths = diff ([starts 59]);
%!  m = 0.3 * conv (b, exp (-0.1 * t))(1:60) + 0.05 * b;
%!  y = arrayfun (@(s, l) trapz (s:s+l, m(s+1:s+l+1)) / l, starts, lengths);
%!endfunction

## The four outputs; the first alone is the old result, bit for bit.
%!test
%! [b, t, y, starts, lengths] = help_example ();
%! [p, fval, exitflag, output] = convfit ([0.2 0.2 0.1], b, t, y, starts, lengths);
%! assert (p, convfit ([0.2 0.2 0.1], b, t, y, starts, lengths));
%! assert (p, [0.3 0.1 0.05], -0.01);
%! assert (exitflag, 1);
%! assert (fieldnames (output), {"iterations"; "funcCount"; "algorithm"; "message"; ...
%!                               "modelCurve"; "frameMeans"; "convolution"});
%! assert (output.algorithm, "Nelder-Mead simplex direct search");
%! assert (output.convolution, "direct");
%! assert (size (output.modelCurve), size (t));
%! assert (size (output.frameMeans), size (starts));
%! ## fval is the sum of squares of the frame means' residuals.
%! assert (fval, sum ((output.frameMeans - y) .^ 2), -1e-12);
%! ## The model curve is the model at p.
%! m = p(1) * conv (b, exp (-p(2) * t))(1:60) + p(3) * b;
%! assert (output.modelCurve, m, -1e-12);
%! ## Columns in, columns out.
%! [~, ~, ~, output] = convfit ([0.2 0.2 0.1], b', t', y', starts', lengths');
%! assert ([columns(output.modelCurve), columns(output.frameMeans)], [1 1]);
%!test
%! ## A frame outside the sample times has the mean NaN (it counts as 0 in
%! ## the cost).
%! [~, ~, ~, output] = convfit ([2 0.5 1], 1:3, 0:2, 8.5, [0 5], [2 1]);
%! assert (isnan (output.frameMeans(2)));

## The cap: exitflag 0, and the message says so.
%!test
%! [b, t, y, starts, lengths] = help_example ();
%! [p, fval, exitflag, output] = convfit ([0.2 0.2 0.1], b, t, y, starts, lengths, ...
%!                                        optimset ("MaxFunEvals", 50));
%! assert (exitflag, 0);
%! assert (! isempty (regexp (output.message, "cap stopped.*MaxFunEvals = 50")));
%! [~, ~, exitflag, output] = convfit ([0.2 0.2 0.1], b, t, y, starts, lengths, ...
%!                                     optimset ("MaxIter", 10));
%! assert ([exitflag, output.iterations], [0 10]);

## [] and an options struct without fields are the six-input call.
%!test
%! [b, t, y, starts, lengths] = help_example ();
%! p = convfit ([0.2 0.2 0.1], b, t, y, starts, lengths);
%! assert (convfit ([0.2 0.2 0.1], b, t, y, starts, lengths, []), p);
%! assert (convfit ([0.2 0.2 0.1], b, t, y, starts, lengths, struct ()), p);
%! assert (convfit ([0.2 0.2 0.1], b, t, y, starts, lengths, ...
%!                  optimset ("TolX", 1, "TolFun", 1, "MaxFunEvals", 600, "Display", "off")), p);
%! assert (convfit ([0.2 0.2 0.1], b, t, y, starts, lengths, struct ("Threads", 4)), p);
%! ## A NaN tolerance is the default.
%! assert (convfit ([0.2 0.2 0.1], b, t, y, starts, lengths, struct ("TolX", NaN)), p);

## The worked example in seconds and Bq/mL: the six-input call's tolerances
## of 1.0 are far too coarse for rates per second, and its result (p2 = 0)
## is wrong; tolerances in the data's units and a start in them recover
## the parameters within 2 %.
%!test
%! [input, t, measured, fstart, flengths, p_true] = worked_example ();
%! ts = 60 * t; fs = 60 * fstart; fl = 60 * flengths;
%! p_seconds = [p_true(1:2) / 60, p_true(3)];
%! p = convfit ([0.1 0.1 0.1], input, ts, measured, fs, fl);
%! assert (p(3), 0);
%! options = optimset ("TolX", 1e-8, "TolFun", 1e-6, "MaxFunEvals", 5000);
%! [p, fval, exitflag] = convfit ([0.1/60 0.1/60 0.1], input, ts, measured, fs, fl, options);
%! assert (exitflag, 1);
%! assert (p, p_seconds, -0.02);
%! ## The same in minutes.
%! [p, ~, exitflag] = convfit ([0.1 0.1 0.1], input, t, measured, fstart, flengths, options);
%! assert (exitflag, 1);
%! assert (p, p_true, -0.02);

## Weights: a frame of weight 0 has no influence at all, a NaN value
## included; weights scale the cost.
%!test
%! [input, t, measured, fstart, flengths] = worked_example ();
%! w = ones (size (measured));
%! w(5) = 0;
%! [p, fval] = convfit ([0.1 0.1 0.1], input, t, measured, fstart, flengths, struct ("Weights", w));
%! for value = [0, 1e6, -3, NaN, Inf]
%!   changed = measured;
%!   changed(5) = value;
%!   [q, gval] = convfit ([0.1 0.1 0.1], input, t, changed, fstart, flengths, struct ("Weights", w));
%!   assert ({q, gval}, {p, fval});
%! endfor
%! [~, f1] = convfit ([0.1 0.1 0.1], input, t, measured, fstart, flengths, ...
%!                    struct ("Weights", ones (size (measured)), "MaxFunEvals", 1));
%! [~, f2] = convfit ([0.1 0.1 0.1], input, t, measured, fstart, flengths, ...
%!                    struct ("Weights", 2 * ones (size (measured)), "MaxFunEvals", 1));
%! assert (f2, 2 * f1, -1e-15);
%! ## Unit weights are the unweighted fit, bit for bit.
%! assert (convfit ([0.1 0.1 0.1], input, t, measured, fstart, flengths, ...
%!                  struct ("Weights", ones (size (measured)))), ...
%!         convfit ([0.1 0.1 0.1], input, t, measured, fstart, flengths));
%!error <Weights must be a real double vector with one value for each measured value> convfit ([1 2 3], 1:3, 0:2, 8.5, 0, 2, struct ("Weights", [1 1]))
%!error <Weights must be a real double vector> convfit ([1 2 3], 1:3, 0:2, 8.5, 0, 2, struct ("Weights", int8 (1)))
%!error <Weights must be finite and non-negative> convfit ([1 2 3], 1:3, 0:2, 8.5, 0, 2, struct ("Weights", -1))
%!error <Weights must be finite and non-negative> convfit ([1 2 3], 1:3, 0:2, 8.5, 0, 2, struct ("Weights", NaN))

## 'recursive' against 'direct' on the worked example: within 1e-9 (here
## the two take the same path and give the same point).
%!test
%! [input, t, measured, fstart, flengths] = worked_example ();
%! tight = struct ("TolX", 1e-8, "TolFun", 1e-6, "MaxFunEvals", 5000);
%! [p_direct, f_direct, e_direct] = convfit ([0.1 0.1 0.1], input, t, measured, fstart, flengths, tight);
%! tight.Convolution = "recursive";
%! [p_recursive, f_recursive, e_recursive, output] = convfit ([0.1 0.1 0.1], input, t, measured, fstart, flengths, tight);
%! assert ([e_direct, e_recursive], [1 1]);
%! assert (output.convolution, "recursive");
%! assert (p_recursive, p_direct, -1e-9);
%! assert (f_recursive, f_direct, -1e-9);
%! ## Its model curve agrees with the direct one far closer still.
%! [~, ~, ~, direct] = convfit (p_direct, input, t, measured, fstart, flengths, struct ("MaxFunEvals", 1));
%! [~, ~, ~, recursive] = convfit (p_direct, input, t, measured, fstart, flengths, ...
%!                                 struct ("MaxFunEvals", 1, "Convolution", "recursive"));
%! assert (recursive.modelCurve, direct.modelCurve, -1e-12);
%!error <equally spaced> convfit ([1 2 3], 1:3, [0 1 3], 8.5, 0, 2, struct ("Convolution", "recursive"))
%!error <Option 'Convolution' must be 'direct' or 'recursive'> convfit ([1 2 3], 1:3, 0:2, 8.5, 0, 2, struct ("Convolution", "fft"))
%!assert (convfit ([1 2 3], 1:3, [0 1 3], 8.5, 0, 2, struct ("Convolution", "Direct")), convfit ([1 2 3], 1:3, [0 1 3], 8.5, 0, 2))

## Display.
%!test
%! [b, t, y, starts, lengths] = help_example ();
%! [~, ~, ~, output] = convfit ([0.2 0.2 0.1], b, t, y, starts, lengths);
%! assert (evalc ("convfit ([0.2 0.2 0.1], b, t, y, starts, lengths, optimset ('Display', 'final'));"), ...
%!         [output.message "\n"]);
%! assert (evalc ("convfit ([0.2 0.2 0.1], b, t, y, starts, lengths, optimset ('Display', 'notify'));"), "");
%! printed = evalc ("convfit ([0.2 0.2 0.1], b, t, y, starts, lengths, optimset ('Display', 'notify', 'MaxFunEvals', 20));");
%! assert (! isempty (strfind (printed, "MaxFunEvals = 20")));
%! printed = evalc ("convfit ([0.2 0.2 0.1], b, t, y, starts, lengths, optimset ('Display', 'iter'));");
%! assert (! isempty (strfind (printed, "Current simplex:")));
%! assert (! isempty (strfind (printed, "Terminated after")));

## Options refused, by name.
%!error <Unknown option field 'Bogus'> convfit ([1 2 3], 1:3, 0:2, 8.5, 0, 2, struct ("Bogus", 1))
%!error <Option 'Threads' must be a whole number> convfit ([1 2 3], 1:3, 0:2, 8.5, 0, 2, struct ("Threads", 0))
%!error <Option 'Threads' must be a whole number> convfit ([1 2 3], 1:3, 0:2, 8.5, 0, 2, struct ("Threads", 2.5))
%!error <Option 'TolX' must be a real number> convfit ([1 2 3], 1:3, 0:2, 8.5, 0, 2, struct ("TolX", "1"))
%!error <Options \(input 7\) must be a 1-by-1 struct> convfit ([1 2 3], 1:3, 0:2, 8.5, 0, 2, {})
%!error <At most four outputs> [a, b, c, d, e] = convfit ([1 2 3], 1:3, 0:2, 8.5, 0, 2)
## Every optimset field is known, and ignored where convfit has no use for it.
%!assert (convfit ([2 0.5 1], 1:3, 0:2, 8.5, 0, 2, optimset ("FunValCheck", "on", "OutputFcn", @disp, "TypicalX", 1)), convfit ([2 0.5 1], 1:3, 0:2, 8.5, 0, 2))

## One NaN measured value makes every cost NaN, and the
## result was 0.9 times the start point, returned as if it were a fit.
%!test
%! [input, t, measured, fstart, flengths] = worked_example ();
%! measured(3) = NaN;
%! [p, fval, exitflag, output] = convfit ([0.1 0.1 0.1], input, t, measured, fstart, flengths);
%! assert ({p, fval, exitflag}, {[NaN NaN NaN], NaN, -1});
%! assert (! isempty (strfind (output.message, "not finite (NaN or Inf) at any vertex")));
%! assert (convfit ([0.1 0.1 0.1], input, t, measured, fstart, flengths), [NaN NaN NaN]);
%! ## Weight 0 on that frame leaves it out: a fit again.
%! w = ones (size (measured));
%! w(3) = 0;
%! [p, fval, exitflag] = convfit ([0.1 0.1 0.1], input, t, measured, fstart, flengths, struct ("Weights", w));
%! assert (exitflag, 1);
%! assert (isfinite (fval));
