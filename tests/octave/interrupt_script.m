## Run by interrupt_check.sh in octave-cli: two long calls, each of which a
## Ctrl-C (SIGINT from the script) must end with the module's error, after
## which Octave goes on.  Prints a line when each call starts.
addpath (getenv ("CURVETOOLS_OCTAVE_DIR"));
never = optimset ("MaxFunEvals", 1e9, "TolX", 0, "TolFun", -1);

printf ("started simplexfit\n"); fflush (stdout);
tic;
try
  simplexfit (@(x) sum (x .^ 2), ones (1, 3), never);
  printf ("simplexfit ended by itself\n");
catch e
  printf ("caught %s after %.1f s\n", e.identifier, toc);
end

## Some 0.05 s an evaluation: the check comes between evaluations.
t = 0:19999;
b = t .* exp (-t / 2000);
printf ("started convfit\n"); fflush (stdout);
tic;
try
  ## convfit refuses a negative tolerance; at 0.05 s an evaluation, the
  ## few evaluations before the Ctrl-C never meet tolerances of 0.
  convfit ([0.2 0.001 0.1], b, t, 1:10, 0:2000:18000, 2000 * ones (1, 10), ...
           optimset ("MaxFunEvals", 1e9, "TolX", 0, "TolFun", 0));
  printf ("convfit ended by itself\n");
catch e
  printf ("caught %s after %.1f s\n", e.identifier, toc);
end
printf ("still usable: %d\n", 1 + 1);
