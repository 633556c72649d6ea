/*
 * Cuts a range of HTML bytes into text, tags and other markup and reports each to the listener
 * with its offsets in the whole input. scan runs a loop that picks a helper by mode_; a helper
 * returns where to go on, or null after leaving pending_ at the start of a token the range does
 * not finish. scan then returns how many bytes it used, and the rest has to come again at the
 * front of the next range. The mode and the last start tag's name outlive a range, and switchTo
 * sets both when an element holds raw text.
 */
#include "tag_scanner.h"

#include "../html5_tree/ascii_case.h"
#include "blank_text.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace torv::rewriter {

namespace {

// What a byte means inside a tag: most bytes nothing, so the loops skip them a table look-up
// at a time.
enum ByteClass : uint8_t { kPlain, kBlank, kSolidus, kGreater, kEquals, kQuote, kOdd };

// Bytes not named here stay 0, which is kPlain, so kPlain has to remain the first of the enum. NUL
// and the bytes from 0x80 up are kOdd: they do not end a name, but tagAt reports a tag name that
// holds one as unusual.
struct ByteClasses {
    constexpr ByteClasses() : of{} {
        of[unsigned{' '}] = of[unsigned{'\t'}] = of[unsigned{'\n'}] = of[unsigned{'\f'}] =
            of[unsigned{'\r'}] = kBlank;
        of[unsigned{'/'}] = kSolidus;
        of[unsigned{'>'}] = kGreater;
        of[unsigned{'='}] = kEquals;
        of[unsigned{'"'}] = of[unsigned{'\''}] = kQuote;
        of[0] = kOdd;
        for (unsigned byte = 0x80; byte < 0x100; ++byte) {
            of[byte] = kOdd;
        }
    }
    uint8_t of[256];
};

constexpr ByteClasses kClasses;

// The first `byte` in [from, end), or end: tags come every few dozen bytes, where a call to
// memchr costs more than the search.
inline const char *findByte(const char *from, const char *end, char byte) {
#if defined(__SSE2__)
    // Blocks are loaded only while 16 bytes are left, so nothing past end is read; the loop below
    // takes the tail. The lowest set bit of the mask is the first match: a mask of 8 means from +
    // 3.
    const __m128i wanted = _mm_set1_epi8(byte);
    while (end - from >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted));
        if (mask != 0) {
            return from + __builtin_ctz(static_cast<unsigned>(mask));
        }
        from += 16;
    }
#endif
    while (from < end && *from != byte) {
        ++from;
    }
    return from;
}

// The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
inline uint8_t classOf(char c) {
    return kClasses.of[static_cast<unsigned char>(c)];
}

// One comparison for both cases: "Z" folds to "z" and gives 25, while "@" gives -1, which wraps to
// 255 and fails.
inline bool isAlpha(char c) {
    return static_cast<unsigned char>((c | 0x20) - 'a') < 26;
}

// Whether [at, at + length) spells the lowercase word, in any case.
bool spellsFolded(const char *at, const char *word, size_t length) {
    // Stops at the first byte that differs, so a caller may pass more length than the range holds
    // if it knows that a byte inside the range differs. A length of 0 matches.
    for (size_t i = 0; i < length; ++i) {
        if (html5::lowerAscii(at[i]) != word[i]) {
            return false;
        }
    }
    return true;
}

// The first of "-->" and "--!>" from `from` on, returning the end after it, or null.
const char *commentEnd(const char *from, const char *end) {
    for (const char *at = from; at + 2 < end;) {
        const void *dash = std::memchr(at, '-', static_cast<size_t>(end - at));
        if (dash == nullptr) {
            return nullptr;
        }
        at = static_cast<const char *>(dash);
        if (at + 2 < end && at[1] == '-') {
            if (at[2] == '>') {
                return at + 3;
            }
            if (at[2] == '!' && at + 3 < end && at[3] == '>') {
                return at + 4;
            }
        }
        // Only one byte forward, since dashes overlap: in "--->" the first dash fails on the third
        // byte and the second one begins the "-->".
        ++at;
    }
    return nullptr;
}

