#pragma once
// What the program's host differs in, for the few callers that must ask: the desktop, or the
// page of the browser build.

// False in the browser build, which runs on the page's one thread: work that the desktop hands
// to a thread of its own is done in place there.
bool HostHasThreads();

// Written files reach lasting storage: nothing to do on the desktop, where the file system is
// the disk. In the browser the file system lives in memory, and the page copies the saved
// progress into the browser's IndexedDB (in the background; a copy asked for while one runs
// follows it).
void PersistSavedFiles();
