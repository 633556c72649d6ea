// The tool's input: a named file or standard input, read in pieces so its size is unlimited.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace torv_tool {

class InputSource {
  public:
    // Opens the file, or standard input for "-". Throws std::system_error "cannot open 'PATH'"
    // when it cannot be opened or is a directory.
    explicit InputSource(const std::string &path);
    InputSource(const InputSource &) = delete;
    InputSource &operator=(const InputSource &) = delete;
    ~InputSource();

    // Calls take(piece) for each piece read, in order, until the end of the input. Throws
    // std::system_error "cannot read ..." on a read error.
    template <class Take>
    void readPieces(Take &&take) {
        for (std::string_view piece = nextPiece(); !piece.empty(); piece = nextPiece()) {
            take(piece);
        }
    }

    uint64_t bytesRead() const { return bytesRead_; }

  private:
    std::string_view nextPiece();

    std::FILE *stream_;
    bool ownsStream_;
    std::string name_; // for messages
    std::vector<char> buffer_;
    uint64_t bytesRead_ = 0;
};

} // namespace torv_tool