// Where [from, end) ends in the start of a reference to a blank that more bytes would finish,
// or end.
const char *unfinishedReferenceAt(const char *from, const char *end) {
    // Walks back over letters and digits, then over one "#", and needs an "&" before them: for "a
    // &#3" it asks about "&#3". Text without such an ending returns end, so nothing is held back.
    const char *at = end;
    while (at > from && (isAlpha(at[-1]) || (at[-1] >= '0' && at[-1] <= '9'))) {
        --at;
    }
    if (at > from && at[-1] == '#') {
        --at;
    }
    if (at > from && at[-1] == '&' &&
        unfinishedBlankReference(at - 1, static_cast<size_t>(end - (at - 1)))) {
        return at - 1;
    }
    return end;
}

const char *afterByte(const char *from, const char *end, char byte) {
    const void *found = std::memchr(from, byte, static_cast<size_t>(end - from));
    return found != nullptr ? static_cast<const char *>(found) + 1 : nullptr;
}

} // namespace

void TagScanner::switchTo(html5::TokenizerState state, std::string_view name) {
    switch (state) {
        case html5::TokenizerState::kRcdata:
            mode_ = Mode::rcdata;
            break;
        case html5::TokenizerState::kRawtext:
            mode_ = Mode::rawtext;
            break;
        case html5::TokenizerState::kScriptData:
            mode_ = Mode::script;
            break;
        case html5::TokenizerState::kPlaintext:
            mode_ = Mode::plaintext;
            break;
        default:
            mode_ = Mode::data;
            break;
    }
    // The name must be in lowercase, as appropriateEndTagAt folds only the input. One that does
    // not fit the buffer is stored with length 0, and then no end tag matches.
    lastStartTagLength_ = name.size() < sizeof(lastStartTag_) ? name.size() : 0;
    std::memcpy(lastStartTag_, name.data(), lastStartTagLength_);
}

