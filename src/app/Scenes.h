#pragma once
// The build list of the game: which scenes exist, in which order, and the code that lays out
// each of them.

#include "platform/Engine.h"

#include <vector>

// Index 0 is the consent scene; "Menu" is the menu scene. The scenes are placeholders for now:
// each shows a title and one button (see PlaceholderScreen), so that scripts and the command
// line have something to act on until the real scene builders arrive.
std::vector<SceneDef> BuildList();

class Text;
class Button;

// The widgets of a placeholder screen, reachable by scripts as placeholderUI.title and
// placeholderUI.button.
struct PlaceholderPanel
{
    Text* title = nullptr;
    Button* button = nullptr;
    void Fields(FieldVisitor& v);
};

class PlaceholderScreen : public ComponentOf<PlaceholderScreen>
{
public:
    static constexpr const char* kKindName = "PlaceholderScreen";
    PlaceholderPanel placeholderUI;
    void Fields(FieldVisitor& v) override;
};
