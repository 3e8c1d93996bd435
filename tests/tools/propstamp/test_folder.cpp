#include "test_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "program_run.h"

namespace testfolder {

namespace fs = std::filesystem;

Folder::Folder() {
  std::string pattern = (fs::temp_directory_path() / "propstamp_test_XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) ADD_FAILURE() << "mkdtemp " << pattern;
  path_ = name.data();
  fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
}

Folder::~Folder() {
  std::error_code ignored;
  for (const fs::directory_entry &entry : fs::directory_iterator(path_, ignored)) {
    if (!entry.is_symlink()) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path_, ignored);
}

std::set<std::string> Folder::Names() const {
  std::set<std::string> names;
  for (const fs::directory_entry &entry : fs::directory_iterator(path_)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::string Bytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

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