// A tag from its "<" at `at`: its name, then the attribute states, which skip quoted values,
// to the ">" that ends it.
const char *TagScanner::tagAt(const char *at, bool endTag) {
    // The caller has seen a letter after the "<" or "</", so the name is not empty.
    const char *p = at + (endTag ? 2 : 1);
    const char *nameStart = p;
    bool unusual = false;
    for (; p < end_; ++p) {
        const uint8_t byteClass = classOf(*p);
        // Equals signs and quotes belong to a tag name; only a blank, a solidus or ">" ends it.
        if (byteClass == kPlain || byteClass == kEquals || byteClass == kQuote) {
            continue;
        }
        if (byteClass != kOdd) {
            break;
        }
        unusual = true;
    }
    const char *nameEnd = p;
    if (p < end_ && *p == '>') {
        // No attributes: most end tags, many start tags.
        return tagFound(at, p + 1, nameStart, nameEnd, endTag, false, unusual);
    }
    enum class State : uint8_t {
        beforeName,
        name,
        afterName,
        beforeValue,
        doubleQuoted,
        singleQuoted,
        unquoted,
        afterQuoted,
        selfClosing
    };
    // p stands on the blank or solidus that ended the name, or at the end of the range, which the
    // loop checks first. Inside the switch, continue goes on to the next byte, while break leaves
    // the switch and then the loop, with p on the closing ">".
    State state = State::beforeName;
    bool selfClosing = false;
    for (;; ++p) {
        // The states are local and are lost here: the next range reads the tag again from its "<".
        if (p == end_) {
            pending_ = at;
            return nullptr;
        }
        char c = *p;
        switch (state) {
            case State::beforeName:
                if (isBlank(c)) {
                    continue;
                }
                if (c == '/') {
                    state = State::selfClosing;
                } else if (c == '>') {
                    break;
                } else {
                    state = State::name; // "=" first is part of the name
                }
                continue;
            case State::name:
                // Quotes inside an attribute name are ordinary bytes; a quote opens a value only
                // right after the "=" and its blanks.
                while (classOf(c) == kPlain || classOf(c) == kQuote || classOf(c) == kOdd) {
                    if (++p == end_) {
                        pending_ = at;
                        return nullptr;
                    }
                    c = *p;
                }
                if (isBlank(c)) {
                    state = State::afterName;
                } else if (c == '/') {
                    state = State::selfClosing;
                } else if (c == '=') {
                    state = State::beforeValue;
                } else if (c == '>') {
                    break;
                }
                continue;
            case State::afterName:
                if (isBlank(c)) {
                    continue;
                }
                if (c == '/') {
                    state = State::selfClosing;
                } else if (c == '=') {
                    state = State::beforeValue;
                } else if (c == '>') {
                    break;
                } else {
                    state = State::name;
                }
                continue;
            case State::beforeValue:
                if (isBlank(c)) {
                    continue;
                }
                if (c == '"') {
                    state = State::doubleQuoted;
                } else if (c == '\'') {
                    state = State::singleQuoted;
                } else if (c == '>') {
                    // A ">" instead of a value ends the tag, whereas a solidus falls to the next
                    // case and starts an unquoted value, as in href=/x.
                    break;
                } else {
                    state = State::unquoted;
                }
                continue;
            case State::doubleQuoted:
            case State::singleQuoted: {
                // A ">" inside the quotes is passed over. The search starts at p itself, so an
                // empty value finds its closing quote at once.
                p = findByte(p, end_, state == State::doubleQuoted ? '"' : '\'');
                if (p == end_) {
                    pending_ = at;
                    return nullptr;
                }
                state = State::afterQuoted;
                continue;
            }
            case State::unquoted:
                // A solidus does not end an unquoted value: in "<a href=x/>" it belongs to the
                // value and the tag is not self-closing.
                while (classOf(c) != kBlank && c != '>') {
                    if (++p == end_) {
                        pending_ = at;
                        return nullptr;
                    }
                    c = *p;
                }
                if (isBlank(c)) {
                    state = State::beforeName;
                } else if (c == '>') {
                    break;
                }
                continue;
            case State::afterQuoted:
                if (isBlank(c)) {
                    state = State::beforeName;
                } else if (c == '/') {
                    state = State::selfClosing;
                } else if (c == '>') {
                    break;
                } else {
                    state = State::name; // a missing blank: the next attribute starts here
                }
                continue;
            case State::selfClosing:
                // Only a ">" directly after the solidus counts: "<br/>" is self-closing and "<br/
                // >" is not.
                if (c == '>') {
                    selfClosing = true;
                    break;
                }
                state = State::beforeName;
                // The solidus lies before p, so stepping back stays inside the tag, and the loop's
                // increment returns to the same byte.
                --p; // read again in the state before an attribute name
                continue;
        }
        break;
    }
    return tagFound(at, p + 1, nameStart, nameEnd, endTag, selfClosing, unusual);
}

const char *TagScanner::tagFound(const char *at, const char *end, const char *nameStart,
                                 const char *nameEnd, bool endTag, bool selfClosing, bool unusual) {
    // Offsets count from the start of the input, while rawName points into the range. For
    // "ab<p>cd" at base 100, begin is 102 and end is 105; readable is 4, as it runs from the name
    // to the end of the range and not of the tag.
    ScannedTag tag;
    tag.begin = base_ + static_cast<uint64_t>(at - begin_);
    tag.end = base_ + static_cast<uint64_t>(end - begin_);
    tag.rawName = std::string_view(nameStart, static_cast<size_t>(nameEnd - nameStart));
    tag.readable = static_cast<size_t>(end_ - nameStart);
    tag.endTag = endTag;
    tag.selfClosing = selfClosing;
    tag.unusual = unusual;
    if (endTag) {
        // Set before the listener is called, so that a switchTo made during the call is not
        // overwritten. A start tag leaves the mode as it is.
        mode_ = Mode::data; // an end tag that ends raw text, or one in the data state
    }
    listener_.scannedTag(tag);
    return end;
}

