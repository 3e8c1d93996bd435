## curvetools_version in Octave: the version of the source tree's VERSION
## file (the test runs in this folder), and the rejected forms.

%!test
%! fid = fopen ("../../../VERSION");
%! expected = strtrim (fgetl (fid));
%! fclose (fid);
%! assert (curvetools_version (), expected);

%!error id=curvetools:curvetools_version:wrongArgumentCount curvetools_version (1)
%!error id=curvetools:curvetools_version:wrongArgumentCount [a, b] = curvetools_version ()
