## f = rosen (x): the Rosenbrock function, a curved valley with its minimum
## 0 at [1 1]; the simplexfit tests call it by name.
function f = rosen (x)
  f = 100 * (x(2) - x(1)^2)^2 + (1 - x(1))^2;
endfunction
