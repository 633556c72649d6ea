// Turns selector text into a Program, or into one error that says where and why.
#pragma once

#include "program.h"

#include <cstddef>
#include <cstdint>
#include <torv/select.h>

namespace torv::selectors {

// Compiles text[0..length) (no NUL inside) into an empty program. On failure returns false
// with the reason in error; the program then holds nothing the caller may use.
bool compileSelector(const char *text, size_t length, uint32_t options, Program &program,
                     DomSelectorErrorRecord &error);

} // namespace torv::selectors
