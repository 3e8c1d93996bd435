## simplexfit in Octave: a function in an .m file by name, an anonymous
## function, extra arguments, options of every length, the trace line for
## line and the messages, each against a plain reference of the method
## written below; and memory over many calls.

## The downhill simplex as simplexfit runs it, with the trace it prints.
%!function [best, trace] = reference (f, x0, options, varargin)
%!  n = max (size (x0));
%!  s = x0(1:n);
%!  verbose = false; cap = 200 * n; tol1 = 1e-4; tol2 = 1e-4;
%!  L = numel (options);
%!  if (L >= 1) verbose = options(1) != 0; endif
%!  if (L >= 2) tol1 = options(2); endif
%!  if (L >= 3) tol2 = options(3); endif
%!  if (L >= 14 && options(14) > -2^31 - 1 && options(14) < 2^31)
%!    cap = fix (options(14));
%!  endif
%!  call = @(x) feval (f, x, varargin{:});
%!  out = {};
%!  if (verbose)
%!    out{end+1} = sprintf ("Got the input arguments:\n   Number of vars: %d\n   Max. Iteration: %d\n   Tolerance 1   : %f\n   Tolerance 2   : %f\n", n, cap, tol1, tol2);
%!    if (ischar (f)) name = f; else name = func2str (f); endif
%!    out{end+1} = sprintf ("   Function name : %s\nNumber of function arguments: %d\n", name, 1 + numel (varargin));
%!    out{end+1} = "Getting the starting simplex.\nCreating a matrix for the function return.\n";
%!    out{end+1} = "Filling the first vertex.\nFilling the first function value.\nFilling the remaining vertices.\n";
%!  endif
%!  t = zeros (n + 1, n + 1);
%!  t(1, 1:n) = s * 0.9;
%!  t(1, n+1) = call (t(1, 1:n));
%!  for j = 1:n
%!    t(j+1, 1:n) = s;
%!    if (verbose) out{end+1} = sprintf ("Copying a starting vector.\nComparing element (%d,%d) to zero.\n", j, j - 1); endif
%!    if (t(j+1, j) == 0)
%!      t(j+1, j) = 0.1;
%!      if (verbose) out{end+1} = "Set it equal to 0.1.\n"; endif
%!    else
%!      t(j+1, j) = t(j+1, j) * 1.1;
%!      if (verbose) out{end+1} = "Okay, set it equal to 1.1 times itself.\n"; endif
%!    endif
%!    if (verbose) out{end+1} = "Get the function value for this vertex.\n"; endif
%!    t(j+1, n+1) = call (t(j+1, 1:n));
%!  endfor
%!  t = sorted (t, n);
%!  if (verbose) out{end+1} = ["Starting simplex:\n" printout(t, n) "Minimizing the simplex.\n"]; endif
%!  count = n + 1;
%!  converged = false;
%!  while (count < cap)
%!    if (verbose) out{end+1} = ["Current simplex:\n" printout(t, n)]; endif
%!    d = abs (t(2:end, :) - t(1, :));
%!    if (! any (d(:, 1:n)(:) > tol1) && ! any (d(:, n+1) > tol2))
%!      converged = true;
%!      break;
%!    endif
%!    r = 1.0 / n;
%!    c = zeros (1, n);
%!    for k = 1:n
%!      total = 0;
%!      for i = 1:n, total = total + t(i, k); endfor
%!      c(k) = total * r;
%!    endfor
%!    refl = 2 * c - t(n+1, 1:n);
%!    fR = call (refl); count++;
%!    new = refl; value = fR; step = "Reflect.\n";
%!    if (fR < t(n, n+1))
%!      if (fR < t(1, n+1))
%!        e = 2 * refl - c;
%!        fE = call (e); count++;
%!        if (fE < t(1, n+1)) new = e; value = fE; step = "Expand.\n"; endif
%!      endif
%!    else
%!      base = t(n+1, 1:n);
%!      if (fR < t(n+1, n+1)) base = refl; endif
%!      con = (base + c) * 0.5;
%!      fC = call (con); count++;
%!      if (fC < t(n, n+1))
%!        new = con; value = fC; step = "Contract.\n";
%!      else
%!        for i = 2:n
%!          t(i, 1:n) = (t(i, 1:n) + t(1, 1:n)) * 0.5;
%!          t(i, n+1) = call (t(i, 1:n));
%!        endfor
%!        count += n - 1;
%!        new = (t(n+1, 1:n) + t(1, 1:n)) * 0.5;
%!        value = call (new); count++;
%!        step = "Shrink\n";
%!      endif
%!    endif
%!    t(n+1, :) = [new value];
%!    t = sorted (t, n);
%!    if (verbose) out{end+1} = ["\n-----------------------\nIteration: " step]; endif
%!  endwhile
%!  if (verbose)
%!    if (converged)
%!      out{end+1} = sprintf ("Terminated after %d iterations.\n", count);
%!    else
%!      out{end+1} = "Maximum number of iterations exceeded!\n";
%!    endif
%!  endif
%!  best = t(1, 1:n);
%!  trace = [out{:}, ""];
%!endfunction

