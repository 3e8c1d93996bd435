## status = run_octave_test (file)
## Runs the %! blocks of one test file and returns 0 only when all passed.
function status = run_octave_test (file)
  [passed, total] = test (file, "quiet", stdout);
  printf ("%s: %d of %d passed\n", file, passed, total);
  status = double (total == 0 || passed != total);
endfunction
