#pragma once
// Opening an address in the system's web browser.
//
// Only http and https addresses are opened, by starting `xdg-open` with the address as its one
// argument (an argument vector, never a shell line, so nothing in the address is interpreted).
// The call does not wait for the browser. Headless runs and tests switch the browser off: the
// address is then only logged.

#include <string>

// False (and a log line) when the address is refused or xdg-open cannot be started; true when
// it was handed to xdg-open, or logged because the browser is switched off.
bool OpenInBrowser(const std::string& url);

void SetBrowserDisabled(bool disabled);
bool BrowserDisabled();
