// The prescan of the HTML standard ("prescan a byte stream to determine its encoding") and the
// Encoding standard's label table, sorted by label for a binary search.
#include "encoding_prescan.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace torv::html5 {
namespace {

// Finds which encoding a page's first bytes declare, and turns encoding labels into canonical
// names. declaredEncoding tests for a byte order mark, then walks the bytes with one Cursor,
// stepping over comments and tags until a meta element yields an encoding. encodingOfMeta pulls
// that element's attributes through the same Cursor, whose position is the state they share, so
// each step must leave it where the next one is to read. Labels from a charset attribute or a
// content value end in encodingForLabel, which searches the sorted table. A null result at any
// level means that nothing usable was found there.
struct Label {
    std::string_view label;
    const char *name;
};

// Keys are lowercase and in byte order, in which "-" sorts before digits, digits before ":" and
// "_", and those before letters: "iso_8859-15" stands before "iso_8859-1:1987" because "5" is
// below ":". An entry put in the wrong place can make the binary search miss it or its neighbours.
// The names are string literals, so a returned pointer stays valid for the whole run.
constexpr Label kLabels[] = {
    {"866", "IBM866"},
    {"ansi_x3.4-1968", "windows-1252"},
    {"arabic", "ISO-8859-6"},
    {"ascii", "windows-1252"},
    {"asmo-708", "ISO-8859-6"},
    {"big5", "Big5"},
    {"big5-hkscs", "Big5"},
    {"chinese", "GBK"},
    {"cn-big5", "Big5"},
    {"cp1250", "windows-1250"},
    {"cp1251", "windows-1251"},
    {"cp1252", "windows-1252"},
    {"cp1253", "windows-1253"},
    {"cp1254", "windows-1254"},
    {"cp1255", "windows-1255"},
    {"cp1256", "windows-1256"},
    {"cp1257", "windows-1257"},
    {"cp1258", "windows-1258"},
    {"cp819", "windows-1252"},
    {"cp866", "IBM866"},
    {"csbig5", "Big5"},
    {"cseuckr", "EUC-KR"},
    {"cseucpkdfmtjapanese", "EUC-JP"},
    {"csgb2312", "GBK"},
    {"csibm866", "IBM866"},
    {"csiso2022jp", "ISO-2022-JP"},
    {"csiso2022kr", "replacement"},
    {"csiso58gb231280", "GBK"},
    {"csiso88596e", "ISO-8859-6"},
    {"csiso88596i", "ISO-8859-6"},
    {"csiso88598e", "ISO-8859-8"},
    {"csiso88598i", "ISO-8859-8-I"},
    {"csisolatin1", "windows-1252"},
    {"csisolatin2", "ISO-8859-2"},
    {"csisolatin3", "ISO-8859-3"},
    {"csisolatin4", "ISO-8859-4"},
    {"csisolatin5", "windows-1254"},
    {"csisolatin6", "ISO-8859-10"},
    {"csisolatin9", "ISO-8859-15"},
    {"csisolatinarabic", "ISO-8859-6"},
    {"csisolatincyrillic", "ISO-8859-5"},
    {"csisolatingreek", "ISO-8859-7"},
    {"csisolatinhebrew", "ISO-8859-8"},
    {"cskoi8r", "KOI8-R"},
    {"csksc56011987", "EUC-KR"},
    {"csmacintosh", "macintosh"},
    {"csshiftjis", "Shift_JIS"},
    {"csunicode", "UTF-16LE"},
    {"cyrillic", "ISO-8859-5"},
    {"dos-874", "windows-874"},
    {"ecma-114", "ISO-8859-6"},
    {"ecma-118", "ISO-8859-7"},
    {"elot_928", "ISO-8859-7"},
    {"euc-jp", "EUC-JP"},
    {"euc-kr", "EUC-KR"},
    {"gb18030", "gb18030"},
    {"gb2312", "GBK"},
    {"gb_2312", "GBK"},
    {"gb_2312-80", "GBK"},
    {"gbk", "GBK"},
    {"greek", "ISO-8859-7"},
    {"greek8", "ISO-8859-7"},
    {"hebrew", "ISO-8859-8"},
    {"hz-gb-2312", "replacement"},
    {"ibm819", "windows-1252"},
    {"ibm866", "IBM866"},
    {"iso-10646-ucs-2", "UTF-16LE"},
    {"iso-2022-cn", "replacement"},
    {"iso-2022-cn-ext", "replacement"},
    {"iso-2022-jp", "ISO-2022-JP"},
    {"iso-2022-kr", "replacement"},
    {"iso-8859-1", "windows-1252"},
    {"iso-8859-10", "ISO-8859-10"},
    {"iso-8859-11", "windows-874"},
    {"iso-8859-13", "ISO-8859-13"},
    {"iso-8859-14", "ISO-8859-14"},
    {"iso-8859-15", "ISO-8859-15"},
    {"iso-8859-16", "ISO-8859-16"},
    {"iso-8859-2", "ISO-8859-2"},
    {"iso-8859-3", "ISO-8859-3"},
    {"iso-8859-4", "ISO-8859-4"},
    {"iso-8859-5", "ISO-8859-5"},
    {"iso-8859-6", "ISO-8859-6"},
    {"iso-8859-6-e", "ISO-8859-6"},
    {"iso-8859-6-i", "ISO-8859-6"},
    {"iso-8859-7", "ISO-8859-7"},
    {"iso-8859-8", "ISO-8859-8"},
    {"iso-8859-8-e", "ISO-8859-8"},
    {"iso-8859-8-i", "ISO-8859-8-I"},
    {"iso-8859-9", "windows-1254"},
    {"iso-ir-100", "windows-1252"},
    {"iso-ir-101", "ISO-8859-2"},
    {"iso-ir-109", "ISO-8859-3"},
    {"iso-ir-110", "ISO-8859-4"},
    {"iso-ir-126", "ISO-8859-7"},
    {"iso-ir-127", "ISO-8859-6"},
    {"iso-ir-138", "ISO-8859-8"},
    {"iso-ir-144", "ISO-8859-5"},
    {"iso-ir-148", "windows-1254"},
    {"iso-ir-149", "EUC-KR"},
    {"iso-ir-157", "ISO-8859-10"},
    {"iso-ir-58", "GBK"},
    {"iso8859-1", "windows-1252"},
    {"iso8859-10", "ISO-8859-10"},
    {"iso8859-11", "windows-874"},
    {"iso8859-13", "ISO-8859-13"},
    {"iso8859-14", "ISO-8859-14"},
    {"iso8859-15", "ISO-8859-15"},
    {"iso8859-2", "ISO-8859-2"},
    {"iso8859-3", "ISO-8859-3"},
    {"iso8859-4", "ISO-8859-4"},
    {"iso8859-5", "ISO-8859-5"},
    {"iso8859-6", "ISO-8859-6"},
    {"iso8859-7", "ISO-8859-7"},
    {"iso8859-8", "ISO-8859-8"},
    {"iso8859-9", "windows-1254"},
    {"iso88591", "windows-1252"},
    {"iso885910", "ISO-8859-10"},
    {"iso885911", "windows-874"},
    {"iso885913", "ISO-8859-13"},
    {"iso885914", "ISO-8859-14"},
    {"iso885915", "ISO-8859-15"},
    {"iso88592", "ISO-8859-2"},
    {"iso88593", "ISO-8859-3"},
    {"iso88594", "ISO-8859-4"},
    {"iso88595", "ISO-8859-5"},
    {"iso88596", "ISO-8859-6"},
    {"iso88597", "ISO-8859-7"},
    {"iso88598", "ISO-8859-8"},
    {"iso88599", "windows-1254"},
    {"iso_8859-1", "windows-1252"},
    {"iso_8859-15", "ISO-8859-15"},
    {"iso_8859-1:1987", "windows-1252"},
    {"iso_8859-2", "ISO-8859-2"},
    {"iso_8859-2:1987", "ISO-8859-2"},
    {"iso_8859-3", "ISO-8859-3"},
    {"iso_8859-3:1988", "ISO-8859-3"},
    {"iso_8859-4", "ISO-8859-4"},
    {"iso_8859-4:1988", "ISO-8859-4"},
    {"iso_8859-5", "ISO-8859-5"},
    {"iso_8859-5:1988", "ISO-8859-5"},
    {"iso_8859-6", "ISO-8859-6"},
    {"iso_8859-6:1987", "ISO-8859-6"},
    {"iso_8859-7", "ISO-8859-7"},
    {"iso_8859-7:1987", "ISO-8859-7"},
    {"iso_8859-8", "ISO-8859-8"},
    {"iso_8859-8:1988", "ISO-8859-8"},
    {"iso_8859-9", "windows-1254"},
    {"iso_8859-9:1989", "windows-1254"},
    {"koi", "KOI8-R"},
    {"koi8", "KOI8-R"},
    {"koi8-r", "KOI8-R"},
    {"koi8-ru", "KOI8-U"},
    {"koi8-u", "KOI8-U"},
    {"koi8_r", "KOI8-R"},
    {"korean", "EUC-KR"},
    {"ks_c_5601-1987", "EUC-KR"},
    {"ks_c_5601-1989", "EUC-KR"},
    {"ksc5601", "EUC-KR"},
    {"ksc_5601", "EUC-KR"},
    {"l1", "windows-1252"},
    {"l2", "ISO-8859-2"},
    {"l3", "ISO-8859-3"},
    {"l4", "ISO-8859-4"},
    {"l5", "windows-1254"},
    {"l6", "ISO-8859-10"},
    {"l9", "ISO-8859-15"},
    {"latin1", "windows-1252"},
    {"latin2", "ISO-8859-2"},
    {"latin3", "ISO-8859-3"},
    {"latin4", "ISO-8859-4"},
    {"latin5", "windows-1254"},
    {"latin6", "ISO-8859-10"},
    {"logical", "ISO-8859-8-I"},
    {"mac", "macintosh"},
    {"macintosh", "macintosh"},
    {"ms932", "Shift_JIS"},
    {"ms_kanji", "Shift_JIS"},
    {"replacement", "replacement"},
    {"shift-jis", "Shift_JIS"},
    {"shift_jis", "Shift_JIS"},
    {"sjis", "Shift_JIS"},
    {"sun_eu_greek", "ISO-8859-7"},
    {"tis-620", "windows-874"},
    {"ucs-2", "UTF-16LE"},
    {"unicode", "UTF-16LE"},
    {"unicode-1-1-utf-8", "UTF-8"},
    {"unicode11utf8", "UTF-8"},
    {"unicode20utf8", "UTF-8"},
    {"unicodefeff", "UTF-16LE"},
    {"unicodefffe", "UTF-16BE"},
    {"us-ascii", "windows-1252"},
    {"utf-16", "UTF-16LE"},
    {"utf-16be", "UTF-16BE"},
    {"utf-16le", "UTF-16LE"},
    {"utf-8", "UTF-8"},
    {"utf8", "UTF-8"},
    {"visual", "ISO-8859-8"},
    {"windows-1250", "windows-1250"},
    {"windows-1251", "windows-1251"},
    {"windows-1252", "windows-1252"},
    {"windows-1253", "windows-1253"},
    {"windows-1254", "windows-1254"},
    {"windows-1255", "windows-1255"},
    {"windows-1256", "windows-1256"},
    {"windows-1257", "windows-1257"},
    {"windows-1258", "windows-1258"},
    {"windows-31j", "Shift_JIS"},
    {"windows-874", "windows-874"},
    {"windows-949", "EUC-KR"},
    {"x-cp1250", "windows-1250"},
    {"x-cp1251", "windows-1251"},
    {"x-cp1252", "windows-1252"},
    {"x-cp1253", "windows-1253"},
    {"x-cp1254", "windows-1254"},
    {"x-cp1255", "windows-1255"},
    {"x-cp1256", "windows-1256"},
    {"x-cp1257", "windows-1257"},
    {"x-cp1258", "windows-1258"},
    {"x-euc-jp", "EUC-JP"},
    {"x-gbk", "GBK"},
    {"x-mac-cyrillic", "x-mac-cyrillic"},
    {"x-mac-roman", "macintosh"},
    {"x-mac-ukrainian", "x-mac-cyrillic"},
    {"x-sjis", "Shift_JIS"},
    {"x-unicode20utf8", "UTF-8"},
    {"x-user-defined", "x-user-defined"},
    {"x-x-big5", "Big5"},
};

// Tab, LF, FF, CR and space. Vertical tab (0x0B) is left out, which std::isspace would accept, and
// no locale plays a part.
bool isSpace(unsigned char c) {
    return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20;
}

// Changes A to Z only, so bytes from 0x80 up pass through unchanged whatever encoding they belong
// to.
unsigned char lower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 0x20) : c;
}

