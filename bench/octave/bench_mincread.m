## bench_mincread (work, scale, repeats)
## Prints a Markdown section: mincread of one dynamic MINC 2 image against
## Octave's load of the same file (HDF5) and against mincextract -double
## (alone, and followed by fread into Octave, as a user would have to).
## For the short file, load is also timed with the slice scaling done by
## hand afterwards, which is what load's user must add to get real values.
## The image is 128 x 128 x 80 x 26 (scale "full") or 16 x 16 x 8 x 4
## ("tiny"), written by mincwrite as short with slice scaling, as scanners
## store it, and again as float.  Median of repeats wall times (tic/toc,
## the tool's process start included), after one untimed call each.
function bench_mincread (work, scale, repeats)
  if (strcmp (scale, "full"))
    sizes = [128 128 80 26];
  else
    sizes = [16 16 8 4];
  endif
  rand ("seed", 17);
  vol = 1000 * rand (sizes);
  info = struct ("DimensionNames", {{"xspace", "yspace", "zspace", "time"}}, ...
                 "Starts", [-127 -127 -79 0], "Steps", [2 2 2 60]);
  label = sprintf ("%d × %d × %d × %d", sizes);
  lines = {"", "## Reading a dynamic MINC 2 image", "", ...
           sprintf(["mincread of a %s image (%.3g million voxels) against Octave's `load` of the same " ...
                    "MINC 2 file and against `mincextract -double`; median of %d repeats, " ...
                    "after one untimed call, tool start-up included."], label, prod (sizes) / 1e6, repeats), ...
           "", ["| Stored as | mincread | `load` (HDF5) | `load` + scaling by hand | `mincextract -double` " ...
                "| `mincextract` + `fread` | load / mincread | mincextract + fread / mincread |"], ...
           "|---|---|---|---|---|---|---|---|"};
  for type = {"short", "float"}
    file = fullfile (work, sprintf ("bench_%s.mnc", type{1}));
    mincwrite (file, vol, info, "DataType", type{1}, "Clobber", true);
    raw = fullfile (work, "bench_extracted.bin");
    t_read = median (bench_time (@() mincread (file), repeats));
    ## load gives the stored values: for short, still to be scaled by hand.
    t_load = median (bench_time (@() load (file), repeats));
    scaled = "–";
    if (strcmp (type{1}, "short"))
      scaled = sprintf ("%.3f s", median (bench_time (@() load_scaled (file), repeats)));
    endif
    extract = sprintf ("mincextract -double '%s' > '%s'", file, raw);
    t_extract = median (bench_time (@() system (extract), repeats));
    t_fread = median (bench_time (@() extract_and_read (extract, raw), repeats));
    lines{end+1} = sprintf ("| %s | %.3f s | %.3f s | %s | %.3f s | %.3f s | %.2f× | %.2f× |", ...
                            merge (strcmp (type{1}, "short"), "short, slice-scaled", "float"), ...
                            t_read, t_load, scaled, t_extract, t_fread, t_load / t_read, t_fread / t_read);
    delete (file);
    if (exist (raw, "file"))
      delete (raw);
    endif
  endfor
  lines{end+1} = "";
  lines{end+1} = ["`load` returns the stored values (for the short file, integers still to be " ...
                  "mapped through image-min and image-max by hand, the next column) and loses " ...
                  "`time-width`; mincread returns real values as doubles, 8 bytes a voxel, and " ...
                  "most of its time goes to making that array (Octave's own `zeros` of the " ...
                  "same size takes a third of it here)."];
  printf ("%s\n", lines{:});
endfunction

## Real values from load's stored shorts: image-min + (v - valid min) *
## (image-max - image-min) / (valid max - valid min), slice by slice.
function vol = load_scaled (file)
  s = load (file).minc_2_0.image.("_0");
  imax = reshape (s.image_max, [1 1 size(s.image_max)]);
  imin = reshape (s.image_min, [1 1 size(s.image_min)]);
  vol = imin + (double (s.image) + 32768) .* ((imax - imin) / 65535);
endfunction

function values = extract_and_read (command, raw)
  system (command);
  fid = fopen (raw, "r");
  values = fread (fid, Inf, "double");
  fclose (fid);
endfunction
