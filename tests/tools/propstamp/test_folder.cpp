/*
 * Runs propstamp as a child process and reduces what it leaves behind, in the folder and on
 * standard error, to plain values a test can compare. RunPropstampIn sets the working folder and
 * hands over to RunPropstamp, which puts the program's path ahead of the arguments.
 */
#include "tests/tools/propstamp/test_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "tests/support/program_run.h"

namespace testfolder {

namespace fs = std::filesystem;

std::map<std::string, std::string> Contents(const Folder &folder) {
  std::map<std::string, std::string> contents;
  for (const std::string &name : folder.Names()) {
    fs::path path = folder.Path(name);
    // Links are tested first because is_directory follows them: a link to a folder would be
    // recorded as "<folder>" and its target lost.
    if (fs::is_symlink(path)) {
      contents[name] = "-> " + fs::read_symlink(path).string();
    } else if (fs::is_directory(path)) {
      contents[name] = "<folder>";
    } else {
      contents[name] = Bytes(path);
    }
  }
  return contents;
}

programrun::Outcome RunPropstamp(const std::vector<std::string> &arguments, const programrun::Options &options) {
  std::vector<std::string> command = {PROPSTAMP_PROGRAM};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return programrun::RunProgram(command, options);
}

programrun::Outcome RunPropstampIn(const Folder &folder, const std::vector<std::string> &arguments) {
  programrun::Options options;
  options.folder = folder.path();
  return RunPropstamp(arguments, options);
}

std::vector<std::string> OwnLines(const std::string &err) {
  std::vector<std::string> own;
  for (const std::string &line : programrun::Lines(err)) {
    if (line.rfind("propstamp: ", 0) == 0) own.push_back(line);
  }
  return own;
}

std::string Gzipped(const std::string &path) {
  // With -n the gzip header carries no name or time, so equal input gives equal bytes.
  programrun::Outcome run = programrun::RunProgram({"gzip", "-c", "-n", path});
  EXPECT_EQ(run.status, 0) << "gzip " << path << ": " << run.err;
  return run.out;
}

}  // namespace testfolder
