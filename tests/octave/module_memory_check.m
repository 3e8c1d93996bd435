## status = module_memory_check (calls, bound_kb)
## Calls every module CALLS times in this one process, cycling through a
## table of its calls: valid ones, each of whose results must come back
## equal every time (NaN matching NaN), and calls the module rejects, caught (an
## error ends a call half-way, and what it took must go back as well).  For
## simplexfit the table also holds functions that fail in the starting
## simplex, part way through the fit, or give no value.  Each module gets a
## warm-up of its own first; the resident memory is read after the warm-up
## and after the calls.  Returns 0 when every call behaved and no module's
## calls made the memory grow by more than BOUND_KB kB.  A BOUND_KB of Inf
## only prints the figures: under valgrind or ASan, whose allocators hold on
## to freed blocks, the memory is not expected to stay flat.
function status = module_memory_check (calls, bound_kb)
  warmup = max (20, min (calls, 500));
  modules = {"areasum", areasum_calls();
             "spanmean", spanmean_calls();
             "simplexfit", simplexfit_calls();
             "convfit", convfit_calls()};
  ## The MINC functions, when built: each call opens and closes files, and
  ## a refused one must close what it opened too.  MINC 1 files only:
  ## libminc's own open of a MINC 2 file grows the resident memory by some
  ## 7 kB each time (a plain C loop of miopen and miclose shows it, with
  ## nothing lost at exit), which would hide what the modules do.
  if (exist ("mincwrite") == 3)
    folder = tempname ();
    mkdir (folder);
    cleanup = onCleanup (@() remove_folder (folder));
    modules = [modules; {"mincinfo", mincinfo_calls(folder);
                         "mincread", mincread_calls(folder);
                         "mincwrite", mincwrite_calls(folder)}];
  endif
  ## Every module is warmed up before the first is measured: the
  ## interpreter's own memory grows for a while at first, whatever it calls.
  expected = cell (rows (modules), 1);
  wrong = zeros (rows (modules), 1);
  for m = 1:rows (modules)
    table = modules{m, 2};
    [expected{m}, wrong(m)] = run_calls (table, cell (rows (table), 1), warmup);
  endfor
  status = 0;
  for m = 1:rows (modules)
    [name, table] = modules{m, :};
    before = resident_kb ();
    [~, wrong2] = run_calls (table, expected{m}, calls);
    after = resident_kb ();
    wrong_calls = wrong(m) + wrong2;
    growth = after - before;
    printf ("%-10s %6d calls (%2d kinds, %d warm-up): RSS %7d kB -> %7d kB, %+6d kB\n",
            name, calls, rows (table), warmup, before, after, growth);
    if (wrong_calls > 0)
      printf ("%s: %d calls did not behave as they should\n", name, wrong_calls);
      status = 1;
    endif
    if (growth > bound_kb)
      printf ("%s: resident memory grew by %d kB, more than %d kB\n", name, growth, bound_kb);
      status = 1;
    endif
  endfor
  printf ("memory check: %s\n", ifelse_text (status == 0, "passed", "FAILED"));
endfunction

## Runs count calls of the table, round and round.  expected{k} holds row
## k's first result once it has one; wrong counts the calls that raised
## when they should not (or the reverse) or gave another result.
function [expected, wrong] = run_calls (table, expected, count)
  wrong = 0;
  for i = 0:count - 1
    k = mod (i, rows (table)) + 1;
    [result, raised] = quiet_call (table{k, 1});
    if (raised != table{k, 2})
      wrong++;
    elseif (! raised)
      if (isempty (expected{k}))
        expected{k} = {result};
      elseif (! isequaln (expected{k}{1}, result))
        wrong++;
      endif
    endif
  endfor
endfunction

## Calls f, with whatever the module prints (usage texts, traces) captured
## and dropped.
function [result, raised] = quiet_call (f)
  result = [];
  raised = false;
  evalc ("result = f ();", "raised = true;");
endfunction

function kb = resident_kb ()
  status = fileread ("/proc/self/status");
  kb = str2double (regexp (status, 'VmRSS:\s*(\d+)', 'tokens', 'once'){1});
endfunction

function text = ifelse_text (condition, yes, no)
  if (condition) text = yes; else text = no; endif
endfunction