// "<!" at `at`: a comment, a DOCTYPE, a CDATA section in foreign content, or a bogus comment.
const char *TagScanner::markupDeclarationAt(const char *at) {
    // Set first, so that each null returned below already names the "<" as the place to resume.
    pending_ = at;
    const size_t left = static_cast<size_t>(end_ - at);
    const char *end = nullptr;
    if (left >= 4 && at[2] == '-' && at[3] == '-') {
        if (left < 5) {
            return nullptr;
        }
        // "<!-->" and "<!--->" are whole comments. commentEnd starts after the opening dashes and
        // would not see their end, so they are tested before it.
        if (at[4] == '>') {
            end = at + 5;
        } else if (left < 6) {
            return nullptr;
        } else if (at[4] == '-' && at[5] == '>') {
            end = at + 6;
        } else {
            // The search begins after "<!--" each time, so a comment cut by the end of the range
            // is searched again from its start.
            end = commentEnd(at + 4, end_);
        }
    } else if (left < 9 && (std::strncmp(at + 2, "--", left - 2 < 2 ? left - 2 : 2) == 0 ||
                            spellsFolded(at + 2, "doctype", left - 2) ||
                            std::strncmp(at + 2, "[CDATA[", left - 2) == 0)) {
        return nullptr; // too few bytes to tell
    } else if (spellsFolded(at + 2, "doctype", 7)) {
        // The first ">" ends a DOCTYPE, even one inside quotes.
        end = afterByte(at + 9, end_, '>');
    } else if (std::strncmp(at + 2, "[CDATA[", 7) == 0 && listener_.scannedInForeignContent()) {
        for (const char *p = at + 9; p + 2 < end_; ++p) {
            if (p[0] == ']' && p[1] == ']' && p[2] == '>') {
                end = p + 3;
                break;
            }
        }
    } else {
        end = afterByte(at + 2, end_, '>');
    }
    if (end == nullptr) {
        return nullptr;
    }
    listener_.scannedOther(base_ + static_cast<uint64_t>(at - begin_),
                           base_ + static_cast<uint64_t>(end - begin_));
    return end;
}

// Whether "</" at `at` starts the end tag of the element whose raw text this is; false too when
// too few bytes are left to tell (the caller checks that first).
bool TagScanner::appropriateEndTagAt(const char *at) const {
    const char *name = at + 2;
    // The byte after the name has to be in the range as well, because it decides: with "title"
    // stored, "</titles>" is still text. A stored length of 0 means that no name is known.
    if (static_cast<size_t>(end_ - name) <= lastStartTagLength_ || lastStartTagLength_ == 0) {
        return false;
    }
    if (!spellsFolded(name, lastStartTag_, lastStartTagLength_)) {
        return false;
    }
    const char after = name[lastStartTagLength_];
    return isBlank(after) || after == '/' || after == '>';
}

// RCDATA and RAWTEXT: text up to the end tag of their element. Returns where scanning goes on
// (after the end tag), or null when the range ends in what may begin it.
const char *TagScanner::rawTextAt(const char *at) {
    const char *p = at;
    for (;;) {
        const void *lessThan = std::memchr(p, '<', static_cast<size_t>(end_ - p));
        if (lessThan == nullptr) {
            text(at, end_);
            return end_;
        }
        const char *q = static_cast<const char *>(lessThan);
        // The two bytes of "</", the name and the byte after it make length + 3, which is 8 for
        // "title". With fewer bytes the "<" waits for the next range, and the text before it goes
        // out now.
        if (static_cast<size_t>(end_ - q) < lastStartTagLength_ + 3 && !final_) {
            if (q > at) {
                text(at, q);
            }
            pending_ = q;
            return nullptr;
        }
        if (q + 1 < end_ && q[1] == '/' && appropriateEndTagAt(q)) {
            if (q > at) {
                text(at, q);
            }
            return tagAt(q, true);
        }
        // This "<" is text: it stays in the piece that began at `at`, and the search goes on
        // behind it.
        p = q + 1;
    }
}

