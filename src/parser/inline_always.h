// For the few functions of the scanner's innermost loop, where a call costs more than the work:
// the compiler is asked to inline them wherever it can be told to. And for the few that must
// stay apart, so that their caller needs no frame of its own.
#pragma once

#if defined(__GNUC__)
#define TORV_INLINE_ALWAYS [[gnu::always_inline]] inline
#define TORV_INLINE_NEVER [[gnu::noinline]]
#else
#define TORV_INLINE_ALWAYS inline
#define TORV_INLINE_NEVER
#endif
