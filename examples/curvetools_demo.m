%% curvetools worked example
%
% A tracer study in miniature: an input curve sampled on a uniform grid, a
% tissue curve made from it with known model parameters, measured as the
% means over frames of growing length with a little noise.  convfit fits the
% parameters back; simplexfit fits the same data with the same model written
% in Octave (frame_cost.m, conv_model.m) and finds the same answer; areasum
% gives the areas under both curves; propstamp stores the fit in a MINC
% file.  The plot of the frames and the fitted curve goes to a PNG file.
%
% Run it from this folder with the modules on the path:
%   addpath ("/path/to/curvetools/build/octave"); curvetools_demo
% or with `make demo` from the top folder.  (The script is not called
% demo.m: that would shadow Octave's own demo function.)

started = tic;

%% Where the results go: beside the modules' build folder when it can be
%% written, else in the temporary folder.
module_dir = fileparts (which ("areasum"));
if (isempty (module_dir))
  error ("demo: the curvetools modules are not on the path; addpath the build/octave folder first");
end
build_dir = fileparts (module_dir);
out_dir = fullfile (build_dir, "demo");
if (~ mkdir (out_dir))
  out_dir = fullfile (tempdir (), "curvetools-demo");
  mkdir (out_dir);
end

%% 1. The input curve: a bolus that peaks in the first half minute and
%% washes out over an hour, sampled every 5 seconds (times in minutes,
%% values in Bq/mL).
t = 0 : 1/12 : 60;
A = [851.1225 21.8798 20.8113];            % kBq/mL/min, kBq/mL, kBq/mL
L = [-4.133859 -0.1191070 -0.0104190];     % 1/min
input = 1000 * ((A(1) * t - A(2) - A(3)) .* exp (L(1) * t) ...
                + A(2) * exp (L(2) * t) + A(3) * exp (L(3) * t));

%% 2. The tissue curve from known parameters, with the model that convfit
%% fits:  p0 * (input convolved with exp (-p1 t)) + p2 * input.
p_true = [0.25 0.08 0.05];
tissue = conv_model (p_true, t, input);

%% 3. Frames of growing length (start, length in minutes), one after the
%% other as a scanner records them (in ascending order of start, the
%% cheapest for spanmean and convfit); the frame means of the tissue curve
%% with 0.5 % of seeded noise are the measured values.
flengths = [repmat(1/6, 1, 6), repmat(0.5, 1, 4), ones(1, 4), repmat(2.5, 1, 4), repmat(5, 1, 8)];
fstart = [0, cumsum(flengths(1:end-1))];
frames = spanmean (t(:), tissue(:), fstart, flengths);
randn ("state", 1);
measured = frames .* (1 + 0.005 * randn (size (frames)));

%% 4. convfit: six inputs, the start point first; the result is a row.
start = [0.1 0.1 0.1];
tic;
p_convfit = convfit (start, input, t, measured, fstart, flengths);
convfit_seconds = toc;

%% 5. simplexfit: the same fit, with the cost written in Octave.  Options:
%% no trace, the default tolerances, and the evaluation cap that convfit
%% uses (600).  The fourth input is not used; the rest go to frame_cost.
options = [0 1e-4 1e-4 zeros(1, 10) 600];
tic;
p_simplexfit = simplexfit ("frame_cost", start, options, [], t, input, measured, fstart, flengths);
simplexfit_seconds = toc;

%% 6. areasum: areas under the input and the tissue curve in one call, one
%% column each.
areas = areasum (t(:), [input(:), tissue(:)]);

%% The table.
names = {"p0 (rate in)", "p1 (rate out)", "p2 (input fraction)"};
fprintf ("\n%-20s %10s %10s %10s %12s\n", "parameter", "true", "convfit", "simplexfit", "worst error");
worst = max (abs ([p_convfit; p_simplexfit] - [p_true; p_true]) ./ p_true, [], 1);
for k = 1:3
  fprintf ("%-20s %10.6f %10.6f %10.6f %11.2f%%\n", names{k}, p_true(k), ...
           p_convfit(k), p_simplexfit(k), 100 * worst(k));
end
fprintf ("\nconvfit took %.2f s, simplexfit (cost in Octave) %.2f s\n", convfit_seconds, simplexfit_seconds);
fprintf ("area under the input curve  %12.1f Bq/mL min\n", areas(1));
fprintf ("area under the tissue curve %12.1f Bq/mL min\n", areas(2));
if (any (worst > 0.02))
  error ("demo: a fitted parameter is more than 2%% away from the true one");
end

%% 7. propstamp: write the convfit result into a small MINC file that the
%% demo makes, as a list of doubles on the image variable and a line of history
%% on the file as a whole, then read the header back.
image_file = fullfile (out_dir, "demo_image.mnc");
if (exist (image_file, "file"))
  delete (image_file);
end
run_or_fail (sprintf ("ncgen -o '%s' demo_image.cdl", image_file));
propstamp = fullfile (build_dir, "tools", "propstamp", "propstamp");
if (~ exist (propstamp, "file"))
  propstamp = "propstamp";                 % an installed one, on the PATH
end
values = sprintf ("%.17g,", p_convfit);
run_or_fail (sprintf ("'%s' '%s' image convfit double %s", propstamp, image_file, values(1:end-1)));
run_or_fail (sprintf ("'%s' '%s' - history string 'curvetools demo: convfit of the tissue frames'", ...
                      propstamp, image_file));
[~, header] = system (sprintf ("ncdump -h '%s'", image_file));
fprintf ("\nread back from %s:\n", image_file);
lines = strsplit (header, "\n");
keep = ~ cellfun (@isempty, regexp (lines, "image:convfit|:history"));
fprintf ("%s\n", lines{keep});

%% 8. The plot: measured frame values at the frame midpoints, the model
%% curve of the fit, and the input curve, drawn by gnuplot straight to PNG
%% (no display needed).
png_file = fullfile (out_dir, "demo.png");
fitted = conv_model (p_convfit, t, input);
curves_file = fullfile (out_dir, "curves.dat");
frames_file = fullfile (out_dir, "frames.dat");
dlmwrite (curves_file, [t(:), input(:) / 1000, fitted(:) / 1000], " ");
dlmwrite (frames_file, [fstart(:) + flengths(:) / 2, measured(:) / 1000, flengths(:) / 2], " ");
script_file = fullfile (out_dir, "demo.gp");
fid = fopen (script_file, "w");
fprintf (fid, "set terminal pngcairo size 900,540 font 'DejaVu Sans,11'\n");
fprintf (fid, "set output '%s'\n", png_file);
fprintf (fid, "set xlabel 'time (min)'\nset ylabel 'activity (kBq/mL)'\n");
fprintf (fid, "set xrange [0:60]\nset key top right\nset grid\n");
fprintf (fid, "set title 'convfit: p0 = %.4f, p1 = %.4f, p2 = %.4f'\n", p_convfit);
fprintf (fid, "plot '%s' using 1:2 with lines lw 1.5 lc rgb '#999999' title 'input curve', \\\n", curves_file);
fprintf (fid, "     '%s' using 1:3 with lines lw 2 lc rgb '#1f4e9e' title 'fitted model curve', \\\n", curves_file);
fprintf (fid, "     '%s' using 1:2:3 with xerrorbars pt 7 ps 0.8 lc rgb '#c0392b' title 'frame values'\n", frames_file);
fclose (fid);
run_or_fail (sprintf ("gnuplot '%s'", script_file));
fprintf ("\nplot written to %s\n", png_file);
fprintf ("the whole example took %.1f s\n", toc (started));
