#pragma once

#include <cerrno>
#include <cstddef>
#include <unistd.h>

// Writing that a signal handler may do: write(2) alone, again after an interruption,
// until every byte is out. Answers false at the first error (errno says which).
namespace SignalSafeWrite {

inline bool writeFully(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace SignalSafeWrite
