% CURVETOOLS_VERSION  Version of the curvetools toolbox, as text.
%
%   version = curvetools_version ()
%
%   Gives the version of this build of curvetools as a row of text, such as
%   "0.2.0": the same version that the package's DESCRIPTION holds and that
%   the console programs print with --version.  All of them take it from
%   one file of the sources, VERSION.
%
%   Errors, each raised after the usage text, with the identifier
%   curvetools:curvetools_version:wrongArgumentCount:
%     "Incorrect number of arguments."   any input, or more than one output
%
%   Example:
%     printf ("curvetools %s\n", curvetools_version ());
%     compare_versions (curvetools_version (), "0.2.0", ">=")
%
%   See also ver, version, pkg.

%!assert (ischar (curvetools_version ()) && rows (curvetools_version ()) == 1)
%!assert (regexp (curvetools_version (), '^\d+\.\d+\.\d+$', "once"), 1)
%!error <Incorrect number of arguments\.> curvetools_version (1)
%!error id=curvetools:curvetools_version:wrongArgumentCount curvetools_version ("x")

%!demo
%! printf ("curvetools %s\n", curvetools_version ());
