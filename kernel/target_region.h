// A region of a source file whose functions (templates, members and
// lambdas included) are compiled for an instruction set, on GCC and on
// clang: CURVETOOLS_TARGET_BEGIN("avx2") ... CURVETOOLS_TARGET_END, both at
// file scope.  What the region uses from headers (the intrinsics'
// <immintrin.h>, the library's own) is included before it, so that no
// inline function of a header takes the region's instruction set and
// leaks it to callers elsewhere; what is defined inside it for this file
// alone sits in an unnamed namespace.
#ifndef CURVETOOLS_KERNEL_TARGET_REGION_H
#define CURVETOOLS_KERNEL_TARGET_REGION_H

#define CURVETOOLS_TARGET_PRAGMA(text) _Pragma(#text)
#if defined(__clang__)
#define CURVETOOLS_TARGET_BEGIN(isa) \
  CURVETOOLS_TARGET_PRAGMA(clang attribute push(__attribute__((target(isa))), apply_to = function))
#define CURVETOOLS_TARGET_END CURVETOOLS_TARGET_PRAGMA(clang attribute pop)
#else
#define CURVETOOLS_TARGET_BEGIN(isa) \
  CURVETOOLS_TARGET_PRAGMA(GCC push_options) CURVETOOLS_TARGET_PRAGMA(GCC target(isa))
#define CURVETOOLS_TARGET_END CURVETOOLS_TARGET_PRAGMA(GCC pop_options)
#endif

#endif
