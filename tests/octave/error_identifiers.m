## status = error_identifiers (modules_dir)
## Triggers every error of areasum, spanmean, simplexfit and convfit in
## octave-cli and checks its identifier, as MException and lasterror show
## it.  The identifiers to cover are read from the modules' error tables
## (modules_dir/*/*_errors.h): one that no case below triggers, and is not
## among the few tested elsewhere, fails the test as well.  Returns 0 when
## every case passed and every identifier was covered.
function status = error_identifiers (modules_dir)
  d = "1:3, 0:2, 8.5, 0, 2";  # a small valid convfit call's data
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
    ## simplexfit
    "curvetools:simplexfit:wrongArgumentCount",   "simplexfit ('F')"
    "curvetools:simplexfit:notFunction",          "simplexfit (3, 1)"
    "curvetools:simplexfit:startNotRealDouble",   "simplexfit (@(x) 0, int32 (1))"
    "curvetools:simplexfit:startHalfEmpty",       "simplexfit (@(x) 0, zeros (0, 3))"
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
  };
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
  };

  status = 0;
  passed = 0;
  for k = 1:rows (cases)
    [expected, code] = cases{k, :};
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
    known = [known, regexp(fileread (tables{k}), '"(curvetools:\w+:\w+)"', "tokens"){:}];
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
  old = getenv ("CURVETOOLS_THREADS");
  setenv ("CURVETOOLS_THREADS", value);
  unwind_protect
    f ();
  unwind_protect_cleanup
    setenv ("CURVETOOLS_THREADS", old);
  end_unwind_protect
endfunction
