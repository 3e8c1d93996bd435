## status = error_identifiers (modules_dir)
## Triggers every error of areasum, spanmean, simplexfit, curvetools_version,
## convfit and, when they are built, mincinfo, mincread and mincwrite in
## octave-cli (on small files in a temporary folder) and checks its
## identifier, as MException and lasterror show it.  The identifiers to
## cover are read from the modules' error tables (modules_dir/*/*_errors.h,
## see table_identifiers): one that no case below triggers, and is not
## among the few tested elsewhere, fails the test as well.  Returns 0 when
## every case passed and every identifier was covered.
function status = error_identifiers (modules_dir)
  d = "1:3, 0:2, 8.5, 0, 2";  # a small valid convfit call's data
  minc_files = cell (1, 6);
  cases = {
    ## areasum
    "curvetools:areasum:wrongArgumentCount",      "areasum (1)"
    "curvetools:areasum:xNotRealDouble",          "areasum (int32 ([0 1]), [1 2])"
    "curvetools:areasum:yNotRealDouble",          "areasum ([0 1], single ([1 2]))"
    "curvetools:areasum:weightNotRealDouble",     "areasum ([0 1], [1 2], true (1, 2))"
    "curvetools:areasum:xNotTwoDimensional",      "areasum (ones (1, 2, 2), 1:4)"
    "curvetools:areasum:yNotTwoDimensional",      "areasum ([0; 1], ones (2, 2, 2))"
    "curvetools:areasum:weightNotTwoDimensional", "areasum ([0; 1], ones (2, 2), ones (2, 1, 2))"
    "curvetools:areasum:xNotVector",              "areasum (ones (2, 2), [1 2])"
    "curvetools:areasum:lengthMismatch",          "areasum ([0 1 2], [1 2])"
    "curvetools:areasum:weightLength",            "areasum ([0 1 2], [1 2 3], [1 1])"
    "curvetools:areasum:xRowsYColumns",           "areasum ([0; 1; 2], ones (3, 2), [1; 1; 1])"
    "curvetools:areasum:yColumnsWeightRows",      "areasum ([0; 1; 2], ones (2, 3), [1; 1])"
    "curvetools:areasum:xNotColumn",              "areasum ([0 1], ones (2, 2))"
    "curvetools:areasum:rowMismatch",             "areasum ([0; 1; 2], ones (2, 2))"
    ## spanmean
    "curvetools:spanmean:wrongArgumentCount",     "spanmean (1)"
    "curvetools:spanmean:tsNotRealDouble",        "spanmean (int32 ([0; 1]), [1; 2], 0, 1)"
    "curvetools:spanmean:yNotRealDouble",         "spanmean ([0; 1], single ([1; 2]), 0, 1)"
    "curvetools:spanmean:fstartNotRealDouble",    "spanmean ([0; 1], [1; 2], true, 1)"
    "curvetools:spanmean:flengthsNotRealDouble",  "spanmean ([0; 1], [1; 2], 0, 'a')"
    "curvetools:spanmean:tsNotColumn",            "spanmean ([0 1], [1; 2], 0, 1)"
    "curvetools:spanmean:yNotColumn",             "spanmean ([0; 1], [1 2], 0, 1)"
    "curvetools:spanmean:rowMismatch",            "spanmean ([0; 1; 2], [1; 2], 0, 1)"
    "curvetools:spanmean:fstartNotVector",        "spanmean ([0; 1], [1; 2], ones (2, 2), 1)"
    "curvetools:spanmean:flengthsNotVector",      "spanmean ([0; 1], [1; 2], 0, ones (2, 2))"
    "curvetools:spanmean:frameMismatch",          "spanmean ([0; 1], [1; 2], [0 1], 1)"
    "curvetools:spanmean:badNaN",                 "shadowed_nan_spanmean ()"
    "curvetools:spanmean:yRowsNotSamples",        "spanmean ([0; 1; 2], ones (2, 3), 0, 1)"
    "curvetools:spanmean:tooManyCurves",          "spanmean (zeros (0, 1), zeros (0, 2^31), 0, 1)"
    "curvetools:spanmean:badThreadsVariable",     "with_threads_variable ('x', @() spanmean ([0; 1], ones (2, 2), 0, 1))"
    "curvetools:spanmean:outOfMemory",            "spanmean (zeros (0, 1), zeros (0, 2^31 - 1), zeros (2^16, 1), ones (2^16, 1))"
    ## simplexfit
    "curvetools:simplexfit:wrongArgumentCount",   "simplexfit ('F')"
    "curvetools:simplexfit:notFunction",          "simplexfit (3, 1)"
    "curvetools:simplexfit:startNotRealDouble",   "simplexfit (@(x) 0, int32 (1))"
    "curvetools:simplexfit:startHalfEmpty",       "simplexfit (@(x) 0, zeros (0, 3))"
    "curvetools:simplexfit:startNotFinite",       "simplexfit (@(x) 0, [1 NaN])"
    "curvetools:simplexfit:optionsNotRealDouble", "simplexfit (@(x) 0, 1, true)"
    "curvetools:simplexfit:optionsNotVector",     "simplexfit (@(x) 0, 1, zeros (2, 3))"
    "curvetools:simplexfit:noValue",              "simplexfit (@(x) error (''), 1)"
    "curvetools:simplexfit:outOfMemory",          "simplexfit (@(x) 0, zeros (1, 2e5))"
    "curvetools:simplexfit:nameNotRow",           "simplexfit (['su'; 'mm'], 1)"
    "curvetools:simplexfit:notRealScalar",        "simplexfit (@(x) 'abc', 1)"
    "curvetools:simplexfit:valueNotFinite",       "simplexfit (@(x) Inf, 1, optimset ('FunValCheck', 'on'))"
    "curvetools:simplexfit:wrongOutputCount",     "[a, b, c, d, e] = simplexfit (@(x) x ^ 2, 1)"
    "curvetools:simplexfit:optionsNotStruct",     "simplexfit (@(x) x ^ 2, 1, struct ('TolX', {1, 2}))"
    "curvetools:simplexfit:unknownOption",        "simplexfit (@(x) x ^ 2, 1, struct ('Bogus', 1))"
    "curvetools:simplexfit:badOption",            "simplexfit (@(x) x ^ 2, 1, struct ('Display', 'loud'))"
    ## curvetools_version
    "curvetools:curvetools_version:wrongArgumentCount", "curvetools_version (1)"
    ## convfit
    "curvetools:convfit:wrongArgumentCount",      "convfit (1)"
    "curvetools:convfit:startNotRealDouble",      "convfit (int32 ([1 2 3]), 1:3, 0:2, 8.5, 0, 2)"
    "curvetools:convfit:inputNotRealDouble",      "convfit ([1 2 3], single (1:3), 0:2, 8.5, 0, 2)"
    "curvetools:convfit:timesNotRealDouble",      "convfit ([1 2 3], 1:3, 'abc', 8.5, 0, 2)"
    "curvetools:convfit:measuredNotRealDouble",   "convfit ([1 2 3], 1:3, 0:2, 8.5i, 0, 2)"
    "curvetools:convfit:startsNotRealDouble",     "convfit ([1 2 3], 1:3, 0:2, 8.5, sparse (0), 2)"
    "curvetools:convfit:lengthsNotRealDouble",    "convfit ([1 2 3], 1:3, 0:2, 8.5, 0, true)"
    "curvetools:convfit:tooFewParameters",        "convfit ([1 2], 1:3, 0:2, 8.5, 0, 2)"
    "curvetools:convfit:tooFewSamples",           "convfit ([1 2 3], 1, 0, 8.5, 0, 2)"
    "curvetools:convfit:inputTooShort",           "convfit ([1 2 3], 1:2, 0:2, 8.5, 0, 2)"
    "curvetools:convfit:lengthsTooShort",         "convfit ([1 2 3], 1:3, 0:2, 8.5, [0 1], 2)"
    "curvetools:convfit:tooManyMeasured",         "convfit ([1 2 3], 1:3, 0:2, [8.5 1], 0, 2)"
    "curvetools:convfit:startNotFinite",          "convfit ([1 Inf 3], 1:3, 0:2, 8.5, 0, 2)"
    "curvetools:convfit:inputNotFinite",          "convfit ([1 2 3], [1 NaN 3], 0:2, 8.5, 0, 2)"
    "curvetools:convfit:timesNotFinite",          "convfit ([1 2 3], 1:3, [0 1 NaN], 8.5, 0, 2)"
    "curvetools:convfit:outOfMemory",             ["convfit (zeros (1, 2e5), " d ")"]
    "curvetools:convfit:wrongOutputCount",        ["[a, b, c, d, e] = convfit ([1 2 3], " d ")"]
    "curvetools:convfit:optionsNotStruct",        ["convfit ([1 2 3], " d ", 1)"]
    "curvetools:convfit:unknownOption",           ["convfit ([1 2 3], " d ", struct ('Bogus', 1))"]
    "curvetools:convfit:badOption",               ["convfit ([1 2 3], " d ", struct ('Convolution', 'fft'))"]
    "curvetools:convfit:weightsLength",           ["convfit ([1 2 3], " d ", struct ('Weights', [1 1]))"]
    "curvetools:convfit:badWeights",              ["convfit ([1 2 3], " d ", struct ('Weights', -1))"]
    "curvetools:convfit:notEquallySpaced",        "convfit ([1 2 3], 1:3, [0 1 3], 8.5, 0, 2, struct ('Convolution', 'recursive'))"
    "curvetools:convfit:inputNotVector",          "convfit ([1 2 3], ones (2, 3), 0:2, 8.5, 0, 2)"
    "curvetools:convfit:timesNotVector",          "convfit ([1 2 3], 1:3, ones (2, 3), 8.5, 0, 2)"
    "curvetools:convfit:measuredRowsNotFrames",   "convfit ([1 2 3], 1:3, 0:2, ones (2, 3), 0, 2)"
    "curvetools:convfit:startRowsNotCurves",      "convfit (ones (2, 3), 1:3, 0:2, ones (2, 3), [0 1], [2 1])"
    "curvetools:convfit:badThreadsVariable",      "with_threads_variable ('0', @() convfit ([1 2 3], 1:3, 0:2, ones (2, 3), [0 1], [2 1]))"
    "curvetools:convfit:badPathVariable",         "with_variable ('CURVETOOLS_SIMD', 'fast', @() convfit ([1 2 3], 1:3, 0:2, ones (2, 1), [0 1], [2 1]))"
  };
  if (exist ("mincwrite") == 3)
    [minc_cases, folder, minc_files] = minc_cases_and_files ();
    cleanup = onCleanup (@() remove_folder (folder));
    cases = [cases; minc_cases];
  endif
  ## Tested elsewhere, with the reason.
  elsewhere = {
    "curvetools:simplexfit:interrupted", "Ctrl-C: tests/octave/interrupt_check.sh"
    "curvetools:convfit:interrupted",    "Ctrl-C: tests/octave/interrupt_check.sh"
    ## A batch of frame means ends within milliseconds, too soon for a
    ## Ctrl-C; its interrupt check is the convfit batch's (host/batch_run.h),
    ## tested in tests/octave/batch_interrupt_check.sh.
    "curvetools:spanmean:interrupted",   "the convfit batch's interrupt check"
    ## A guard only: Octave's mexCallMATLAB, like the embedded host's,
    ## returns only on success (a failing function ends the call with its
    ## own message), so no host here gives a non-zero status.
    "curvetools:simplexfit:functionFailed", "a non-zero mexCallMATLAB status"
    ## A guard only: convfit's argument and option checks refuse first
    ## everything the batch fit's request check would.
    "curvetools:convfit:badRequest",     "the request check after the module's own"
    ## Failures of the library or the system after the checks passed; the
    ## MINC library's own tests provoke them where they can.
    "curvetools:mincinfo:readFailed",   "libminc failing on a file that it opened"
    "curvetools:mincread:readFailed",   "libminc failing on a file that it opened"
    ## Octave's mxCalloc raises its own out-of-memory error instead of
    ## returning null; the embedded host's allocation limit reaches them.
    "curvetools:mincread:outOfMemory",  "a null mxCalloc"
    "curvetools:mincwrite:outOfMemory", "a null mxCalloc"
    ## Headers that claim huge sizes, made through libminc, and the
    ## embedded host's interrupt: the modules' own tests.
    "curvetools:mincinfo:outOfMemory",  "tests/modules/mincinfo/mincinfo_frames_test.cpp"
    "curvetools:mincread:tooLarge",     "tests/modules/mincread/mincread_slabs_test.cpp"
    "curvetools:mincread:interrupted",  "tests/modules/mincread/mincread_slabs_test.cpp"
    ## areasum's result never holds more values than Y: only a machine
    ## already short of memory refuses it.  The check it shares with
    ## spanmean is tested in tests/host/result_matrix_test.cpp.
    "curvetools:areasum:outOfMemory",   "a result refused by malloc"
  };

  status = 0;
  passed = 0;
  for k = 1:rows (cases)
    [expected, code] = cases{k, :};
    ## The MINC cases name their files through these.
    [dynamic, still, notes, nine, target, info] = deal (minc_files{:});
    lasterror ("reset");
    got = "(no error)";
    shown = "";
    try
      evalc (code);
    catch err
      got = err.identifier;
      shown = lasterror ().identifier;
    end
    if (strcmp (got, expected) && strcmp (shown, expected))
      passed++;
    else
      printf ("%s: expected %s, MException gave %s, lasterror %s\n", code, expected, got, shown);
      status = 1;
    endif
  endfor

  ## Every identifier of the error tables is covered.
  tables = [glob(fullfile (modules_dir, "*", "*_errors.h"))];
  known = {};
  for k = 1:numel (tables)
    known = [known, table_identifiers(fileread (tables{k}))];
  endfor
  known = unique (known);
  covered = [cases(:, 1); elsewhere(:, 1)];
  missing = setdiff (known, covered);
  for k = 1:numel (missing)
    printf ("no case raises %s\n", missing{k});
    status = 1;
  endfor
  unknown = setdiff (cases(:, 1), known);
  for k = 1:numel (unknown)
    printf ("%s is in no error table\n", unknown{k});
    status = 1;
  endfor
  printf ("%d of %d identifiers raised as expected, %d tested elsewhere, %d not covered\n", ...
          passed, rows (cases), rows (elsewhere), numel (missing));
