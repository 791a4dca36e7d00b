// What the browser build's page may ask of the running game: the scene on screen, the saved
// progress, and where a widget is drawn. The page's script offers them to whoever drives the
// page (the web test touches widgets where they are drawn, as a player would, and reads the
// progress back after a reload); nothing here changes the game.
#ifdef __EMSCRIPTEN__

#include "platform/Engine.h"
#include "platform/Script.h"
#include "platform/ScriptDriver.h"
#include "platform/Store.h"
#include "platform/UI.h"
#include "platform/UIRenderer.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace
{
// The answer lives until the next call: the page copies it at once.
const char* Answer(std::string text)
{
    static std::string answer;
    answer = std::move(text);
    return answer.c_str();
}
}   // namespace

// The active scene's name; "" before the first scene is loaded.
extern "C" EMSCRIPTEN_KEEPALIVE const char* dragstrip_page_scene()
{
    return Answer(HasWorld() ? TheWorld().ActiveSceneName() : std::string());
}

// The whole store as JSON, as --dump-store writes it; "" before the store is open.
extern "C" EMSCRIPTEN_KEEPALIVE const char* dragstrip_page_store()
{
    return Answer(HasWorld() && TheWorld().store ? TheStore().DumpJson() : std::string());
}

// Where the widget a script's path names is drawn on a drawable of the given size, in its pixels,
// with the text it shows when it is a label or a text field, as JSON: {"x", "y", "width",
// "height", "text"}; "" when the path names nothing shown.
extern "C" EMSCRIPTEN_KEEPALIVE const char* dragstrip_page_widget(const char* pathText, int drawableWidth,
                                                                  int drawableHeight)
{
    WidgetPath path;
    std::string error;
    if (!HasWorld() || !ParseWidgetPath(pathText, path, error))
        return Answer("");
    const WidgetTarget target = ResolveWidgetPath(TheWorld(), path);
    Rect box;
    if (!target.Found() || !target.object->ActiveInHierarchy() || !UIScreenRect(*target.object, box))
        return Answer("");
    const Rect pixels = CanvasFit::For({drawableWidth, drawableHeight}).ToPixelRect(box);
    nlohmann::json answer = {
        {"x", pixels.x}, {"y", pixels.y}, {"width", pixels.width}, {"height", pixels.height}};
    if (const Text* label = dynamic_cast<const Text*>(target.component))
        answer["text"] = label->text;
    else if (const InputField* field = dynamic_cast<const InputField*>(target.component))
        answer["text"] = field->text;
    return Answer(answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

#endif
