## run_octave_bench (datadir, outfile, fast, slow)
## Times the Octave modules against Octave's own functions on the data that
## bench/python/make_data.py wrote into datadir, and appends "key<TAB>value"
## lines to outfile.  fast and slow are the numbers of repeats for cheap and
## for expensive cases.  A key recorded once per repeat appears once per
## repeat, in order, so that the report can pair the values of one turn;
## limits (bench_limits) are measured in this process, in turn with the
## calls that they bound.  A module that is not on the path is left out.
function run_octave_bench (datadir, outfile, fast, slow)
  out = fopen (outfile, "a");
  if (out < 0)
    error ("run_octave_bench: cannot open %s", outfile);
  endif
  sizes = read_sizes (fullfile (datadir, "sizes.txt"));
  rd = @(name) read_doubles (datadir, name);

  sections = {"areasum", {"areasum"}, @() bench_areasum(out, rd, sizes, fast);
              "spanmean", {"spanmean", "areasum"}, @() bench_spanmean(out, rd, fast);
              "simplexfit", {"simplexfit"}, @() bench_simplexfit(out, fast);
              "convfit", {"convfit"}, @() bench_convfit(out, rd, sizes, fast, slow)};
  for i = 1:rows (sections)
    [name, needs, run] = sections{i, :};
    if (! all (cellfun (@(m) exist (m) == 3, needs)))
      continue;
    endif
    # A module that fails is reported, and the other parts still run.
    try
      run ();
    catch err
      fprintf (stderr, "run_octave_bench: %s failed: %s\n", name, err.message);
      record (out, sprintf ("error.octave.%s", name), 1);
    end_try_catch
  endfor
  fclose (out);
endfunction

function bench_areasum (out, rd, sizes, fast)
  x = rd ("vec_x");
  y = rd ("vec_y");
  record (out, "octave.areasum.vec.seconds", bench_time (@() areasum (x, y), fast));
  record (out, "octave.trapz.vec.seconds", bench_time (@() trapz (x, y), fast));
  clear x y;

  rows = sizes.rows;
  cols = sizes.cols;
  x = rd ("mat_x");
  y = reshape (rd ("mat_y"), rows, cols);
  record (out, "octave.areasum.cols.seconds", bench_time (@() areasum (x, y), fast));
  record (out, "octave.trapz.cols.seconds", bench_time (@() trapz (x, y), fast));

  # Rows weighted: what an Octave user writes is the product, then trapz
  # along the second dimension.
  xr = rd ("row_x");
  w = rd ("row_w");
  record (out, "octave.areasum.rows.seconds", bench_time (@() areasum (xr, y, w), fast));
  record (out, "octave.trapz.rows.seconds", bench_time (@() trapz (xr.', y .* w.', 2), fast));

  # The memory read limit on the same matrix, in turn with each form: the
  # seconds that the limit reports (its fastest pass), not the call's.
  if (exist ("bench_limits") == 3)
    for shape = {"cols", @() areasum(x, y); "rows", @() areasum(xr, y, w)}.'
      ours = read = zeros (3 * fast, 1);
      shape{2} ();
      for r = 1:3 * fast
        t0 = tic ();
        shape{2} ();
        ours(r) = toc (t0);
        read(r) = bench_limits ("read", y);
      endfor
      record (out, sprintf ("octave.areasum.%s.paired_seconds", shape{1}), ours);
      record (out, sprintf ("octave.read.%s.seconds", shape{1}), read);
    endfor
  endif
endfunction

function bench_spanmean (out, rd, fast)
  ts = rd ("span_ts");
  y = rd ("span_y");
  # spanmean and areasum in turn: their ratio is the target.
  for layout = {"even", "gaps", "every"; "", "_gaps", "_every"}
    [name, suffix] = layout{:};
    fs = rd (["span_fs" suffix]);
    fl = rd (["span_fl" suffix]);
    [s, a] = bench_times_pair (@() spanmean (ts, y, fs, fl), @() areasum (ts, y), 3 * fast);
    record (out, sprintf ("octave.spanmean.%s.seconds", name), s);
    record (out, sprintf ("octave.areasum.span_%s.seconds", name), a);
    record (out, sprintf ("octave.spanvec.%s.seconds", name),
            bench_time (@() bench_frame_means (ts, y, fs, fl), fast));
  endfor
  fs = rd ("span_fs_few");
  fl = rd ("span_fl_few");
  record (out, "octave.spanmean.few.seconds", bench_time (@() spanmean (ts, y, fs, fl), 3 * fast));