bool isLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Reads the prescan's attributes over bytes [position, length).
class Cursor {
  public:
    // Keeps the pointer without copying, so the bytes must outlive the cursor.
    Cursor(const unsigned char *bytes, size_t length) : bytes_(bytes), length_(length) {}

    // Public because the callers move it themselves past comments and tag names. It may end up
    // beyond length_, which atEnd() also counts as the end.
    size_t position = 0;

    bool atEnd() const { return position >= length_; }
    // Past the end this gives 0, which is no space, letter or markup character, so callers can
    // look a few bytes ahead without a bounds check. A loop that searches for ">" still needs its
    // own bound, since 0 never ends it.
    unsigned char at(size_t index) const { return index < length_ ? bytes_[index] : 0; }

    // text must already be lowercase, as only the input's side is lowered. A match that would run
    // past the end is false.
    bool startsWithLower(size_t from, std::string_view text) const {
        for (size_t index = 0; index < text.size(); ++index) {
            if (from + index >= length_ || lower(bytes_[from + index]) != text[index]) {
                return false;
            }
        }
        return true;
    }

    // "Get an attribute": false when there is none. name and value are lowercased.
    bool getAttribute(char *name, size_t *nameLength, char *value, size_t *valueLength,
                      size_t capacity) {
        *nameLength = 0;
        *valueLength = 0;
        // Slashes between attributes count like spaces, so in "<br / >" the scan reaches the ">"
        // and finds no attribute.
        while (!atEnd() && (isSpace(bytes_[position]) || bytes_[position] == '/')) {
            ++position;
        }
        // The ">" is left unread: a further call stops here again, and the main loop resumes from
        // it.
        if (atEnd() || bytes_[position] == '>') {
            return false;
        }
        for (;; ++position) {
            if (atEnd()) {
                return false;
            }
            const unsigned char c = bytes_[position];
            // An "=" ends the name only once the name has a byte. In "=a=b" the first one is taken
            // into the name, which gives name "=a" and value "b".
            if (c == '=' && *nameLength > 0) {
                ++position;
                break;
            }
            // Spaces may stand between the name and its "=". For "a = b" the scan goes on to the
            // value; for "a b" it returns "a" with an empty value and position on the "b", where
            // the next call starts.
            if (isSpace(c)) {
                while (!atEnd() && isSpace(bytes_[position])) {
                    ++position;
                }
                if (atEnd() || bytes_[position] != '=') {
                    return true;
                }
                ++position;
                break;
            }
            // The attribute has no value. The delimiter stays unread for the next call, which
            // skips a "/" and stops at a ">".
            if (c == '/' || c == '>') {
                return true;
            }
            append(name, nameLength, capacity, lower(c));
        }
        while (!atEnd() && isSpace(bytes_[position])) {
            ++position;
        }
        // Input that ends before the value begins reports no attribute, though name has been
        // filled by then.
        if (atEnd()) {
            return false;
        }
        const unsigned char first = bytes_[position];
        // Only the same quote closes the value, so a ">" or the other kind of quote inside it is
        // plain data. Position ends up just past the closing quote.
        if (first == '"' || first == '\'') {
            for (++position;; ++position) {
                if (atEnd()) {
                    return false;
                }
                if (bytes_[position] == first) {
                    ++position;
                    return true;
                }
                append(value, valueLength, capacity, lower(bytes_[position]));
            }
        }
        // "a=>" is an attribute with an empty value, and the ">" still ends the tag.
        if (first == '>') {
            return true;
        }
        for (;; ++position) {
            // A value that touches the end may be cut short: "iso-8859-1" could be the start of
            // "iso-8859-15". It is therefore not reported.
            if (atEnd()) {
                return false;
            }
            const unsigned char c = bytes_[position];
            // A "/" does not end an unquoted value: "a=b/>" gives "b/".
            if (isSpace(c) || c == '>') {
                return true;
            }
            append(value, valueLength, capacity, lower(c));
        }
    }

