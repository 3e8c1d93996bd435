%% curvetools worked example 2: parameter maps of a dynamic MINC image
%
% A dynamic image in miniature, made so that every voxel's answer is known:
% each voxel's tissue curve comes from the convolution model with its own
% p0, p1 and p2 (three smooth maps), measured over 26 frames.  mincwrite
% stores it as a MINC 2 file with its frame times in seconds, as scanners
% do; mincinfo and mincread read it back; a loop of convfit fits every
% voxel inside the head outline; mincwrite stores the three maps like the
% dynamic image (its time dimension dropped); one slice of each map, with
% its error against the known map, goes to a PNG drawn by gnuplot
% (no display needed).
%
% Run it from this folder with the modules on the path:
%   addpath ("/path/to/curvetools/build/octave"); minc_maps_demo
% or with `make demo` from the top folder.

started = tic;

module_dir = fileparts (which ("mincwrite"));
if (isempty (module_dir))
  error ("demo: the curvetools modules are not on the path; addpath the build/octave folder first");
end
out_dir = fullfile (fileparts (module_dir), "demo");
if (~ mkdir (out_dir))
  out_dir = fullfile (tempdir (), "curvetools-demo");
  mkdir (out_dir);
end

%% 1. The input curve of the first example: sampled every 5 seconds
%% (times in minutes, values in Bq/mL), and its 26 frames of growing length.
t = 0 : 1/12 : 60;
A = [851.1225 21.8798 20.8113];
L = [-4.133859 -0.1191070 -0.0104190];
input = 1000 * ((A(1) * t - A(2) - A(3)) .* exp (L(1) * t) ...
                + A(2) * exp (L(2) * t) + A(3) * exp (L(3) * t));
flengths = [repmat(1/6, 1, 6), repmat(0.5, 1, 4), ones(1, 4), repmat(2.5, 1, 4), repmat(5, 1, 8)];
fstart = [0, cumsum(flengths(1:end-1))];
frames = numel (fstart);

%% 2. Known parameter maps on a 32 x 32 x 2 grid of 4 mm voxels: p0 grows
%% from left to right, p1 along y, p2 is a bump; voxels outside
%% an ellipse are empty (no tissue).
nx = 32; ny = 32; nz = 2;
[ix, iy, iz] = ndgrid (1:nx, 1:ny, 1:nz);
inside = ((ix - 16.5) / 15) .^ 2 + ((iy - 16.5) / 13) .^ 2 <= 1;
p0_true = (0.10 + 0.30 * (ix - 1) / (nx - 1)) .* inside;            % 1/min
p1_true = (0.04 + 0.12 * (iy - 1) / (ny - 1) + 0.01 * (iz - 1)) .* inside;  % 1/min
p2_true = (0.02 + 0.06 * exp (-((ix - 20) .^ 2 + (iy - 12) .^ 2) / 40)) .* inside;

%% 3. Each voxel's frame means, noise-free: the model curve averaged over
%% each frame (spanmean), image values x fastest, time slowest.
dynamic = zeros (nx, ny, nz, frames);
for v = find (inside(:))'
  tissue = conv_model ([p0_true(v) p1_true(v) p2_true(v)], t, input);
  [x, y, z] = ind2sub ([nx ny nz], v);
  dynamic(x, y, z, :) = spanmean (t(:), tissue(:), fstart, flengths);
end

%% 4. mincwrite: the geometry as mincinfo would give it (world coordinates
%% in mm, frame times in seconds).
info = struct ("DimensionNames", {{"xspace", "yspace", "zspace", "time"}}, ...
               "Starts", [-62 -62 -2 0], "Steps", [4 4 4 1], ...
               "FrameStarts", 60 * fstart, "FrameLengths", 60 * flengths);
dynamic_file = fullfile (out_dir, "dynamic.mnc");
mincwrite (dynamic_file, dynamic, info, "Clobber", true);

%% 5. Read back: the header, the frame times converted to minutes, the
%% whole image (a 4-D array, x y z t).
header = mincinfo (dynamic_file);
fstart_read = header.FrameStarts' / 60;
flengths_read = header.FrameLengths' / 60;
image = mincread (dynamic_file);
fprintf ("%s: %s image, %s, %d frames from %.0f s to %.0f s\n", dynamic_file, header.Format, ...
         mat2str (header.ImageSize), numel (fstart_read), header.FrameStarts(1), ...
         header.FrameStarts(end) + header.FrameLengths(end));
