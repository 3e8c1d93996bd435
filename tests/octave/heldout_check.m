## status = heldout_check (file)
## Compares heldout_results () with the lines recorded in file (made by an
## earlier build): 0 when every case gives the same bits.
function status = heldout_check (file)
  expected = strsplit (strtrim (fileread (file)), "\n");
  got = heldout_results ();
  status = 0;
  if (numel (got) != numel (expected))
    printf ("%d cases, %d recorded\n", numel (got), numel (expected));
    status = 1;
    return;
  endif
  for k = 1:numel (got)
    if (! strcmp (got{k}, expected{k}))
      printf ("differs: %s\n   was: %s\n", got{k}, expected{k});
      status = 1;
    endif
  endfor
  printf ("%d held-out cases, %d differ\n", numel (got), sum (! strcmp (got, expected)));
endfunction
