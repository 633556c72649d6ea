// The HTML standard's tokenizer (tokenizer.h): include this header to instantiate it for a Sink.
//
// The machine reads the bytes of one piece of input at a time. Text, attribute values and
// comments are handed over as views of the piece while their bytes are the characters; a string
// moves into a buffer of the tokenizer when a character differs from its bytes (a reference, a
// CR, a NUL, an ill-formed UTF-8 sequence) or when its token goes on past the piece. Where the
// standard looks ahead ("--", "DOCTYPE", "[CDATA[", "PUBLIC", "SYSTEM", a CR's LF, the rest of a
// UTF-8 sequence, the byte order mark) and the piece ends first, the few bytes from there on wait
// for the next piece, and the machine resumes on them in the same state.
#pragma once

#include "byte_buffer.h"
#include "byte_scan.h"
#include "character_references.h"
#include "tokenizer.h"
#include "tokenizer_states.h"
#include "utf8_input.h"

#include <cstdlib>
#include <cstring>

namespace torv::html5 {

template <class Sink>
class Tokenizer {
  public:
    explicit Tokenizer(Sink &sink) : sink_(sink) {}
    Tokenizer(const Tokenizer &) = delete;
    Tokenizer &operator=(const Tokenizer &) = delete;
    ~Tokenizer() {
        std::free(pending_);
        std::free(attributes_);
        std::free(nameSlots_);
    }

    void switchTo(TokenizerState state) { state_ = detail::stateOf(state); }

    void setLastStartTag(std::string_view name) {
        lastStartTag_.clear();
        if (!lastStartTag_.append(name.data(), name.size())) {
            failed_ = true;
        }
    }

    bool feed(const char *bytes, size_t length) {
        if (failed_ || finished_) {
            return !failed_;
        }
        const auto *in = reinterpret_cast<const uint8_t *>(bytes);
        streamLength_ += length;
        // Bytes held back from the piece before are read again with the first bytes of this one.
        while (carryLength_ != 0 && length != 0 && !failed_) {
            const size_t take =
                length < sizeof(carry_) - carryLength_ ? length : sizeof(carry_) - carryLength_;
            memcpy(carry_ + carryLength_, in, take);
            carryLength_ += take;
            in += take;
            length -= take;
            const size_t used = run(carry_, carry_ + carryLength_, carryOffset_, false);
            memmove(carry_, carry_ + used, carryLength_ - used);
            carryLength_ -= used;
            carryOffset_ += used;
        }
        if (length != 0 && !failed_) {
            const size_t used = run(in, in + length, carryOffset_, false);
            if (failed_) {
                return false;
            }
            // Only a look-ahead is left, a few bytes.
            carryLength_ = length - used;
            memcpy(carry_, in + used, carryLength_);
            carryOffset_ += used;
        }
        return !failed_;
    }

    bool finish() {
        if (failed_ || finished_) {
            return !failed_;
        }
        run(carry_, carry_ + carryLength_, carryOffset_, true);
        carryLength_ = 0;
        if (!failed_) {
            endOfFile();
        }
        finished_ = true;
        return !failed_;
    }

  private:
    using State = detail::State;
    using Ptr = const uint8_t *;

    // Where a string of the current token lies: in the piece, in the arena (built or copied
    // there), or in the stash (copied there when the piece ended before the token).
    enum class Store : uint8_t { kView, kArena, kStash };
    struct Str {
        Store store;
        const char *view;
        size_t offset;
        size_t length;
    };
    struct PendingAttribute {
        Str name;
        Str value;
        uint64_t begin;
        uint64_t end;
        bool duplicate;
    };

    static constexpr size_t kLinearNameSearch = 16; // attributes compared one by one
    static inline const char kLessThan[] = "<";
    static inline const char kLessThanSolidus[] = "</";
    static inline const char kScriptEscape[] = "<!";
    static inline const char kBrackets[] = "]]";
    static inline const char kLineFeed[] = "\n";

