// The text a selector compares for an attribute value: the value as stored, or, when it holds
// "&", the value with its character references decoded. The one place that decides how values
// decode, so that #id, .class and [attr] agree. The values of a standard HTML tree hold
// characters, which the parser decoded, and compare as stored.
#pragma once

#include <cstddef>
#include <torv/dom.h>

namespace torv::selectors {

class ValueText {
  public:
    ValueText() = default;
    ValueText(const ValueText &) = delete;
    ValueText &operator=(const ValueText &) = delete;
    ~ValueText();

    // Reads an attribute's value (null reads as ""); xml picks XML's references over HTML's.
    // False when memory ran short.
    bool read(const DomNodeRecord *attribute, bool xml);

    const char *data() const { return data_; }
    size_t size() const { return size_; }

  private:
    const char *data_ = "";
    size_t size_ = 0;
    char *decoded_ = nullptr;
};

} // namespace torv::selectors