%!function t = sorted (t, n)
%!  exchanged = true;
%!  while (exchanged)
%!    exchanged = false;
%!    for i = 1:n
%!      if (t(i, n+1) > t(i+1, n+1))
%!        t([i, i+1], :) = t([i+1, i], :);
%!        exchanged = true;
%!      endif
%!    endfor
%!  endwhile
%!endfunction

%!function text = printout (t, n)
%!  text = "Vertices:\n";
%!  for i = 1:n+1
%!    text = [text sprintf("%f  ", t(i, 1:n)) "\n"];
%!  endfor
%!  text = [text "Function Values:\n" sprintf("%f\n", t(:, n+1))];
%!endfunction

## Helpers of the tests below.
%!function v = assert_row (x, n)
%!  assert (size (x), [1 n]);
%!  v = sum ((x - (1:n)) .^ 2);
%!endfunction
%!function [printed, result] = evalc_result (f, x0, options)
%!  result = [];
%!  printed = evalc ("result = simplexfit (f, x0, options);");
%!endfunction
%!function kb = resident_kb ()
%!  status = fileread ("/proc/self/status");
%!  kb = str2double (regexp (status, 'VmRSS:\s*(\d+)', 'tokens', 'once'){1});
%!endfunction

## A function in an .m file, by name.
%!test
%! assert (simplexfit ("rosen", [-1.2 1]), reference ("rosen", [-1.2 1], []));
%! assert (simplexfit ("rosen", [-1.2 1]), [1 1], 1e-3);

## Anonymous functions and extra arguments; input 4 is never read.
%!test
%! f = @(x) (x - 3) .^ 2;
%! assert (simplexfit (f, 1), reference (f, 1, []));
%! assert (simplexfit (f, 1), 3, 1e-3);
%!test
%! g = @(x, a, b) sum ((x - a) .^ 2) + b;
%! expected = reference (g, [0 0], 0, [2 5], 7);
%! assert (simplexfit (g, [0 0], 0, [], [2 5], 7), expected);
%! assert (simplexfit (g, [0 0], 0, "never read", [2 5], 7), expected);
%! assert (expected, [2 5], 1e-3);
%!test
%! ## Ten extra arguments, the most there can be.
%! h = @(x, varargin) sum ((x - sum ([varargin{:}])) .^ 2);
%! extra = num2cell (1:10);
%! assert (simplexfit (h, [1 2], 0, [], extra{:}), reference (h, [1 2], 0, extra{:}));

## The function always receives a 1-by-n row, whatever the shape of X0.
%!test
%! r = simplexfit (@(x) assert_row (x, 3), [1 2 3; 4 5 6]);
%! assert (size (r), [1 3]);
%! assert (r, reference (@(x) assert_row (x, 3), [1 4 2], []));

## An empty X0: one evaluation on a 1-by-0 row and a 1-by-0 result.
%!test
%! assert (size (simplexfit (@(x) assert_row (x, 0) * 0 + 2.385, [])), [1 0]);

## Options of every length.
%!test
%! f = @(x) sum ((x - [0.5 -2]) .^ 2);
%! options = {0, 1e-2, [0 1e-2], [0 1e-2 1e-3], [0 1e-2 1e-3 9 9 9 9 9 9 9 9 9 9], ...
%!            [0 1e-4 1e-4 0 0 0 0 0 0 0 0 0 0 7], [0 1e-4 1e-4 0 0 0 0 0 0 0 0 0 0 1], ...
%!            [0 1e-4 1e-4 0 0 0 0 0 0 0 0 0 0 Inf], [0 1e-4 1e-4 0 0 0 0 0 0 0 0 0 0 3e9], ...
%!            [0 1e-4 1e-4 0 0 0 0 0 0 0 0 0 0 25 99], [0; 1e-2; 1e-3]};
%! for k = 1:numel (options)
%!   [expected, trace] = reference (f, [1 1], options{k});
%!   [printed, result] = evalc_result (f, [1 1], options{k});
%!   assert ({k, result, printed}, {k, expected, trace});
%! endfor

