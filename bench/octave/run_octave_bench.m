## run_octave_bench (datadir, outfile, fast, slow)
## Times the Octave modules against Octave's own functions on the data that
## bench/python/make_data.py wrote into datadir, and appends "key<TAB>value"
## lines to outfile.  fast and slow are the numbers of repeats for cheap and
## for expensive cases; every time is the median of its repeats.  A module
## that is not on the path is left out.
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
endfunction

function bench_spanmean (out, rd, fast)
  ts = rd ("span_ts");
  y = rd ("span_y");
  fs = rd ("span_fs");
  fl = rd ("span_fl");
  # spanmean and areasum in turn: their ratio is the target.
  [s, a] = bench_time_pair (@() spanmean (ts, y, fs, fl), @() areasum (ts, y), 3 * fast);
  record (out, "octave.spanmean.seconds", s);
  record (out, "octave.areasum.span.seconds", a);
  record (out, "octave.spanvec.seconds", bench_time (@() bench_frame_means (ts, y, fs, fl), fast));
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
    # The function's own cost: a bare loop of calls in this host, in Octave
    # (as fminsearch calls it) and from a module (as simplexfit does).
    calls = 2000;
    record (out, sprintf ("octave.bare.%s.seconds_per_call", key),
            bench_time (@() bare_loop (f, x0, calls), fast) / calls);
    if (exist ("bench_callloop") == 3)
      record (out, sprintf ("octave.bare_mex.%s.seconds_per_call", key),
              bench_time (@() bench_callloop (name, x0, calls), fast) / calls);
    endif
  endfor
endfunction

function s = bare_loop (f, x, calls)
  s = 0;
  for i = 1:calls
    s = f (x);
  endfor
endfunction

function bench_convfit (out, rd, sizes, fast, slow)
  # fminsearch gets the same cap and tolerances so small that it runs to the
  # cap: the rate per evaluation is then measured over the whole cap.
  opts = optimset ("MaxFunEvals", 600, "MaxIter", 600, "TolX", 1e-12, "TolFun", 1e-12,
                   "Display", "off");
  for n = sizes.conv
    pre = sprintf ("conv%d_", n);
    t = rd ([pre "t"]);
    b = rd ([pre "b"]);
    y = rd ([pre "y"]);
    fs = rd ([pre "fs"]);
    fl = rd ([pre "fl"]);
    x0 = rd ([pre "x0"]).';
    p = convfit (x0, b, t, y, fs, fl);
    record (out, sprintf ("octave.convfit.%d.seconds", n),
            bench_time (@() convfit (x0, b, t, y, fs, fl), fast));
    for k = 1:numel (p)
      record (out, sprintf ("octave.convfit.%d.p%d", n, k - 1), p(k));
    endfor
    cost = @(q) bench_conv_cost (q, t, b, y, fs, fl);
    # The counting run warms up for the timed ones.
    [~, ~, ~, info] = fminsearch (cost, x0, opts);
    record (out, sprintf ("octave.fminsearch_conv.%d.evaluations", n), info.funcCount);
    record (out, sprintf ("octave.fminsearch_conv.%d.seconds", n),
            bench_time (@() fminsearch (cost, x0, opts), slow, false));
  endfor
endfunction

function record (out, key, value)
  fprintf (out, "%s\t%.17g\n", key, value);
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
