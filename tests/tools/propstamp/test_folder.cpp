#include "test_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "program_run.h"

namespace testfolder {

namespace fs = std::filesystem;

std::map<std::string, std::string> Contents(const Folder &folder) {
  std::map<std::string, std::string> contents;
  for (const std::string &name : folder.Names()) {
    fs::path path = folder.Path(name);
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

programrun::Outcome RunPropstampIn(const Folder &folder, const std::vector<std::string> &arguments) {
  programrun::Options options;
  options.folder = folder.path();
  return programrun::RunPropstamp(arguments, options);
}

std::string Gzipped(const std::string &path) {
  programrun::Outcome run = programrun::RunProgram({"gzip", "-c", "-n", path});
  EXPECT_EQ(run.status, 0) << "gzip " << path << ": " << run.err;
  return run.out;
}

}  // namespace testfolder
