## W = bench_frame_weights (t, starts, lengths)
## The frame means as a sparse matrix (frames by samples): W * y is the mean
## of the piecewise-linear curve (t, y) over each frame, clipped to
## [t(1), t(end)]; a frame outside the curve gets a row of zeros (a mean of
## 0, as the cost counts a missing frame).  The frames do not depend on the
## fit's parameters, so a user builds W once per fit.
function W = bench_frame_weights (t, starts, lengths)
  t = t(:);
  n = numel (t);
  rows = cols = vals = [];
  for i = 1:numel (starts)
    a = max (starts(i), t(1));
    b = min (starts(i) + lengths(i), t(n));
    if (! (b > a))
      continue;
    endif
    k = find (t(1:n-1) < b & t(2:n) > a);
    u = max (t(k), a);
    v = min (t(k+1), b);
    h = t(k+1) - t(k);
    # The trapezoid over [u, v] of the straight line from (t(k), y(k)) to
    # (t(k+1), y(k+1)), split between y(k) and y(k+1).
    rows = [rows; repmat(i, 2 * numel (k), 1)];
    cols = [cols; k; k + 1];
    vals = [vals; (v - u) * 0.5 .* ((t(k+1) - u) + (t(k+1) - v)) ./ h / (b - a);
                  (v - u) * 0.5 .* ((u - t(k)) + (v - t(k))) ./ h / (b - a)];
  endfor
  W = sparse (rows, cols, vals, numel (starts), n);
endfunction
