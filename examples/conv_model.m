function curve = conv_model (p, t, input)
% CONV_MODEL  The model that convfit fits, written out in Octave.
%
%   curve = conv_model (p, t, input)
%
%   p = [p0 p1 p2]; t the sample times, equally spaced; input the input
%   curve at those times.  The model curve is
%
%     p0 * (input convolved with exp (-p1 * t)) + p2 * input
%
%   with the convolution taken as a sum over the samples times the spacing
%   h = t(2) - t(1), cut to the length of t.  The exponential is taken at
%   the absolute sample times, as convfit takes it.
  h = t(2) - t(1);
  convolved = conv (input, exp (-p(2) * t)) * h;
  curve = p(1) * convolved(1:numel (t)) + p(3) * input;
end
