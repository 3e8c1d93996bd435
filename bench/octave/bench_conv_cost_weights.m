## s = bench_conv_cost_weights (p, t, b, measured, W)
## The convolution model cost with conv and precomputed frame weights
## (bench_frame_weights): the model p(1) * (b convolved with exp(-p(2) t))
## + abs(p(3)) * b on the sample times, its frame means W * m, and their
## sum of squared differences from the measured values.
## |p(3)| and not max(p(3), 0): the model wants p(3) >= 0, and the flat
## region of max stalls fminsearch's simplex far above the minimum.
function s = bench_conv_cost_weights (p, t, b, measured, W)
  n = numel (t);
  c = conv (b, exp (-p(2) * t));
  d = W * (p(1) * (t(2) - t(1)) * c(1:n) + abs (p(3)) * b) - measured;
  s = d.' * d;
endfunction
