#pragma once
// The game's own privacy statement, shown inside the game.
//
// The words are content (assets/privacy.json, loaded as the data asset "PrivacyStatement"); the
// screen is a copy of the template "Privacy Statement" that the consent scene and the garage
// carry. The privacy buttons of the consent dialog and of the garage's header go through
// OpenPolicy: with no privacy-policy address in the build settings (the shipped default) they
// show this statement; with one they hand it to the browser, and when the browser cannot be
// started, or finds nothing to open it with, the statement comes up with a line saying so.
//
// The screen closes with its close button and with Escape. It covers the screen below it, so a
// press or a key meant for that screen does not reach it while the statement is up.

#include "platform/Browser.h"
#include "platform/Object.h"
#include "platform/Resources.h"

#include <optional>
#include <string>
#include <vector>

class Button;
class Text;

// The statement's words. A paragraph may name the data directory as {dataDirectory}: the screen
// puts the directory of the running game's progress file there.
class PrivacyText : public Asset
{
public:
    static constexpr const char* kResourceName = "PrivacyStatement";
    static constexpr const char* kDataDirectory = "{dataDirectory}";

    std::string title;
    std::vector<std::string> paragraphs;

    void Fields(FieldVisitor& v);
};

// The loaded statement, or null before it was loaded.
PrivacyText* FindPrivacyText();

// The body of the statement as shown: paragraphs one blank line apart, the data directory put in.
std::string StatementBody(const PrivacyText& text, const std::string& dataDirectory);

// The line above the statement when a configured address could not be opened.
std::string BrowserFailedNotice(const std::string& url);

class PrivacyStatement : public ComponentOf<PrivacyStatement>
{
public:
    static constexpr const char* kKindName = "PrivacyStatement";

    // Designer fields.
    GameObject* screen = nullptr;   // what Show shows: backdrop, card, texts, close button
    Text* titleText = nullptr;
    Text* noticeText = nullptr;   // optional; hidden unless there is something to say
    Text* bodyText = nullptr;
    Button* closeButton = nullptr;

    void Fields(FieldVisitor& v) override;
    // Escape closes the screen; a browser that failed after the launch brings the statement up.
    void OnFrame() override;

    // What a privacy button does with the build's privacy-policy address.
    void OpenPolicy(const std::string& url);
    // Shows the statement, with `notice` above it when not empty.
    void Show(const std::string& notice = {});
    void Close();
    bool IsShown() const;

private:
    std::optional<BrowserLaunch> launch;   // the last address handed to the browser, while followed
    std::string launchedUrl;
};

// What a privacy button does: the statement's OpenPolicy, or, where no statement screen is placed,
// the browser alone (an empty address then only logs that there is nothing to open).
void OpenPrivacyPolicy(PrivacyStatement* statement, const std::string& url);
