// LaneCosts with AVX2: four lanes to a register.
#include "kernel/lanes/lane_path_entries.h"

#define CURVETOOLS_ENTRY_TARGET "avx2"
#define CURVETOOLS_ENTRY_VECTOR "kernel/convolution/vector_avx2.h"
#define CURVETOOLS_ENTRY CURVETOOLS_LANE_COSTS_ENTRY(LaneCostsAvx2, Avx2Vector, 2, ExpAvx2)
#include "kernel/target_entry.h"
