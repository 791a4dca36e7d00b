// Scripts are files a person writes by hand, so the parser must refuse anything malformed with a
// message naming the line, and accept nothing it cannot describe. The widget-path and key-name
// readers are fed each line on their own as well.
#include "platform/Script.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace
{
void Require(bool condition)
{
    if (!condition)
        std::abort();
}

int CountLines(const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    int count = 0;
    while (std::getline(lines, line))
        ++count;
    return count;
}
}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    Script script;
    std::string error;
    if (ParseScript(text, "fuzz.script", script, error))
    {
        const int lines = CountLines(text);
        int previous = 0;
        for (const ScriptCommand& c : script.commands)
        {
            Require(c.line > previous && c.line <= lines);
            previous = c.line;
            Require(!c.source.empty());
            Require(c.seconds >= 0.0);
            if (c.op == ScriptOp::WaitScene || c.op == ScriptOp::WaitVisible)
                Require(c.seconds > 0.0);
            if (c.op == ScriptOp::Click || c.op == ScriptOp::Type || c.op == ScriptOp::ExpectText)
                Require(!c.path.steps.empty());
        }
    }
    else
        Require(error.rfind("script fuzz.script line ", 0) == 0);

    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        WidgetPath path;
        std::string why;
        if (ParseWidgetPath(line, path, why))
        {
            Require(!path.steps.empty());
            for (const WidgetPathStep& step : path.steps)
                Require(!step.name.empty() && step.index >= -1);
        }
        else
            Require(!why.empty());
        Key key;
        ParseKeyName(line, key);
    }
    return 0;
}
