/*
 * RunProgram forks a child whose output goes to two files in a temporary folder, and reads them
 * back once the child has been waited for. The argument list and any program descriptor are
 * prepared before the fork. StartChild then either becomes the program or leaves with a status
 * from 120 to 124, which the parent reports as a failed start.
 */
#include "tests/support/program_run.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

extern char **environ;

namespace programrun {

namespace {

// In the child: never returns.
[[noreturn]] void StartChild(const std::vector<char *> &argv, const Options &options,
                             const std::string &outPath, const std::string &errPath, int program) {
  if (!options.folder.empty() && chdir(options.folder.c_str()) != 0) _exit(120);
  int in = open("/dev/null", O_RDONLY);
  // Both files are opened before privileges are dropped: their folder admits its owner only, so
  // nobody could not reach them.
  int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(121);
  // A descriptor may have come out as 0, 1 or 2 when the test's own was closed.
  for (int fd : {in, out, err}) {
    if (fd > 2) close(fd);
  }
  if (options.withoutPrivileges && geteuid() == 0) {
    struct passwd *nobody = getpwnam("nobody");
    uid_t uid = nobody ? nobody->pw_uid : 65534;
    gid_t gid = nobody ? nobody->pw_gid : 65534;
    // The user changes last, since after setuid the process may no longer change its groups.
    if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(122);
    // The program is started from a descriptor opened as root, so the
    // build folder need not be open to nobody.
    fexecve(program, argv.data(), environ);
    _exit(123);
  }
  execvp(argv[0], argv.data());
  _exit(124);
}

}  // namespace

Outcome RunProgram(const std::vector<std::string> &command, const Options &options) {
  Outcome run;
  tempfolder::Folder capture("program_run");
  if (!capture.made()) return run;
  std::string outPath = capture.Path("out"), errPath = capture.Path("err");

  std::vector<std::string> all = command;
  std::vector<char *> argv;
  for (std::string &argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);

  int program = -1;
  if (options.withoutPrivileges) {
    // Opened in the parent, so a relative path counts from the test's folder, not options.folder;
    // open does not search PATH.
    program = open(all[0].c_str(), O_RDONLY | O_CLOEXEC);
    if (program < 0) {
      ADD_FAILURE() << "cannot open " << all[0];
      return run;
    }
  }
  fflush(nullptr);
  pid_t child = fork();
  if (child == 0) StartChild(argv, options, outPath, errPath, program);
  if (program >= 0) close(program);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) {
    ADD_FAILURE() << "cannot run " << all[0];
  } else if (WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
    if (run.status >= 120 && run.status <= 124) {
      ADD_FAILURE() << "the child could not start the program (" << run.status << ")";
    }
  } else {
    // Signal 11 gives 1011, which no exit status (0 to 255) can equal.
    run.status = 1000 + WTERMSIG(status);
  }
  run.out = tempfolder::Bytes(outPath);
  run.err = tempfolder::Bytes(errPath);
  return run;
}

bool RunsAsRoot() { return geteuid() == 0; }

// A newline at the end adds no empty last line, but an empty line in the middle is kept; an empty
// text gives no lines.
std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace programrun
