// mincread's reads slab by slab: any slab size gives the block and the
// frames a single read gives, time slowest or not; an interrupt stops the
// loop before the next slab and the call with its error; a header that
// claims more than memory holds is refused, with its identifier, before
// anything is allocated.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/minc_claiming_file.h"
#include "tests/support/minc_test_files.h"
#include "tests/support/module_test.h"
#include "modules/mincread/read_slabs.h"

using namespace curvetools;

namespace {

using moduletest::Args;
using moduletest::CallBuilt;

// Owns the reader for one scope and closes it at the end. Declare it after the Folder, so that the
// file is closed before the folder goes, and do not copy it, as both copies would close the same
// reader. A failed open is only recorded here, which is why the tests assert that reader is not
// null before they use it.
struct Opened {
  MincReader *reader = nullptr;
  explicit Opened(const std::string &path) {
    MincMessage message = {};
    EXPECT_EQ(MincOpenReader(path.c_str(), &reader, &message), MincOk) << message.text;
  }
  ~Opened() { MincCloseReader(reader); }
};

// The 4 x 3 x 2 x 5 test image, time slowest; or with time moved to the
// fastest place (5 x 4 x 3 x 2).
std::vector<double> WriteImage(const std::string &path, bool timeFastest) {
  minctest::Geometry g;
  // Moves time from place 3 to place 0 and the others up by one, so sizes 4, 3, 2, 5 become 5, 4,
  // 3, 2. The loop runs downwards so that each entry is copied before it is overwritten.
  if (timeFastest) {
    MincDimension time = g.dimensions[3];
    for (int d = 3; d > 0; d--) g.dimensions[d] = g.dimensions[d - 1];
    g.dimensions[0] = time;
  }
  std::vector<double> values = minctest::TestValues(120);
  minctest::WriteWhole(path, minctest::Layout(g, MincFormat2, MincStoreDouble), values);
  return values;
}

// MincReadBlock is the reference throughout: the slab loops must give the same values as one plain
// read, for every slab size, block and place of the time dimension.
TEST(MincreadSlabs, AnySlabSizeReadsWhatOneReadGives) {
  minctest::Folder folder;
  for (bool timeFastest : {false, true}) {
    std::string path = folder.Path(timeFastest ? "fast.mnc" : "slow.mnc");
    WriteImage(path, timeFastest);
    Opened open(path);
    ASSERT_NE(open.reader, nullptr);
    const MincHeader *header = MincReaderHeader(open.reader);
    const struct {
      int64_t start[4], count[4];
    } blocks[] = {{{0, 0, 0, 0}, {4, 3, 2, 5}}, {{1, 1, 0, 2}, {2, 2, 2, 3}}, {{3, 0, 1, 0}, {1, 3, 1, 5}}};
    // The sizes run from 1 to 1000, which is more than the 120 values of the image. 7 divides
    // neither a frame of 24 values nor the whole image.
    for (int64_t slab : {1, 2, 5, 7, 24, 1000}) {
      for (const auto &b : blocks) {
        SCOPED_TRACE(std::to_string(slab) + (timeFastest ? ", time fastest" : ""));
        int64_t start[4], count[4];
        for (int d = 0; d < 4; d++) {  // the block's sizes, cut to the image's
          // The blocks are written for sizes 4, 3, 2, 5 and are cut for the other order. With
          // sizes 5, 4, 3, 2 the first block becomes 4, 3, 2, 2. The second starts at 2 in a last
          // dimension of size 2, so its count there is 0 and the case tests an empty block.
          count[d] = b.count[d] < header->dimensions[d].size - b.start[d] ? b.count[d]
                                                                           : header->dimensions[d].size - b.start[d];
          start[d] = b.start[d];
        }
        int64_t n = count[0] * count[1] * count[2] * count[3];
        // The -1 marks places that the slab loop has not written.
        std::vector<double> whole(n), slabs(n, -1);
        MincMessage message = {};
        ASSERT_EQ(MincReadBlock(open.reader, start, count, whole.data(), &message), MincOk);
        ehost::CallResult call = ehost::RunInCall([&] {
          // Starts as true, so the check for false below also proves that ReadBlockSlabs sets the
          // flag.
          bool interrupted = true;
          EXPECT_EQ(ReadBlockSlabs(open.reader, start, count, slab, slabs.data(), &interrupted, &message), MincOk);
          EXPECT_FALSE(interrupted);
        });
        EXPECT_TRUE(call.ok) << call.error;
        EXPECT_EQ(slabs, whole);
        // Frames 3, 1, 3 of the block: each equal to its own read.
        int32_t t = header->timeIndex;
        // These are zero-based places in the image's time dimension, not offsets from the block's
        // start: the single reads below use them directly as oneStart[t]. Frame 2 is listed twice,
        // so a repeat has to be read again or copied.
        int64_t frames[3] = {2, 0, 2}, frameStart[4], frameCount[4];
        memcpy(frameStart, start, sizeof frameStart);
        memcpy(frameCount, count, sizeof frameCount);
        // In a frame read, the count along time is the length of the list.
        frameCount[t] = 3;
        // The block's count along time is replaced by 3. The whole image with time slowest gives
        // 120 / 5 * 3 = 72 values.
        std::vector<double> listed(n / count[t] * 3, -1);
        call = ehost::RunInCall([&] {
          bool interrupted = true;
          EXPECT_EQ(ReadFrameSlabs(open.reader, frameStart, frameCount, frames, slab, listed.data(),
                                   &interrupted, &message),
                    MincOk);
          EXPECT_FALSE(interrupted);
        });
        EXPECT_TRUE(call.ok) << call.error;
        // inner counts the values in dimensions faster than time, outer those in slower ones. For
        // the first block they are 24 and 1 with time slowest, and 1 and 3 * 2 * 2 = 12 with time
        // fastest.
        int64_t inner = 1, outer = 1;
        for (int d = 0; d < t; d++) inner *= count[d];
        for (int d = t + 1; d < 4; d++) outer *= count[d];
        for (int j = 0; j < 3; j++) {
          int64_t oneStart[4], oneCount[4];
          memcpy(oneStart, start, sizeof oneStart);
          memcpy(oneCount, count, sizeof oneCount);
          oneStart[t] = frames[j];
          oneCount[t] = 1;
          std::vector<double> one(n / count[t]);
          ASSERT_EQ(MincReadBlock(open.reader, oneStart, oneCount, one.data(), &message), MincOk);
          for (int64_t o = 0; o < outer; o++) {
            for (int64_t r = 0; r < inner; r++) {
              // listed has three frames between inner and outer, one has a single frame. With time
              // fastest, j = 2 and o = 5 compare listed[17] with one[5].
              EXPECT_EQ(listed[(o * 3 + j) * inner + r], one[o * inner + r]) << j << " " << o << " " << r;
            }
          }
        }
      }
    }
  }
}

TEST(MincreadSlabs, AnInterruptStopsBeforeTheNextSlabAndEndsTheCall) {
  minctest::Folder folder;
  std::string path = folder.Path("image.mnc");
  WriteImage(path, false);
  {
    // The braces around this part close the reader before mincread opens the same file below.
    Opened open(path);
    ASSERT_NE(open.reader, nullptr);
    int64_t start[4] = {0, 0, 0, 0}, count[4] = {4, 3, 2, 5};
    std::vector<double> values(120, -1);
    ehost::CallResult call = ehost::RunInCall([&] {
      ehost::RequestInterrupt();
      bool interrupted = false;
      MincMessage message = {};
      // An interrupt is not a read error: the status stays MincOk and only the flag tells, so a
      // caller has to look at both.
      EXPECT_EQ(ReadBlockSlabs(open.reader, start, count, 7, values.data(), &interrupted, &message), MincOk);
      EXPECT_TRUE(interrupted);
    });
    EXPECT_TRUE(call.ok) << call.error;
    EXPECT_EQ(values, std::vector<double>(120, -1));  // checked before the first slab
  }
  // Taken after the first part, so that the counts compared below cover the interrupted mincread
  // call alone.
  ehost::Counts before = ehost::CurrentCounts();
  ehost::RequestInterrupt();
  ehost::CallResult result = CallBuilt("mincread", Args(ehost::Text(path)));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.errorId, "curvetools:mincread:interrupted");
  EXPECT_EQ(result.error, "Interrupted (Ctrl-C): no result.");
  EXPECT_EQ(ehost::CurrentCounts().liveArrays, before.liveArrays);
  EXPECT_EQ(ehost::CurrentCounts().liveBlocks, before.liveBlocks);
  // The next call reads.
  EXPECT_TRUE(CallBuilt("mincread", Args(ehost::Text(path))).ok);
}

