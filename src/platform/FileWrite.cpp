#include "platform/FileWrite.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string Problem(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

// write() may take fewer bytes than asked (a signal, a full disk); the rest follows until all are
// down or it fails.
bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Where the file's last whole line ends: its size when it ends in '\n' (or is empty), else just
// after the last '\n' before a torn tail, read back from the end a block at a time.
off_t EndOfWholeLines(int fd, off_t size)
{
    char block[4096];
    off_t end = size;
    while (end > 0)
    {
        const off_t start = end > off_t(sizeof block) ? end - off_t(sizeof block) : 0;
        const ssize_t n = ::pread(fd, block, size_t(end - start), start);
        if (n <= 0)
            return size;   // unreadable: leave the file as it is
        for (ssize_t i = n - 1; i >= 0; --i)
            if (block[i] == '\n')
                return start + i + 1;
        end = start;
    }
    return 0;
}
}   // namespace

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error)
{
    const std::string temporary = path + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        error = Problem("cannot create " + temporary);
        return false;
    }
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    if (!written)
        error = Problem("cannot write " + temporary);
    if (::close(fd) != 0 && written)
    {
        error = Problem("cannot write " + temporary);
        ::unlink(temporary.c_str());
        return false;
    }
    if (!written)
    {
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0)
    {
        error = Problem("cannot replace " + path);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool AppendWholeLines(const std::string& path, const std::string& header, const std::string& lines,
                      std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        error = Problem("cannot open " + path);
        return false;
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        error = "cannot append to " + path + ": not a regular file";
        ::close(fd);
        return false;
    }
    off_t size = st.st_size;
    if (const off_t whole = EndOfWholeLines(fd, size); whole != size && ::ftruncate(fd, whole) == 0)
        size = whole;
    const bool written = WriteAll(fd, size == 0 ? header + lines : lines);
    if (!written)
        error = Problem("cannot append to " + path);
    ::close(fd);
    return written;
}

std::FILE* OpenOutput(const std::string& path)
{
    return path == "-" ? stdout : std::fopen(path.c_str(), "wb");
}

void CloseOutput(std::FILE* output)
{
    if (output == stdout)
        std::fflush(stdout);
    else if (output)
        std::fclose(output);
}
