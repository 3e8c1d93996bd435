// The number of threads this process has now (the entries of
// /proc/self/task), or -1 where that cannot be read: tests check with it
// that a call leaves no thread behind, or starts none.
#ifndef CURVETOOLS_TESTS_SUPPORT_PROCESS_THREADS_H
#define CURVETOOLS_TESTS_SUPPORT_PROCESS_THREADS_H

#include <dirent.h>

#include <cstdint>

namespace processthreads {

inline int32_t ThreadsOfThisProcess() {
  int32_t count = 0;
  DIR *tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  while (dirent *entry = readdir(tasks))
    if (entry->d_name[0] != '.') ++count;
  closedir(tasks);
  return count;
}

}  // namespace processthreads

#endif