    // ----- positions and output -----

    uint64_t at(Ptr p) const { return base_ + static_cast<uint64_t>(p - begin_); }

    void emitRun(Ptr p) {
        if (p > runBegin_) {
            sink_.characters(std::string_view(reinterpret_cast<const char *>(runBegin_),
                                              static_cast<size_t>(p - runBegin_)),
                             SourceSpan{at(runBegin_), at(p)});
        }
    }

    void emitLiteral(const char *bytes, size_t length, uint64_t from, uint64_t to) {
        sink_.characters(std::string_view(bytes, length), SourceSpan{from, to});
    }

    // True (and the machine stops at p) when fewer than count bytes are left and more may come.
    bool needMore(Ptr p, size_t count) {
        if (static_cast<size_t>(end_ - p) < count && !final_) {
            stalled_ = true;
            return true;
        }
        return false;
    }

    void append(ByteBuffer &buffer, const void *bytes, size_t count) {
        if (!buffer.append(bytes, count)) {
            failed_ = true;
        }
    }

    // A CR, a NUL or the start of a non-ASCII character at p in a state of text; returns where
    // the text goes on (p when the machine stalls).
    Ptr textSpecial(Ptr p, bool nullIsReplaced) {
        const uint8_t byte = *p;
        if (byte == '\r') {
            if (needMore(p, 2)) {
                return p;
            }
            emitRun(p);
            Ptr after = p + (p + 1 < end_ && p[1] == '\n' ? 2 : 1);
            emitLiteral(kLineFeed, 1, at(p), at(after));
            runBegin_ = after;
            return after;
        }
        if (byte == 0) {
            emitRun(p);
            if (nullIsReplaced) {
                emitLiteral(kReplacementCharacterUtf8, 3, at(p), at(p + 1));
            } else {
                sink_.nullCharacter(SourceSpan{at(p), at(p + 1)});
            }
            runBegin_ = p + 1;
            return p + 1;
        }
        if (byte < 0x80) {
            return p + 1;
        }
        do {
            const Utf8Sequence sequence = readUtf8Sequence(p, end_, final_);
            if (sequence.length == 0) {
                stalled_ = true;
                return p;
            }
            if (!sequence.wellFormed) {
                emitRun(p);
                emitLiteral(kReplacementCharacterUtf8, 3, at(p), at(p + sequence.length));
                runBegin_ = p + sequence.length;
            }
            p += sequence.length;
        } while (p < end_ && *p >= 0x80);
        return p;
    }

    // ----- the string being read: an attribute value or a comment -----

    void beginField(Ptr p) {
        fieldActive_ = true;
        fieldInArena_ = false;
        fieldSegment_ = p;
        fieldArenaStart_ = arena_.size();
    }

    // The bytes read so far go to the arena; the field takes no more bytes from the piece until
    // resumeField.
    void breakField(Ptr p) {
        if (fieldSegment_ != nullptr) {
            append(arena_, fieldSegment_, static_cast<size_t>(p - fieldSegment_));
            fieldSegment_ = nullptr;
        }
        fieldInArena_ = true;
    }

    void resumeField(Ptr p) { fieldSegment_ = p; }

    void replaceInField(Ptr p, const char *bytes, size_t count, Ptr resume) {
        breakField(p);
        append(arena_, bytes, count);
        fieldSegment_ = resume;
    }

    Str finishField(Ptr p) {
        fieldActive_ = false;
        if (!fieldInArena_) {
            const Str view{Store::kView, reinterpret_cast<const char *>(fieldSegment_), 0,
                           static_cast<size_t>(p - fieldSegment_)};
            fieldSegment_ = nullptr;
            return view;
        }
        breakField(p);
        return Str{Store::kArena, nullptr, fieldArenaStart_, arena_.size() - fieldArenaStart_};
    }

