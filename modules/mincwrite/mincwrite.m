% MINCWRITE  Write an array as the image of a MINC file.
%
%   mincwrite (file, vol, info)
%   mincwrite (file, vol, 'Like', template)
%   mincwrite (..., 'Format', 'MINC1', 'DataType', 'short', 'Clobber', true)
%
%   Writes vol (real values, dimensions fastest-varying first, as mincread
%   returns them) as a new MINC file with the geometry of info (a struct
%   as mincinfo returns it) or of template (a MINC file name or such a
%   struct): dimension names, starts, steps, direction cosines, and frame
%   times when vol has the time dimension.  A vol without the template's
%   time dimension (a map of a dynamic image) is written without it.
%
%   info needs DimensionNames, Starts and Steps; ImageSize (which vol must
%   match), DirectionCosines, FrameStarts, FrameLengths and History are
%   used when present.  Without ImageSize the sizes are vol's.
%
%   The file gets the template's history with one line added, as MINC
%   tools do.  It is written under a temporary name in the target's folder
%   and renamed into place: a failure leaves no file and the target as it
%   was.  An existing file is never replaced unless 'Clobber' is true.
%
%   Options (names and keywords in any case):
%     'Format'    'MINC2' (HDF5, the default) or 'MINC1' (netCDF)
%     'DataType'  'double' (the default), 'float' or 'short'; a short file
%                 maps each slice to its own range (image-min, image-max),
%                 and refuses NaN and Inf; float rounds to single precision
%     'Clobber'   true to replace an existing file (default false)
%
%   Units: vol in the image's real units; the template's Starts and Steps
%   in millimetres, its frame times in its unit of time.
%
%   Errors (identifiers curvetools:mincwrite:<reason>; those about the
%   call come after the usage text):
%     "<file>: exists; not overwritten ..."   fileExists
%     "VOL's size does not match ..."         sizeMismatch
%     "Unknown option: ..."                   unknownOption
%     "INFO must hold DimensionNames ..."     badInfo
%     "<template>: no such file"              missingFile
%     "<template>: not a MINC file"           notMinc
%
%   Example:
%     info = struct ("DimensionNames", {{"xspace", "yspace", "zspace"}}, ...
%                    "Starts", [-90 -126 -72], "Steps", [2 2 2]);
%     file = [tempname() ".mnc"];
%     mincwrite (file, rand (91, 109, 91), info);
%     map = [tempname() ".mnc"];
%     mincwrite (map, rand (91, 109, 91), 'Like', file, 'DataType', 'short');
%     mincinfo (map).History            % two lines, one for each call
%     delete (file); delete (map);
%
%   See also mincinfo, mincread.

%!shared file, info
%! file = [tempname() ".mnc"];
%! info = struct ("DimensionNames", {{"xspace", "yspace", "time"}}, ...
%!                "Starts", [-10 -20 0], "Steps", [2 2.5 60]);
%!test
%! vol = 2.385 * reshape (sin (1:24), [4 2 3]);
%! mincwrite (file, vol, info, "Format", "MINC1");
%! assert (mincread (file), vol);
%! assert (mincinfo (file).Format, "MINC1");
%! map = [tempname() ".mnc"];
%! mincwrite (map, vol(:,:,1), "Like", file, "DataType", "float");
%! assert (mincread (map), double (single (vol(:,:,1))));
%! assert (mincinfo (map).DimensionNames, {"xspace", "yspace"});
%! delete (map);
%!error <exists; not overwritten> mincwrite (file, zeros (4, 2, 3), info)
%!error <does not match> mincwrite ([tempname() ".mnc"], zeros (4, 3, 3), "Like", file)
%!error <Unknown option> mincwrite ([tempname() ".mnc"], zeros (4, 2, 3), info, "Compress", 1)
%!test
%! mincwrite (file, ones (4, 2, 3), info, "Clobber", true);
%! assert (mincread (file), ones (4, 2, 3));
%! delete (file);

%!demo
%! ## A map written as a short file (each slice scaled to its own range)
%! ## and read back: the map, and what storing it as short costs.  Drawn
%! ## off screen where there is no display.
%! [x, y] = ndgrid (-40:40, -50:50);
%! map = 0.01 + 0.2 * exp (-((x - 8) .^ 2 + y .^ 2) / 400);   # 1/min
%! info = struct ("DimensionNames", {{"xspace", "yspace"}}, ...
%!                "Starts", [-40 -50], "Steps", [1 1]);       # mm
%! file = [tempname() ".mnc"];
%! mincwrite (file, map, info, "DataType", "short");
%! back = mincread (file);
%! delete (file);
%! figure ("visible", merge (have_window_system (), "on", "off"));
%! imagesc (-40:40, -50:50, back');
%! axis image; colorbar;
%! xlabel ("x (mm)"); ylabel ("y (mm)");
%! title (sprintf ("mincwrite as short: largest error %.1e of a range of %.2f", ...
%!                 max (abs (back(:) - map(:))), max (map(:)) - min (map(:))));
