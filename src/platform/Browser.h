#pragma once
// Opening an address in the system's web browser.
//
// Only http and https addresses are opened, by starting `xdg-open` with the address as its one
// argument (an argument vector, never a shell line, so nothing in the address is interpreted).
// The call does not wait for the browser. Headless runs and tests switch the browser off: the
// address is then only logged.

#include <atomic>
#include <memory>
#include <string>

// What became of an address handed to the browser.
enum class BrowserOutcome
{
    Pending,   // xdg-open is still running (some wait for the browser they started)
    Opened,    // xdg-open finished cleanly, or the browser is switched off and the address logged
    Failed     // refused, xdg-open could not be started, or it found no browser to start
};

// Watches one launch; cheap to copy, and asked from the caller's thread while xdg-open runs.
class BrowserLaunch
{
public:
    BrowserLaunch();
    explicit BrowserLaunch(BrowserOutcome outcome);
    BrowserOutcome Outcome() const { return state->load(); }

private:
    friend BrowserLaunch LaunchBrowser(const std::string& url);
    std::shared_ptr<std::atomic<BrowserOutcome>> state;
};

// Hands the address to xdg-open and follows it: a failure that comes only when xdg-open exits (no
// browser installed, say) turns the outcome to Failed later, with a log line.
BrowserLaunch LaunchBrowser(const std::string& url);

// False (and a log line) when the address is refused or xdg-open cannot be started; true when
// it was handed to xdg-open, or logged because the browser is switched off.
bool OpenInBrowser(const std::string& url);

void SetBrowserDisabled(bool disabled);
bool BrowserDisabled();
