% INTEGRALS = spanmean (TS, Y, FSTART, FLENGTHS)
%
%   Mean of a sampled curve over each frame of a list.  Frame i runs from
%   FSTART(i) to FSTART(i) + FLENGTHS(i); its mean is the area under the
%   straight-line interpolant of the samples (TS, Y) over the part of the
%   frame that the samples cover, divided by the width of that part.  The
%   area is the trapezoid rule over the frame's start, the samples strictly
%   inside it and its stop; the curve's value at an end is interpolated.
%
%   Arguments (real double arrays):
%     TS        column of the n sample times, in ascending order
%     Y         column of the n sample values
%     FSTART    vector (row or column) of the frame starts, in ascending order
%     FLENGTHS  vector of the frame lengths, as long as FSTART
%
%   Result:
%     INTEGRALS  column with one mean per frame.  NaN for a frame that ends
%                at or before TS(1) or starts at or after TS(end) (every
%                frame, when TS and Y have no rows), and for a frame of zero
%                covered width, such as a frame of length 0.
%
%   The samples are walked with one cursor that only moves forward: a frame
%   that starts before the start of an earlier frame does not see the
%   samples that the earlier frame has passed.  Neither the order of TS nor
%   that of FSTART is tested.
%
%   Errors, each after the usage text:
%     not four inputs       "Incorrect number of input arguments"
%     an argument that is not a real, full double array, e.g.
%                           "TS must be a real double array."
%     TS not one column     "TS must be a column vector."
%     Y not one column      "Y must be a column vector."
%     rows differ           "TS and Y must have the same number of rows."
%     FSTART not a vector   "fstart must be a vector."  (also when empty)
%     FLENGTHS not a vector "flengths must be a vector."
%     lengths differ        "fstart and flengths must be the same size."
%
%   Example:
%     spanmean ([0; 1; 2], [3; 8; 15], [0 2], [2; 1])
%     % gives [8.5; NaN]: the first frame covers the whole curve, the
%     % second starts at its last sample.

%!assert (spanmean ([0; 1; 2], [3; 8; 15], 0, 2), 8.5)
%!assert (spanmean ([0; 1; 2], [3; 8; 15], [0 2], [2; 1]), [8.5; NaN])
%!assert (spanmean ((0:2999)', ones (3000, 1), 0.5, 2000), 1)
%!error <TS must be a column vector\.> spanmean ([0 1 2], [3; 8; 15], 0, 2)
%!error <fstart and flengths must be the same size\.> spanmean ([0; 1; 2], [3; 8; 15], [0 1 2], [1 1])
