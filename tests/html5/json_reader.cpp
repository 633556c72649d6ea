#include "json_reader.h"

#include <cstdlib>

namespace torv_test {

// Searches in text order, so the first of several members with the same name wins. The pointer
// refers into members and holds only until that vector changes.
const JsonValue *JsonValue::find(std::string_view name) const {
    for (const auto &member : members) {
        if (member.first == name) {
            return &member.second;
        }
    }
    return nullptr;
}

// The lead byte carries the top bits and each later byte six more. For 0x20ac that gives 0x20ac >>
// 12 = 2, so e2, then 82 and ac. Surrogates get no special case: 0xd800 takes the three-byte
// branch and becomes ed a0 80.
void appendCodePoint(std::string &out, unsigned codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xc0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3f));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xe0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (codePoint & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (codePoint & 0x3f));
    }
}

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    // Setting bit 0x20 folds upper case to lower, so 'B' (0x42) becomes 'b' (0x62) and yields 11.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
        return (c | 0x20) - 'a' + 10;
    }
    return -1;
}

// Four hex digits at text[at..at+4), or -1.
long fourHex(std::string_view text, size_t at) {
    if (at + 4 > text.size()) {
        return -1;
    }
    long value = 0;
    for (size_t i = 0; i < 4; ++i) {
        const int digit = hexValue(text[at + i]);
        if (digit < 0) {
            return -1;
        }
        value = value * 16 + digit;
    }
    return value;
}

// After "\u" at text[at]: the code point, pairing a high surrogate with a "\uDC00"-"\uDFFF" after
// it; `at` moves past what was read.
long readEscapedCodePoint(std::string_view text, size_t &at) {
    const long first = fourHex(text, at);
    if (first < 0) {
        return -1;
    }
    at += 4;
    // The six bytes are a whole second escape: backslash, u and four digits. A high surrogate with
    // less text after it is returned alone.
    if (first >= 0xd800 && first <= 0xdbff && at + 6 <= text.size() && text[at] == '\\' &&
        text[at + 1] == 'u') {
        const long second = fourHex(text, at + 2);
        // If the second escape is no low surrogate, `at` still stands before it, so the caller
        // reads it as an escape of its own.
        if (second >= 0xdc00 && second <= 0xdfff) {
            at += 6;
            // Each half gives ten bits. For d83d de00: 0x10000 + (0x3d << 10) + 0x200 = 0x1f600.
            return 0x10000 + ((first - 0xd800) << 10) + (second - 0xdc00);
        }
    }
    return first;
}