endfunction

function bench_simplexfit (out, fast)
  global bench_evaluations
  problems = {"rosen", "bench_rosenbrock", [-1.2, 1];
              "quad", "bench_quadratic", ones(1, 5)};
  for i = 1:rows (problems)
    [key, name, x0] = problems{i, :};
    f = str2func (name);
    [~, evals] = bench_counted (@() simplexfit (name, x0));
    record (out, sprintf ("octave.simplexfit.%s.evaluations", key), evals);
    record (out, sprintf ("octave.simplexfit.%s.seconds", key),
            bench_time (@() simplexfit (name, x0), 5 * fast));
    [~, evals] = bench_counted (@() fminsearch (f, x0));
    record (out, sprintf ("octave.fminsearch.%s.evaluations", key), evals);
    record (out, sprintf ("octave.fminsearch.%s.seconds", key),
            bench_time (@() fminsearch (f, x0), 5 * fast));

    # The overhead beyond the function, over a run forced to a large count
    # of evaluations (tolerances that never hold): fminsearch's as the
    # difference from a bare loop of as many calls made the same way, timed
    # in turn; simplexfit's, which is far smaller than that difference's
    # noise, measured inside the process.
    calls = 20000;
    opts = zeros (1, 14);
    opts([2 3]) = -1;
    opts(14) = calls;
    [~, evals] = bench_counted (@() simplexfit (name, x0, opts));
    record (out, sprintf ("octave.simplexfit_long.%s.evaluations", key), evals);
    if (exist ("bench_limits") == 3)
      # The engine alone on the same problem written in C: its own time per
      # evaluation, the part of simplexfit's overhead that is not the host.
      engine = zeros (fast, 1);
      for r = 1:fast
        [engine(r), engine_evals] = bench_limits ("simplex", key, x0, calls);
        engine(r) /= engine_evals;
      endfor
      record (out, sprintf ("octave.engine.%s.seconds_per_eval", key), engine);
    endif
    if (exist ("bench_simplexfit_timed") == 3)
      # The module's own time per evaluation, inside the process: the whole
      # call less the time inside its calls of the function, less the one
      # clock read per call that falls outside them.
      own = zeros (fast, 1);
      for r = 1:fast
        [~, ~, ~] = bench_hostclock ();
        t0 = tic ();
        bench_simplexfit_timed (name, x0, opts);
        whole = toc (t0);
        [inside, timed, clock] = bench_hostclock ();
        own(r) = (whole - inside - timed * clock) / timed;
      endfor
      record (out, sprintf ("octave.simplexfit_own.%s.seconds_per_eval", key), own);
    endif
    fopts = optimset ("MaxFunEvals", calls, "MaxIter", calls, "TolX", -1, "TolFun", -1,
                      "Display", "off");
    [~, evals] = bench_counted (@() fminsearch (f, x0, fopts));
    record (out, sprintf ("octave.fminsearch_long.%s.evaluations", key), evals);
    [fit, bare] = bench_times_pair (@() fminsearch (f, x0, fopts),
                                    @() bare_loop (f, x0, evals), fast);
    record (out, sprintf ("octave.fminsearch_long.%s.seconds", key), fit);
    record (out, sprintf ("octave.bare_long.%s.seconds", key), bare);
  endfor
endfunction

function s = bare_loop (f, x, calls)
  s = 0;
  for i = 1:calls
    s = f (x);
  endfor
endfunction

