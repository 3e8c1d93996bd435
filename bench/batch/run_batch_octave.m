## run_batch_octave (datadir, records, repeats, cores)
## The batch benchmark's Octave part, on the voxel set of make_voxels.py:
## a loop of single convfit calls against the batch on one thread, the
## batch at 1, 2, 4, 8 and all threads, the whole image at all threads, and
## fminsearch per curve through pararrayfun on all cores.  Writes
## "key<TAB>value" lines to records.  The thread count is set through
## CURVETOOLS_THREADS, which every batch call reads.
function run_batch_octave (datadir, records, repeats, cores)
  out = fopen (records, "a");
  sizes = read_sizes (fullfile (datadir, "voxel_sizes.txt"));
  rd = @(name) read_doubles (datadir, name);
  t = rd ("voxel_t");
  b = rd ("voxel_b");
  fs = rd ("voxel_fs");
  fl = rd ("voxel_fl");
  y = reshape (rd ("voxel_y"), sizes.frames, sizes.voxels);
  x0 = [0.3 0.1 0.05];
  old = getenv ("CURVETOOLS_THREADS");
  record (out, "batch.cores", cores);

  ## Loop and one-thread batch on the same curves, timed in turn.
  part = y(:, 1:sizes.loop);
  setenv ("CURVETOOLS_THREADS", "1");
  loop_rows = single_calls (x0, b, t, part, fs, fl);  # warm-up, and the rows
  batch_rows = convfit (x0, b, t, part, fs, fl);
  record (out, "batch.rows_equal", isequal (loop_rows, batch_rows));
  loop_s = batch_s = zeros (repeats, 1);
  for r = 1:repeats
    t0 = tic (); single_calls (x0, b, t, part, fs, fl); loop_s(r) = toc (t0);
    t0 = tic (); convfit (x0, b, t, part, fs, fl); batch_s(r) = toc (t0);
  endfor
  record (out, "batch.loop.curves", sizes.loop);
  record (out, "batch.loop.seconds", median (loop_s));
  record (out, "batch.one_thread.seconds", median (batch_s));

  ## Throughput by thread count.
  part = y(:, 1:sizes.scale);
  record (out, "batch.scale.curves", sizes.scale);
  for threads = unique ([1 2 4 8 cores])
    if (threads > cores)
      continue;
    endif
    setenv ("CURVETOOLS_THREADS", sprintf ("%d", threads));
    s = others = zeros (repeats, 1);
    for r = 1:repeats
      c0 = cpu_sample (); t0 = tic ();
      convfit (x0, b, t, part, fs, fl);
      s(r) = toc (t0); others(r) = other_cores (c0, cpu_sample (), s(r));
    endfor
    record (out, sprintf ("batch.scale.%d.seconds", threads), median (s));
    record (out, sprintf ("batch.scale.%d.others", threads), median (others));
  endfor

  ## The whole image in one call on every core.
  setenv ("CURVETOOLS_THREADS", sprintf ("%d", cores));
  part = y(:, 1:sizes.big);
  record (out, "batch.big.curves", sizes.big);
  c0 = cpu_sample (); t0 = tic ();
  convfit (x0, b, t, part, fs, fl);
  big_s = toc (t0);
  record (out, "batch.big.seconds", big_s);
  record (out, "batch.big.others", other_cores (c0, cpu_sample (), big_s));
  setenv ("CURVETOOLS_THREADS", old);

  ## fminsearch per curve on all cores, with convfit's cap and tolerances.
  pkg load parallel
  opts = optimset ("MaxFunEvals", 600, "TolX", 1, "TolFun", 1, "Display", "off");
  part = y(:, 1:sizes.octave);
  one = @(k) batch_fminsearch_one (part(:, k), t, b, fs, fl, x0, opts);
  pararrayfun (cores, one, 1:cores, "VerboseLevel", 0);  # start-up and warm-up
  t0 = tic ();
  evals = pararrayfun (cores, one, 1:sizes.octave, "VerboseLevel", 0);
  record (out, "batch.pararrayfun.seconds", toc (t0));
  record (out, "batch.pararrayfun.curves", sizes.octave);
  record (out, "batch.pararrayfun.evaluations", sum (evals));
  fclose (out);
endfunction

function rows = single_calls (x0, b, t, y, fs, fl)
  rows = zeros (columns (y), numel (x0));
  for k = 1:columns (y)
    rows(k, :) = convfit (x0, b, t, y(:, k), fs, fl);
  endfor
endfunction

## The machine's busy CPU time and this process's own (all its threads),
## in clock ticks, from /proc; zeros where /proc cannot be read.
function c = cpu_sample ()
  c = [0 0];
  stat = fileread ("/proc/stat");
  v = sscanf (regexp (stat, '^cpu +([^\n]*)', "tokens", "once"){1}, "%f");
  c(1) = sum (v) - v(4) - v(5);  # all but idle and iowait
  self = fileread ("/proc/self/stat");
  fields = strsplit (strtrim (self(find (self == ")", 1, "last") + 2:end)));
  c(2) = str2double (fields{12}) + str2double (fields{13});  # utime + stime
endfunction

## Cores that other processes kept busy during a run of the given seconds:
## the machine's busy time less this process's, per second.
function n = other_cores (c0, c1, seconds)
  ticks = 100;  # USER_HZ, the unit of /proc/stat on Linux
  n = max (0, ((c1(1) - c0(1)) - (c1(2) - c0(2))) / ticks / seconds);
endfunction

function record (out, key, value)
  fprintf (out, "%s\t%.17g\n", key, value);
endfunction

function sizes = read_sizes (file)
  sizes = struct ();
  fid = fopen (file, "r");
  while (ischar (line = fgetl (fid)))
    parts = strsplit (line);
    sizes.(parts{1}) = str2double (parts{2});
  endwhile
  fclose (fid);
endfunction

function v = read_doubles (datadir, name)
  fid = fopen (fullfile (datadir, [name ".bin"]), "r", "ieee-le");
  v = fread (fid, Inf, "double");
  fclose (fid);
endfunction
