// The rewriter while only element handlers are set: the tag scanner finds the tokens, and a tag
// is tokenized on its own only when its attributes matter (a selector reads them, or a handler
// runs on it).
#include "blank_text.h"
#include "rewriter.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace torv::rewriter {

namespace {

using selectors::TestKind;

bool readsAttributes(TestKind kind) {
    switch (kind) {
        case TestKind::id:
        case TestKind::className:
        case TestKind::attributeExists:
        case TestKind::attributeValue:
        case TestKind::link:
        case TestKind::checked:
            return true;
        default:
            return false;
    }
}

inline unsigned char loweredByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return static_cast<unsigned>(byte - 'A') < 26u ? static_cast<unsigned char>(byte + 32) : byte;
}

// lookUpTagName on the name as written, lowering its letters on the way: names are short, and
// copying one first, or a call to memcmp, costs more than the look-up.
html5::TagId tagIdBytewise(const char *name, size_t length) {
    if (length == 0 || length > 255) {
        return html5::TagId::kUnknown;
    }
    const uint32_t key =
        (static_cast<uint32_t>(length) << 24) | (uint32_t{loweredByte(name[0])} << 16) |
        (uint32_t{loweredByte(name[length > 1 ? 1 : 0])} << 8) | loweredByte(name[length - 1]);
    const html5::TagId id =
        html5::kTagSlots[(key * html5::kTagSlotMultiplier) >> html5::kTagSlotShift];
    const std::string_view known = html5::kTagNames[static_cast<size_t>(id)];
    if (known.size() != length) {
        return html5::TagId::kUnknown;
    }
    for (size_t i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(known[i]) != loweredByte(name[i])) {
            return html5::TagId::kUnknown;
        }
    }
    return id;
}

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr uint64_t kOnes = 0x0101010101010101u;

// The first eight bytes of each known name, as a word read from memory holds them.
struct TagWords {
    constexpr TagWords() : of{} {
        for (size_t id = 0; id < html5::kTagIdCount; ++id) {
            const std::string_view name = html5::kTagNames[id];
            for (size_t i = 0; i < name.size() && i < 8; ++i) {
                of[id] |= uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
            }
        }
    }
    uint64_t of[html5::kTagIdCount];
};
constexpr TagWords kTagWords;

// ASCII capitals of the word's bytes lowered, the other bytes as they are.
inline uint64_t loweredWord(uint64_t word) {
    const uint64_t low = word & (0x7f * kOnes);
    const uint64_t fromA = low + (0x80 - 'A') * kOnes;
    const uint64_t pastZ = low + (0x80 - 'Z' - 1) * kOnes;
    return word | (((fromA & ~pastZ & ~word) & (0x80 * kOnes)) >> 2);
}

// The same, a word at a time for names of up to eight bytes with eight readable.
html5::TagId tagIdOf(const char *name, size_t length, size_t readable) {
    if (length == 0 || length > 8 || readable < 8) {
        return tagIdBytewise(name, length);
    }
    uint64_t word;
    std::memcpy(&word, name, 8);
    if (length < 8) {
        word &= (uint64_t{1} << (8 * length)) - 1;
    }
    word = loweredWord(word);
    const uint32_t first = static_cast<uint32_t>(word & 0xff);
    const uint32_t second = length > 1 ? static_cast<uint32_t>((word >> 8) & 0xff) : first;
    const uint32_t last = static_cast<uint32_t>((word >> (8 * (length - 1))) & 0xff);
    const uint32_t key =
        (static_cast<uint32_t>(length) << 24) | (first << 16) | (second << 8) | last;
    const html5::TagId id =
        html5::kTagSlots[(key * html5::kTagSlotMultiplier) >> html5::kTagSlotShift];
    const auto index = static_cast<size_t>(id);
    return html5::kTagNames[index].size() == length && kTagWords.of[index] == word
               ? id
               : html5::TagId::kUnknown;
}
#else
html5::TagId tagIdOf(const char *name, size_t length, size_t) {
    return tagIdBytewise(name, length);
}
#endif