function bench_convfit (out, rd, sizes, fast, slow)
  limits = exist ("bench_limits") == 3;
  if (limits)
    # Which path each part runs on this processor, as its vector width.
    bits = bench_limits ("paths");
    names = {"limit", "convolve", "exp", "frames"};
    for k = 1:numel (names)
      record (out, sprintf ("octave.path_bits.%s", names{k}), bits(k));
    endfor
  endif
  for n = sizes.conv
    pre = sprintf ("conv%d_", n);
    t = rd ([pre "t"]);
    b = rd ([pre "b"]);
    y = rd ([pre "y"]);
    fs = rd ([pre "fs"]);
    fl = rd ([pre "fl"]);
    x0 = rd ([pre "x0"]).';
    p = convfit (x0, b, t, y, fs, fl);
    record (out, sprintf ("octave.convfit.%d.p", n), p);
    if (! limits)
      continue;
    endif
    # The evaluations and the cost of the same fits, from the kernel library
    # that the module runs; the direct one's point must be the module's.
    recursive = struct ("Convolution", "recursive");
    [evals, cost, best] = bench_limits ("fit", x0, b, t, y, fs, fl);
    record (out, sprintf ("octave.convfit.%d.evaluations", n), evals);
    record (out, sprintf ("octave.convfit.%d.cost", n), cost);
    record (out, sprintf ("octave.convfit.%d.kernel_p", n), best);
    [evals_r, cost_r] = bench_limits ("fit", x0, b, t, y, fs, fl, 1);
    record (out, sprintf ("octave.convfit_recursive.%d.evaluations", n), evals_r);
    record (out, sprintf ("octave.convfit_recursive.%d.cost", n), cost_r);
    # The peers stop as soon as they reach convfit's cost (the higher of its
    # two options'): a full fit to the same minimum.  The plain one averages with interp1 and cumtrapz; the
    # strong one with frame weights built once (not timed: a fit's set-up).
    W = bench_frame_weights (t, fs, fl);
    target = max (cost, cost_r) * (1 + 1e-9);
    peers = {"fminsearch_conv", @(q) bench_conv_cost(q, t, b, y, fs, fl);
             "fminsearch_conv_weights", @(q) bench_conv_cost_weights(q, t, b, y, W)};
    for k = 1:rows (peers)
      record (out, sprintf ("octave.%s.%d.cost_at_convfit", peers{k, 1}, n), peers{k, 2} (p));
    endfor
    repeats = ifelse_ (n <= 1000, fast, slow);
    convfit (x0, b, t, y, fs, fl);
    convfit (x0, b, t, y, fs, fl, recursive);
    # A fit is deterministic: a peer that falls short of the target once
    # does every time, and is not run again.
    short = false (rows (peers), 1);
    for r = 1:repeats
      t0 = tic ();
      convfit (x0, b, t, y, fs, fl);
      record (out, sprintf ("octave.convfit.%d.seconds", n), toc (t0));
      t0 = tic ();
      convfit (x0, b, t, y, fs, fl, recursive);
      record (out, sprintf ("octave.convfit_recursive.%d.seconds", n), toc (t0));
      record (out, sprintf ("octave.limit_terms.%d.rate", n), bench_limits ("terms", 0.005));
      record (out, sprintf ("octave.convolve.%d.rate", n), bench_limits ("convolve", b, t, 0.005));
      record (out, sprintf ("octave.muladd.%d.rate", n), bench_limits ("muladd", n, 0.005));
      for k = find (! short).'
        [s, e, c] = bench_fit_to (peers{k, 2}, x0, target, ifelse_ (n <= 1000, 5000, 1500));
        short(k) = c > target;
        record (out, sprintf ("octave.%s.%d.seconds", peers{k, 1}, n), s);
        record (out, sprintf ("octave.%s.%d.evaluations", peers{k, 1}, n), e);
        record (out, sprintf ("octave.%s.%d.cost", peers{k, 1}, n), c);
      endfor
    endfor
  endfor
endfunction

function v = ifelse_ (condition, a, b)
  if (condition)
    v = a;
  else
    v = b;
  endif
endfunction

## One line per value: a vector of per-repeat values gives one line each.
function record (out, key, value)
  for v = value(:).'
    fprintf (out, "%s\t%.17g\n", key, v);
  endfor
endfunction

function v = read_doubles (datadir, name)
  fid = fopen (fullfile (datadir, [name ".bin"]), "r", "ieee-le");
  if (fid < 0)
    error ("run_octave_bench: no data file %s", name);
  endif
  v = fread (fid, Inf, "double");
  fclose (fid);
endfunction

function sizes = read_sizes (file)
  sizes = struct ();
  fid = fopen (file, "r");
  while (ischar (line = fgetl (fid)))
    [key, rest] = strtok (line);
    sizes.(key) = str2num (strrep (rest, ",", " "));
  endwhile
  fclose (fid);
endfunction
