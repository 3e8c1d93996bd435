## evals = batch_fminsearch_one (y, t, b, fs, fl, x0, opts)
## fminsearch on one curve of the voxel set, the model's cost written with
## conv (bench_conv_cost); returns its evaluation count.  A file of its own,
## so that the processes of pararrayfun find it.
function evals = batch_fminsearch_one (y, t, b, fs, fl, x0, opts)
  [~, ~, ~, info] = fminsearch (@(q) bench_conv_cost (q, t, b, y, fs, fl), x0, opts);
  evals = info.funcCount;
endfunction