inline bool isTagBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f';
}

// Whether the tokenizer reads every byte as it is: no reference, CR, NUL or non-ASCII byte.
bool plainBytes(const char *bytes, size_t length) {
#if defined(__SSE2__)
    if (length >= 16) {
        // Sixteen bytes at a time, the last block reaching back over bytes already seen.
        for (size_t i = 0;; i += 16) {
            const size_t at = i + 16 <= length ? i : length - 16;
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + at));
            const __m128i odd =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('&')),
                                          _mm_cmpeq_epi8(block, _mm_set1_epi8('\r'))),
                             _mm_cmpeq_epi8(block, _mm_setzero_si128()));
            if (_mm_movemask_epi8(_mm_or_si128(odd, block)) != 0) {
                return false;
            }
            if (at + 16 == length) {
                return true;
            }
        }
    }
#endif
    for (size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '&' || byte == '\r' || byte == 0 || byte >= 0x80) {
            return false;
        }
    }
    return true;
}

} // namespace

// Which tags' attributes the selectors read: those of the names their compounds require, or of
// every tag when a compound that reads attributes names no element (or :lang() and :disabled
// read the ancestors').
bool Rewriter::prepareScanning() {
    // Elements that no selector can match need nothing of the rewriter: with each selector
    // deciding by the element alone and naming it, those of the other names.
    uint64_t quiet[4] = {~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0}};
    for (size_t s = 0; s < selectors_.size(); ++s) {
        const StreamSelector &selector = selectors_[s]->compiled;
        for (size_t i = 0; i < 4; ++i) {
            quiet[i] =
                selector.stateless && selector.bySubject ? quiet[i] & ~selector.subjects[i] : 0;
        }
    }
    nesting_.setQuiet(quiet);
    scanner_.reportText(anyMatcher_);
    for (size_t s = 0; s < selectors_.size(); ++s) {
        const selectors::Program &program = selectors_[s]->compiled.program;
        for (size_t c = 0; c < program.compounds.size(); ++c) {
            const selectors::Compound &compound = program.compounds[c];
            bool reads = false;
            const char *name = nullptr;
            for (uint32_t t = 0; t < compound.testCount; ++t) {
                const selectors::Test &test = program.tests[compound.firstTest + t];
                if (test.kind == TestKind::lang || test.kind == TestKind::disabled ||
                    test.kind == TestKind::enabled) {
                    anyAttributes_ = true;
                }
                if (test.kind == TestKind::link) {
                    name = nullptr; // a or area
                }
                reads = reads || readsAttributes(test.kind);
                if (test.kind == TestKind::type) {
                    name = program.text(test.name);
                }
            }
            if (!reads) {
                continue;
            }
            if (name == nullptr) {
                anyAttributes_ = true;
                continue;
            }
            const html5::TagId id = html5::lookUpTagName(name, std::strlen(name));
            if (id != html5::TagId::kUnknown) {
                attributeIds_[static_cast<size_t>(id) >> 6] |= uint64_t{1}
                                                               << (static_cast<size_t>(id) & 63);
            } else if (!attributeNames_.append(name, std::strlen(name) + 1)) {
                return false;
            }
        }
    }
    return true;
}

bool Rewriter::attributesMatter(html5::TagId id, std::string_view name) const {
    // The nesting reads these two in SVG and MathML content.
    if (anyAttributes_ || id == html5::TagId::kFont || id == html5::TagId::kAnnotationXml) {
        return true;
    }
    if (id != html5::TagId::kUnknown) {
        return ((attributeIds_[static_cast<size_t>(id) >> 6] >> (static_cast<size_t>(id) & 63)) &
                1) != 0;
    }
    for (size_t at = 0; at < attributeNames_.size();) {
        const char *listed = attributeNames_.data() + at;
        const size_t length = std::strlen(listed);
        if (name == std::string_view(listed, length)) {
            return true;
        }
        at += length + 1;
    }
    return false;
}