// Script data with its escaped and double-escaped states ("<!--", "<script", "-->").
const char *TagScanner::scriptAt(const char *at) {
    const char *p = at;
    const char *textStart = at;
    // Reports the text not yet reported and moves its start, so no byte is reported twice; does
    // nothing when there is none.
    const auto textUpTo = [&](const char *q) {
        if (q > textStart) {
            text(textStart, q);
        }
        textStart = q;
    };
    while (p < end_) {
        const char c = *p;
        // Dashes matter only in the escaped states, where two or more followed by ">" lead back to
        // plain script data. The run is read whole, so "--->" counts as well.
        if (c == '-' && mode_ != Mode::script) {
            const char *run = p;
            while (run < end_ && *run == '-') {
                ++run;
            }
            // Whether a ">" follows is not known yet. The whole run is held back, because the next
            // range could not tell how many dashes came before it.
            if (run == end_) {
                if (final_) {
                    p = run;
                    continue;
                }
                textUpTo(p);
                pending_ = p;
                return nullptr;
            }
            if (run - p >= 2 && *run == '>') {
                mode_ = Mode::script;
                p = run + 1;
            } else {
                p = run;
            }
            continue;
        }
        if (c != '<') {
            // Plain script data can change only at a "<", so it is searched in one go; in the
            // escaped states a dash counts too, so they go byte by byte.
            if (mode_ == Mode::script) {
                const void *lessThan = std::memchr(p, '<', static_cast<size_t>(end_ - p));
                p = lessThan != nullptr ? static_cast<const char *>(lessThan) : end_;
            } else {
                ++p;
            }
            continue;
        }
        // "<": what follows decides; too few bytes left wait for more.
        const size_t left = static_cast<size_t>(end_ - p);
        // The longest sequence tested for a script is "</script" and the byte after it, 9 bytes.
        // In the last range there is nothing to wait for, so each test below checks left for
        // itself.
        if (left < 10 && !final_) {
            textUpTo(p);
            pending_ = p;
            return nullptr;
        }
        if (left >= 2 && p[1] == '/') {
            // In the double-escaped state "</script>" does not end the element but leads back to
            // the escaped state, and only the next one ends it: "<!--<script></script></script>"
            // closes at the second.
            if (mode_ != Mode::scriptDoubleEscaped && appropriateEndTagAt(p)) {
                textUpTo(p);
                return tagAt(p, true);
            }
            if (mode_ == Mode::scriptDoubleEscaped && left >= 9 &&
                spellsFolded(p + 2, "script", 6) && (isBlank(p[8]) || p[8] == '/' || p[8] == '>')) {
                mode_ = Mode::scriptEscaped;
                p += 8;
                continue;
            }
            p += 2;
            continue;
        }
        if (mode_ == Mode::script) {
            if (left >= 4 && p[1] == '!' && p[2] == '-' && p[3] == '-') {
                mode_ = Mode::scriptEscaped;
                p += 2; // the "--" may already end it ("<!-->")
                continue;
            }
            ++p;
            continue;
        }
        // The byte after the name must end it, so "<scripts" changes nothing. p moves onto that
        // byte, not past it.
        if (mode_ == Mode::scriptEscaped && left >= 8 && spellsFolded(p + 1, "script", 6) &&
            (isBlank(p[7]) || p[7] == '/' || p[7] == '>')) {
            mode_ = Mode::scriptDoubleEscaped;
            p += 7;
            continue;
        }
        ++p;
    }
    textUpTo(end_);
    return end_;
}

