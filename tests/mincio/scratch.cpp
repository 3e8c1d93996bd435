/*
 * Runs a command without a shell, with this process's environment, and waits for it: gives its
 * exit code, or -1 when the spawn fails or a signal ends it.
 */
#include "scratch.h"

#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace scratch {

int Run(const std::vector<std::string> &command) {
  std::vector<std::string> all = command;
  std::vector<char *> argv;
  for (std::string &argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace scratch