void Rewriter::switchState(html5::TokenizerState state, std::string_view name) {
    if (scanning_) {
        scanner_.switchTo(state, name);
    } else {
        tokenizer_.switchTo(state);
    }
}

void TagCapture::startTag(html5::TagToken &tag) {
    rewriter->captureTag(tag);
}

// Keeps the tag the tokenizer read on its own, its strings copied and its offsets moved to the
// stream's.
void Rewriter::captureTag(const html5::TagToken &tag) {
    capturedStrings_.clear();
    capturedAttributes_.clear();
    const uint64_t shift = captureBase_ - tag.source.begin;
    bool stored = capturedStrings_.append(tag.name.data(), tag.name.size()) &&
                  capturedAttributes_.reserve(tag.attributeCount);
    for (size_t i = 0; i < tag.attributeCount && stored; ++i) {
        stored =
            capturedStrings_.append(tag.attributes[i].name.data(), tag.attributes[i].name.size()) &&
            capturedStrings_.append(tag.attributes[i].value.data(), tag.attributes[i].value.size());
    }
    if (!stored) {
        outOfMemory();
        return;
    }
    // The views are made once the strings stop moving.
    const char *strings = capturedStrings_.data();
    size_t at = tag.name.size();
    for (size_t i = 0; i < tag.attributeCount; ++i) {
        const html5::Attribute &attribute = tag.attributes[i];
        html5::Attribute copy;
        copy.name = std::string_view(strings + at, attribute.name.size());
        at += attribute.name.size();
        copy.value = std::string_view(strings + at, attribute.value.size());
        at += attribute.value.size();
        copy.source = {attribute.source.begin + shift, attribute.source.end + shift};
        capturedAttributes_.push(copy);
    }
    capturedTag_ = tag;
    capturedTag_.name = std::string_view(strings, tag.name.size());
    capturedTag_.attributes = capturedAttributes_.data();
    capturedTag_.source = {tag.source.begin + shift, tag.source.end + shift};
    captured_ = true;
}

bool Rewriter::tokenizeTag(uint64_t begin, uint64_t end, html5::TagToken &full) {
    const char *bytes = nullptr;
    if (!contiguousInput(begin, end, bytes)) {
        return false;
    }
    if (readPlainTag(bytes, static_cast<size_t>(end - begin), begin)) {
        full = capturedTag_;
        return ok();
    }
    captured_ = false;
    captureBase_ = begin;
    if (!tagTokenizer_.feed(bytes, static_cast<size_t>(end - begin)) || !captured_) {
        outOfMemory();
        return false;
    }
    full = capturedTag_;
    return ok();
}

