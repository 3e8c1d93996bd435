// The interrupt check: a request made before a call or during it (by a host
// function, as a user's Ctrl-C would arrive) is seen by every check of the
// call, and is gone once the outermost call has ended.
#include <gtest/gtest.h>

#include "host/embedded/embedded_host.h"
#include "host/interrupt.h"

using namespace curvetools;

namespace {

TEST(EmbeddedHostInterrupt, ARequestLastsUntilTheOutermostCallEnds) {
  ehost::RegisterFunction("ctrlc", [](int, mxArray *[], int, mxArray *[]) {
    ehost::RequestInterrupt();
  });
  struct Case {
    const char *name;
    bool before;   // requested before the call
    bool during;   // requested by a host function during the call
    bool atStart;  // what the call's first check sees
  };
  const Case cases[] = {
      {"none", false, false, false},
      {"before the call", true, false, true},
      {"during the call", false, true, false},
  };
  for (const Case &c : cases) {
    if (c.before) ehost::RequestInterrupt();
    bool atStart = false, afterwards = false, again = false;
    ehost::CallResult result = ehost::RunInCall([&] {
      atStart = HostInterruptPending();
      if (c.during) mexCallMATLAB(0, nullptr, 0, nullptr, "ctrlc");
      afterwards = HostInterruptPending();
      again = HostInterruptPending();  // reading does not clear it
    });
    EXPECT_TRUE(result.ok) << c.name << ": " << result.error;
    EXPECT_EQ(atStart, c.atStart) << c.name;
    EXPECT_EQ(afterwards, c.before || c.during) << c.name;
    EXPECT_EQ(again, afterwards) << c.name;
    EXPECT_FALSE(HostInterruptPending()) << c.name;
  }
  ehost::UnregisterFunction("ctrlc");
}

}  // namespace