## Element 14 (the cap): a whole number >= 1, or from 2^31 on (Inf
## included) the default.  It was truncated toward zero, and a NaN or a
## negative value out of 32 bits kept the default: each is refused now.
%!test
%! f = @(x) sum (x .^ 2);
%! cap = @(c) [1 1e-4 1e-4 0 0 0 0 0 0 0 0 0 0 c];
%! for c = {7, "   Max. Iteration: 7\n"; 1, "   Max. Iteration: 1\n"; ...
%!          3e9, "   Max. Iteration: 400\n"; Inf, "   Max. Iteration: 400\n"}'
%!   printed = evalc ("simplexfit (f, [1 2], cap (c{1}));");
%!   assert (! isempty (strfind (printed, c{2})), num2str (c{1}));
%! endfor
%! for c = [7.9, -3.5, 0, NaN, -3e9, -Inf]
%!   try
%!     evalc ("simplexfit (f, [1 2], cap (c));");
%!     error ("accepted: %g", c);
%!   catch err
%!     assert (err.identifier, "curvetools:simplexfit:badOption");
%!     assert (! isempty (strfind (err.message, "Option 'options(14)' must be a whole number >= 1.")));
%!   end_try_catch
%! endfor

## The trace with options [1 0.001 0.001], line for line.
%!test
%! [expected, trace] = reference ("rosen", [-1.2 1], [1 0.001 0.001]);
%! [printed, result] = evalc_result ("rosen", [-1.2 1], [1 0.001 0.001]);
%! assert (result, expected);
%! assert (strsplit (printed, "\n"), strsplit (trace, "\n"));
%! header = ["Got the input arguments:\n   Number of vars: 2\n   Max. Iteration: 400\n" ...
%!           "   Tolerance 1   : 0.001000\n   Tolerance 2   : 0.001000\n" ...
%!           "   Function name : rosen\nNumber of function arguments: 1\n" ...
%!           "Getting the starting simplex.\nCreating a matrix for the function return.\n" ...
%!           "Filling the first vertex.\n"];
%! assert (strncmp (printed, header, numel (header)));
%! assert (! isempty (strfind (printed, "Terminated after")));
%!test
%! ## A handle is named by its text.
%! f = @(x) (x - 3) .^ 2;
%! [expected, trace] = reference (f, 1, [1 0.001 0.001]);
%! [printed, result] = evalc_result (f, 1, [1 0.001 0.001]);
%! assert (strsplit (printed, "\n"), strsplit (trace, "\n"));
%! assert (! isempty (strfind (printed, "   Function name : @(x) (x - 3) .^ 2\n")));

## The messages, each after the two usage lines.
%!error <Incorrect number of arguments\.> simplexfit ()
%!error <Incorrect number of arguments\.> simplexfit ("F")
%!error <Incorrect number of arguments\.> simplexfit ("rosen", [1 2], 0, [], 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11)
%!error <Argument 3 must be a vector\.> simplexfit ("rosen", [1 2], zeros (2, 3))
%!error <Argument 1 must be a function name or a function handle\.> simplexfit (3, [1 2])
%!error <Argument 1 must be a function name or a function handle\.> simplexfit ({"rosen"}, [1 2])
%!error <Argument 2 must be 0-by-0 when it is empty\.> simplexfit ("rosen", zeros (0, 3))
%!error <Argument 2 must be a real double array\.> simplexfit ("rosen", int32 ([1 2]))
%!error <Argument 2 must be a real double array\.> simplexfit ("rosen", single ([1 2]))
%!error <Argument 2 must be a real double array\.> simplexfit ("rosen", [1 2] + 1i)
%!error <Argument 2 must be a real double array\.> simplexfit ("rosen", sparse ([1 2]))
%!error <Argument 2 must be a real double array\.> simplexfit ("rosen", "ab")
%!error <Argument 3 must be a real double array\.> simplexfit ("rosen", [1 2], true)
%!error <Argument 3 must be a real double array\.> simplexfit ("rosen", [1 2], "1")
%!error <boom 3> simplexfit (@(x) error ("boom %d", 3), [1 2])
## error ("") raises nothing and gives no value; Octave then hands back no
## result array, which once crashed the process.
%!error <The function returned no value\.> simplexfit (@(x) error (""), [1 2])
%!test
%! for call = {"simplexfit ('F');", "simplexfit ('rosen', [1 2], zeros (2, 3));"}
%!   printed = evalc (["try, " call{1} " catch, end"]);
%!   assert (printed, "Usage: simplexfit ('F', X0)\nCompatible with MATLAB's fmins function.\n");
%! endfor

## No output requested: the result still comes back as ans.
%!test
%! simplexfit (@(x) (x - 3) .^ 2, 1);
%! assert (ans, reference (@(x) (x - 3) .^ 2, 1, []));

## 1,000 calls leave the process's memory flat: each call's blocks, the
## point's included, go back to Octave when it ends.
%!test
%! if (exist ("/proc/self/status", "file"))
%!   f = @(x) sum (x .^ 2);
%!   x0 = 1:50;
%!   options = [0 1e-4 1e-4 0 0 0 0 0 0 0 0 0 0 60];
%!   for k = 1:100, simplexfit (f, x0, options); endfor
%!   before = resident_kb ();
%!   for k = 1:1000, simplexfit (f, x0, options); endfor
%!   growth = resident_kb () - before;
%!   assert (growth < 2048, sprintf ("resident memory grew by %d kB", growth));
%! endif