// A start tag without a byte the tokenizer would change (a reference, CR, NUL, a non-ASCII byte)
// is read here, as the tokenizer reads it: names with their letters lowercased, repeated names
// dropped, values as written. False for any other tag.
bool Rewriter::readPlainTag(const char *bytes, size_t length, uint64_t begin) {
    if (length < 3 || bytes[1] == '/' || !plainBytes(bytes, length)) {
        return false;
    }
    size_t p = 1;
    while (p < length && !isTagBlank(bytes[p]) && bytes[p] != '/' && bytes[p] != '>') {
        ++p;
    }
    capturedStrings_.clear();
    capturedAttributes_.clear();
    if (!capturedStrings_.reserve(length)) {
        outOfMemory();
        return false;
    }
    char *strings = capturedStrings_.data();
    size_t stored = 0;
    for (size_t i = 1; i < p; ++i) {
        strings[stored++] = static_cast<char>(loweredByte(bytes[i]));
    }
    const size_t nameLength = stored;
    // Each attribute as offsets into strings (its name and value, which take no more bytes than
    // the tag) and bytes (its source), its views made once all are read.
    struct Found {
        size_t name, nameLength, value, valueLength, begin, end;
    };
    Found found[kPlainAttributes];
    size_t count = 0;
    bool selfClosing = false;
    enum class State : uint8_t { beforeName, afterName, beforeValue, afterValue, selfClosing };
    State state = State::beforeName;
    while (p < length) {
        const char c = bytes[p];
        if (c == '>') {
            break;
        }
        if (state == State::selfClosing) {
            state = State::beforeName; // read again before an attribute name
            continue;
        }
        if (isTagBlank(c)) {
            state = state == State::afterValue ? State::beforeName : state;
            ++p;
            continue;
        }
        if (c == '/' && state != State::beforeValue) {
            state = State::selfClosing;
            ++p;
            if (p < length && bytes[p] == '>') {
                selfClosing = true;
            }
            continue;
        }
        if (c == '=' && state == State::afterName) {
            state = State::beforeValue;
            ++p;
            continue;
        }
        if (state == State::beforeValue) {
            Found &attribute = found[count - 1];
            size_t valueEnd;
            if (c == '"' || c == '\'') {
                const void *quote = std::memchr(bytes + p + 1, c, length - p - 1);
                if (quote == nullptr) {
                    return false; // the scanner saw the tag end: not reached
                }
                valueEnd = static_cast<size_t>(static_cast<const char *>(quote) - bytes);
                attribute.value = p + 1;
                attribute.end = valueEnd + 1;
            } else {
                valueEnd = p;
                while (valueEnd < length && !isTagBlank(bytes[valueEnd]) &&
                       bytes[valueEnd] != '>') {
                    ++valueEnd;
                }
                attribute.value = p;
                attribute.end = valueEnd;
            }
            attribute.valueLength = valueEnd - attribute.value;
            std::memcpy(strings + stored, bytes + attribute.value, attribute.valueLength);
            attribute.value = stored;
            stored += attribute.valueLength;
            p = attribute.end;
            state = State::afterValue;
            continue;
        }
        // A name: "=" may start it, then up to a blank, "/", "=" or ">".
        if (count == kPlainAttributes) {
            return false;
        }
        Found &attribute = found[count++];
        attribute.begin = p;
        attribute.name = stored;
        size_t q = p + 1;
        while (q < length && !isTagBlank(bytes[q]) && bytes[q] != '/' && bytes[q] != '=' &&
               bytes[q] != '>') {
            ++q;
        }
        for (size_t i = p; i < q; ++i) {
            strings[stored++] = static_cast<char>(loweredByte(bytes[i]));
        }
        attribute.nameLength = q - p;
        attribute.value = attribute.valueLength = 0;
        attribute.end = q;
        p = q;
        state = State::afterName;
    }
    if (p >= length) {
        return false;
    }
    if (!capturedAttributes_.reserve(count)) {
        outOfMemory();
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        const std::string_view name(strings + found[i].name, found[i].nameLength);
        bool repeated = false;
        for (size_t j = 0; j < capturedAttributes_.size() && !repeated; ++j) {
            repeated = capturedAttributes_[j].name == name;
        }
        if (repeated) {
            continue;
        }
        html5::Attribute attribute;
        attribute.name = name;
        attribute.value = std::string_view(strings + found[i].value, found[i].valueLength);
        attribute.source = {begin + found[i].begin, begin + found[i].end};
        capturedAttributes_.push(attribute);
    }
    capturedTag_.name = std::string_view(strings, nameLength);
    capturedTag_.id = html5::lookUpTagName(strings, nameLength);
    capturedTag_.selfClosing = selfClosing;
    capturedTag_.attributes = capturedAttributes_.data();
    capturedTag_.attributeCount = capturedAttributes_.size();
    capturedTag_.source = {begin, begin + length};
    captured_ = true;
    return true;
}

void Rewriter::scannedText(uint64_t begin, uint64_t end, const char *bytes) {
    if (anyMatcher_ && nesting_.beforeBody()) {
        const size_t blanks = blankPrefix(bytes, static_cast<size_t>(end - begin));
        if (blanks < end - begin) {
            // The blanks stay in what is open; the body opens after them.
            impliedAt_ = begin + blanks;
            if (!nesting_.characters("x")) {
                outOfMemory();
                return;
            }
        }
    }
    // Once the body is open text changes nothing the scanner's listener keeps.
    if (!nesting_.beforeBody()) {
        scanner_.reportText(false);
    }
}

