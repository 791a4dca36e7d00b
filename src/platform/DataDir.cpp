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
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(path, ec);
    std::error_code statusError;
    if (fs::is_directory(path, statusError))
        return true;
    // Said in the words of what is there: a link to nowhere, a loop of links, a file.
    std::error_code linkError;
    if (fs::is_symlink(fs::symlink_status(path, linkError)) && !fs::exists(path, statusError) && !statusError)
    {
        std::error_code targetError;
        error = "is a symbolic link to " + fs::read_symlink(path, targetError).string() +
                ", which does not exist";
    }
    else if (statusError)
        error = statusError.message();
    else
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
