// CURVETOOLS_THREADS set (or unset) for one scope, as it was afterwards.
#ifndef CURVETOOLS_TESTS_SUPPORT_THREADS_VARIABLE_H
#define CURVETOOLS_TESTS_SUPPORT_THREADS_VARIABLE_H

#include <stdlib.h>

#include <string>

namespace moduletest {

// value null: unset.
class ThreadsVariable {
 public:
  explicit ThreadsVariable(const char *value) {
    const char *old = getenv("CURVETOOLS_THREADS");
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value != nullptr) setenv("CURVETOOLS_THREADS", value, 1);
    else unsetenv("CURVETOOLS_THREADS");
  }
  ~ThreadsVariable() {
    if (had_) setenv("CURVETOOLS_THREADS", old_.c_str(), 1);
    else unsetenv("CURVETOOLS_THREADS");
  }

 private:
  bool had_ = false;
  std::string old_;
};

}  // namespace moduletest

#endif
