// The tool's output: standard output, or a named file that receives everything or nothing.
#pragma once

#include <cstdio>
#include <string>

namespace torv_tool {

class OutputTarget {
  public:
    // Standard output for "-". For a file, a temporary file is made beside it at once, so that a
    // file that cannot be written is reported before any work is done; commit() moves it into
    // place. Devices and pipes named as output are written directly. Throws std::system_error
    // "cannot open 'PATH'".
    explicit OutputTarget(const std::string &path);
    OutputTarget(const OutputTarget &) = delete;
    OutputTarget &operator=(const OutputTarget &) = delete;
    // Without commit() the temporary file is removed and the named file stays as it was.
    ~OutputTarget();

    std::FILE *stream() const { return stream_; }

    // Flushes everything and puts the file in place. Throws std::system_error "cannot write
    // ..." when any write failed; the named file then stays as it was.
    void commit();

  private:
    void openTemporary(const std::string &directory, const std::string &base);
    void discard();

    std::FILE *stream_ = nullptr;
    std::string path_;      // the file written in the end (a link followed), or "-"
    std::string shownPath_; // the name given, for messages
    std::string temporary_; // the file written, when it is not the named one
    int mode_ = 0;          // permission bits the file gets
};

} // namespace torv_tool
