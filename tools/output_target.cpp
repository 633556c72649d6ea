/*
 * Gives the tool a stream to write to and makes the result visible only on success. For a regular
 * or new file the constructor opens a temporary file in the same directory, the caller writes to
 * stream(), and commit() closes it and renames it over the target. If commit() is not reached or
 * fails, the temporary file is unlinked. Standard output and special files have no temporary file,
 * so commit() skips the rename for them.
 */
#include "output_target.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace torv_tool {

namespace {

[[noreturn]] void throwError(int error, const char *what, const std::string &path) {
    throw std::system_error(error, std::generic_category(), std::string(what) + " '" + path + "'");
}

// The permission bits a newly created file gets from the process's file mode mask.
int newFileMode() {
    // The mask can be read only by setting it, so it is set to 0 and put back at once. A mask of
    // 022 gives 0666 & ~022 = 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~static_cast<int>(mask);
}

// A link is followed, so that the file it names is replaced rather than the link.
std::string resolvedPath(const std::string &path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
        return path;
    }
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

} // namespace

OutputTarget::OutputTarget(const std::string &path) : path_(path), shownPath_(path) {
    if (path == "-") {
        stream_ = stdout;
        return;
    }
    const std::string target = resolvedPath(path);
    struct stat status {};
    const bool exists = stat(target.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode)) {
        throwError(EISDIR, "cannot open", path);
    }
    // Renaming over a device or pipe would replace it with a plain file, so it is opened in place.
    if (exists && !S_ISREG(status.st_mode)) {
        stream_ = std::fopen(target.c_str(), "wb");
        if (stream_ == nullptr) {
            throwError(errno, "cannot open", path);
        }
        return;
    }
    // A rename needs write permission on the directory, not on the file, so without this check a
    // read-only file would be replaced.
    if (exists && access(target.c_str(), W_OK) != 0) {
        throwError(errno, "cannot open", path);
    }
    // mkstemp creates files readable by their owner only, so the wanted mode is worked out here
    // and set with fchmod.
    mode_ = exists ? static_cast<int>(status.st_mode & 07777) : newFileMode();
    // The temporary file shares the target's directory because rename cannot cross file systems:
    // "a/b.html" splits into "a/" and "b.html", and a bare "b.html" gets ".".
    const size_t slash = target.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    path_ = target;
    openTemporary(directory, base);
    if (stream_ == nullptr) {
        throwError(errno, "cannot open", path);
    }
}

void OutputTarget::openTemporary(const std::string &directory, const std::string &base) {
    std::string pattern = directory + (directory.back() == '/' ? "" : "/") + "." + base + ".XXXXXX";
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) {
        return;
    }
    temporary_ = pattern;
    if (fchmod(descriptor, static_cast<mode_t>(mode_)) == 0) {
        stream_ = fdopen(descriptor, "wb");
    }
    // Also reached when fchmod failed. The constructor reports errno, which close and unlink may
    // change, so it is saved around the cleanup.
    if (stream_ == nullptr) {
        const int error = errno;
        close(descriptor);
        discard();
        errno = error;
    }
}

OutputTarget::~OutputTarget() {
    if (stream_ != nullptr && stream_ != stdout) {
        std::fclose(stream_);
    }
    discard();
}

void OutputTarget::discard() {
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        temporary_.clear();
    }
}

void OutputTarget::commit() {
    // A write that already failed left errno telling why (as the device or disk being full).
    const int earlier = std::ferror(stream_) ? errno : 0;
    errno = 0;
    const bool flushed = std::fflush(stream_) == 0 && !std::ferror(stream_);
    int error = errno != 0 ? errno : (earlier != 0 ? earlier : EIO);
    bool written = flushed;
    // Closing can reveal a write error that flushing did not. Clearing stream_ keeps the
    // destructor from closing it again.
    if (stream_ != stdout) {
        const bool closed = std::fclose(stream_) == 0;
        if (!closed && written) {
            error = errno;
        }
        written = written && closed;
        stream_ = nullptr;
    }
    if (written && !temporary_.empty()) {
        written = std::rename(temporary_.c_str(), path_.c_str()) == 0;
        error = errno;
        if (written) {
            // The temporary name no longer exists, so discard() must not unlink it later.
            temporary_.clear();
        }
    }
    if (!written) {
        discard();
        if (shownPath_ == "-") {
            throw std::system_error(error, std::generic_category(), "cannot write standard output");
        }
        throwError(error, "cannot write", shownPath_);
    }
}

} // namespace torv_tool
