% MINCINFO  Dimensions, types and attributes of a MINC file.
%
%   info = mincinfo (file)
%
%   Reads the header of a MINC 1 or MINC 2 file (not its image) and
%   returns a scalar struct.  The dimensions come fastest-varying first
%   (for a usual file xspace, yspace, zspace, time), the order of the
%   array that mincread returns.
%
%   Fields:
%     Filename          the file name as given
%     Format            'MINC1' (netCDF) or 'MINC2' (HDF5)
%     DimensionNames    1-by-n cell of the dimension names
%     ImageSize         1-by-n, the size of each dimension
%     Starts, Steps     1-by-n, world coordinate of the first voxel's centre
%                       and the distance between voxels (0 and 1 where the
%                       file has none)
%     DirectionCosines  3-by-n, one column per dimension; NaN for
%                       dimensions that are not spatial (time)
%     FrameStarts       column of the frame start times: the time
%                       variable's values, else its start and step when
%                       it has both (regular sampling); empty when the
%                       file gives neither or has no time dimension
%     FrameLengths      column of the frame lengths: the time-width
%                       variable's values; empty when the file has none
%                       (none are made up: never 1 s each)
%     DataType          the stored type: 'uint8', 'int16', 'single', 'double', ...
%     ValidRange        [least greatest] stored voxel value
%     SliceScaled       true when image-max and image-min vary over the
%                       image (integer files map each slice to its range)
%     History           the file's history text
%     GlobalAttributes  the file's attributes, a struct
%     Attributes        a struct with one struct of attributes per variable
%
%   Attribute and variable names that are not valid field names have each
%   other character replaced by '_' (image-max becomes image_max), an 'x'
%   in front when they do not start with a letter, and _2, _3, ... when the
%   name is then taken.
%
%   Units: Starts and Steps are in the file's units (millimetres for
%   spatial dimensions), FrameStarts and FrameLengths in the file's unit of
%   time (often seconds).
%
%   Errors (identifiers curvetools:mincinfo:<reason>):
%     "Incorrect number of arguments."      wrongArgumentCount, after the usage text
%     "FILE must be a file name ..."        fileName, after the usage text
%     "<file>: no such file"                missingFile
%     "<file>: not a MINC file"             notMinc (compressed .mnc.gz too,
%                                           damaged or cut short)
%     "<file>: out of memory ..."           outOfMemory (a header that
%                                           claims more frames than fit)
%
%   Example:
%     info = struct ("DimensionNames", {{"xspace", "yspace", "time"}}, ...
%                    "Starts", [-10 -20 0], "Steps", [2 2 60]);
%     file = [tempname() ".mnc"];
%     mincwrite (file, rand (4, 3, 5), info);
%     got = mincinfo (file);
%     got.ImageSize                     % [4 3 5]
%     got.FrameStarts'                  % 0 60 120 180 240
%     got.FrameLengths                  % [] (the info gave none)
%     delete (file);
%
%   See also mincread, mincwrite.

%!shared file
%! file = [tempname() ".mnc"];
%! info = struct ("DimensionNames", {{"xspace", "yspace", "time"}}, ...
%!                "Starts", [-10 -20 0], "Steps", [2 2.5 60], ...
%!                "FrameStarts", [0 60 180], "FrameLengths", [60 120 240]);
%! mincwrite (file, rand (4, 3, 3), info);
%!test
%! got = mincinfo (file);
%! assert (got.Format, "MINC2");
%! assert (got.DimensionNames, {"xspace", "yspace", "time"});
%! assert (got.ImageSize, [4 3 3]);
%! assert ([got.Starts; got.Steps], [-10 -20 0; 2 2.5 60]);
%! assert ([got.FrameStarts got.FrameLengths], [0 60; 60 120; 180 240]);
%! assert (got.DataType, "double");
%!error <no such file> mincinfo ([tempname() ".mnc"])
%!error <Incorrect number of arguments\.> mincinfo ()
%!test
%! delete (file);

%!demo
%! ## The header of a small dynamic image that mincwrite makes, and the
%! ## frame times drawn as bars over their frames.  Drawn off screen where
%! ## there is no display.
%! info = struct ("DimensionNames", {{"xspace", "yspace", "zspace", "time"}}, ...
%!                "Starts", [-30 -30 -10 0], "Steps", [2 2 4 1], ...
%!                "FrameStarts", [0 0.5 1 2 4 7 10], ...
%!                "FrameLengths", [0.5 0.5 1 2 3 3 5]);    # minutes
%! file = [tempname() ".mnc"];
%! mincwrite (file, zeros (31, 31, 6, 7), info);
%! got = mincinfo (file)
%! delete (file);
%! figure ("visible", merge (have_window_system (), "on", "off"));
%! s = got.FrameStarts'; l = got.FrameLengths';
%! plot ([s; s + l], [1:7; 1:7], "b-", "linewidth", 4);
%! xlabel ("time (min)"); ylabel ("frame");
%! title (sprintf ("mincinfo: %s image, %s", strjoin (got.DimensionNames, " x "), got.Format));
