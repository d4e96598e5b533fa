#include "tools/rescomp/rescomp_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads the whole of the regular file open as `fd` into `bytes`; the reason
// it cannot, or an empty text. Every failure is seen: a stream would take a
// folder whose reads fail for a file with no content.
std::string read_regular(int fd, std::string& bytes)
{
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return std::strerror(errno);
    if (S_ISDIR(st.st_mode))
        return std::strerror(EISDIR);
    if (!S_ISREG(st.st_mode))
        return "not a regular file";
    char chunk[65536];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::strerror(errno);
        if (n == 0)
            return "";
        if (bytes.size() + size_t(n) > kMaxInputBytes)
            return "larger than " + std::to_string(kMaxInputBytes >> 20) + " MB";
        bytes.append(chunk, size_t(n));
    }
}

} // namespace

bool read_whole_file(const std::string& path, std::string& bytes, std::string& reason)
{
    // Not blocking, so that naming a pipe cannot hang the build.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    std::string content;
    reason = read_regular(fd, content);
    close(fd);
    if (!reason.empty())
        return false;
    bytes = std::move(content);
    return true;
}