    // A CR, a NUL or the start of a non-ASCII character at p in a field.
    Ptr fieldSpecial(Ptr p) {
        const uint8_t byte = *p;
        if (byte == '\r') {
            if (needMore(p, 2)) {
                return p;
            }
            Ptr after = p + (p + 1 < end_ && p[1] == '\n' ? 2 : 1);
            replaceInField(p, kLineFeed, 1, after);
            return after;
        }
        if (byte == 0) {
            replaceInField(p, kReplacementCharacterUtf8, 3, p + 1);
            return p + 1;
        }
        if (byte < 0x80) {
            return p + 1;
        }
        do {
            const Utf8Sequence sequence = readUtf8Sequence(p, end_, final_);
            if (sequence.length == 0) {
                stalled_ = true;
                return p;
            }
            if (!sequence.wellFormed) {
                replaceInField(p, kReplacementCharacterUtf8, 3, p + sequence.length);
            }
            p += sequence.length;
        } while (p < end_ && *p >= 0x80);
        return p;
    }

    // One character at p appended to a buffer: ASCII letters lowercased when asked, NUL as
    // U+FFFD, CR (LF) as LF, UTF-8 checked.
    Ptr appendCharacter(ByteBuffer &buffer, Ptr p, bool lowercase) {
        const uint8_t byte = *p;
        if (byte < 0x80) {
            if (byte == 0) {
                append(buffer, kReplacementCharacterUtf8, 3);
                return p + 1;
            }
            if (byte == '\r') {
                if (needMore(p, 2)) {
                    return p;
                }
                append(buffer, kLineFeed, 1);
                return p + (p + 1 < end_ && p[1] == '\n' ? 2 : 1);
            }
            const char lowered = static_cast<char>(lowercase ? detail::toAsciiLower(byte) : byte);
            append(buffer, &lowered, 1);
            return p + 1;
        }
        const Utf8Sequence sequence = readUtf8Sequence(p, end_, final_);
        if (sequence.length == 0) {
            stalled_ = true;
            return p;
        }
        if (sequence.wellFormed) {
            append(buffer, p, sequence.length);
        } else {
            append(buffer, kReplacementCharacterUtf8, 3);
        }
        return p + sequence.length;
    }

    // The bytes of a tag or attribute name from p on, ASCII letters lowercased, onto the arena, up
    // to the first byte that ends the name or needs a closer look (a blank, "/", ">", "=" in an
    // attribute's name, a control or non-ASCII byte); returns where it stopped.
    template <bool AttributeName>
    Ptr copyName(Ptr p) {
        for (;;) {
            const size_t room = end_ - p < 64 ? static_cast<size_t>(end_ - p) : 64;
            char *out = arena_.reserveMore(room);
            if (out == nullptr) {
                failed_ = true;
                return p;
            }
            size_t count = 0;
#if TORV_HTML5_SSE2
            // Sixteen bytes at a time: the first that ends the name (a control, a blank, DEL or
            // a non-ASCII byte, "/", ">", and "=" in an attribute's name), letters lowered on
            // the way. Bytes stored past the name lie in reserved room and are not committed.
            while (room - count >= 16) {
                const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + count));
                __m128i stops = _mm_or_si128(_mm_cmplt_epi8(block, _mm_set1_epi8(0x21)),
                                             _mm_cmpeq_epi8(block, _mm_set1_epi8(0x7f)));
                stops = _mm_or_si128(stops, _mm_cmpeq_epi8(block, _mm_set1_epi8('/')));
                stops = _mm_or_si128(stops, _mm_cmpeq_epi8(block, _mm_set1_epi8('>')));
                if (AttributeName) {
                    stops = _mm_or_si128(stops, _mm_cmpeq_epi8(block, _mm_set1_epi8('=')));
                }
                const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(block, _mm_set1_epi8('A' - 1)),
                                                    _mm_cmplt_epi8(block, _mm_set1_epi8('Z' + 1)));
                const __m128i lowered =
                    _mm_add_epi8(block, _mm_and_si128(upper, _mm_set1_epi8(0x20)));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + count), lowered);
                const auto found = static_cast<uint32_t>(_mm_movemask_epi8(stops));
                if (found != 0) {
                    count += static_cast<size_t>(std::countr_zero(found));
                    arena_.commit(count);
                    return p + count;
                }
                count += 16;
            }
