/*
 * Reduces a directory tree to one 64-bit FNV-1a value and converts such values to and from text.
 * HashDirectory first collects and sorts relative file names, then feeds names and contents
 * through one running hash, so a renamed, added or edited file changes the input. Hex64 and
 * ParseHex64 agree on exactly 16 lowercase digits.
 */
#include "platform/ContentHash.h"

#include "platform/FileRead.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// No content file comes near this; it only bounds what a stray file could make us read.
constexpr size_t kMaxHashedFileBytes = 256u * 1024u * 1024u;

// Looks at every path component, so "a/.git/x" is hidden through its folder. It must get the path
// relative to the root, or a dot folder above the root would hide everything.
bool Hidden(const fs::path& relative)
{
    for (const fs::path& part : relative)
        if (!part.empty() && part.native()[0] == '.' && part != "." && part != "..")
            return true;
    return false;
}
}   // namespace

bool HashDirectory(const std::string& dir, uint64_t& hash, std::string& error)
{
    std::error_code ec;
    std::vector<std::string> files;
    fs::recursive_directory_iterator it(dir, fs::directory_options::follow_directory_symlink, ec);
    if (ec)
    {
        error = "cannot read " + dir + ": " + ec.message();
        return false;
    }
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec))
    {
        if (ec)
        {
            error = "cannot read " + dir + ": " + ec.message();
            return false;
        }
        const fs::path relative = it->path().lexically_relative(dir);
        if (Hidden(relative) || !it->is_regular_file(ec))
            continue;
        files.push_back(relative.generic_string());
    }
    // A failed increment turns the iterator into the end one, so the loop stops as if finished;
    // without this check a partial listing would be hashed.
    if (ec)
    {
        error = "cannot read " + dir + ": " + ec.message();
        return false;
    }
    // Directory order is unspecified and the hash depends on order.
    std::sort(files.begin(), files.end());

    uint64_t h = kFnv1aOffset;
    for (const std::string& name : files)
    {
        std::string bytes, problem;
        if (ReadRegularFile((fs::path(dir) / name).string(), kMaxHashedFileBytes, bytes, problem) !=
            FileReadStatus::Read)
        {
            error = "cannot read " + (fs::path(dir) / name).string() + ": " + problem;
            return false;
        }
        // The NUL ends the name and the length the bytes, so no two file sets run together.
        h = Fnv1a64(name, h);
        // The explicit length is needed: as a C string this literal is empty.
        h = Fnv1a64(std::string_view("\0", 1), h);
        h = Fnv1a64(std::to_string(bytes.size()) + ":", h);
        h = Fnv1a64(bytes, h);
    }
    // Written only on success; failures leave the caller's value alone.
    hash = h;
    return true;
}

std::string Hex64(uint64_t value)
{
    char text[17];
    // Fills from the right, lowest four bits first; 255 becomes fourteen zeros and "ff".
    for (int i = 15; i >= 0; --i, value >>= 4)
        text[i] = "0123456789abcdef"[value & 15u];
    text[16] = '\0';
    return text;
}

bool ParseHex64(std::string_view text, uint64_t& value)
{
    // from_chars alone would also take uppercase and shorter text.
    if (text.size() != 16 ||
        !std::all_of(text.begin(), text.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        return false;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return ec == std::errc() && ptr == text.data() + text.size();
}
