/*
 * Writes each match as one record that can be split off again. With NUL separation the bytes go
 * out unchanged; otherwise markup and plain text both pass through write, which escapes them into
 * a reused line buffer.
 */
#include "match_output.h"

namespace torv_tool {

void appendLineEscaped(std::string &out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            // Escaping the backslash too keeps records unambiguous: a line feed becomes \n, but a
            // backslash followed by n becomes \\n.
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
}

void MatchWriter::writeMarkup(torv::Node node) {
    if (nulSeparated_) {
        node.serialize(out_);
        std::fputc('\0', out_);
        return;
    }
    write(node.serialize());
}

void MatchWriter::write(std::string_view text) {
    if (nulSeparated_) {
        std::fwrite(text.data(), 1, text.size(), out_);
        std::fputc('\0', out_);
        return;
    }
    line_.clear();
    appendLineEscaped(line_, text);
    line_ += '\n';
    std::fwrite(line_.data(), 1, line_.size(), out_);
}

} // namespace torv_tool
