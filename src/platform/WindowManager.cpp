#include "platform/WindowManager.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#endif

// An EWMH window manager names itself on the root window (_NET_SUPPORTING_WM_CHECK): that is what
// is looked for.
bool WindowManagerKeepsFullscreen(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return true;   // another platform: its full screen is the system's own
    // SDL has loaded libX11 already; its functions are looked up there rather than linked, so the
    // game loads nothing of X11 that SDL does not.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (x11 == nullptr)
        return true;
    using InternAtom = Atom (*)(Display*, const char*, Bool);
    using GetProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                                unsigned long*, unsigned char**);
    using Free = int (*)(void*);
    const auto internAtom = reinterpret_cast<InternAtom>(dlsym(x11, "XInternAtom"));
    const auto getProperty = reinterpret_cast<GetProperty>(dlsym(x11, "XGetWindowProperty"));
    const auto free = reinterpret_cast<Free>(dlsym(x11, "XFree"));
    bool found = true;
    if (internAtom && getProperty && free)
    {
        Display* display = info.info.x11.display;
        const Atom check = internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* value = nullptr;
        found = check != None &&
                getProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                            &format, &items, &after, &value) == Success &&
                items == 1;
        if (value)
            free(value);
    }
    dlclose(x11);
    return found;
#else
    (void)window;
    return true;
#endif
}
