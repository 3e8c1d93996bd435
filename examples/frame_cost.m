function cost = frame_cost (p, t, input, measured, fstart, flengths)
% FRAME_COST  Sum of squared differences between the model's frame means and
% the measured frame values: the cost that convfit minimises, written in
% Octave for simplexfit.  simplexfit calls it with the point first and the
% extra arguments it was given after it.
  curve = conv_model (p, t, input);
  means = spanmean (t(:), curve(:), fstart, flengths);
  cost = sum ((means(:) - measured(:)) .^ 2);
end
