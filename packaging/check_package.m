## status = check_package ()
## Run in a fresh Octave after the curvetools package was installed: loads
## it, calls each module once, and checks that each module's help file sits
## beside its MEX file, that its help is shown and that its own tests pass.
## Returns 0 when every check passed.
function status = check_package ()
  failures = {};
  pkg load curvetools;

  ## name, a call, the expected result and the tolerance on it.
  calls = {
    "areasum",    @() areasum ([0 1 2], [1 1 1]),                 2,      0
    "spanmean",   @() spanmean ([0; 1; 2], [3; 8; 15], 0, 2),      8.5,    0
    "simplexfit", @() simplexfit ("check_package_bowl", [1 1]),   [3 -2], 1e-3
    "convfit",    @() convfit ([1 0.5 0.2], ones (1, 20), 0:19, ...
                               [4 6], [0 10], [10 10]),            [],     []
  };
  for k = 1:rows (calls)
    [name, call, expected, tolerance] = calls{k, :};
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
      if (isempty (tolerance))
        ok = isequal (size (got), [1 3]) && all (isfinite (got));
      else
        ok = isequal (size (got), size (expected)) && all (abs (got - expected) <= tolerance);
      endif
      if (! ok)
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
  endfor

  for k = 1:numel (failures)
    fprintf (stderr, "package check: %s\n", failures{k});
  endfor
  if (isempty (failures))
    printf ("package check: every module loaded, called, documented and tested\n");
  endif
  status = double (! isempty (failures));
endfunction
