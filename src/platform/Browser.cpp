#include "platform/Browser.h"

#include "platform/Http.h"
#include "platform/Log.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace
{
std::atomic<bool> gDisabled{false};

// xdg-open may stay until the browser it started exits; a thread of its own collects it so the
// game neither waits for it nor leaves a zombie behind.
void ReapLater(pid_t pid)
{
    try
    {
        std::thread(
            [pid]
            {
                int status = 0;
                while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
                {
                }
            })
            .detach();
    }
    catch (const std::exception&)
    {
        // No thread to spare: the child is left for the process to collect at exit.
    }
}
}   // namespace

void SetBrowserDisabled(bool disabled)
{
    gDisabled = disabled;
}

bool BrowserDisabled()
{
    return gDisabled;
}

bool OpenInBrowser(const std::string& url)
{
    if (!IsWebAddress(url))
    {
        LogWarning("browser: refused to open \"" + url + "\": only http and https addresses are opened");
        return false;
    }
    if (gDisabled)
    {
        Log("browser: switched off; would open " + url);
        return true;
    }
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
        return false;
    }
    ReapLater(pid);
    Log("browser: opening " + url);
    return true;
}
