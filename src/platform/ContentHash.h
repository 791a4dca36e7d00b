#pragma once
// 64-bit FNV-1a, written here from its published definition (offset basis and prime): a quick,
// stable fingerprint of bytes. Not a defence against someone forging a file on purpose; it tells
// a damaged or different file from the one that was written, which is all it is used for.

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr uint64_t kFnv1aOffset = 14695981039346656037ULL;
inline constexpr uint64_t kFnv1aPrime = 1099511628211ULL;

// The hash of `bytes` continued from `hash` (start from kFnv1aOffset).
constexpr uint64_t Fnv1a64(std::string_view bytes, uint64_t hash = kFnv1aOffset)
{
    for (const char c : bytes)
    {
        hash ^= static_cast<uint8_t>(c);
        hash *= kFnv1aPrime;
    }
    return hash;
}

// The fingerprint of every regular file under `dir` (names starting with "." left out, as
// nothing reads them): their paths relative to `dir`, in sorted order, each followed by its length
// and its bytes, so that a renamed, moved, added, removed or changed file changes it. False, with
// the reason, when the directory or one of its files cannot be read.
bool HashDirectory(const std::string& dir, uint64_t& hash, std::string& error);

// Sixteen lower-case hex digits, and back (false for anything else).
std::string Hex64(uint64_t value);
bool ParseHex64(std::string_view text, uint64_t& value);
