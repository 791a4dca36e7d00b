/*
 * Puts the game's privacy statement on screen, either directly or as the fallback for a web
 * address that would not open. OpenPolicy chooses between the two. A launch that did not fail at
 * once is kept in launch and launchedUrl, and OnFrame polls it until it settles. Show fills the
 * widgets from the loaded PrivacyText on every opening and activates the screen last.
 */
#include "services/PrivacyStatement.h"

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Store.h"
#include "platform/UI.h"

#include <filesystem>

void PrivacyText::Fields(FieldVisitor& v)
{
    v.Field("title", title);
    v.Field("paragraphs", paragraphs);
}

PrivacyText* FindPrivacyText()
{
    return TheResources().Find<PrivacyText>(PrivacyText::kResourceName);
}

std::string StatementBody(const PrivacyText& text, const std::string& dataDirectory)
{
    const std::string placeholder = PrivacyText::kDataDirectory;
    std::string body;
    for (const std::string& paragraph : text.paragraphs)
    {
        std::string shown = paragraph;
        // The search resumes behind the inserted directory, so a directory that itself contains
        // the placeholder is not replaced again and the loop ends.
        for (size_t at = shown.find(placeholder); at != std::string::npos;
             at = shown.find(placeholder, at + dataDirectory.size()))
            shown.replace(at, placeholder.size(), dataDirectory);
        // The separator depends on the body so far, not on the paragraph's index: "A", "B" gives
        // A, a blank line, B, and empty paragraphs at the start add nothing.
        body += (body.empty() ? "" : "\n\n") + shown;
    }
    return body;
}

std::string BrowserFailedNotice(const std::string& url)
{
    return "The privacy policy could not be opened in a web browser. Its address is " + url +
           ". The game's own statement follows.";
}

namespace
{
// Where the running game keeps its files: the directory of its progress file.
std::string DataDirectory()
{
    const std::string& path = TheStore().Path();
    if (path.empty())
        return "the game's data directory";
    return std::filesystem::path(path).parent_path().string();
}

void SetShown(Component* widget, bool shown)
{
    if (IsLive(widget))
        widget->gameObject().SetActive(shown);
}
}   // namespace

void PrivacyStatement::Fields(FieldVisitor& v)
{
    v.Field("screen", screen);
    v.Field("titleText", titleText);
    v.Field("noticeText", noticeText);
    v.Field("bodyText", bodyText);
    v.Field("closeButton", closeButton);
}

void PrivacyStatement::OnFrame()
{
    if (launch && launch->Outcome() != BrowserOutcome::Pending)
    {
        const bool failed = launch->Outcome() == BrowserOutcome::Failed;
        // Forgetting the launch first makes its outcome count once; otherwise a failure would
        // reopen the statement every frame after the player closed it.
        launch.reset();
        if (failed)
            Show(BrowserFailedNotice(launchedUrl));
        // Escape is not looked at in this frame, so a press cannot close a statement that has only
        // just come up.
        return;
    }
    // Escape belongs to the statement while it is up; the screen below does not see it, being
    // covered (the key controls only press what a pointer could reach).
    if (const Input* input = TheInput(); IsShown() && input && input->KeyDown(Key::Escape))
        Close();
}

void PrivacyStatement::OpenPolicy(const std::string& url)
{
    if (url.empty())
    {
        Show();
        return;
    }
    const BrowserLaunch started = LaunchBrowser(url);
    if (started.Outcome() == BrowserOutcome::Failed)
    {
        Show(BrowserFailedNotice(url));
        return;
    }
    // xdg-open may still find no browser; OnFrame hears of it.
    launch = started;
    // The notice is built in a later frame, which needs the address then.
    launchedUrl = url;
}

void PrivacyStatement::Show(const std::string& notice)
{
    if (!IsLive(screen))
    {
        LogError("PrivacyStatement: screen is not set, so the privacy statement cannot be shown");
        return;
    }
    // Without a loaded text the screen still opens, with whatever the title and body widgets
    // already hold.
    if (const PrivacyText* text = FindPrivacyText())
    {
        if (IsLive(titleText))
            titleText->text = text->title;
        if (IsLive(bodyText))
            bodyText->text = StatementBody(*text, DataDirectory());
    }
    else
        LogError("PrivacyStatement: no privacy statement is loaded");
    if (IsLive(noticeText))
    {
        // An empty notice also overwrites the line left by an earlier failed launch.
        noticeText->text = notice;
        SetShown(noticeText, !notice.empty());
    }
    screen->SetActive(true);
}

void PrivacyStatement::Close()
{
    if (IsLive(screen))
        screen->SetActive(false);
}

bool PrivacyStatement::IsShown() const
{
    // A screen under an inactive parent does not count as shown, so OnFrame leaves Escape alone
    // then.
    return IsLive(screen) && screen->ActiveInHierarchy();
}

void OpenPrivacyPolicy(PrivacyStatement* statement, const std::string& url)
{
    if (IsLive(statement))
        statement->OpenPolicy(url);
    else if (url.empty())
        LogWarning("no privacy statement screen here and no privacy-policy address to open");
    else
        OpenInBrowser(url);
}
