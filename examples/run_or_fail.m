function run_or_fail (command)
% RUN_OR_FAIL  Runs a shell command of the worked example; stops the example
% with the command's own output when it fails.
  [status, output] = system (command);
  if (status ~= 0)
    error ("demo: '%s' failed (status %d):\n%s", command, status, output);
  end
end
