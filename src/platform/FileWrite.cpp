#include "platform/FileWrite.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string Why()
{
    return std::strerror(errno);
}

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
}   // namespace

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error)
{
    const std::filesystem::path target(path);
    const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
    // mkstemp makes a name nobody else has, so two writers never share a temporary file.
    std::string temp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
    {
        error = "cannot create a temporary file in " + dir.string() + ": " + Why();
        return false;
    }
    // Readable like any other file the game writes (mkstemp makes it 0600).
    ::fchmod(fd, 0644);
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const std::string writeError = written ? "" : Why();
    const bool closed = ::close(fd) == 0;
    if (!written || !closed)
    {
        error = "cannot write " + temp + ": " + (written ? Why() : writeError);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0)
    {
        error = "cannot rename " + temp + " to " + path + ": " + Why();
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the directory.
    if (const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY); dirFd >= 0)
    {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}
