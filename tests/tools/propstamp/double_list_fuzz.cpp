// ParseDoubleList on any text, with the list's growth failing after a
// number of reallocations that the input chooses.  Ok: at least one value,
// each one exactly what strtod gives for its item.  Otherwise: no values,
// no count, and for a bad item its place inside the text and an item that
// is bad on its own too.  Out of memory only when a reallocation failed.
// Nothing leaks (LeakSanitizer) and nothing is read past the text.
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/propstamp/double_list.h"

namespace {

long reallocationsLeft = -1;
bool refused = false;

void *LimitedReallocate(void *block, size_t bytes) {
  if (reallocationsLeft == 0) {
    refused = true;
    return nullptr;
  }
  if (reallocationsLeft > 0) --reallocationsLeft;
  return realloc(block, bytes);
}

[[noreturn]] void Broken(const char *what) {
  std::fprintf(stderr, "number list check failed: %s\n", what);
  std::abort();
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// What strtod makes of one item (the characters between two commas).
double Strtod(const std::string &item) { return std::strtod(item.c_str(), nullptr); }

ParseStatus ParseAlone(const std::string &item) {
  double *values = nullptr;
  int32_t count = 0;
  BadItem bad = {0, nullptr, 0};
  ParseStatus status = ParseDoubleList(item.c_str(), &values, &count, &bad);
  std::free(values);
  return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  // First byte: 0 .. 5 reallocations allowed, or no limit.
  uint8_t limit = data[0];
  reallocationsLeft = limit < 60 ? limit % 6 : -1;
  refused = false;
  // The text: an exactly-sized copy, ending at the first NUL.
  std::vector<char> copy(data + 1, data + size);
  copy.push_back('\0');
  char *text = static_cast<char *>(std::malloc(std::strlen(copy.data()) + 1));
  std::strcpy(text, copy.data());
  const char *end = text + std::strlen(text);

  ListReallocate = LimitedReallocate;
  double sentinel = 0;
  double *values = &sentinel;
  int32_t count = -1;
  BadItem bad = {-1, nullptr, -1};
  ParseStatus status = ParseDoubleList(text, &values, &count, &bad);
  ListReallocate = realloc;

  std::vector<std::string> items;
  const char *item = text;
  for (;;) {
    const char *comma = std::strchr(item, ',');
    items.emplace_back(item, comma != nullptr ? static_cast<size_t>(comma - item)
                                              : std::strlen(item));
    if (comma == nullptr) break;
    item = comma + 1;
  }

  if (status == ParseOk) {
    if (values == nullptr || count < 1) Broken("an accepted list without values");
    if (static_cast<size_t>(count) != items.size()) Broken("a value too many or too few");
    for (int32_t i = 0; i < count; ++i) {
      if (!SameBits(values[i], Strtod(items[i]))) Broken("a value that strtod does not give");
    }
    std::free(values);
  } else {
    if (values != nullptr || count != 0) Broken("a refused list that kept values");
    if (status == ParseOutOfMemory) {
      if (!refused) Broken("out of memory without a refused reallocation");
    } else if (status == ParseNotANumber || status == ParseOutOfRange) {
      if (bad.number < 1 || static_cast<size_t>(bad.number) > items.size())
        Broken("a bad item number outside the list");
      if (bad.start < text || bad.start > end || bad.length < 0 || bad.start + bad.length > end)
        Broken("a bad item outside the text");
      std::string alone(bad.start, static_cast<size_t>(bad.length));
      if (alone != items[bad.number - 1]) Broken("a bad item that is not the numbered one");
      if (alone.find(',') != std::string::npos) Broken("a bad item holding a comma");
      if (ParseAlone(alone) != status) Broken("a bad item that is not bad on its own");
    } else {
      Broken("an unknown status");
    }
  }
  std::free(text);
  return 0;
}
