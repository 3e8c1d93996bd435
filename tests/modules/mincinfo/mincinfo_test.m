## mincinfo in Octave against the mincinfo program: dimension names (ours
## fastest first, the program's slowest first), sizes, starts, steps and
## frame times, on files that rawtominc and mincwrite make; identifiers.

%!function out = tool (command)
%!  [status, out] = system (command);
%!  assert (status, 0, sprintf ("%s: %s", command, out));
%!endfunction

%!function agree (file)
%!  ## Every dimension's size, and start and step where the file has them.
%!  info = mincinfo (file);
%!  ## -vardims: the image's own order (-dimnames lists a MINC 2 file's
%!  ## dimensions by name).
%!  names = strsplit (strtrim (tool (sprintf ("mincinfo -vardims image '%s'", file))), " ");
%!  assert (info.DimensionNames, fliplr (names));
%!  for d = 1:numel (names)
%!    name = info.DimensionNames{d};
%!    assert (info.ImageSize(d), str2double (tool (sprintf ("mincinfo -dimlength %s '%s'", name, file))));
%!    for attribute = {"start", "step"}
%!      [status, out] = system (sprintf ("mincinfo -attvalue %s:%s '%s' 2>/dev/null", name, attribute{1}, file));
%!      if (status == 0 && ! isempty (strtrim (out)))
%!        value = info.([upper(attribute{1}(1)) attribute{1}(2:end) "s"])(d);
%!        assert (value, str2double (out), 1e-12 * abs (value));
%!      endif
%!    endfor
%!  endfor
%!  if (any (strcmp (names, "time")))
%!    assert (info.FrameStarts, str2num (tool (sprintf ("mincinfo -varvalues time '%s'", file))));
%!    assert (info.FrameLengths, str2num (tool (sprintf ("mincinfo -varvalues time-width '%s'", file))));
%!  endif
%!endfunction

%!test
%! raw = [tempname() ".raw"];
%! fid = fopen (raw, "w");
%! fwrite (fid, mod ((0:119) * 37, 200) - 100, "int16");
%! fclose (fid);
%! for flags = {"", "-2"}
%!   file = [tempname() ".mnc"];
%!   tool (sprintf (["rawtominc -input '%s' -short -signed -real_range -2.5 7.25 %s " ...
%!                   "-frame_times 0,10,25,45.5,80 -frame_widths 10,15,20.5,34.5,60 " ...
%!                   "-xstart -12.5 -xstep 1.5 -ystep -2 -zstart 3 -zstep 4.5 '%s' 5 2 3 4"], ...
%!                  raw, flags{1}, file));
%!   agree (file);
%!   info = mincinfo (file);
%!   assert (info.Format, merge (isempty (flags{1}), "MINC1", "MINC2"));
%!   assert (info.DataType, "int16");
%!   assert (info.FrameLengths', [10 15 20.5 34.5 60]);
%!   delete (file);
%! endfor
%! delete (raw);

%!test
%! info = struct ("DimensionNames", {{"xspace", "yspace", "zspace", "time"}}, ...
%!                "Starts", [-90.25 -126 -72.5 0], "Steps", [2.5 -2 3 1], ...
%!                "FrameStarts", [0 30 90], "FrameLengths", [30 60 120]);
%! for format = {"MINC1", "MINC2"}
%!   file = [tempname() ".mnc"];
%!   mincwrite (file, rand (3, 4, 2, 3), info, "Format", format{1});
%!   agree (file);
%!   assert (mincinfo (file).Format, format{1});
%!   delete (file);
%! endfor

%!test
%! text = [tempname() ".mnc"];
%! fid = fopen (text, "w"); fputs (fid, "not an image\n"); fclose (fid);
%! for c = {[tempname() ".mnc"], "curvetools:mincinfo:missingFile"
%!          text, "curvetools:mincinfo:notMinc"
%!          3, "curvetools:mincinfo:fileName"}'
%!   try
%!     mincinfo (c{1});
%!     error ("no error");
%!   catch err
%!     assert (err.identifier, c{2});
%!   end_try_catch
%! endfor
%! delete (text);
