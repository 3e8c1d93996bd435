// LaneCosts with SSE2: two lanes to a register.  The exponential has no
// SSE2 path: its plain loop.
#include "kernel/lanes/lane_path_entries.h"

#define CURVETOOLS_ENTRY_TARGET "sse2"
#define CURVETOOLS_ENTRY_VECTOR "kernel/lanes/vector_sse2.h"
#define CURVETOOLS_ENTRY CURVETOOLS_LANE_COSTS_ENTRY(LaneCostsSse2, Sse2Vector, 2, ExpPlain)
#include "kernel/target_entry.h"