endfunction

## The identifiers of one error table: CURVETOOLS_ID ("reason") entries
## under the table's #define CURVETOOLS_MODULE "name", and identifiers
## written out whole ("curvetools:name:reason").
function ids = table_identifiers (text)
  ids = cellfun (@(t) t{1}, regexp (text, '"(curvetools:\w+:\w+)"', "tokens"), "UniformOutput", false);
  module = regexp (text, '#define\s+CURVETOOLS_MODULE\s+"(\w+)"', "tokens", "once");
  reasons = regexp (text, 'CURVETOOLS_ID\s*\(\s*"(\w+)"\s*\)', "tokens");
  if (! isempty (reasons))
    if (isempty (module))
      error ("an error table uses CURVETOOLS_ID without #define CURVETOOLS_MODULE");
    endif
    ids = [ids, cellfun(@(t) ["curvetools:" module{1} ":" t{1}], reasons, "UniformOutput", false)];
  endif
endfunction

## The MINC functions' cases, and the files they use in a new temporary
## folder: a dynamic image, a static one, a text file, an image of nine
## dimensions (made with ncgen), the name of a file to write, an info.
function [cases, folder, files] = minc_cases_and_files ()
  folder = tempname ();
  mkdir (folder);
  dynamic = fullfile (folder, "dynamic.mnc");
  still = fullfile (folder, "static.mnc");
  notes = fullfile (folder, "notes.mnc");
  nine = fullfile (folder, "nine.mnc");
  target = fullfile (folder, "new.mnc");
  info = struct ("DimensionNames", {{"xspace", "yspace", "zspace", "time"}}, ...
                 "Starts", [0 0 0 0], "Steps", [1 1 1 60]);
  mincwrite (dynamic, zeros (4, 3, 2, 5), info);
  mincwrite (still, zeros (4, 3, 2), "Like", dynamic);
  fid = fopen (notes, "w"); fputs (fid, "not an image\n"); fclose (fid);
  cdl = fullfile (folder, "nine.cdl");
  fid = fopen (cdl, "w");
  fputs (fid, ["netcdf nine {\ndimensions:\n a = 1 ; b = 1 ; c = 1 ; d = 1 ; e = 1 ; f = 1 ; " ...
               "g = 1 ; h = 1 ; i = 2 ;\nvariables:\n double image(a, b, c, d, e, f, g, h, i) ;\n}\n"]);
  fclose (fid);
  [status, out] = system (sprintf ("ncgen -o '%s' '%s'", nine, cdl));
  if (status != 0)
    error ("ncgen failed: %s", out);
  endif
  files = {dynamic, still, notes, nine, target, info};
  cases = {
    ## mincinfo
    "curvetools:mincinfo:wrongArgumentCount",  "mincinfo ()"
    "curvetools:mincinfo:fileName",            "mincinfo (3)"
    "curvetools:mincinfo:missingFile",         "mincinfo ([dynamic '.none'])"
    "curvetools:mincinfo:notMinc",             "mincinfo (notes)"
    "curvetools:mincinfo:unsupported",         "mincinfo (nine)"
    ## mincread
    "curvetools:mincread:wrongArgumentCount",  "mincread ()"
    "curvetools:mincread:fileName",            "mincread (struct ('Name', 1))"
    "curvetools:mincread:optionPairs",         "mincread (dynamic, 'Frames')"
    "curvetools:mincread:unknownOption",       "mincread (dynamic, 'Slab', 1)"
    "curvetools:mincread:badFrames",           "mincread (dynamic, 'Frames', 1.5)"
    "curvetools:mincread:badBlock",            "mincread (dynamic, 'Start', [1 1 1])"
    "curvetools:mincread:framesAndBlock",      "mincread (dynamic, 'Frames', 1, 'Count', [1 1 1 1])"
    "curvetools:mincread:noTime",              "mincread (still, 'Frames', 1)"
    "curvetools:mincread:frameOutside",        "mincread (dynamic, 'Frames', 6)"
    "curvetools:mincread:blockOutside",        "mincread (dynamic, 'Start', [6 1 1 1])"
    "curvetools:mincread:missingFile",         "mincread ([dynamic '.none'])"
    "curvetools:mincread:notMinc",             "mincread (notes)"
    "curvetools:mincread:unsupported",         "mincread (nine)"
    ## mincwrite
    "curvetools:mincwrite:wrongArgumentCount", "mincwrite (target, 1)"
    "curvetools:mincwrite:fileName",           "mincwrite (3, 1, info)"
    "curvetools:mincwrite:volumeClass",        "mincwrite (target, int16 (1), info)"
    "curvetools:mincwrite:optionPairs",        "mincwrite (target, 1, info, 'Format')"
    "curvetools:mincwrite:unknownOption",      "mincwrite (target, 1, info, 'Quality', 1)"
    "curvetools:mincwrite:noTemplate",         "mincwrite (target, 1, 'Format', 'MINC1')"
    "curvetools:mincwrite:badTemplate",        "mincwrite (target, 1, 'Like', 3)"
    "curvetools:mincwrite:badInfo",            "mincwrite (target, 1, struct ('Starts', 0))"
    "curvetools:mincwrite:badFormat",          "mincwrite (target, 1, info, 'Format', 'MINC3')"
    "curvetools:mincwrite:badDataType",        "mincwrite (target, 1, info, 'DataType', 'byte')"
    "curvetools:mincwrite:badClobber",         "mincwrite (target, 1, info, 'Clobber', 2)"
    "curvetools:mincwrite:sizeMismatch",       "mincwrite (target, zeros (5, 3, 2), 'Like', dynamic)"
    "curvetools:mincwrite:missingFile",        "mincwrite (target, 1, 'Like', [dynamic '.none'])"
    "curvetools:mincwrite:notMinc",            "mincwrite (target, 1, 'Like', notes)"
    "curvetools:mincwrite:fileExists",         "mincwrite (dynamic, zeros (4, 3, 2, 5), info)"
    "curvetools:mincwrite:badRequest",         "mincwrite (target, NaN (4, 3, 2, 5), info, 'DataType', 'short')"
    "curvetools:mincwrite:writeFailed",        "mincwrite (fullfile (target, 'inside.mnc'), zeros (4, 3, 2, 5), info)"
  };
endfunction

## spanmean calls the host's NaN by name: a NaN of the user's that gives a
## number is refused.
function shadowed_nan_spanmean ()
  folder = tempname ();
  mkdir (folder);
  fid = fopen (fullfile (folder, "NaN.m"), "w");
  fprintf (fid, "function r = NaN (varargin)\n  r = 1;\nend\n");
  fclose (fid);
  addpath (folder);
  unwind_protect
    spanmean ([0; 1], [1; 2], 0, 1);
  unwind_protect_cleanup
    rmpath (folder);
    delete (fullfile (folder, "NaN.m"));
    rmdir (folder);
  end_unwind_protect
endfunction

## Runs f with CURVETOOLS_THREADS set to value, as it was afterwards.
function with_threads_variable (value, f)
  with_variable ("CURVETOOLS_THREADS", value, f);
endfunction

## Runs f with the environment variable name set to value, as it was afterwards.
function with_variable (name, value, f)
  old = getenv (name);
  setenv (name, value);
  unwind_protect
    f ();
  unwind_protect_cleanup
    setenv (name, old);
  end_unwind_protect
endfunction