void Rewriter::scannedOther(uint64_t, uint64_t) {}

void Rewriter::scannedTag(const ScannedTag &scanned) {
    html5::TagId id = html5::TagId::kUnknown;
    if (!scanned.unusual) {
        id = tagIdOf(scanned.rawName.data(), scanned.rawName.size(), scanned.readable);
        // Most tags open or close an element no selector can match, and change nothing else.
        if (id != html5::TagId::kUnknown &&
            (scanned.endTag ? nesting_.closeQuietly(id) : nesting_.openQuietly(id))) {
            if (nesting_.failed()) {
                outOfMemory();
            }
            return;
        }
    }
    tagAsToken(scanned, id);
}

// A tag the nesting and the matchers follow as the tokenizer's tags, id its name's TagId when
// it is not unusual.
void Rewriter::tagAsToken(const ScannedTag &scanned, html5::TagId id) {
    html5::TagToken tag;
    tag.attributes = nullptr;
    tag.attributeCount = 0;
    // Bytes the tokenizer changes in the name: only it can say what the name is.
    bool tokenize = scanned.unusual;
    if (!tokenize) {
        const size_t length = scanned.rawName.size();
        tag.id = id;
        if (tag.id != html5::TagId::kUnknown) {
            tag.name = html5::kTagNames[static_cast<size_t>(tag.id)];
        } else {
            if (!scannedName_.reserve(length)) {
                outOfMemory();
                return;
            }
            char *name = scannedName_.data();
            for (size_t i = 0; i < length; ++i) {
                name[i] = static_cast<char>(loweredByte(scanned.rawName[i]));
            }
            tag.name = std::string_view(name, length);
        }
        tag.selfClosing = scanned.selfClosing;
        tag.source = {scanned.begin, scanned.end};
        tokenize = !scanned.endTag && attributesMatter(tag.id, tag.name);
    }
    if (tokenize) {
        html5::TagToken full;
        if (!tokenizeTag(scanned.begin, scanned.end, full)) {
            return;
        }
        tag = full;
    }
    if (scanned.endTag) {
        endTag(tag);
        return;
    }
    attributesOmitted_ = !tokenize;
    startTag(tag);
    attributesOmitted_ = false;
}

void Rewriter::scanPiece(const char *bytes, size_t length) {
    piece_ = bytes;
    pieceEnd_ = pieceBase_ + length;
    // A token the last piece ended in: its bytes with enough of this piece to finish it,
    // scanned where they were joined, the rest of the piece where it is.
    size_t take = 0;
    while (scanFrom_ < pieceBase_ && ok()) {
        take = take * 2 > 256 ? take * 2 : 256;
        take = take < length ? take : length;
        join_.clear();
        const size_t held = static_cast<size_t>(pieceBase_ - scanFrom_);
        if (!join_.append(inputAt(scanFrom_), held) || !join_.append(bytes, take)) {
            outOfMemory();
            return;
        }
        scanFrom_ += scanner_.scan(join_.data(), join_.size(), scanFrom_, false);
        if (scanFrom_ < pieceBase_ && take == length) {
            catchUp(scanFrom_);
            keepUndecided();
            return;
        }
    }
    if (scanFrom_ < pieceEnd_ && ok()) {
        const size_t offset = static_cast<size_t>(scanFrom_ - pieceBase_);
        scanFrom_ += scanner_.scan(bytes + offset, length - offset, scanFrom_, false);
    }
    // What comes before the token the piece ends in is decided.
    catchUp(scanFrom_);
    keepUndecided();
}

void Rewriter::finishScan() {
    if (scanFrom_ < pieceBase_ && ok()) {
        join_.clear();
        if (!join_.append(inputAt(scanFrom_), static_cast<size_t>(pieceBase_ - scanFrom_))) {
            outOfMemory();
            return;
        }
        scanner_.scan(join_.data(), join_.size(), scanFrom_, true);
        scanFrom_ = pieceBase_;
    }
    endOfFile();
    flushOutput();
}

} // namespace torv::rewriter
