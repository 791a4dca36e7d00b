#include "platform/FileRead.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "it is a directory, not a file";
    if (S_ISFIFO(mode))
        return "it is a named pipe (FIFO), not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device, not a regular file";
    if (S_ISSOCK(mode))
        return "it is a socket, not a regular file";
    return "it is not a regular file";
}

std::string TooLargeProblem(const std::string& size, size_t maxBytes)
{
    return "it holds " + size + " bytes; a file may have at most " + std::to_string(maxBytes);
}

// Closes the descriptor however the read ends.
struct Descriptor
{
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};
}   // namespace

FileReadStatus ReadRegularFile(const std::string& path, size_t maxBytes, std::string& text,
                               std::string& problem)
{
    // Non-blocking, so that opening a named pipe with no writer returns at once instead of
    // waiting for one; the kind of file is then judged on what was opened, not on a name that
    // could change in between.
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0)
    {
        problem = std::strerror(errno);
        return FileReadStatus::CannotOpen;
    }
    struct stat info = {};
    if (::fstat(file.fd, &info) != 0)
    {
        problem = std::strerror(errno);
        return FileReadStatus::CannotOpen;
    }
    if (!S_ISREG(info.st_mode))
    {
        problem = KindOf(info.st_mode);
        return FileReadStatus::NotAFile;
    }
    if (static_cast<unsigned long long>(info.st_size) > maxBytes)
    {
        problem = TooLargeProblem(std::to_string(info.st_size), maxBytes);
        return FileReadStatus::TooLarge;
    }

    // The file may grow while it is read: one byte past the limit is enough to know.
    std::string read;
    read.reserve(static_cast<size_t>(info.st_size));
    char chunk[16 * 1024];
    while (read.size() <= maxBytes)
    {
        const ssize_t n = ::read(file.fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            problem = std::strerror(errno);
            return FileReadStatus::CannotOpen;
        }
        if (n == 0)
            break;
        read.append(chunk, static_cast<size_t>(n));
    }
    if (read.size() > maxBytes)
    {
        problem = TooLargeProblem("more than " + std::to_string(maxBytes), maxBytes);
        return FileReadStatus::TooLarge;
    }
    text = std::move(read);
    return FileReadStatus::Read;
}
