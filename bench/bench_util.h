// Small helpers shared by the benchmark programs.
#ifndef CURVETOOLS_BENCH_BENCH_UTIL_H
#define CURVETOOLS_BENCH_BENCH_UTIL_H

#include <fstream>
#include <string>
#include <vector>

// A file of raw doubles, as the data generator writes them.
inline bool ReadDoubles(const std::string &path, std::vector<double> *values) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  std::streamsize bytes = in.tellg();
  in.seekg(0);
  values->resize(static_cast<size_t>(bytes) / sizeof(double));
  return static_cast<bool>(in.read(reinterpret_cast<char *>(values->data()), bytes));
}

#endif