  private:
    // Bytes beyond capacity are dropped but still counted: a value of 300 bytes with a capacity of
    // 256 stores 256 and reports 300. Readers of the buffer must clamp the length first. No NUL is
    // written.
    static void append(char *to, size_t *length, size_t capacity, unsigned char c) {
        if (*length < capacity) {
            to[*length] = static_cast<char>(c);
        }
        ++*length;
    }

    const unsigned char *bytes_;
    size_t length_;
};

// "Extract a character encoding from a meta element", on a lowercased content value.
const char *encodingFromContent(std::string_view content) {
    // For "text/html; charset=utf-8" the word is found at 11, position moves to 18 where the "="
    // is, then to 19, and the label runs from 19 to 24.
    size_t position = 0;
    for (;;) {
        const size_t found = content.find("charset", position);
        if (found == std::string_view::npos) {
            return nullptr;
        }
        position = found + 7;
        while (position < content.size() &&
               isSpace(static_cast<unsigned char>(content[position]))) {
            ++position;
        }
        // A "charset" with no "=" after it is passed over, and the search goes on behind it for
        // another.
        if (position < content.size() && content[position] == '=') {
            ++position;
            break;
        }
    }
    while (position < content.size() && isSpace(static_cast<unsigned char>(content[position]))) {
        ++position;
    }
    if (position >= content.size()) {
        return nullptr;
    }
    const char quote = content[position];
    if (quote == '"' || quote == '\'') {
        const size_t end = content.find(quote, position + 1);
        // An opening quote without its partner makes the whole declaration void; the rest is not
        // tried as an unquoted label.
        if (end == std::string_view::npos) {
            return nullptr;
        }
        return encodingForLabel(content.substr(position + 1, end - position - 1));
    }
    // An unquoted label ends at a space, a ";" or the end of the value, so parameters after it do
    // not spoil the lookup.
    size_t end = position;
    while (end < content.size() && !isSpace(static_cast<unsigned char>(content[end])) &&
           content[end] != ';') {
        ++end;
    }
    return encodingForLabel(content.substr(position, end - position));
}

