## A bowl with its lowest point at (3, -2), for the package check's call of
## simplexfit.
function value = check_package_bowl (p)
  value = (p(1) - 3) ^ 2 + (p(2) + 2) ^ 2;
endfunction
