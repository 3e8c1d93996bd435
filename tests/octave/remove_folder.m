## remove_folder (FOLDER): removes FOLDER and everything in it, without the
## question Octave asks before a recursive rmdir.
function remove_folder (folder)
  confirm_recursive_rmdir (false, "local");
  rmdir (folder, "s");
endfunction