class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    // On success the position is just past the value. On failure error is set and out may be
    // partly filled. out should be a fresh JsonValue, since the parsers append to its string,
    // items and members.
    bool value(JsonValue &out) {
        skipSpace();
        if (at_ >= text_.size()) {
            return fail("unexpected end");
        }
        const char c = text_[at_];
        if (c == '{') {
            return object(out);
        }
        if (c == '[') {
            return array(out);
        }
        if (c == '"') {
            out.kind = JsonValue::Kind::kString;
            return string(out.string);
        }
        if (word("true")) {
            out.kind = JsonValue::Kind::kBoolean;
            out.boolean = true;
            return true;
        }
        if (word("false")) {
            // boolean is not written here; it keeps the default false of a fresh value.
            out.kind = JsonValue::Kind::kBoolean;
            return true;
        }
        if (word("null")) {
            out.kind = JsonValue::Kind::kNull;
            return true;
        }
        // Whatever matched nothing above ends up here, so a stray character is reported by number.
        return number(out);
    }

    bool atEnd() {
        skipSpace();
        return at_ == text_.size();
    }

    std::string error;

  private:
    // Returns false so that callers can write return fail(...). Outer parsers pass a false on
    // without calling it again, which keeps the innermost message and position.
    bool fail(const char *message) {
        error = std::string(message) + " at byte " + std::to_string(at_);
        return false;
    }

    void skipSpace() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' ||
                                      text_[at_] == '\r' || text_[at_] == '\t')) {
            ++at_;
        }
    }

    bool word(std::string_view w) {
        // Near the end substr gives a shorter view, which compares unequal, so no separate length
        // check is needed.
        if (text_.substr(at_, w.size()) == w) {
            at_ += w.size();
            return true;
        }
        return false;
    }

    bool number(JsonValue &out) {
        const size_t start = at_;
        while (at_ < text_.size() &&
               std::string_view("+-0123456789.eE").find(text_[at_]) != std::string_view::npos) {
            ++at_;
        }
        if (at_ == start) {
            return fail("unexpected character");
        }
        out.kind = JsonValue::Kind::kNumber;
        // strtod needs a terminated string and a view has no terminator, hence the copy.
        out.number = std::strtod(std::string(text_.substr(start, at_ - start)).c_str(), nullptr);
        return true;
    }

    bool string(std::string &out) {
        ++at_; // the quote
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') {
                return true;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last byte leaves the loop and is reported as an unterminated
            // string.
            if (at_ >= text_.size()) {
                break;
            }
            const char escaped = text_[at_++];
            switch (escaped) {
                case '"':
                case '\\':
                case '/':
                    out += escaped;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    // at_ is just after the u here. The call moves it past the digits, and past a
                    // second escape when the two form a pair.
                    const long codePoint = readEscapedCodePoint(text_, at_);
                    if (codePoint < 0) {
                        return fail("bad \\u escape");
                    }
                    appendCodePoint(out, static_cast<unsigned>(codePoint));
                    break;
                }
                default:
                    return fail("bad escape");
            }
        }
        return fail("unterminated string");
    }

    bool array(JsonValue &out) {
        out.kind = JsonValue::Kind::kArray;
        ++at_;
        skipSpace();
        // The empty array is handled before the loop because the loop requires a value on each
        // pass. That is also why "[1,]" fails: after the comma, value meets the bracket.
        if (at_ < text_.size() && text_[at_] == ']') {
            ++at_;
            return true;
        }
        for (;;) {
            // The item is added first and parsed in place. Nested calls grow only the item's own
            // vectors, so the reference to back() stays valid.
            out.items.emplace_back();
            if (!value(out.items.back())) {
                return false;
            }
            skipSpace();
            if (at_ < text_.size() && text_[at_] == ',') {
                ++at_;
                continue;
            }
            if (at_ < text_.size() && text_[at_] == ']') {
                ++at_;
                return true;
            }
            return fail("expected , or ]");
        }
    }

    bool object(JsonValue &out) {
        out.kind = JsonValue::Kind::kObject;
        ++at_;
        skipSpace();
        if (at_ < text_.size() && text_[at_] == '}') {
            ++at_;
            return true;
        }
        for (;;) {
            // Needed for the passes after a comma, where space may precede the next name.
            skipSpace();
            if (at_ >= text_.size() || text_[at_] != '"') {
                return fail("expected a member name");
            }
            std::string name;
            if (!string(name)) {
                return false;
            }
            skipSpace();
            if (at_ >= text_.size() || text_[at_] != ':') {
                return fail("expected :");
            }
            ++at_;
            // Members with a repeated name are all kept, in text order.
            out.members.emplace_back(std::move(name), JsonValue{});
            if (!value(out.members.back().second)) {
                return false;
            }
            skipSpace();
            if (at_ < text_.size() && text_[at_] == ',') {
                ++at_;
                continue;
            }
            if (at_ < text_.size() && text_[at_] == '}') {
                ++at_;
                return true;
            }
            return fail("expected , or }");
        }
    }

    // A view, not a copy: the text must outlive the Reader.
    std::string_view text_;
    size_t at_ = 0;
};

} // namespace

bool readJson(std::string_view text, JsonValue &value, std::string &error) {
    Reader reader(text);
    if (!reader.value(value)) {
        error = reader.error;
        return false;
    }
    // Only white space may follow the value, so "true false" is refused even though value
    // succeeded. By then the value has already been filled in.
    if (!reader.atEnd()) {
        error = "text after the value";
        return false;
    }
    return true;
}

std::string unescapeUnicode(std::string_view text) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        if (text[at] == '\\' && at + 1 < text.size() && text[at + 1] == 'u') {
            // A separate position, so that a malformed escape leaves `at` on the backslash. That
            // byte is then copied as it is and the scan goes on with the u.
            size_t next = at + 2;
            const long codePoint = readEscapedCodePoint(text, next);
            if (codePoint >= 0) {
                appendCodePoint(out, static_cast<unsigned>(codePoint));
                at = next;
                continue;
            }
        }
        out += text[at++];
    }
    return out;
}

} // namespace torv_test