## Each table: one row per call, {function of no arguments, raises}.  Ranges
## (0:2) are among the valid arguments: Octave stores them apart from
## matrices and converts them when a module first reads their data.
function t = areasum_calls ()
  x = cumsum (0.5 + (1:200)' / 200);
  y = [sin(x), cos(x), x .^ 2];
  t = {@() areasum (0:0.5:4, (0:0.5:4) .^ 2), false;
       @() areasum (x, y), false;
       @() areasum (x, y.', 1 + x / 10), false;
       @() areasum ([0 1], [2 4], [1 0.5]), false;
       @() areasum ([], [1 2]), false;
       @() areasum ([0 1 2]), true;
       @() areasum (zeros (2), [1 2]), true;
       @() areasum ([0 1 2], [1 2]), true;
       @() areasum ([0; 1; 2], zeros (2)), true;
       @() areasum ([0 1 2], [1 1 1], [1 1]), true;
       @() areasum (int32 ([0 1 2]), [1 1 1]), true;
       @() areasum ([0 1 2], sparse ([1 1 1])), true};
endfunction

function t = spanmean_calls ()
  ts = (0:2999)';
  t = {@() spanmean ([0; 1; 2], [3; 8; 15], [0 2], [2; 1]), false;
       @() spanmean ([0; 1; 2], [3; 8; 15], 0:2:2, 2:-1:1), false;
       @() spanmean (ts, sin (ts / 100), [-5 0.5 10.25 2990], [3 2000 40 20]), false;
       @() spanmean (zeros (0, 1), zeros (0, 1), [0 1], [1 1]), false;
       @() spanmean ([0; 1; 2], [3; 8; 15], 0), true;
       @() spanmean ([0 1 2], [3; 8; 15], 0, 2), true;
       @() spanmean ([0; 1; 2], [3; 8], 0, 2), true;
       @() spanmean ([0; 1; 2], [3; 8; 15], [], []), true;
       @() spanmean ([0; 1; 2], [3; 8; 15], [0 1 2], [1 1]), true;
       @() spanmean ([0; 1; 2], single ([3; 8; 15]), 0, 2), true;
       ## Batches: a column of means per curve, on worker threads.
       @() spanmean (ts, [sin(ts / 100), cos(ts / 50), ts], [-5 0.5 10.25 2990], [3 2000 40 20]), false;
       @() spanmean ([0; 1; 2], zeros (2, 3), 0, 2), true};
endfunction

function t = simplexfit_calls ()
  bowl = @(x) sum ((x - [3 -1 2]) .^ 2);
  capped = [0 1e-4 1e-4 0 0 0 0 0 0 0 0 0 0 80];
  t = {@() simplexfit (bowl, [1 1 1], capped), false;
       @() simplexfit (bowl, 1:3, capped), false;
       @() simplexfit ("norm", [1 2], capped), false;
       @() simplexfit (@(x, a, b) sum ((x - a) .^ 2) + b, [0 0], capped, [], [2 5], 7), false;
       @() simplexfit (@(x) (x - 3) .^ 2, 1, [1 0.001 0.001]), false;
       @() simplexfit (@(x) 2.5, []), false;
       @() simplexfit ("F"), true;
       @() simplexfit ("norm", [1 2], zeros (2, 3)), true;
       @() simplexfit (3, [1 2]), true;
       @() simplexfit ("norm", zeros (0, 3)), true;
       @() simplexfit ("norm", int32 ([1 2])), true;
       ## The function fails at the second vertex of the starting simplex,
       ## part way through the fit (once the search passes x(1) = 2), and
       ## gives no value at all.
       @() simplexfit (@(x) failing_bowl (x, 1.05), [1 1], capped), true;
       @() simplexfit (@(x) failing_bowl (x, 2), [1 1], capped), true;
       @() simplexfit (@(x) error (""), [1 2]), true};
endfunction

function f = failing_bowl (x, limit)
  if (x(1) > limit)
    error ("failing_bowl: x(1) = %g is past %g", x(1), limit);
  endif
  f = sum ((x - 3) .^ 2);
endfunction

## A small dynamic file in folder, written once; its name.
function file = minc_fixture (folder)
  file = fullfile (folder, "dynamic.mnc");
  if (! exist (file, "file"))
    info = struct ("DimensionNames", {{"xspace", "yspace", "zspace", "time"}}, ...
                   "Starts", [-10 -20 -5 0], "Steps", [2 2 3 60]);
    mincwrite (file, reshape (sin (1:4*3*2*5), [4 3 2 5]), info, "Format", "MINC1");
  endif
endfunction

function t = mincinfo_calls (folder)
  file = minc_fixture (folder);
  t = {@() mincinfo (file), false;
       @() mincinfo (fullfile (folder, "missing.mnc")), true;
       @() mincinfo (mfilename ("fullpath")), true;
       @() mincinfo (3), true};
endfunction

function t = mincread_calls (folder)
  file = minc_fixture (folder);
  t = {@() mincread (file), false;
       @() mincread (file, "Frames", [5 2]), false;
       @() mincread (file, "Start", [2 1 1 3], "Count", [2 3 1 2]), false;
       @() mincread (file, "Frames", 6), true;
       @() mincread (file, "Start", [1 1 1 1], "Count", [9 1 1 1]), true;
       @() mincread (file, "Slab", 1), true;
       @() mincread (fullfile (folder, "missing.mnc")), true};
endfunction

function t = mincwrite_calls (folder)
  file = minc_fixture (folder);
  info = mincinfo (file);
  target = fullfile (folder, "written.mnc");
  map = reshape (cos (1:24), [4 3 2]);
  t = {@() mincwrite_result (target, map, "Like", file, "Format", "MINC1", "Clobber", true), false;
       @() mincwrite_result (target, map, info, "DataType", "short", "Format", "MINC1", "Clobber", true), false;
       @() mincwrite_result (file, map, info), true;
       @() mincwrite_result (target, zeros (5, 3, 2), info, "Format", "MINC1", "Clobber", true), true;
       @() mincwrite_result (target, map, "Like", fullfile (folder, "missing.mnc"), "Clobber", true), true;
       @() mincwrite_result (target, NaN (4, 3, 2), info, "DataType", "short", "Format", "MINC1", "Clobber", true), true};
endfunction

## mincwrite gives nothing back: the values read back stand for its result.
function back = mincwrite_result (target, varargin)
  mincwrite (target, varargin{:});
  back = mincread (target);
endfunction

function t = convfit_calls ()
  ## The model's data from known parameters, small enough to fit quickly.
  h = 1;
  s = (0:29) * h;
  b = 2000 * s .* exp (-s / 2);
  c = conv (b, exp (-0.15 * s))(1:30);
  m = 0.4 * h * c + 0.05 * b;
  edges = [0 2 4 6 10 15 20 29] + 1;
  for f = 1:numel (edges) - 1
    k = edges(f):edges(f+1);
    starts(f) = s(k(1));
    lengths(f) = s(k(end)) - s(k(1));
    y(f) = trapz (s(k), m(k)) / lengths(f);
  endfor
  t = {@() convfit ([0.3 0.1 0.1], b, s, y, starts, lengths), false;
       @() convfit ([0.3; 0.1; -0.2], b.', s.', y.', starts.', lengths.'), false;
       @() convfit ([0.3 0.1 0.1], b, 0:29, y, starts, lengths), false;
       @() convfit ([0.3 0.1 0.1], b, s, y(1:3), [starts 40], [lengths 5]), false;
       @() convfit ([1 2 3], 1:3, 0:2, 8.5, 0), true;
       @() convfit ([1 2], 1:3, 0:2, 8.5, 0, 2), true;
       @() convfit ([1 2 3], 1, 0, 8.5, 0, 2), true;
       @() convfit ([1 2 3], 1:2, 0:2, 8.5, 0, 2), true;
       @() convfit ([1 2 3], 1:3, 0:2, [8.5 1], 0, 2), true;
       @() convfit ([1 2 3], 1:3, 0:2, 8.5, zeros (1, 3), zeros (1, 2)), true;
       @() convfit ([1 2 3], 1:3, 0:2, 8.5, sparse (0), 2), true;
       ## Batches: one row per curve, fitted on worker threads, with a
       ## shared start and one start per curve; then refused shapes.
       @() convfit ([0.3 0.1 0.1], b, s, [y; 1.1 * y; 0.9 * y].', starts, lengths), false;
       @() convfit ([0.3 0.1 0.1; 0.4 0.2 0; 0.2 0.1 0.05], b, s, [y; 1.1 * y; 0.9 * y].',
                    starts, lengths), false;
       @() convfit ([0.3 0.1 0.1], b, s, [y; y; y], starts, lengths), true;
       @() convfit ([0.3 0.1 0.1], [b; b], s, y, starts, lengths), true};
endfunction
