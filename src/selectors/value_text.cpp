/*
 * Provides an attribute's value for comparison, pointing either into the node's own string, which
 * must then outlive its use here, or at a decoded copy that the object owns until the next read or
 * its destruction.
 */
#include "value_text.h"

#include <cstdlib>
#include <cstring>
#include <torv/text.h>

namespace torv::selectors {

ValueText::~ValueText() {
    free(decoded_);
}

bool ValueText::read(const DomNodeRecord *attribute, bool xml) {
    free(decoded_);
    decoded_ = nullptr;
    data_ = attribute->nodeValue != nullptr ? attribute->nodeValue : "";
    size_ = std::strlen(data_);
    // Most values hold no reference; they compare as stored, at no cost.
    if ((attribute->nodeFlags & DOM_NODE_FLAG_STANDARD_TREE) != 0 ||
        std::memchr(data_, '&', size_) == nullptr) {
        return true;
    }
    decoded_ = torvTextDecode(data_, size_, xml ? TORV_TEXT_XML : TORV_TEXT_HTML_ATTRIBUTE, &size_);
    if (decoded_ == nullptr) {
        // Leaves an empty string, so data() is still readable after a failure.
        data_ = "";
        size_ = 0;
        return false;
    }
    data_ = decoded_;
    return true;
}

} // namespace torv::selectors
