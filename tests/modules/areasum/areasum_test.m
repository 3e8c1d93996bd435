## areasum in Octave: results and shapes, the messages, rejected classes,
## and agreement with Octave's own trapz.

%!assert (areasum ([0 1 2], [1 1 1]), 2)
%!assert (areasum ([0 1 2], [1; 1; 1]), 2)
%!assert (areasum ([0; 1; 2], [1 0; 1 1; 1 2]), [2 2])
%!assert (areasum ([0; 1; 2], [1 1 1; 0 1 2], [1; 1; 2]), [2.5; 3])
%!assert (areasum ([0 1], [2 4], [1 0.5]), 2)
%!assert (areasum ([0; 1; 2], [1 1 1; 0 1 2], [1 9 9 9; 1 9 9 9; 2 9 9 9]), [2.5; 3])
%!assert (areasum ([], [1 2]), 0)
%!assert (areasum (zeros (2), zeros (1, 0)), 0)
%!assert (areasum (4, 7), 0)

%!error <Incorrect number of input arguments!> areasum ([0 1 2])
%!error <Incorrect number of input arguments!> areasum (1, 2, 3, 4)
%!error <X must be a vector\.> areasum (zeros (2), [1 2])
%!error <X and Y must be vectors of the same length\.> areasum ([0 1 2], [1 2])
%!error <Number of X rows must equal number of Y columns> areasum ([0; 1; 2], zeros (3, 2), [1; 1; 1])
%!error <Number of Y columns must equal number of Weight rows\.> areasum ([0; 1; 2], zeros (2, 3), [1; 1])
%!error <X must be a column vector if Y is a matrix\.> areasum ([0 1], zeros (2))
%!error <X and Y must have the same number of rows\.> areasum ([0; 1; 2], zeros (2))
%!error <Weight must hold one value for each sample\.> areasum ([0 1 2], [1 1 1], [1 1])
%!error <Weight must hold one value for each sample\.> areasum ([0; 1; 2], zeros (2, 3), zeros (3, 0))

## Arguments that are not real, full double arrays are rejected unread.
%!error <X must be a real double array\.> areasum (int32 ([0 1 2]), [1 1 1])
%!error <X must be a real double array\.> areasum (single ([0 1 2]), [1 1 1])
%!error <Y must be a real double array\.> areasum ([0 1 2], logical ([1 1 1]))
%!error <Y must be a real double array\.> areasum ([0 1 2], "abc")
%!error <Y must be a real double array\.> areasum ([0 1 2], [1 1 1] + 2i)
%!error <Y must be a real double array\.> areasum ([0 1 2], sparse ([1 1 1]))
%!error <Weight must be a real double array\.> areasum ([0 1 2], [1 1 1], uint8 ([1 1 1]))

## A range (0:2) as an argument leaves no memory behind: Octave used to keep
## the shape it had cached for it, some 80 bytes a call.
%!function kb = resident_kb ()
%!  status = fileread ("/proc/self/status");
%!  kb = str2double (regexp (status, 'VmRSS:\s*(\d+)', 'tokens', 'once'){1});
%!endfunction
%!test
%! if (exist ("/proc/self/status", "file"))
%!   for k = 1:20000, areasum (0:2, [1 1 1]); endfor
%!   before = resident_kb ();
%!   for k = 1:100000, areasum (0:2, [1 1 1]); endfor
%!   growth = resident_kb () - before;
%!   assert (growth < 2048, sprintf ("resident memory grew by %d kB", growth));
%! endif

## An N-d array was read as its first two dimensions
## (ones (2, 2, 2) as 2-by-4, a 1-by-4 result); it is refused.
%!error <Y must not have more than two dimensions\.> areasum ([0; 1], ones (2, 2, 2))
%!error <X must not have more than two dimensions\.> areasum (ones (1, 2, 2), 1:4)
%!error <Weight must not have more than two dimensions\.> areasum ([0; 1], ones (2, 2), ones (2, 1, 2))

## The usage text comes before the message.
%!test
%! out = evalc ("try, areasum (1); catch, end");
%! assert (out, "\nUsage:\narea = areasum (x, y, [weight])\n");

%!test
%! rand ("seed", 7);
%! x = cumsum (rand (1000, 1));
%! y = randn (1000, 4);
%! expected = trapz (x, y);
%! assert (areasum (x, y), expected, -1e-12);
%! w = rand (1000, 1);
%! assert (areasum (x, y.', w), trapz (x, y .* w).', -1e-12);
