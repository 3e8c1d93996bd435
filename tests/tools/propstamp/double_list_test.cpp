// ParseDoubleList: accepted lists with their exact values, every kind of bad
// item with its number and text, geometric growth, and running out of memory.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "tools/propstamp/double_list.h"

namespace {

// The values are a copy, but for a bad item bad.start points into the text given to Parse, so that
// text must outlive this.
struct Parsed {
  ParseStatus status;
  std::vector<double> values;
  BadItem bad;
};

Parsed Parse(const char *text) {
  Parsed parsed = {ParseOk, {}, {0, nullptr, 0}};
  double junk = 0;
  double *values = &junk;  // must come back NULL on failure
  // No parse gives this count, so the check for 0 below proves that a failing ParseDoubleList
  // wrote it.
  int32_t count = -7;
  parsed.status = ParseDoubleList(text, &values, &count, &parsed.bad);
  if (parsed.status == ParseOk) {
    parsed.values.assign(values, values + count);
    // The list grows through ListReallocate, which in these tests hands out blocks from realloc,
    // so free is its match.
    free(values);
  } else {
    EXPECT_EQ(values, nullptr) << text;
    EXPECT_EQ(count, 0) << text;
  }
  return parsed;
}

struct AcceptedCase {
  const char *name;
  const char *text;
  std::vector<double> values;
};

TEST(ParseDoubleList, ReadsEveryNumberOfTheList) {
  // 0x1.8p1 is 1.5 times 2, so 3. 4e-320 lies below the smallest normal double, where strtod may
  // set ERANGE just as it does for 1e999, yet it must be accepted.
  const std::vector<AcceptedCase> table = {
      {"one number", "71.5", {71.5}},
      {"three numbers", "1.5,2,3e2", {1.5, 2, 300}},
      {"a blank before each number", " 1, 2", {1, 2}},
      {"a blank before a comma", "1 ,2", {1, 2}},
      {"tabs and newlines around numbers", "\t2.385\n,\n-0.5 ", {2.385, -0.5}},
      {"signs and exponents", "-1e-3,+4E2", {-1e-3, 400}},
      {"hexadecimal, as strtod reads it", "0x1.8p1", {3}},
      {"an underflow keeps the nearest value", "4e-320", {4e-320}},
      {"infinities written out", "inf,-Infinity", {INFINITY, -INFINITY}},
  };
  for (const AcceptedCase &c : table) {
    Parsed parsed = Parse(c.text);
    ASSERT_EQ(parsed.status, ParseOk) << c.name;
    EXPECT_EQ(parsed.values, c.values) << c.name;
  }
}

// number counts items from 1, and item is the exact text between the commas, blanks included:
// "1,2," has three items, the last one empty.
struct RejectedCase {
  const char *name;
  const char *text;
  ParseStatus status;
  int32_t number;
  const char *item;
};

TEST(ParseDoubleList, NamesTheFirstBadItem) {
  const std::vector<RejectedCase> table = {
      {"empty data", "", ParseNotANumber, 1, ""},
      {"only blanks", "  ", ParseNotANumber, 1, "  "},
      {"empty item in the middle", "1,,3", ParseNotANumber, 2, ""},
      {"trailing comma", "1,2,", ParseNotANumber, 3, ""},
      {"blank item after a comma", "1, ", ParseNotANumber, 2, " "},
      {"leading comma", ",1", ParseNotANumber, 1, ""},
      {"semicolon for a comma", "1;2", ParseNotANumber, 1, "1;2"},
      {"letter after a number", "1x", ParseNotANumber, 1, "1x"},
      {"letter first", "abc", ParseNotANumber, 1, "abc"},
      {"two numbers in one item", "1 2", ParseNotANumber, 1, "1 2"},
      {"bad later item, good ones after it", "1,2,3y,4", ParseNotANumber, 3, "3y"},
      {"overflow", "1,1e999", ParseOutOfRange, 2, "1e999"},
      {"negative overflow", "-1e400", ParseOutOfRange, 1, "-1e400"},
  };
  for (const RejectedCase &c : table) {
    Parsed parsed = Parse(c.text);
    ASSERT_EQ(parsed.status, c.status) << c.name;
    EXPECT_EQ(parsed.bad.number, c.number) << c.name;
    // Stops the test before a string is built from null. An empty item too needs a start, with
    // length 0.
    ASSERT_NE(parsed.bad.start, nullptr) << c.name;
    EXPECT_EQ(std::string(parsed.bad.start, parsed.bad.length), c.item) << c.name;
  }
}

int reallocations = 0;
// Calls that FailingReallocate serves before it refuses: with 3, the fourth call returns null.
int reallocationsBeforeFailure = 0;

void *CountingReallocate(void *block, size_t bytes) {
  reallocations++;
  return realloc(block, bytes);
}

void *FailingReallocate(void *block, size_t bytes) {
  // As when realloc itself fails, the old block stays allocated and the caller still has to free
  // it.
  if (reallocations++ >= reallocationsBeforeFailure) return nullptr;
  return realloc(block, bytes);
}

// Puts realloc back whatever the test does.
struct AllocatorSwap {
  explicit AllocatorSwap(void *(*allocator)(void *, size_t)) {
    // Every swap counts from zero, so one round of a loop does not use up the calls of the next.
    reallocations = 0;
    ListReallocate = allocator;
  }
  ~AllocatorSwap() { ListReallocate = realloc; }
};

TEST(ParseDoubleList, GrowsWithoutOneReallocationPerValue) {
  const int n = 20000;
  std::string text;
  // Builds "0.25,1.25,2.25" and so on; a quarter is exact in binary, so the values can be compared
  // without a tolerance.
  for (int i = 0; i < n; i++) text += (i ? "," : "") + std::to_string(i) + ".25";
  AllocatorSwap swap(CountingReallocate);
  Parsed parsed = Parse(text.c_str());
  ASSERT_EQ(parsed.status, ParseOk);
  ASSERT_EQ(parsed.values.size(), size_t(n));
  for (int i = 0; i < n; i++) ASSERT_EQ(parsed.values[i], i + 0.25) << "value " << i;
  // A first block of 16 and 11 doublings hold 20000 values (one
  // reallocation per value would be 20000).
  EXPECT_LE(reallocations, 12);
}

TEST(ParseDoubleList, RunningOutOfMemoryIsAnError) {
  std::string text;
  for (int i = 0; i < 100; i++) text += (i ? ",2" : "2");
  // With a first block of 16 that doubles, 100 values take four calls (16, 32, 64, 128), so these
  // limits fail the first block, the first doubling and the last one. Parse itself checks that no
  // values and no count come back.
  for (int before : {0, 1, 3}) {
    reallocationsBeforeFailure = before;
    AllocatorSwap swap(FailingReallocate);
    // A failure after some growth must release what was taken (the
    // sanitizer build checks that nothing leaks).
    Parsed parsed = Parse(text.c_str());
    EXPECT_EQ(parsed.status, ParseOutOfMemory) << "failing after " << before;
  }
}

}  // namespace
