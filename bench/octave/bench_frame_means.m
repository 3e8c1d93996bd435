## means = bench_frame_means (t, y, starts, lengths)
## Mean of the piecewise-linear curve (t, y) over each frame inside
## [t(1), t(end)], vectorised: cumtrapz at the samples, interp1 at the frame
## ends, plus the partial trapezoid from the last sample before each end.
function means = bench_frame_means (t, y, starts, lengths)
  area = cumtrapz (t, y);
  n = numel (t);
  stops = starts + lengths;
  ka = min (max (lookup (t, starts), 1), n - 1);
  kb = min (max (lookup (t, stops), 1), n - 1);
  ya = interp1 (t, y, starts);
  yb = interp1 (t, y, stops);
  fa = area(ka) + (starts - t(ka)) .* (y(ka) + ya) * 0.5;
  fb = area(kb) + (stops - t(kb)) .* (y(kb) + yb) * 0.5;
  means = (fb - fa) ./ lengths;
endfunction