// Size of each name and value buffer. Longer text is cut for comparison and lookup, while the
// cursor still moves past all of it.
constexpr size_t kValueCapacity = 256;

// The meta element's attributes from the cursor on: the encoding it declares, or null.
const char *encodingOfMeta(Cursor &cursor) {
    char name[kValueCapacity];
    char value[kValueCapacity];
    size_t nameLength = 0;
    size_t valueLength = 0;
    // The first attribute of each name counts and repeats are ignored, hence one flag for each
    // name.
    bool seenHttpEquiv = false;
    bool seenContent = false;
    bool seenCharset = false;
    bool gotPragma = false;
    // Tells where the charset came from: 1 for a content attribute, which counts only beside
    // http-equiv="content-type", and 0 for a charset attribute, which stands alone.
    int needPragma = -1; // unknown, 0 false, 1 true
    const char *charset = nullptr;
    while (cursor.getAttribute(name, &nameLength, value, &valueLength, kValueCapacity)) {
        // The reported lengths can exceed the buffers, so without the clamp these views would read
        // past them.
        const std::string_view attributeName(name, std::min(nameLength, kValueCapacity));
        const std::string_view attributeValue(value, std::min(valueLength, kValueCapacity));
        if (attributeName == "http-equiv") {
            if (seenHttpEquiv) {
                continue;
            }
            seenHttpEquiv = true;
            gotPragma = attributeValue == "content-type";
        } else if (attributeName == "content") {
            if (seenContent) {
                continue;
            }
            seenContent = true;
            // An encoding already found in a charset attribute is not replaced by one in content.
            if (charset == nullptr) {
                const char *found = encodingFromContent(attributeValue);
                if (found != nullptr) {
                    charset = found;
                    needPragma = 1;
                }
            }
        } else if (attributeName == "charset") {
            if (seenCharset) {
                continue;
            }
            seenCharset = true;
            // This overrides what content gave, so the charset attribute wins in either order. An
            // unknown label makes charset null.
            charset = encodingForLabel(attributeValue);
            needPragma = 0;
        }
    }
    // Judged only after the last attribute, because http-equiv may follow content.
    if (needPragma < 0 || (needPragma == 1 && !gotPragma) || charset == nullptr) {
        return nullptr;
    }
    // The tag was read as single ASCII bytes, which UTF-16 text would not match, so a UTF-16
    // declaration here cannot be true and UTF-8 is taken instead.
    if (strcmp(charset, "UTF-16BE") == 0 || strcmp(charset, "UTF-16LE") == 0) {
        return "UTF-8";
    }
    if (strcmp(charset, "x-user-defined") == 0) {
        return "windows-1252";
    }
    return charset;
}

} // namespace

