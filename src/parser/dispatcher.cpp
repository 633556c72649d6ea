// The default divert hook.
#include "block_size.h"
#include "dispatch.h"
#include "short_copy.h"

#include <cstdlib>
#include <cstring>

namespace torv::parser::dispatch {

void saveName(char **slot, const char *name, size_t length) {
    const size_t size = (length != kUnknownLength ? length : std::strlen(name)) + 1;
    char *block = *slot;
    if (block == nullptr || usableBytesOfString(block) < size) {
        char *grown = static_cast<char *>(std::realloc(block, size));
        if (grown == nullptr) {
            std::free(block);
            *slot = nullptr;
            return;
        }
        block = grown;
    }
    copyForward(block, name, size); // the name may be the saved copy itself
    *slot = block;
}

} // namespace torv::parser::dispatch

extern "C" {

void _torvOnDivert(TorvParserRecord *parser, int32_t nextState, uint32_t oldFlags, uint32_t,
                   char *text, uint32_t) {
    // The length is the caller's word only: the text is counted where its length matters.
    torv::parser::dispatch::dispatchTransition(parser, nextState, oldFlags, text,
                                               torv::parser::dispatch::kUnknownLength);
}

} // extern "C"
