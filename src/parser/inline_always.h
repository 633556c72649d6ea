// For the few functions of the scanner's innermost loop, where a call costs more than the work:
// the compiler is asked to inline them wherever it can be told to.
#pragma once

#if defined(__GNUC__)
#define TORV_INLINE_ALWAYS [[gnu::always_inline]] inline
#else
#define TORV_INLINE_ALWAYS inline
#endif