// Returns null for a label that is empty, blank or not in the table. Spaces around the label and
// the case of its letters do not matter.
const char *encodingForLabel(std::string_view label) {
    while (!label.empty() && isSpace(static_cast<unsigned char>(label.front()))) {
        label.remove_prefix(1);
    }
    while (!label.empty() && isSpace(static_cast<unsigned char>(label.back()))) {
        label.remove_suffix(1);
    }
    // The longest label in the table has 19 bytes, so anything over 32 cannot match and is refused
    // before the copy. A longer table entry would need a larger buffer.
    char lowered[32];
    if (label.empty() || label.size() > sizeof lowered) {
        return nullptr;
    }
    for (size_t index = 0; index < label.size(); ++index) {
        lowered[index] = static_cast<char>(lower(static_cast<unsigned char>(label[index])));
    }
    const std::string_view key(lowered, label.size());
    const Label *found = std::lower_bound(
        std::begin(kLabels), std::end(kLabels), key,
        [](const Label &entry, std::string_view wanted) { return entry.label < wanted; });
    // lower_bound gives the first entry not below the key, which need not equal it: "utf-7" lands
    // on "utf-8" and must yield null.
    return found != std::end(kLabels) && found->label == key ? found->name : nullptr;
}

// A byte order mark wins over any meta element, and unlike a meta element it can yield UTF-16.
const char *declaredEncoding(const unsigned char *bytes, size_t length) {
    if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        return "UTF-8";
    }
    if (length >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        return "UTF-16BE";
    }
    if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        return "UTF-16LE";
    }
    if (length > kPrescanBytes) {
        length = kPrescanBytes;
    }
    Cursor cursor(bytes, length);
    while (!cursor.atEnd()) {
        const size_t at = cursor.position;
        // Must come before the "<!" case below, which would end the comment at its first ">" and
        // expose a commented-out meta element to the scan.
        if (cursor.startsWithLower(at, "<!--")) {
            size_t end = at + 4;
            // The first ">" preceded by "--", counting the dashes of "<!--" itself.
            size_t scan = at + 2;
            for (; scan + 2 < length; ++scan) {
                if (cursor.at(scan) == '-' && cursor.at(scan + 1) == '-' &&
                    cursor.at(scan + 2) == '>') {
                    break;
                }
            }
            // An unclosed comment takes up all the remaining bytes, so no declaration can follow.
            if (scan + 2 >= length) {
                return nullptr;
            }
            end = scan + 3;
            cursor.position = end;
            continue;
        }
        // The byte after "<meta" must be a space or a slash, so "<metadata" falls through to the
        // general tag case. So does "<meta>", which has no attributes to read.
        if (cursor.startsWithLower(at, "<meta") &&
            (isSpace(cursor.at(at + 5)) || cursor.at(at + 5) == '/') && at + 5 < length) {
            cursor.position = at + 6;
            const char *found = encodingOfMeta(cursor);
            if (found != nullptr) {
                return found;
            }
            // The cursor now stands on the tag's ">" or at the end, so the scan goes on and a
            // later meta element can still declare the encoding.
            continue;
        }
        if (cursor.at(at) == '<' && (isLetter(cursor.at(at + 1)) ||
                                     (cursor.at(at + 1) == '/' && isLetter(cursor.at(at + 2))))) {
            // Starting at the "/" of an end tag is harmless, since only a space or ">" stops this
            // loop.
            size_t position = at + 1;
            while (position < length && !isSpace(cursor.at(position)) &&
                   cursor.at(position) != '>') {
                ++position;
            }
            cursor.position = position;
            char name[kValueCapacity];
            char value[kValueCapacity];
            size_t nameLength = 0;
            size_t valueLength = 0;
            // The attributes are read only to move the cursor. Jumping to the next ">" instead
            // would stop inside a quoted value such as title="a > <meta charset=utf-8>" and take
            // its text for markup.
            while (cursor.getAttribute(name, &nameLength, value, &valueLength, kValueCapacity)) {
            }
            continue;
        }
        if (cursor.at(at) == '<' &&
            (cursor.at(at + 1) == '!' || cursor.at(at + 1) == '/' || cursor.at(at + 1) == '?')) {
            size_t position = at + 2;
            while (position < length && cursor.at(position) != '>') {
                ++position;
            }
            // Without a ">" this sets position to length + 1, which ends the main loop.
            cursor.position = position + 1;
            continue;
        }
        // Plain text, or a "<" that opens nothing: advance one byte, so that every pass of the
        // loop makes progress.
        cursor.position = at + 1;
    }
    return nullptr;
}

} // namespace torv::html5
