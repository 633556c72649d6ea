// A consumer of the HTML standard's tokenizer for tests: each token as one line of text, runs of
// characters merged (a NUL among them as "\u0000"), attributes sorted by name, so that two token
// streams compare as lists of strings. It also checks that every span lies within the input and
// that spans come in order.
#pragma once

#include "html5_tokenizer/tokens.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace torv_test {

// text quoted as JSON writes it, bytes outside printable ASCII as \u escapes of their UTF-8
// character (or \xHH for a byte that is not UTF-8).
inline std::string quoted(std::string_view text) {
    std::string out = "\"";
    static const char kHex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (byte >= 0x20 && byte < 0x7f) {
            out += static_cast<char>(byte);
        } else if (byte < 0x80) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            // Non-ASCII stays as it is: the expected text holds the same bytes.
            out += static_cast<char>(byte);
        }
    }
    return out + "\"";
}

// Feeds a copy of the piece and then overwrites the copy, so that a token that still points into
// a piece after feed() returned shows as wrong text rather than reading the caller's bytes.
template <typename Tokenizer>
bool feedCopy(Tokenizer &tokenizer, const char *bytes, size_t length) {
    std::string piece(bytes, length);
    const bool fed = tokenizer.feed(piece.data(), piece.size());
    piece.assign(piece.size(), '~');
    return fed;
}

struct TokenRecorder {
    std::vector<std::string> tokens;
    std::string text; // the characters not yet written as a token
    bool foreign = false;
    uint64_t inputLength = UINT64_MAX;
    uint64_t lastEnd = 0;
    std::vector<std::string> spanErrors;

    void checkSpan(torv::html5::SourceSpan span, const char *what) {
        if (span.begin > span.end || span.end > inputLength || span.begin < lastEnd) {
            spanErrors.push_back(std::string(what) + " [" + std::to_string(span.begin) + ", " +
                                 std::to_string(span.end) + ") after " + std::to_string(lastEnd));
        }
        lastEnd = span.end;
    }

    void flushText() {
        if (!text.empty()) {
            tokens.push_back("Character " + quoted(text));
            text.clear();
        }
    }

    void startTag(torv::html5::TagToken &tag) { recordTag("StartTag", tag); }
    void endTag(torv::html5::TagToken &tag) { recordTag("EndTag", tag); }

    void characters(std::string_view chars, torv::html5::SourceSpan source) {
        checkSpan(source, "characters");
        text += chars;
    }

    void nullCharacter(torv::html5::SourceSpan source) {
        checkSpan(source, "NUL");
        text += '\0';
    }

    void comment(const torv::html5::CommentToken &comment) {
        checkSpan(comment.source, "comment");
        flushText();
        tokens.push_back("Comment " + quoted(comment.text));
    }

    void doctype(const torv::html5::DoctypeToken &doctype) {
        checkSpan(doctype.source, "doctype");
        flushText();
        tokens.push_back(doctypeLine(doctype.hasName, doctype.name, doctype.hasPublicId,
                                     doctype.publicId, doctype.hasSystemId, doctype.systemId,
                                     !doctype.forceQuirks));
    }

    void endOfFile() { flushText(); }

    bool inForeignContent() { return foreign; }

    static std::string doctypeLine(bool hasName, std::string_view name, bool hasPublic,
                                   std::string_view publicId, bool hasSystem,
                                   std::string_view systemId, bool correct) {
        return "DOCTYPE " + (hasName ? quoted(name) : "null") + " " +
               (hasPublic ? quoted(publicId) : "null") + " " +
               (hasSystem ? quoted(systemId) : "null") + (correct ? " true" : " false");
    }

    static std::string tagLine(const char *kind, std::string_view name,
                               std::vector<std::pair<std::string, std::string>> attributes,
                               bool selfClosing) {
        std::string line = std::string(kind) + " " + quoted(name);
        if (std::string_view(kind) == "StartTag") {
            std::sort(attributes.begin(), attributes.end());
            line += " {";
            for (const auto &attribute : attributes) {
                line += quoted(attribute.first) + "=" + quoted(attribute.second) + " ";
            }
            line += "}";
            if (selfClosing) {
                line += " selfclosing";
            }
        }
        return line;
    }

  private:
    void recordTag(const char *kind, torv::html5::TagToken &tag) {
        checkSpan(tag.source, kind);
        flushText();
        std::vector<std::pair<std::string, std::string>> attributes;
        for (size_t i = 0; i < tag.attributeCount; ++i) {
            const auto &attribute = tag.attributes[i];
            if (attribute.source.begin < tag.source.begin ||
                attribute.source.end > tag.source.end ||
                attribute.source.begin > attribute.source.end) {
                spanErrors.push_back("attribute outside its tag");
            }
            attributes.emplace_back(std::string(attribute.name), std::string(attribute.value));
        }
        tokens.push_back(tagLine(kind, tag.name, std::move(attributes), tag.selfClosing));
    }
};

} // namespace torv_test
