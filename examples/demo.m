## curvetools worked example: the area under a sampled curve.
x = 0:0.5:4;            # sample times
y = x .^ 2;             # a curve sampled at them
printf ("areasum (x, x.^2) on 0:0.5:4 = %g (exact 64/3 = %g)\n", areasum (x, y), 64 / 3);
Y = [x; 2 * x; ones(size (x))].';
printf ("areas of three columns: %s\n", mat2str (areasum (x.', Y)));