TEST(MincreadSlabs, AHeaderClaimingTerabytesIsRefusedWithItsIdentifier) {
  minctest::Folder folder;
  std::string path = folder.Path("claims.mnc");
  // 5 frames of 200000 x 200000 doubles: 1.6 TB in some kilobytes.
  ASSERT_TRUE(minctest::MakeClaimingFile(path, 5, 200000, 200000));
  ehost::CallResult result = CallBuilt("mincread", Args(ehost::Text(path)));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.errorId, "curvetools:mincread:tooLarge");
  // 5 * 200000 * 200000 = 200000000000 values of 8 bytes are 1.6e12 bytes, the 1.6 TB of the
  // message.
  EXPECT_EQ(result.error, path + ": the image asks for 200000000000 values (1.6 TB), more than this machine's memory");
  // A part of it reads (nothing was written: zeros).
  ehost::CallResult part = CallBuilt("mincread", Args(ehost::Text(path), ehost::Text("Start"), ehost::Row({1, 1, 2}),
                                                      ehost::Text("Count"), ehost::Row({2, 2, 1})));
  ASSERT_TRUE(part.ok) << part.error;
  // The block is 2 x 2 x 1 and the host drops the trailing 1. The size limit applies to what is
  // asked for, not to what the header claims.
  EXPECT_EQ(ehost::Dims(part.out.get()), (std::vector<size_t>{2, 2}));
  // More frames than memory holds the times of: its identifier too.
  std::string frames = folder.Path("frames.mnc");
  // One double for each frame already takes 32 GB, so the refusal names the frame times and not
  // the image values.
  ASSERT_TRUE(minctest::MakeClaimingFile(frames, 4000000000L, 1, 2));
  result = CallBuilt("mincread", Args(ehost::Text(frames)));
  EXPECT_EQ(result.errorId, "curvetools:mincread:outOfMemory");
  EXPECT_EQ(result.error, frames + ": out of memory for the times of its 4000000000 frames");
}

}  // namespace
