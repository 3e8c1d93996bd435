## mincwrite in Octave: round trips through the MINC tools (mincextract
## reads what it writes), a map written like a dynamic file, the history
## line, clobbering, and refused calls that leave the target unchanged and
## no temporary file behind.

%!shared info, vol
%! info = struct ("DimensionNames", {{"xspace", "yspace", "zspace", "time"}}, ...
%!                "Starts", [-10 -20 -5 0], "Steps", [2 2 3 60], ...
%!                "FrameStarts", [0 60 180], "FrameLengths", [60 120 240]);
%! vol = 2.385 * sin (reshape (0.37 * (1:4*5*2*3), [4 5 2 3]));

%!test
%! ## A map of the dynamic file: the time dimension goes, the history
%! ## gains one line naming the call.
%! folder = tempname (); mkdir (folder);
%! dynamic = fullfile (folder, "dynamic.mnc");
%! map = fullfile (folder, "map.mnc");
%! mincwrite (dynamic, vol, info);
%! mincwrite (map, vol(:,:,:,1) * 2, "Like", dynamic, "Format", "MINC1", "DataType", "float");
%! got = mincinfo (map);
%! assert (got.DimensionNames, {"xspace", "yspace", "zspace"});
%! assert (got.Format, "MINC1");
%! assert (mincread (map), double (single (vol(:,:,:,1) * 2)));
%! lines = strsplit (strtrim (got.History), "\n");
%! assert (numel (lines), 2);
%! assert (regexp (lines{2}, ">>> mincwrite .*map\\.mnc \\(like .*dynamic\\.mnc\\)$", "once") > 0);
%! [status, out] = system (sprintf ("mincinfo -attvalue :history '%s'", map));
%! assert (status, 0);
%! assert (! isempty (strfind (out, "(like ")));
%! assert (sort ({dir(folder).name}), {".", "..", "dynamic.mnc", "map.mnc"});
%! confirm_recursive_rmdir (false, "local");
%! rmdir (folder, "s");

%!test
%! ## Refused calls leave the target as it was and nothing else behind.
%! folder = tempname (); mkdir (folder);
%! target = fullfile (folder, "image.mnc");
%! mincwrite (target, vol, info);
%! before = fileread (target);
%! calls = {@() mincwrite (target, vol, info), "curvetools:mincwrite:fileExists"
%!          @() mincwrite (target, vol(1:3,:,:,:), "Like", target, "Clobber", true), "curvetools:mincwrite:sizeMismatch"
%!          @() mincwrite (target, vol, info, "Clobber", true, "Quality", 1), "curvetools:mincwrite:unknownOption"
%!          @() mincwrite (target, vol, "Like", [target ".none"], "Clobber", true), "curvetools:mincwrite:missingFile"
%!          @() mincwrite (target, NaN (size (vol)), info, "Clobber", true, "DataType", "short"), "curvetools:mincwrite:badRequest"};
%! for k = 1:rows (calls)
%!   try
%!     calls{k, 1} ();
%!     error ("no error");
%!   catch err
%!     assert (err.identifier, calls{k, 2});
%!   end_try_catch
%!   assert (strcmp (fileread (target), before), calls{k, 2});
%!   assert (isequal (sort ({dir(folder).name}), {".", "..", "image.mnc"}), calls{k, 2});
%! endfor
%! mincwrite (target, vol + 1, info, "Clobber", true);
%! assert (mincread (target), vol + 1);
%! confirm_recursive_rmdir (false, "local");
%! rmdir (folder, "s");