// Returns how many bytes of the range are used up. This can be 0 when the range holds just the
// start of a token, so the caller has to come back with more bytes or with final set. With final,
// an unfinished token is reported too.
size_t TagScanner::scan(const char *bytes, size_t length, uint64_t base, bool final) {
    begin_ = bytes;
    end_ = bytes + length;
    base_ = base;
    final_ = final;
    const char *p = bytes;
    // stopped_ is read between rounds, and one round may report text and the tag after it. The
    // count returned then covers what was reported.
    while (p < end_ && !stopped_) {
        const char *next = nullptr;
        switch (mode_) {
            case Mode::plaintext:
                text(p, end_);
                return length;
            case Mode::rcdata:
            case Mode::rawtext:
                next = rawTextAt(p);
                break;
            case Mode::script:
            case Mode::scriptEscaped:
            case Mode::scriptDoubleEscaped:
                next = scriptAt(p);
                break;
            case Mode::data: {
                const char *q = findByte(p, end_, '<');
                if (q == end_ && !final) {
                    // A reference to a blank the range ends in waits for its end: whether the
                    // text is blank decides where a body opens.
                    q = unfinishedReferenceAt(p, end_);
                    if (q < end_) {
                        if (q > p) {
                            text(p, q);
                        }
                        return static_cast<size_t>(q - begin_);
                    }
                }
                if (q > p) {
                    text(p, q);
                }
                if (q == end_) {
                    return length;
                }
                p = q;
                // The default for the branches below: a null next makes the following range start
                // at this "<".
                pending_ = q;
                // Two bytes are not enough to tell the kinds of token apart. In the last range the
                // branches below decide with what there is, and a single "<" at the end becomes
                // text.
                if (q + 2 >= end_ && !final) {
                    next = nullptr; // "<" or "</" and nothing yet after it
                } else if (q + 1 < end_ && isAlpha(q[1])) {
                    next = tagAt(q, false);
                } else if (q + 1 < end_ && q[1] == '/') {
                    if (q + 2 < end_ && isAlpha(q[2])) {
                        next = tagAt(q, true);
                    } else if (q + 2 < end_ && q[2] == '>') {
                        // "</>" is reported as markup of three bytes, not as a tag, so it changes
                        // neither the mode nor an element.
                        listener_.scannedOther(base_ + static_cast<uint64_t>(q - begin_),
                                               base_ + static_cast<uint64_t>(q + 3 - begin_));
                        next = q + 3;
                    } else if (q + 2 < end_) {
                        next = afterByte(q + 2, end_, '>'); // a bogus comment
                        pending_ = q;
                        if (next != nullptr) {
                            listener_.scannedOther(base_ + static_cast<uint64_t>(q - begin_),
                                                   base_ + static_cast<uint64_t>(next - begin_));
                        }
                    }
                } else if (q + 1 < end_ && q[1] == '!') {
                    next = markupDeclarationAt(q);
                } else if (q + 1 < end_ && q[1] == '?') {
                    next = afterByte(q + 2, end_, '>');
                    if (next != nullptr) {
                        listener_.scannedOther(base_ + static_cast<uint64_t>(q - begin_),
                                               base_ + static_cast<uint64_t>(next - begin_));
                    }
                } else {
                    // The "<" goes out as a piece of its own: "a < b" in a last range gives "a ",
                    // "<" and " b". A listener cannot take one call for a whole run of text.
                    text(q, q + 1);
                    next = q + 1;
                }
                break;
            }
        }
        if (next == nullptr) {
            if (!final) {
                // The token goes on past the range: from where it starts, next time.
                return static_cast<size_t>(pending_ - begin_);
            }
            // The end of the input inside a token: its bytes are no token.
            listener_.scannedOther(base_ + static_cast<uint64_t>(pending_ - begin_),
                                   base_ + length);
            return length;
        }
        p = next;
    }
    // Reached when the range is used up exactly at the end of a token or of text, or when scanning
    // was stopped; p is then the first byte not reported.
    return static_cast<size_t>(p - begin_);
}

} // namespace torv::rewriter
