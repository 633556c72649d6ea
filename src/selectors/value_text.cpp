#include "value_text.h"

#include <cstdlib>
#include <cstring>

namespace torv::selectors {

ValueText::~ValueText() {
    free(decoded_);
}

bool ValueText::read(const char *stored, bool xml) {
    (void)xml;
    free(decoded_);
    decoded_ = nullptr;
    data_ = stored != nullptr ? stored : "";
    size_ = std::strlen(data_);
    return true;
}

} // namespace torv::selectors
