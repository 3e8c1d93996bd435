% curvetools: areas, frame means and model fits of sampled curves.
%
% Areas and frame means
%   areasum            - Trapezoid-rule area under sampled curves.
%   spanmean           - Mean of a sampled curve over each frame of a list.
%
% Fitting
%   simplexfit         - Minimise a function by the downhill simplex (Nelder-Mead) method.
%   convfit            - Fit the three parameters of a convolution model to frame values.
%
% MINC files
%   mincinfo           - Dimensions, types and attributes of a MINC file.
%   mincread           - Read the image of a MINC file into an array.
%   mincwrite          - Write an array as the image of a MINC file.
%
% The toolbox
%   curvetools_version - Version of the curvetools toolbox, as text.
%
% Console programs (run from the shell, not from Octave; see README.md)
%   propstamp          - Write a list of numbers or a text as an attribute into a MINC file.
%   voxelfit           - Fit curves voxel by voxel in MINC images.
%
% help NAME gives a function's calling forms, the units that go together,
% its errors and an example; demo NAME draws the example; test NAME runs
% its checks.  news curvetools lists what each version added, citation
% curvetools says how to cite the toolbox.
