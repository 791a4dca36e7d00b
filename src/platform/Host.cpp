#include "platform/Host.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

namespace
{
// The page's script (web/site/dragstrip-page.js) keeps the saved files in IndexedDB.
EM_JS(void, AskPageToPersist, (), {
    if (Module.persistSavedFiles)
        Module.persistSavedFiles();
});
}   // namespace

bool HostHasThreads()
{
    return false;
}

void PersistSavedFiles()
{
    AskPageToPersist();
}
#else
bool HostHasThreads()
{
    return true;
}

void PersistSavedFiles() {}
#endif
