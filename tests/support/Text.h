#pragma once
// Looking for words in what a test read back: a program's output, a log.

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// How many of the lines hold `part`.
inline int CountLinesWith(const std::vector<std::string>& lines, const std::string& part)
{
    return int(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return Contains(l, part); }));
}

// The text's lines, without their line ends.
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
