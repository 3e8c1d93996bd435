## Run by batch_interrupt_check.sh in octave-cli: a batch of 200,000 curves
## (N = 200, 28 frames) with its progress line, which a Ctrl-C (SIGINT from
## the script) must end with convfit's error; the threads of the process
## are counted before and after, and the next batch must work.
addpath (getenv ("CURVETOOLS_OCTAVE_DIR"));
t = 0:0.3:59.7;
b = 1000 * (t / 2) .* exp (1 - t / 2) + 50 * exp (-t / 30);
starts = 59.6 * linspace (0, 1, 29)(1:28) .^ 2;
lengths = diff ([starts 59.6]);
y = 40 * (1 - exp (-0.1 * (1:28)')) * (1 + rand (1, 200000));
threads = @() numel (dir ("/proc/self/task")) - 2;
before = threads ();
printf ("started batch\n"); fflush (stdout);
tic;
try
  convfit ([0.3 0.1 0.05], b, t, y, starts, lengths, optimset ("Display", "final"));
  printf ("batch ended by itself after %.2f s\n", toc);
catch e
  printf ("\ncaught %s after %.2f s\n", e.identifier, toc);
end
printf ("threads before %d, after %d\n", before, threads ());
p = convfit ([0.3 0.1 0.05], b, t, y(:, 1:50), starts, lengths);
printf ("next batch: %d rows\n", rows (p));