#endif
            while (count < room && detail::kNameBytes[p[count]] != 0 &&
                   (!AttributeName || p[count] != '=')) {
                out[count] = static_cast<char>(detail::toAsciiLower(p[count]));
                ++count;
            }
            arena_.commit(count);
            p += count;
            if (count < room || p == end_) {
                return p;
            }
        }
    }

    // The bytes [from, to) of a name, ASCII letters lowercased, onto the arena.
    void appendLowered(Ptr from, Ptr to) {
        const auto count = static_cast<size_t>(to - from);
        char *out = arena_.reserveMore(count);
        if (out == nullptr) {
            failed_ = true;
            return;
        }
        for (size_t i = 0; i < count; ++i) {
            out[i] = static_cast<char>(detail::toAsciiLower(from[i]));
        }
        arena_.commit(count);
    }

    std::string_view resolve(const Str &str) const {
        switch (str.store) {
            case Store::kView:
                return std::string_view(str.view, str.length);
            case Store::kArena:
                return std::string_view(arena_.data() + str.offset, str.length);
            case Store::kStash:
                break;
        }
        return std::string_view(stash_.data() + str.offset, str.length);
    }

    // ----- tags -----

    void beginTag(bool endTag) {
        endTag_ = endTag;
        selfClosing_ = false;
        arena_.clear();
        stash_.clear();
        attributeCount_ = 0;
        firstUnstashed_ = 0;
        if (nameSlotsInUse_) {
            memset(nameSlots_, 0, nameSlotCount_ * sizeof(uint32_t));
            nameSlotsInUse_ = false;
        }
        tokenStart_ = lessThanOffset_;
    }

    void dropDuplicate() {
        if (attributeCount_ != 0 && pending_[attributeCount_ - 1].duplicate) {
            --attributeCount_;
            arena_.truncate(pending_[attributeCount_].name.offset);
            if (firstUnstashed_ > attributeCount_) {
                firstUnstashed_ = attributeCount_;
            }
        }
    }

    // False when memory is short.
    bool startAttribute(Ptr p) {
        dropDuplicate();
        if (attributeCount_ == pendingCapacity_) {
            const size_t capacity = pendingCapacity_ < 8 ? 8 : pendingCapacity_ * 2;
            auto *grown = static_cast<PendingAttribute *>(
                std::realloc(pending_, capacity * sizeof(PendingAttribute)));
            if (grown == nullptr) {
                failed_ = true;
                return false;
            }
            pending_ = grown;
            pendingCapacity_ = capacity;
        }
        PendingAttribute &attribute = pending_[attributeCount_++];
        attribute.name = Str{Store::kArena, nullptr, arena_.size(), 0};
        attribute.value = Str{Store::kArena, nullptr, arena_.size(), 0};
        attribute.begin = at(p);
        attribute.end = attribute.begin;
        attribute.duplicate = false;
        return true;
    }

    static uint32_t hashName(std::string_view name) {
        uint32_t hash = 2166136261u;
        for (const char byte : name) {
            hash = (hash ^ static_cast<uint8_t>(byte)) * 16777619u;
        }
        return hash;
    }

    // Whether the name of attribute `index` is that of one before it: compared one by one while
    // a tag has few attributes, then through a table of the names, so that a tag with a huge
    // number of them stays linear. The attributes before `index` all have names of their own.
    bool isDuplicate(size_t index) {
        const std::string_view name = resolve(pending_[index].name);
        if (index < kLinearNameSearch) {
            for (size_t i = 0; i < index; ++i) {
                if (resolve(pending_[i].name) == name) {
                    return true;
                }
            }
            return false;
        }
        if (!nameSlotsInUse_ || index * 2 >= nameSlotCount_) {
            size_t count = nameSlotCount_ < 64 ? 64 : nameSlotCount_;
            while (count <= index * 2) {
                count *= 2;
            }
            if (count > nameSlotCount_) {
                auto *grown =
                    static_cast<uint32_t *>(std::realloc(nameSlots_, count * sizeof(uint32_t)));
                if (grown == nullptr) {
                    failed_ = true;
                    return false;
                }
                nameSlots_ = grown;
                nameSlotCount_ = count;
            }
            memset(nameSlots_, 0, nameSlotCount_ * sizeof(uint32_t));
            nameSlotsInUse_ = true;
            for (size_t i = 0; i < index; ++i) {
                findOrInsertName(i);
            }
        }
        return findOrInsertName(index);
    }

    bool findOrInsertName(size_t index) {
        const std::string_view name = resolve(pending_[index].name);
        const size_t mask = nameSlotCount_ - 1;
        for (size_t slot = hashName(name) & mask;; slot = (slot + 1) & mask) {
            const uint32_t entry = nameSlots_[slot];
            if (entry == 0) {
                nameSlots_[slot] = static_cast<uint32_t>(index + 1);
                return false;
            }
            if (resolve(pending_[entry - 1].name) == name) {
                return true;
            }
        }
    }

    void finishAttributeName(Ptr p) {
        PendingAttribute &attribute = pending_[attributeCount_ - 1];
        attribute.name.length = arena_.size() - attribute.name.offset;
        attribute.value.offset = arena_.size();
        attribute.end = at(p);
        attribute.duplicate = isDuplicate(attributeCount_ - 1);
    }

    void finishValue(Ptr p, Ptr attributeEnd) {
        PendingAttribute &attribute = pending_[attributeCount_ - 1];
        attribute.value = finishField(p);
        attribute.end = at(attributeEnd);
    }

    Ptr emitTag(Ptr after) {
        dropDuplicate();
        state_ = State::kData;
        runBegin_ = after;
        if (failed_) {
            return after;
        }
        if (attributeCount_ > attributesCapacity_) {
            auto *grown = static_cast<Attribute *>(
                std::realloc(attributes_, attributeCount_ * sizeof(Attribute)));
            if (grown == nullptr) {
                failed_ = true;
                return after;
            }
            attributes_ = grown;
            attributesCapacity_ = attributeCount_;
        }
        for (size_t i = 0; i < attributeCount_; ++i) {
            const PendingAttribute &pending = pending_[i];
            attributes_[i] = Attribute{resolve(pending.name), resolve(pending.value),
                                       SourceSpan{pending.begin, pending.end}};
        }
        TagToken tag;
        tag.name = std::string_view(arena_.data(), tagNameLength_);
        tag.id = lookUpTagName(tag.name);
        tag.selfClosing = selfClosing_;
        tag.attributes = attributes_;
        tag.attributeCount = attributeCount_;
        tag.source = SourceSpan{tokenStart_, at(after)};
        if (endTag_) {
            sink_.endTag(tag);
        } else {
            lastStartTag_.clear();
            append(lastStartTag_, tag.name.data(), tag.name.size());
            sink_.startTag(tag);
        }
        return after;
    }

    // The characters gathered after "</" in a state of raw text: an end tag when they name the
    // last start tag.
    bool isAppropriateEndTag() const {
        const size_t length = temporary_.size() - 2;
        if (lastStartTag_.empty() || length != lastStartTag_.size()) {
            return false;
        }
        for (size_t i = 0; i < length; ++i) {
            if (detail::toAsciiLower(static_cast<uint8_t>(temporary_.data()[i + 2])) !=
                static_cast<uint8_t>(lastStartTag_.data()[i])) {
                return false;
            }
        }
        return true;
    }

    // ----- comments and DOCTYPEs -----

    // The comment read so far, without the `held` dashes or "--!" that may yet end it.
    void emitComment(Ptr terminator, uint64_t end, size_t held) {
        const Str text = finishField(terminator);
        std::string_view data = resolve(text);
        data.remove_suffix(held < data.size() ? held : data.size());
        state_ = State::kData;
        if (!failed_) {
            sink_.comment(CommentToken{data, SourceSpan{tokenStart_, end}});
        }
        arena_.clear();
    }

    void newDoctype() {
        doctypeName_.clear();
        publicId_.clear();
        systemId_.clear();
        hasDoctypeName_ = hasPublicId_ = hasSystemId_ = forceQuirks_ = false;
    }

    void emitDoctype(uint64_t end) {
        state_ = State::kData;
        if (failed_) {
            return;
        }
        DoctypeToken doctype;
        doctype.name = std::string_view(doctypeName_.data(), doctypeName_.size());
        doctype.publicId = std::string_view(publicId_.data(), publicId_.size());
        doctype.systemId = std::string_view(systemId_.data(), systemId_.size());
        doctype.hasName = hasDoctypeName_;
        doctype.hasPublicId = hasPublicId_;
        doctype.hasSystemId = hasSystemId_;
        doctype.forceQuirks = forceQuirks_;
        doctype.source = SourceSpan{tokenStart_, end};
        sink_.doctype(doctype);
    }

    Ptr emitDoctypeAfter(Ptr after) {
        emitDoctype(at(after));
        runBegin_ = after;
        return after;
    }

    // Whether the bytes at p spell word (ASCII letters of either case when foldCase): 1 yes,
    // 0 no, -1 when the piece ends first and more may come.
    int spells(Ptr p, const char *word, size_t length, bool foldCase) const {
        for (size_t i = 0; i < length; ++i) {
            if (p + i == end_) {
                return final_ ? 0 : -1;
            }
            const uint8_t byte = foldCase ? detail::toAsciiLower(p[i]) : p[i];
            if (byte != static_cast<uint8_t>(word[i])) {
                return 0;
            }
        }
        return 1;
    }

    // ----- character references -----

    bool referenceInAttribute() const {
        return !(returnState_ <= State::kRcdata);
    }

    Ptr startReference(Ptr p, State returnState) {
        referenceStart_ = at(p);
        reference_[0] = '&';
        referenceLength_ = 1;
        referenceValue_ = 0;
        returnState_ = returnState;
        state_ = State::kCharacterReference;
        return p + 1;
    }

    // The reference ends before p: its replacement, then the characters of it kept as text,
    // then the state it began in reads p.
    Ptr finishReference(Ptr p, const char *replacement, size_t replacementLength, const char *kept,
                        size_t keptLength, uint64_t replacementEnd) {
        state_ = returnState_;
        if (!referenceInAttribute()) {
            if (replacementLength != 0) {
                emitLiteral(replacement, replacementLength, referenceStart_, replacementEnd);
            }
            if (keptLength != 0) {
                emitLiteral(kept, keptLength, replacementEnd, at(p));
            }
            runBegin_ = p;
        } else {
            append(arena_, replacement, replacementLength);
            append(arena_, kept, keptLength);
            resumeField(p);
        }
        return p;
    }

    // A reference at p ("&") that lies wholly in the piece, decided at once: the replacement goes
    // into the text or the attribute value, and what stays text stays part of the run or the
    // value as it is. Returns where reading goes on, or null when the piece ends first and the
    // character reference states must gather the reference.
    template <bool InAttribute>
    Ptr quickReference(Ptr p) {
        Ptr at = p + 1;
        if (at == end_) {
            return nullptr;
        }
        if (detail::isAsciiAlphanumeric(*at)) {
            Ptr run = at;
            while (run != end_ && detail::isAsciiAlphanumeric(*run) &&
                   static_cast<size_t>(run - at) < kLongestReferenceRun) {
                ++run;
            }
            if (run == end_) {
                return nullptr;
            }
            const NamedReferenceMatch match =
                matchNamedReference(reinterpret_cast<const char *>(at),
                                    static_cast<size_t>(run - at), *run, InAttribute);
            if (match.replacement == nullptr) {
                return p + 1;
            }
            Ptr after = at + match.runUsed + (match.takesSemicolon ? 1 : 0);
            replaceReference<InAttribute>(p, after, match.replacement, match.replacementLength);
            return after;
        }
        if (*at != '#') {
            return p + 1;
        }
        ++at;
        const bool hex = at != end_ && (*at | 0x20) == 'x';
        at += hex ? 1 : 0;
        Ptr digits = at;
        uint32_t value = 0;
        for (; at != end_; ++at) {
            const uint8_t byte = *at;
            uint32_t digit;
            if (detail::isAsciiDigit(byte)) {
                digit = byte - '0';
            } else if (hex && detail::isAsciiHexDigit(byte)) {
                digit = (byte | 0x20) - 'a' + 10;
            } else {
                break;
            }
            value = value * (hex ? 16 : 10) + digit;
            value = value > 0x10ffff ? 0x110000 : value;
        }
        if (at == end_) {
            return nullptr;
        }
        if (at == digits) {
            return p + 1;
        }
        at += *at == ';' ? 1 : 0;
        char bytes[4];
        const size_t length = numericReferenceCharacter(value, bytes);
        replaceReference<InAttribute>(p, at, bytes, length);
        return at;
    }

    template <bool InAttribute>
    void replaceReference(Ptr p, Ptr after, const char *bytes, size_t length) {
        if constexpr (InAttribute) {
            replaceInField(p, bytes, length, after);
        } else {
            emitRun(p);
            emitLiteral(bytes, length, at(p), at(after));
            runBegin_ = after;
        }
    }

    Ptr keepReferenceAsText(Ptr p) {
        return finishReference(p, nullptr, 0, reference_, referenceLength_, referenceStart_);
    }

    Ptr finishNamedReference(Ptr p, int next) {
        const size_t runLength = referenceLength_ - 1;
        const NamedReferenceMatch match =
            matchNamedReference(reference_ + 1, runLength, next, referenceInAttribute());
        if (match.replacement == nullptr) {
            return keepReferenceAsText(p);
        }
        Ptr after = match.takesSemicolon ? p + 1 : p;
        const size_t used = 1 + match.runUsed;
        return finishReference(after, match.replacement, match.replacementLength, reference_ + used,
                               referenceLength_ - used,
                               referenceStart_ + used + (match.takesSemicolon ? 1 : 0));
    }

    Ptr finishNumericReference(Ptr p) {
        char bytes[4];
        const size_t length = numericReferenceCharacter(referenceValue_, bytes);
        return finishReference(p, bytes, length, nullptr, 0, at(p));
    }

    void addDigit(uint32_t digit, uint32_t base) {
        referenceValue_ = referenceValue_ * base + digit;
        if (referenceValue_ > 0x10ffff) {
            referenceValue_ = 0x110000; // stays out of range whatever digits follow
        }
    }

    // ----- running over a piece -----

    size_t run(Ptr begin, Ptr end, uint64_t base, bool final) {
        begin_ = begin;
        end_ = end;
        base_ = base;
        final_ = final;
        stalled_ = false;
        Ptr p = begin;
        if (!byteOrderMarkChecked_) {
            static constexpr uint8_t kByteOrderMark[3] = {0xef, 0xbb, 0xbf};
            const auto available = static_cast<size_t>(end - p);
            size_t matched = 0;
            while (matched < 3 && matched < available && p[matched] == kByteOrderMark[matched]) {
                ++matched;
            }
            if (matched == 3) {
                p += 3;
            } else if (matched == available && !final) {
                return 0;
            }
            byteOrderMarkChecked_ = true;
        }
        runBegin_ = p;
        fieldSegment_ = fieldActive_ && fieldReopen_ ? p : nullptr;
        p = machine(p);
        // What the piece held of the current token moves into the tokenizer's buffers.
        if (detail::isTextState(state_)) {
            emitRun(p);
        }
        if (fieldActive_) {
            fieldReopen_ = fieldSegment_ != nullptr;
            breakField(p);
        }
        for (size_t i = firstUnstashed_; i < attributeCount_; ++i) {
            Str &value = pending_[i].value;
            if (value.store == Store::kView) {
                const size_t offset = stash_.size();
                append(stash_, value.view, value.length);
                value = Str{Store::kStash, nullptr, offset, value.length};
            }
        }
        // The last attribute may still get its value from the next piece.
        firstUnstashed_ = attributeCount_ != 0 ? attributeCount_ - 1 : 0;
        return static_cast<size_t>(p - begin);
    }

    Ptr machine(Ptr p);
    Ptr textStates(Ptr p);
    Ptr endTagStates(Ptr p);
    Ptr tagStates(Ptr p);
    Ptr commentStates(Ptr p);
    Ptr doctypeStates(Ptr p);
    Ptr referenceStates(Ptr p);
    Ptr textStep(Ptr p);
    Ptr endTagStep(Ptr p);
    Ptr tagStep(Ptr p);
    Ptr commentStep(Ptr p);
    Ptr doctypeStep(Ptr p);
    Ptr referenceStep(Ptr p);
    void endOfFile();

    Sink &sink_;
    State state_ = State::kData;
    State returnState_ = State::kData;
    bool failed_ = false;
    bool finished_ = false;
    bool final_ = false;
    bool stalled_ = false;
    bool byteOrderMarkChecked_ = false;

    // The piece being read.
    Ptr begin_ = nullptr;
    Ptr end_ = nullptr;
    uint64_t base_ = 0; // the stream offset of begin_
    Ptr runBegin_ = nullptr;
    uint64_t streamLength_ = 0;

    // Bytes held back for the next piece.
    uint8_t carry_[64];
    size_t carryLength_ = 0;
    uint64_t carryOffset_ = 0;

    // The current token.
    uint64_t tokenStart_ = 0;
    uint64_t lessThanOffset_ = 0; // of the "<" (or "]") whose meaning is not yet known
    ByteBuffer arena_;
    ByteBuffer stash_;
    bool fieldActive_ = false;
    bool fieldInArena_ = false;
    bool fieldReopen_ = false;
    Ptr fieldSegment_ = nullptr;
    size_t fieldArenaStart_ = 0;

    bool endTag_ = false;
    bool selfClosing_ = false;
    size_t tagNameLength_ = 0;
    PendingAttribute *pending_ = nullptr;
    size_t pendingCapacity_ = 0;
    size_t attributeCount_ = 0;
    size_t firstUnstashed_ = 0;
    Attribute *attributes_ = nullptr;
    size_t attributesCapacity_ = 0;
    uint32_t *nameSlots_ = nullptr;
    size_t nameSlotCount_ = 0;
    bool nameSlotsInUse_ = false;
    ByteBuffer lastStartTag_;
    ByteBuffer temporary_; // "</" and the name after it in the states of raw text
    char scriptBuffer_[7]; // the letters after "<" or "</" in escaped script data
    size_t scriptBufferLength_ = 0;

    ByteBuffer doctypeName_;
    ByteBuffer publicId_;
    ByteBuffer systemId_;
    bool hasDoctypeName_ = false;
    bool hasPublicId_ = false;
    bool hasSystemId_ = false;
    bool forceQuirks_ = false;

    uint64_t referenceStart_ = 0;
    char reference_[kLongestReferenceRun + 4];
    size_t referenceLength_ = 0;
    uint32_t referenceValue_ = 0;
};

} // namespace torv::html5

#include "tokenizer_machine.h"
