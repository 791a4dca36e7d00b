#include "platform/DataDir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace
{
std::string HomeDir()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    // A service started without a login environment still has an entry in the password database.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir)
        return pw->pw_dir;
    return "";
}
}   // namespace

std::string DefaultDataDir()
{
    // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return (std::filesystem::path(xdg) / "dragstrip").string();
    const std::string home = HomeDir();
    if (home.empty())
        return "";
    return (std::filesystem::path(home) / ".local" / "share" / "dragstrip").string();
}

bool EnsureDirectory(const std::string& path, std::string& error)
{
    if (path.empty())
    {
        error = "no directory given";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (std::filesystem::is_directory(path))
        return true;
    error = ec ? ec.message() : "exists and is not a directory";
    return false;
}

std::string MakeFreshDirectory(const std::string& prefix, std::string& error)
{
    std::error_code ec;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(ec);
    if (ec)
    {
        error = "no temporary directory: " + ec.message();
        return "";
    }
    // mkdtemp makes the directory with a name nobody else holds, so two runs never share one.
    std::string pattern = (temporary / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
    {
        error = pattern + ": " + std::strerror(errno);
        return "";
    }
    return pattern;
}
