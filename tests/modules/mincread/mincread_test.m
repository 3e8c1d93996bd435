## mincread in Octave against the MINC tools: files that rawtominc makes
## (double and float exact, MINC 1 and MINC 2; byte and short with their
## scaling) read as mincextract -double reads them; every frame of a 4-D
## file equal to its part of the whole; the same through an info struct.

%!function run_tool (command)
%!  [status, out] = system (command);
%!  assert (status, 0, sprintf ("%s: %s", command, out));
%!endfunction

%!function values = extracted (file)
%!  ## What mincextract -double prints: the real values, x fastest.
%!  bin = [tempname() ".bin"];
%!  run_tool (sprintf ("mincextract -double '%s' > '%s'", file, bin));
%!  fid = fopen (bin, "r");
%!  values = fread (fid, Inf, "double");
%!  fclose (fid);
%!  delete (bin);
%!endfunction

%!function file = raw_to_minc (values, type, flags)
%!  ## values is x-by-y-by-z-by-t; rawtominc takes the sizes slowest first.
%!  raw = [tempname() ".raw"];
%!  file = [tempname() ".mnc"];
%!  fid = fopen (raw, "w");
%!  fwrite (fid, values(:), type);
%!  fclose (fid);
%!  sizes = size (values);
%!  run_tool (sprintf ("rawtominc -input '%s' %s '%s' %s", raw, flags, file, ...
%!                     sprintf ("%d ", fliplr (sizes))));
%!  delete (raw);
%!endfunction

%!test
%! ## Double and float data come back bit for bit, MINC 1 and MINC 2.
%! vol = 2.385 * sin (reshape (0.37 * (1:120), [4 3 2 5])) + 0.001;
%! cases = {"double", "-double", vol
%!          "double", "-double -2", vol
%!          "float32", "-float", double(single(vol))
%!          "float32", "-float -2", double(single(vol))};
%! for k = 1:rows (cases)
%!   [type, flags, expected] = cases{k, :};
%!   file = raw_to_minc (expected, type, flags);
%!   got = mincread (file);
%!   assert (isequal (size (got), [4 3 2 5]), flags);
%!   assert (isequal (got, expected), flags);
%!   assert (got(:), extracted (file), 0);
%!   delete (file);
%! endfor

%!test
%! ## Integer data read as mincextract -double reads them: each slice
%! ## mapped through its image-min and image-max.
%! stored = reshape (mod ((0:119) * 37, 200) - 100, [4 3 2 5]);
%! cases = {"int16", "-short -signed -range -100 99 -real_range -2.5 7.25"
%!          "int16", "-short -signed -range -100 99 -real_range -2.5 7.25 -2"
%!          "uint8", "-byte -unsigned -range 0 255 -real_range 0 1.5"
%!          "int16", "-short -signed -scan_range -oshort"};
%! for k = 1:rows (cases)
%!   [type, flags] = cases{k, :};
%!   values = stored;
%!   if (strcmp (type, "uint8"))
%!     values = stored + 100;
%!   endif
%!   file = raw_to_minc (values, type, flags);
%!   got = mincread (file);
%!   assert (got(:), extracted (file), 0);
%!   delete (file);
%! endfor

%!test
%! ## Every frame alone, and the frames in another order, equal their part
%! ## of the whole read; so does a block, and the read through an info.
%! vol = 2.385 * sin (reshape (0.37 * (1:3*4*2*6), [3 4 2 6]));
%! file = raw_to_minc (vol, "double", "-double -2 -frame_times 0,1,3,6,10,15 -frame_widths 1,2,3,4,5,6");
%! whole = mincread (file);
%! for k = 1:6
%!   assert (mincread (file, "Frames", k), whole(:,:,:,k));
%! endfor
%! assert (mincread (file, "Frames", [6 2 2]), whole(:,:,:,[6 2 2]));
%! assert (mincread (file, "Start", [2 3 1 4], "Count", [2 1 2 3]), whole(2:3,3,1:2,4:6));
%! assert (mincread (mincinfo (file), "Frames", 3), whole(:,:,:,3));
%! delete (file);
%! ## Time not the slowest dimension (rawtominc -time: z, time, y, x from
%! ## the slowest): each frame is gathered from every z.
%! file = raw_to_minc (vol, "double", "-double -time -frame_times 0,1 -frame_widths 1,2");
%! assert (mincinfo (file).DimensionNames, {"xspace", "yspace", "time", "zspace"});
%! whole = mincread (file);
%! assert (whole, vol);
%! for k = 1:2
%!   assert (mincread (file, "Frames", k), whole(:,:,k,:));
%! endfor
%! assert (mincread (file, "Frames", [2 1 2]), whole(:,:,[2 1 2],:));
%! delete (file);

%!test
%! ## What mincwrite writes, the tools read alike, as short too.
%! vol = 2.385 * sin (reshape (0.37 * (1:120), [4 3 2 5]));
%! info = struct ("DimensionNames", {{"xspace", "yspace", "zspace", "time"}}, ...
%!                "Starts", [0 0 0 0], "Steps", [1 1 1 1]);
%! for format = {"MINC1", "MINC2"}
%!   for type = {"double", "short"}
%!     file = [tempname() ".mnc"];
%!     mincwrite (file, vol, info, "Format", format{1}, "DataType", type{1});
%!     assert (mincread (file)(:), extracted (file), 0);
%!     if (strcmp (type{1}, "double"))
%!       assert (isequal (mincread (file), vol), true);
%!     endif
%!     delete (file);
%!   endfor
%! endfor

%!test
%! text = [tempname() ".mnc"];
%! fid = fopen (text, "w"); fputs (fid, "not an image\n"); fclose (fid);
%! for c = {[tempname() ".mnc"], "curvetools:mincread:missingFile"
%!          text, "curvetools:mincread:notMinc"}'
%!   try
%!     mincread (c{1});
%!     error ("no error");
%!   catch err
%!     assert (err.identifier, c{2});
%!   end_try_catch
%! endfor
%! delete (text);