if (~ isequal (image, dynamic))
  error ("demo: the image read back differs from the one written");
end

%% 6. convfit, voxel by voxel, inside the outline, from one start near
%% typical values (convfit's tolerances are coarse: start near the answer).
fit = zeros (nx * ny * nz, 3);
tic;
voxels = find (inside(:))';
for v = voxels
  [x, y, z] = ind2sub ([nx ny nz], v);
  measured = squeeze (image(x, y, z, :))';
  fit(v, :) = convfit ([0.2 0.1 0.05], input, t, measured, fstart_read, flengths_read);
end
fit_seconds = toc;
p0 = reshape (fit(:, 1), nx, ny, nz);
p1 = reshape (fit(:, 2), nx, ny, nz);
p2 = reshape (fit(:, 3), nx, ny, nz);

%% 7. The maps, written like the dynamic image: same grid, no time.
names = {"p0", "p1", "p2"};
maps = {p0, p1, p2};
truth = {p0_true, p1_true, p2_true};
fprintf ("\nconvfit of %d voxels took %.1f s (%.1f ms a voxel)\n", numel (voxels), ...
         fit_seconds, 1000 * fit_seconds / numel (voxels));
fprintf ("%-4s %12s %14s %14s\n", "map", "file", "median error", "largest error");
for k = 1:3
  map_file = fullfile (out_dir, [names{k} ".mnc"]);
  mincwrite (map_file, maps{k}, "Like", dynamic_file, "Clobber", true);
  back = mincread (map_file);
  if (~ isequal (back, maps{k}) || ~ isequal (mincinfo (map_file).ImageSize, [nx ny nz]))
    error ("demo: map %s read back differs from the one written", names{k});
  end
  relative = abs (back(inside) - truth{k}(inside)) ./ truth{k}(inside);
  fprintf ("%-4s %12s %13.3f%% %13.3f%%\n", names{k}, [names{k} ".mnc"], ...
           100 * median (relative), 100 * max (relative));
  worst(k) = max (relative);
end
if (any (worst > 0.02))
  error ("demo: a fitted map is more than 2%% away from the known one somewhere");
end

%% 8. One slice (z = 1) of each map, drawn by gnuplot straight to PNG.
png_file = fullfile (out_dir, "minc_maps.png");
script_file = fullfile (out_dir, "minc_maps.gp");
fid = fopen (script_file, "w");
fprintf (fid, "set terminal pngcairo size 1200,420 font 'DejaVu Sans,11'\n");
fprintf (fid, "set output '%s'\n", png_file);
fprintf (fid, "set multiplot layout 1,3 title 'convfit voxel by voxel: one slice of each map (z = %g mm), written and read back with mincwrite and mincread'\n", ...
         info.Starts(3));
fprintf (fid, "set size ratio -1\nset xlabel 'x (mm)'\nset ylabel 'y (mm)'\nset palette rgb 33,13,10\nunset key\n");
units = {"1/min", "1/min", "no unit"};
x_mm = info.Starts(1) + info.Steps(1) * (0:nx-1);
y_mm = info.Starts(2) + info.Steps(2) * (0:ny-1);
for k = 1:3
  data_file = fullfile (out_dir, [names{k} "_slice.dat"]);
  slice = maps{k}(:, :, 1);
  slice(~ inside(:, :, 1)) = NaN;                 % blank outside the outline (gnuplot warns)
  % gnuplot's nonuniform matrix: first row the x values, first column y.
  block = [nx, x_mm; y_mm', slice'];
  dlmwrite (data_file, block, " ");
  fprintf (fid, "set title '%s (%s), largest error %.2f%% over the image'\n", names{k}, units{k}, 100 * worst(k));
  fprintf (fid, "plot '%s' nonuniform matrix with image\n", data_file);
end
fprintf (fid, "unset multiplot\n");
fclose (fid);
run_or_fail (sprintf ("gnuplot '%s' 2>&1", script_file));   % its warnings about the blanks too
fprintf ("\nmaps written to %s/p0.mnc, p1.mnc, p2.mnc; picture in %s\n", out_dir, png_file);
fprintf ("the whole example took %.1f s\n", toc (started));
