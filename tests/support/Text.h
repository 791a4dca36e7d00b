#pragma once
// Looking for words in what a test read back: a program's output, a log.

#include <algorithm>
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
