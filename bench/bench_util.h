// Small helpers shared by the benchmark programs.
#ifndef CURVETOOLS_BENCH_UTIL_H
#define CURVETOOLS_BENCH_UTIL_H

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

// The median of the values (the mean of the middle two for an even count).
inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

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
