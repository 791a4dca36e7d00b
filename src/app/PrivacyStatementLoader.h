#pragma once
// The game's privacy statement (assets/privacy.json): the words its privacy screen shows when the
// build names no privacy-policy page, or when the page cannot be opened.
//
// The file is the record written out:
//   {"title": "Your privacy in this game",
//    "paragraphs": ["What the game keeps ...", "Where: {dataDirectory} ...", ...]}
// Both fields are required; "{dataDirectory}" is replaced on screen by the directory the running
// game keeps its files in. Problems are ContentErrors naming the file, the entry ("PrivacyText"
// or "paragraphs[2]") and the field.

#include "platform/Content.h"

#include <cstddef>
#include <string>

class PrivacyText;

namespace PrivacyStatementLoader
{
// Under the assets directory.
inline constexpr const char* kFile = "privacy.json";
// The screen does not scroll: a statement longer than this would run off its card.
inline constexpr size_t kMaxCharacters = 1100;

bool ReadText(const std::string& text, const std::string& file, PrivacyText& out, ContentErrors& errors);

// The rules a read statement must keep: a title, at least one paragraph, no empty paragraph, and
// no more than kMaxCharacters in all.
void Validate(const std::string& file, const PrivacyText& statement, ContentErrors& errors);

// Reads and validates the file; a statement that passes becomes the registered
// "PrivacyStatement" (an object already registered keeps its identity). A refused file changes
// nothing.
bool Load(const std::string& file, ContentErrors& errors);
}   // namespace PrivacyStatementLoader
