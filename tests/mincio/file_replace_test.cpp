// The copy beside the file and its rename into place: the new bytes under
// the old name with the old permission bits, nothing else left in the
// folder, and the original untouched until the rename.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "mincio/file_replace.h"
#include "tests/mincio/scratch.h"

using namespace curvetools;

namespace {

using scratch::Bytes;
using scratch::Folder;

mode_t ModeOf(const std::string &path) {
  struct stat named;
  return stat(path.c_str(), &named) == 0 ? named.st_mode & 07777 : 0;
}

TEST(FileReplace, CopyWriteAndPutInPlace) {
  // A name near the file system's limit still leaves room for the copy's.
  for (const std::string &name : {std::string("scan.mnc"), std::string(250, 'n')}) {
    Folder folder;
    std::string path = folder.Path(name);
    std::string original(3 * 1024 * 1024 + 5, 'o');  // more than one chunk
    original[12345] = 'x';
    scratch::WriteBytes(path, original);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    int source = open(path.c_str(), O_RDWR);
    ASSERT_GE(source, 0);

    ReplaceCopy copy;
    int error = 0;
    ASSERT_EQ(MakeCopyBeside(path.c_str(), source, &copy, &error), MincOk) << strerror(error);
    EXPECT_EQ(Bytes(copy.path), original);
    EXPECT_EQ(ModeOf(copy.path), 0600u);
    EXPECT_EQ(folder.Names().size(), 2u);
    scratch::WriteBytes(copy.path, "changed");
    EXPECT_EQ(Bytes(path), original);

    ASSERT_EQ(PutCopyInPlace(&copy, path.c_str(), source, &error), MincOk) << strerror(error);
    EXPECT_STREQ(copy.path, "");
    EXPECT_EQ(Bytes(path), "changed");
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_EQ(folder.Names(), std::set<std::string>{name});
    DropCopy(&copy);  // nothing left to drop
    EXPECT_EQ(folder.Names(), std::set<std::string>{name});
    close(source);
  }
}

TEST(FileReplace, DroppedCopyLeavesTheOriginalAlone) {
  Folder folder;
  std::string path = folder.Path("f");
  scratch::WriteBytes(path, "original");
  int source = open(path.c_str(), O_RDONLY);
  ASSERT_GE(source, 0);
  ReplaceCopy copy;
  int error = 0;
  ASSERT_EQ(MakeCopyBeside(path.c_str(), source, &copy, &error), MincOk);
  scratch::WriteBytes(copy.path, "half");
  DropCopy(&copy);
  EXPECT_EQ(folder.Names(), std::set<std::string>{"f"});
  EXPECT_EQ(Bytes(path), "original");
  close(source);
}

TEST(FileReplace, NoCopyWhereTheFolderIsMissing) {
  Folder folder;
  std::string path = folder.Path("f");
  scratch::WriteBytes(path, "original");
  int source = open(path.c_str(), O_RDONLY);
  ASSERT_GE(source, 0);
  ReplaceCopy copy;
  int error = 0;
  EXPECT_EQ(MakeCopyBeside(folder.Path("gone/f").c_str(), source, &copy, &error), MincCannotCreate);
  EXPECT_EQ(error, ENOENT);
  EXPECT_STREQ(copy.path, "");
  EXPECT_EQ(copy.fd, -1);
  close(source);
}

}  // namespace
