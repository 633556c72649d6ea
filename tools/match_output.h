// Matches written as records that a script can split: one per line, or each ended by a NUL byte.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <torv/torv.hpp>

namespace torv_tool {

class MatchWriter {
  public:
    // nulSeparated (-0): each match is written byte for byte and followed by a NUL byte, which no
    // node can hold. Otherwise each match is one line: a backslash in it is written \\, a line
    // feed \n and a carriage return \r, so the line breaks that end the records are the only ones.
    MatchWriter(std::FILE *out, bool nulSeparated) : out_(out), nulSeparated_(nulSeparated) {}

    // The node and everything below it as markup.
    void writeMarkup(torv::Node node);
    // Any other text, such as the text of a match.
    void write(std::string_view text);

  private:
    std::FILE *out_;
    bool nulSeparated_;
    std::string line_;
};

// Appends text with its backslashes, line feeds and carriage returns escaped as \\, \n and \r.
void appendLineEscaped(std::string &out, std::string_view text);

} // namespace torv_tool
