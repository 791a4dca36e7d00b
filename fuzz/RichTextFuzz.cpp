// Label texts come from content files, the store (the player's nickname) and number formats, so
// the tag parser must take any bytes. Beyond not crashing, it keeps its promises: runs are never
// empty, neighbouring runs differ in colour, and tags only ever remove text.
#include "platform/RichText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
void Require(bool condition)
{
    if (!condition)
        std::abort();
}
}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Color base{0.25f, 0.5f, 0.75f, 1.0f};

    const std::vector<TextRun> runs = ParseRichText(text, base);
    std::string joined;
    for (size_t i = 0; i < runs.size(); ++i)
    {
        Require(!runs[i].text.empty());
        Require(i == 0 || !(runs[i].color == runs[i - 1].color));
        joined += runs[i].text;
    }
    Require(joined.size() <= text.size());
    Require(StripRichText(text) == joined);
    // Without a '<' there is no tag: the text is one run in the base colour.
    if (text.find('<') == std::string::npos && !text.empty())
        Require(runs.size() == 1 && runs[0].text == text && runs[0].color == base);

    Color color;
    if (ParseRichTextColor(text, color))
        for (float channel : {color.r, color.g, color.b, color.a})
            Require(channel >= 0.0f && channel <= 1.0f);
    return 0;
}
