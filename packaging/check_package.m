## status = check_package ()
## Run in a fresh Octave after the curvetools package was installed: loads
## it, calls each module once, and checks that each module's help file sits
## beside its MEX file, that its help is shown, that its own tests pass and
## its demo runs (headless: with no display the demos draw off screen).
## Then the package's pages: news, citation and the contents page of `help
## curvetools` against INDEX and each function's first help sentence,
## lookfor on the summaries, and curvetools_version against DESCRIPTION.
## Returns 0 when every check passed.
function status = check_package ()
  failures = {};
  pkg load curvetools;
  [desc, version] = installed_description ();

  ## name, a call, and what its result must pass.
  calls = {
    "areasum",    @() areasum ([0 1 2], [1 1 1]),                 @(got) isequal (got, 2)
    "spanmean",   @() spanmean ([0; 1; 2], [3; 8; 15], 0, 2),      @(got) isequal (got, 8.5)
    "simplexfit", @() simplexfit ("check_package_bowl", [1 1]), ...
                  @(got) isequal (size (got), [1 2]) && all (abs (got - [3 -2]) <= 1e-3)
    "convfit",    @() convfit ([1 0.5 0.2], ones (1, 20), 0:19, ...
                               [4 6], [0 10], [10 10]), ...
                  @(got) isequal (size (got), [1 3]) && all (isfinite (got))
    "curvetools_version", @() curvetools_version (),              @(got) strcmp (got, version)
    "mincwrite",  @() check_package_minc_write (),                 @(got) exist (got, "file") == 2
    "mincinfo",   @() mincinfo (check_package_minc_write ()),      @(got) isequal (got.ImageSize, [3 2 4])
    "mincread",   @() mincread (check_package_minc_write (), "Frames", 2), ...
                  @(got) isequal (got, reshape (7:12, 3, 2))
  };
  for k = 1:rows (calls)
    [name, call, passes] = calls{k, :};
    try
      mex_file = which (name);
    catch err
      failures{end+1} = sprintf ("%s cannot be loaded: %s", name, err.message);
      continue;
    end_try_catch
    [folder, ~, ext] = fileparts (mex_file);
    if (! strcmp (ext, ".mex"))
      failures{end+1} = sprintf ("%s resolves to '%s', not a MEX file", name, mex_file);
      continue;
    endif
    if (! exist (fullfile (folder, [name ".m"]), "file"))
      failures{end+1} = sprintf ("%s: no help file beside %s", name, mex_file);
    endif
    try
      got = call ();
      if (! passes (got))
        failures{end+1} = sprintf ("%s gave %s", name, mat2str (got));
      endif
    catch err
      failures{end+1} = sprintf ("%s failed: %s", name, err.message);
    end_try_catch
    ## What `help name` shows must be the module's own help file.
    [text, format] = get_help_text (name);
    if (! any (strcmp (format, {"plain text", "texinfo"})))
      failures{end+1} = sprintf ("help %s: %s", name, format);
    else
      first_line = strtrim (strtok (text, "\n"));
      shown = evalc (sprintf ("help %s", name));
      if (isempty (strfind (shown, first_line)))
        failures{end+1} = sprintf ("help %s does not show its help file", name);
      endif
    endif
    ## The usage texts that the error tests provoke are shown only when a
    ## test fails.
    log = evalc ("[passed, total] = test (name, 'quiet', stdout);");
    if (total == 0 || passed != total)
      printf ("%s", log);
      failures{end+1} = sprintf ("test %s: %d of %d passed", name, passed, total);
    endif
    ## demo catches a failing example and prints "failed" instead.
    close all;
    log = evalc (sprintf ("demo %s", name));
    if (isempty (strfind (log, [name " example 1:"])) || ! isempty (strfind (log, "failed")))
      printf ("%s", log);
      failures{end+1} = sprintf ("demo %s did not run", name);
    endif
  endfor
  close all;

  failures = [failures, check_pages(desc, version)];

  for k = 1:numel (failures)
    fprintf (stderr, "package check: %s\n", failures{k});
  endfor
  if (isempty (failures))
    printf ("package check: every module loaded, called, documented, tested and demonstrated; news, citation, contents and lookfor in place\n");
  endif
  status = double (! isempty (failures));
endfunction

## A small dynamic MINC file, made once per session in the temporary folder.
function file = check_package_minc_write ()
  persistent made = "";
  if (isempty (made))
    made = [tempname() ".mnc"];
    info = struct ("DimensionNames", {{"xspace", "yspace", "time"}}, ...
                   "Starts", [0 0 0], "Steps", [1 1 60]);
    mincwrite (made, reshape (1:24, [3 2 4]), info);
  endif
  file = made;
endfunction

## The DESCRIPTION of the installed package, and its version.
function [desc, version] = installed_description ()
  installed = pkg ("list");
  desc = installed{cellfun (@(d) strcmp (d.name, "curvetools"), installed)};
  text = fileread (fullfile (desc.dir, "packinfo", "DESCRIPTION"));
  version = regexp (text, '^Version:\s*(\S+)', "tokens", "once", "lineanchors"){1};
endfunction

## news, citation, help curvetools and lookfor, as a user would call them.
function failures = check_pages (desc, version)
  failures = {};
  news = evalc ("news curvetools");
  if (isempty (regexp (news, ['^[^\n]*curvetools ' regexptranslate("escape", version) '\s*\n'], "once")))
    failures{end+1} = sprintf ("news curvetools does not begin with an entry for %s", version);
  endif
  if (isempty (strfind (evalc ("citation curvetools"), ["version " version])))
    failures{end+1} = sprintf ("citation curvetools does not name version %s", version);
  endif

  ## Every function of the package is in INDEX and on the contents page
  ## with its own summary.  INDEX and the page may name functions that this
  ## build does not have yet.
  contents = evalc ("help curvetools");
  index = strsplit (fileread (fullfile (desc.dir, "packinfo", "INDEX")), "\n");
  listed = strtrim (index(strncmp (index, " ", 1)));
  modules = dir (fullfile (fileparts (which ("areasum")), "*.mex"));
  for name = setdiff (strrep ({modules.name}, ".mex", ""), listed)
    failures{end+1} = sprintf ("%s is not in INDEX", name{1});
  endfor
  for name = listed(cellfun (@exist, listed) > 0)
    summary = regexprep (get_first_help_sentence (name{1}), '^\s*[A-Z_]+\s+', "");
    line = ['\n\s*' name{1} '\s+- ' regexptranslate("escape", summary) '\s*\n'];
    if (isempty (regexp (contents, line, "once")))
      failures{end+1} = sprintf ("help curvetools does not list %s with '%s'", name{1}, summary);
    endif
  endfor

  ## lookfor searches the first help sentences.
  words = {"frame", "spanmean"; "trapezoid", "areasum"; "minimi", "simplexfit"; "image of a MINC", "mincread"};
  for k = 1:rows (words)
    if (! any (strcmp (lookfor (words{k, 1}), words{k, 2})))
      failures{end+1} = sprintf ("lookfor %s does not find %s", words{k, :});
    endif
  endfor
endfunction

