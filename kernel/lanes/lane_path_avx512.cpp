// LaneCosts with AVX-512: eight lanes to a register.
#include "kernel/lanes/lane_path_entries.h"

#define CURVETOOLS_ENTRY_TARGET "avx512f"
#define CURVETOOLS_ENTRY_VECTOR "kernel/convolution/vector_avx512.h"
#define CURVETOOLS_ENTRY CURVETOOLS_LANE_COSTS_ENTRY(LaneCostsAvx512, Avx512Vector, 4, ExpAvx512)
#include "kernel/target_entry.h"
