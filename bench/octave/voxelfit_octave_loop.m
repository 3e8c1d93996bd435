## voxelfit_octave_loop (folder, start, options)
## The way to fit a dynamic image before voxelfit: an Octave loop of single
## convfit calls over every voxel's curve.  Reads <folder>/curves.bin (the
## image's doubles as mincextract writes them, time slowest),
## <folder>/input.txt and <folder>/frames.txt (start, length), fits each
## voxel with the given start point and options struct, and prints
## "voxels seconds" and the parameters to <folder>/octave_fits.bin.
function voxelfit_octave_loop (folder, start, options)
  curve = load (fullfile (folder, "input.txt"));
  frames = load (fullfile (folder, "frames.txt"));
  fid = fopen (fullfile (folder, "curves.bin"), "r");
  values = fread (fid, Inf, "double");
  fclose (fid);
  count = rows (frames);
  voxels = numel (values) / count;
  measured = reshape (values, voxels, count);
  fits = zeros (voxels, 3);
  t = curve(:, 1)';
  input = curve(:, 2)';
  fstart = frames(:, 1)';
  flengths = frames(:, 2)';
  tic;
  for v = 1:voxels
    fits(v, :) = convfit (start, input, t, measured(v, :), fstart, flengths, options);
  endfor
  seconds = toc;
  printf ("%d %.6f\n", voxels, seconds);
  fid = fopen (fullfile (folder, "octave_fits.bin"), "w");
  fwrite (fid, fits', "double");
  fclose (fid);
endfunction
