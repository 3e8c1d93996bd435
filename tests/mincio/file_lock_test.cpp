// The lock: a second locker waits for the first, gives up after its wait,
// and follows the name to the file that replaced the one it waited on.
#include <gtest/gtest.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "mincio/file_lock.h"
#include "tests/mincio/scratch.h"

using namespace curvetools;

namespace {

using scratch::Folder;

ino_t InodeOf(int fd) {
  struct stat opened;
  return fstat(fd, &opened) == 0 ? opened.st_ino : 0;
}

ino_t InodeOf(const std::string &path) {
  struct stat named;
  return lstat(path.c_str(), &named) == 0 ? named.st_ino : 0;
}

// Another holder of the file's lock: a descriptor of its own (flock is per
// open file, so this process can stand for another program).
int HoldLock(const std::string &path) {
  int fd = open(path.c_str(), O_RDWR);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  return fd;
}

TEST(FileLock, BusyForTheWholeWait) {
  Folder folder;
  std::string path = folder.Path("f");
  scratch::WriteBytes(path, "old");
  int holder = HoldLock(path);
  int fd = -1, error = 0;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(LockFileForWriting(path.c_str(), 200, &fd, &error), MincBusy);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(LockFileForWriting(path.c_str(), 0, &fd, &error), MincBusy);
  close(holder);
  ASSERT_EQ(LockFileForWriting(path.c_str(), 0, &fd, &error), MincOk);
  UnlockFile(fd);
}

TEST(FileLock, WaitsForTheHolder) {
  Folder folder;
  std::string path = folder.Path("f");
  scratch::WriteBytes(path, "old");
  int holder = HoldLock(path);
  std::thread release([holder] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    close(holder);
  });
  int fd = -1, error = 0;
  EXPECT_EQ(LockFileForWriting(path.c_str(), 5000, &fd, &error), MincOk);
  release.join();
  EXPECT_EQ(InodeOf(fd), InodeOf(path));
  UnlockFile(fd);
}

// The holder replaces the file and only then lets go, as a writer that
// copies and renames does: the waiter must end up on the new file.
TEST(FileLock, FollowsTheFileThatReplacedTheOneItWaitedOn) {
  Folder folder;
  std::string path = folder.Path("f");
  scratch::WriteBytes(path, "old");
  scratch::WriteBytes(folder.Path("new"), "new");
  int holder = HoldLock(path);
  std::thread replace([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(rename(folder.Path("new").c_str(), path.c_str()), 0);
    close(holder);
  });
  int fd = -1, error = 0;
  EXPECT_EQ(LockFileForWriting(path.c_str(), 5000, &fd, &error), MincOk);
  replace.join();
  EXPECT_EQ(InodeOf(fd), InodeOf(path));
  char text[4] = "";
  EXPECT_EQ(pread(fd, text, 3, 0), 3);
  EXPECT_EQ(std::string(text, 3), "new");
  UnlockFile(fd);
}

TEST(FileLock, WhatCannotBeOpened) {
  Folder folder;
  int fd = -1, error = 0;
  EXPECT_EQ(LockFileForWriting(folder.Path("none").c_str(), 0, &fd, &error), MincCannotOpen);
  EXPECT_EQ(error, ENOENT);
  scratch::WriteBytes(folder.Path("f"), "x");
  ASSERT_EQ(symlink("f", folder.Path("link").c_str()), 0);
  EXPECT_EQ(LockFileForWriting(folder.Path("link").c_str(), 0, &fd, &error), MincCannotOpen);
  EXPECT_EQ(error, ELOOP);
  EXPECT_EQ(LockFileForWriting(folder.path().c_str(), 0, &fd, &error), MincCannotOpen);
  EXPECT_EQ(error, EISDIR);
  EXPECT_EQ(fd, -1);
}

}  // namespace
