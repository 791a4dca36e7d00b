/*
 * Moves whole files between disk and strings in binary mode and makes uniquely named directories;
 * a ScratchDir ties such a directory to an object's lifetime.
 */
#include "support/Files.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::filesystem::path MakeScratchDir(const std::string& prefix, const std::filesystem::path& parent)
{
    // mkdtemp overwrites the six X characters in place, so it needs a writable string; the path
    // returned is read from that string afterwards.
    std::string pattern = (parent / (prefix + "-XXXXXX")).string();
    return mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}

namespace
{
// Turns the empty path into an exception, so the const member can be set in the initializer list
// and no ScratchDir exists without a directory.
std::filesystem::path MadeScratchDir(const std::string& prefix, const std::filesystem::path& parent)
{
    std::filesystem::path made = MakeScratchDir(prefix, parent);
    if (made.empty())
        throw std::runtime_error("cannot make a directory " + prefix + "-XXXXXX in " + parent.string());
    return made;
}
}   // namespace

ScratchDir::ScratchDir(const std::string& prefix, const std::filesystem::path& parent)
    : path(MadeScratchDir(prefix, parent))
{
}

ScratchDir::~ScratchDir()
{
    // With an error_code these calls report failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
    std::filesystem::remove_all(path, ec);
}
