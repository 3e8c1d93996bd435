## s = bench_conv_cost (p, t, b, measured, starts, lengths)
## The convolution model cost written with conv: the model
## p(1) * (b convolved with exp(-p(2) t)) + abs(p(3)) * b on the sample
## times, its frame means, and their sum of squared differences from the
## measured values (a frame outside the curve counts as 0).
## |p(3)| and not max(p(3), 0): the model wants p(3) >= 0, and the flat
## region of max stalls fminsearch's simplex far above the minimum.
function s = bench_conv_cost (p, t, b, measured, starts, lengths)
  n = numel (t);
  c = conv (b, exp (-p(2) * t));
  m = p(1) * (t(2) - t(1)) * c(1:n) + abs (p(3)) * b;
  f = bench_frame_means (t, m, starts, lengths);
  f(isnan (f)) = 0;
  d = f - measured;
  s = d.' * d;
endfunction
