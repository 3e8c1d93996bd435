% MINCREAD  Read the image of a MINC file into an array.
%
%   vol = mincread (file)
%   vol = mincread (info)
%   vol = mincread (..., 'Frames', k)
%   vol = mincread (..., 'Start', s, 'Count', c)
%
%   Reads the image of a MINC 1 or MINC 2 file in real values, as
%   doubles: integer files are mapped slice by slice through their
%   image-min and image-max, as MINC tools do; float and double files are
%   read as stored.  The dimensions come fastest-varying first (for a
%   usual file [x y z t]), the file's own order in column-major memory;
%   mincinfo names them in that order.  info is a struct from mincinfo
%   (its Filename is read).
%
%   Options (names in any case):
%     'Frames', k   only the frames k (one-based frame numbers, any order)
%                   of the time dimension; every other dimension whole
%     'Start', s    one-based first voxel of each dimension (default ones)
%     'Count', c    voxels to read along each dimension (default: to the end)
%   Frames or a block read one part at a time, so that an image larger
%   than memory can be worked through a frame or a slab at a time.
%   Each call reads in slabs of 32 MB straight into its result (no second
%   copy of the image), so that Ctrl-C stops a large read within a second.
%
%   Units: the image's real units (for example Bq/mL), as the file stores
%   them.
%
%   Errors (identifiers curvetools:mincread:<reason>; those about the call
%   come after the usage text):
%     "<file>: no such file"                missingFile
%     "<file>: not a MINC file"             notMinc
%     "Unknown option: ..."                 unknownOption
%     "'Frames' needs an image with a time dimension."        noTime
%     "'Frames' names a frame that the image does not have."  frameOutside
%     "'Start' and 'Count' reach outside the image."          blockOutside
%     "'Frames' cannot be given with 'Start' or 'Count'."     framesAndBlock
%     "<file>: the image asks for N values (...), more than this
%      machine's memory"                tooLarge (before anything is read)
%     "Interrupted (Ctrl-C): no result."    interrupted
%     "<file>: out of memory ..."           outOfMemory
%
%   Example:
%     info = struct ("DimensionNames", {{"xspace", "yspace", "zspace", "time"}}, ...
%                    "Starts", [0 0 0 0], "Steps", [1 1 1 60]);
%     file = [tempname() ".mnc"];
%     vol = reshape (1:120, [2 3 4 5]);
%     mincwrite (file, vol, info);
%     isequal (mincread (file), vol)                         % true
%     isequal (mincread (file, 'Frames', 2), vol(:,:,:,2))   % true
%     delete (file);
%
%   See also mincinfo, mincwrite.

%!shared file, vol
%! file = [tempname() ".mnc"];
%! info = struct ("DimensionNames", {{"xspace", "yspace", "zspace", "time"}}, ...
%!                "Starts", [0 0 0 0], "Steps", [1 1 1 60]);
%! vol = 2.385 * reshape (sin (1:120), [2 3 4 5]);
%! mincwrite (file, vol, info);
%!assert (mincread (file), vol)
%!assert (mincread (mincinfo (file)), vol)
%!assert (mincread (file, 'Frames', [4 2]), vol(:,:,:,[4 2]))
%!assert (mincread (file, 'start', [2 1 3 5], 'count', [1 2 2 1]), vol(2,1:2,3:4,5))
%!error <time dimension|frame that the image does not have> mincread (file, 'Frames', 6)
%!error <reach outside the image> mincread (file, 'Start', [1 1 1 6], 'Count', [1 1 1 1])
%!error <Unknown option> mincread (file, 'Slab', 1)
%!error <no such file> mincread ([tempname() ".mnc"])
%!test
%! delete (file);

%!demo
%! ## A dynamic image written with mincwrite and read back one frame at a
%! ## time: the mean of each frame over the image.  Drawn off screen where
%! ## there is no display.
%! t = [0.5 1.5 3 5 8 12 17 25];                       # frame mid-times, minutes
%! [x, y] = ndgrid (-15:15, -15:15);
%! blob = exp (-(x .^ 2 + y .^ 2) / 60);
%! vol = blob .* reshape (1000 * t .* exp (-t / 6), [1 1 1 8]);   # Bq/mL
%! info = struct ("DimensionNames", {{"xspace", "yspace", "zspace", "time"}}, ...
%!                "Starts", [-15 -15 0 0], "Steps", [1 1 1 1], "FrameStarts", t - 0.5, ...
%!                "FrameLengths", ones (1, 8));
%! file = [tempname() ".mnc"];
%! mincwrite (file, vol, info, "DataType", "short");
%! means = arrayfun (@(k) mean (mincread (file, "Frames", k)(:)), 1:8);
%! delete (file);
%! figure ("visible", merge (have_window_system (), "on", "off"));
%! plot (t, means, "o-");
%! xlabel ("time (min)"); ylabel ("mean activity (Bq/mL)");
%! title ("mincread: the mean of each frame, read one frame at a time");
