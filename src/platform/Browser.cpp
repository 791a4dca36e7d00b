#include "platform/Browser.h"

#include "platform/Http.h"
#include "platform/Log.h"

#include <atomic>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <cerrno>
#include <cstring>
#include <exception>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;
#endif

namespace
{
std::atomic<bool> gDisabled{false};

#ifdef __EMSCRIPTEN__
// In the browser the address opens in a new tab that cannot reach back into the game's page.
// A blocked pop-up is the one failure the page can see.
EM_JS(int, OpenInNewTab, (const char* url), {
    const opened = window.open(UTF8ToString(url), "_blank");
    if (!opened)
        return 0;
    opened.opener = null;
    return 1;
});
#else

// xdg-open may stay until the browser it started exits; a thread of its own collects it so the
// game neither waits for it nor leaves a zombie behind, and tells how it ended: xdg-open exits
// with a failure when it finds no browser for the address.
void ReapLater(pid_t pid, std::shared_ptr<std::atomic<BrowserOutcome>> outcome, std::string url)
{
    try
    {
        std::thread(
            [pid, outcome, url]
            {
                int status = 0;
                pid_t reaped = -1;
                while ((reaped = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR)
                {
                }
                const bool clean = reaped == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
                if (!clean)
                    LogWarning("browser: xdg-open could not open " + url +
                               (reaped == pid && WIFEXITED(status)
                                    ? " (exit status " + std::to_string(WEXITSTATUS(status)) + ")"
                                    : std::string()));
                outcome->store(clean ? BrowserOutcome::Opened : BrowserOutcome::Failed);
            })
            .detach();
    }
    catch (const std::exception&)
    {
        // No thread to spare: the child is left for the process to collect at exit, and the
        // launch counts as opened, as far as anyone can tell.
        outcome->store(BrowserOutcome::Opened);
    }
}
#endif
}   // namespace

void SetBrowserDisabled(bool disabled)
{
    gDisabled = disabled;
}

bool BrowserDisabled()
{
    return gDisabled;
}

BrowserLaunch::BrowserLaunch() : BrowserLaunch(BrowserOutcome::Pending) {}

BrowserLaunch::BrowserLaunch(BrowserOutcome outcome)
    : state(std::make_shared<std::atomic<BrowserOutcome>>(outcome))
{
}

bool OpenInBrowser(const std::string& url)
{
    return LaunchBrowser(url).Outcome() != BrowserOutcome::Failed;
}

BrowserLaunch LaunchBrowser(const std::string& url)
{
    if (!IsWebAddress(url))
    {
        LogWarning("browser: refused to open \"" + url + "\": only http and https addresses are opened");
        return BrowserLaunch(BrowserOutcome::Failed);
    }
    if (gDisabled)
    {
        Log("browser: switched off; would open " + url);
        return BrowserLaunch(BrowserOutcome::Opened);
    }
#ifdef __EMSCRIPTEN__
    if (!OpenInNewTab(url.c_str()))
    {
        LogWarning("browser: the page may not open a new tab for " + url + " (a pop-up blocker?)");
        return BrowserLaunch(BrowserOutcome::Failed);
    }
    Log("browser: opened " + url + " in a new tab");
    return BrowserLaunch(BrowserOutcome::Opened);
#else
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    // The browser must not inherit the game's open files (the progress database, the log).
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
    {
        LogWarning("browser: could not start xdg-open: " + std::string(std::strerror(error)));
        return BrowserLaunch(BrowserOutcome::Failed);
    }
    Log("browser: opening " + url);
    BrowserLaunch launch;
    ReapLater(pid, launch.state, url);
    return launch;
#endif
}
