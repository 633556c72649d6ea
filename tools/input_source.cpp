/*
 * Opens a file or standard input and delivers it in blocks of up to 64 KiB, counting the bytes as
 * they pass. Every call of nextPiece overwrites the same buffer, so a piece is valid only until
 * the next one is read. An empty piece means the end of the input and stops readPieces.
 */
#include "input_source.h"

#include <cerrno>
#include <sys/stat.h>
#include <system_error>

namespace torv_tool {

namespace {

constexpr size_t kPieceSize = 64 * 1024;

[[noreturn]] void throwCannotOpen(int error, const std::string &path) {
    throw std::system_error(error, std::generic_category(), "cannot open '" + path + "'");
}

} // namespace

InputSource::InputSource(const std::string &path)
    : stream_(stdin), ownsStream_(false), name_("standard input"), buffer_(kPieceSize) {
    if (path == "-") {
        return;
    }
    stream_ = std::fopen(path.c_str(), "rb");
    if (stream_ == nullptr) {
        throwCannotOpen(errno, path);
    }
    ownsStream_ = true;
    name_ = "'" + path + "'";
    // A directory opens like a file here but reads as an error; say so at once.
    struct stat status {};
    if (fstat(fileno(stream_), &status) == 0 && S_ISDIR(status.st_mode)) {
        // The destructor does not run when the constructor throws, so the stream is closed by
        // hand.
        std::fclose(stream_);
        throwCannotOpen(EISDIR, path);
    }
}

InputSource::~InputSource() {
    if (ownsStream_) {
        std::fclose(stream_);
    }
}

std::string_view InputSource::nextPiece() {
    const size_t count = std::fread(buffer_.data(), 1, buffer_.size(), stream_);
    // Bytes read before an error are still delivered; the error is thrown once a call yields none.
    if (count == 0 && std::ferror(stream_)) {
        const int error = errno != 0 ? errno : EIO;
        throw std::system_error(error, std::generic_category(), "cannot read " + name_);
    }
    bytesRead_ += count;
    return std::string_view(buffer_.data(), count);
}

} // namespace torv_tool
