## call_overhead_octave (records, repeats): times CALLS calls of the small
## convfit call of small_call.py, repeats times, and appends the seconds
## per call ("python.overhead.octave<TAB>seconds" lines) to records.
function call_overhead_octave (records, repeats)
  calls = 2000;
  t = 0:19;
  input = t .* exp (-t / 4);
  starts = 0:4:16;
  lengths = 4 * ones (1, 5);
  measured = spanmean (t(:), 0.2 * input(:), starts, lengths);
  options = struct ("MaxFunEvals", 10);
  convfit ([0.1 0.05 0.1], input, t, measured, starts, lengths, options);
  fid = fopen (records, "a");
  for r = 1:repeats
    begun = tic;
    for i = 1:calls
      convfit ([0.1 0.05 0.1], input, t, measured, starts, lengths, options);
    endfor
    fprintf (fid, "python.overhead.octave\t%.17g\n", toc (begun) / calls);
  endfor
  fclose (fid);
endfunction
