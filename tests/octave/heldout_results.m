## lines = heldout_results ()
## Calls every module on cases made from a fixed integer sequence (not
## Octave's own generators, which may change between versions) and returns
## one text line per case with the exact bits of its result, so that two
## builds can be compared bit for bit.
function lines = heldout_results ()
  state = uint64 (2463534242);
  lines = {};

  function [v, state] = draw (state, count)
    ## xorshift64: the same numbers on every machine and version.
    v = zeros (1, count);
    for k = 1:count
      state = bitxor (state, bitshift (state, 13));
      state = bitxor (state, bitshift (state, -7));
      state = bitxor (state, bitshift (state, 17));
      v(k) = double (bitshift (state, -11)) / 2^53;
    endfor
  endfunction

  function s = bits (x)
    s = strjoin (cellstr (num2hex (x(:))), " ");
  endfunction

  for c = 1:40
    [u, state] = draw (state, 4);
    n = 2 + floor (u(1) * 30); m = 1 + floor (u(2) * 4);
    [xs, state] = draw (state, n); x = cumsum (0.1 + xs)';
    [ys, state] = draw (state, n * m); y = reshape (ys * 20 - 5, n, m);
    lines{end+1} = sprintf ("areasum %d: %s", c, bits (areasum (x, y)));
    [ws, state] = draw (state, n);
    lines{end+1} = sprintf ("areasum weighted %d: %s", c, bits (areasum (x, y', ws')));
  endfor

  for c = 1:40
    [u, state] = draw (state, 3);
    n = 2 + floor (u(1) * 40); f = 1 + floor (u(2) * 12);
    [xs, state] = draw (state, n); ts = cumsum (0.05 + xs)';
    [ys, state] = draw (state, n); y = ys' * 100;
    [fs, state] = draw (state, f); starts = sort (fs * (ts(end) + 2) - 1);
    [fl, state] = draw (state, f); lengths = fl * 3;
    lines{end+1} = sprintf ("spanmean %d: %s", c, bits (spanmean (ts, y, starts, lengths)));
  endfor

  rosen = @(x) 100 * (x(2) - x(1) ^ 2) ^ 2 + (1 - x(1)) ^ 2;
  shifted = @(x, a, b) sum ((x - a) .^ 2 .* b);
  for c = 1:12
    [u, state] = draw (state, 6);
    x0 = u(1:2) * 4 - 2;
    lines{end+1} = sprintf ("simplexfit rosen %d: %s", c, bits (simplexfit (rosen, x0)));
    opts = zeros (1, 14);
    opts(2) = 10 ^ -(2 + floor (u(3) * 6));
    opts(3) = 10 ^ -(2 + floor (u(4) * 6));
    opts(14) = 50 + floor (u(5) * 400);
    lines{end+1} = sprintf ("simplexfit options %d: %s", c, bits (simplexfit (rosen, x0, opts)));
    a = u(1:3) * 5; b = 1 + u(4:6);
    lines{end+1} = sprintf ("simplexfit extra %d: %s", c, ...
                            bits (simplexfit (shifted, [0 0 0], 0, [], a, b)));
  endfor

  for c = 1:16
    [u, state] = draw (state, 6);
    N = 20 + floor (u(1) * 150); h = 0.5 + u(2);
    t = (0:N-1) * h + (u(3) > 0.5) * u(4);
    input = t .* exp (-t / (5 + 10 * u(5))) * 50;
    p = [0.1 + u(6), 0.02 + u(2) * 0.2, u(3) * 0.1];
    F = 4 + floor (u(4) * 20);
    edges = linspace (t(1), t(end) + h, F + 1);
    fs = edges(1:end-1); fl = diff (edges);
    clean = spanmean (t', conv_curve (p, input, t)', fs, fl)';
    [noise, state] = draw (state, F);
    measured = clean .* (1 + 0.02 * (noise - 0.5));
    if (c == 7)
      ## Every cost is NaN then: no point is a minimum, and the result is
      ## NaN (it was 0.9 times the start point, a fake fit, until that was mended).
      measured(3) = NaN;
    endif
    lines{end+1} = sprintf ("convfit %d: %s", c, ...
                            bits (convfit ([0.2 0.1 0.1], input, t, measured, fs, fl)));
  endfor
endfunction

function m = conv_curve (p, input, t)
  ## The model curve with the module's kernel form, only to make data.
  h = t(2) - t(1);
  k = exp (-p(2) * t);
  c = conv (input, k)(1:numel (t)) * h;
  m = p(1) * c + p(3) * input;
endfunction
