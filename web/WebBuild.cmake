# The browser build (configured with emcmake by web/build): the same sources as the desktop's
# dragstrip_core, linked for WebAssembly with WebGL 2, OpenAL over Web Audio, the IndexedDB file
# system and fetch, against the libraries web/build made from Debian's sources in
# DRAGSTRIP_WEB_PREFIX. Only the game and its site are built: the tests and benchmarks run on
# the desktop build, and the browser build is tested by tests/web/ in headless Chromium.

set(DRAGSTRIP_WEB_PREFIX "" CACHE PATH "Where web/build installed the libraries built for WebAssembly")
if(NOT DRAGSTRIP_WEB_PREFIX)
    message(FATAL_ERROR "the browser build is made by web/build, which sets DRAGSTRIP_WEB_PREFIX")
endif()

# Where the packaged files sit in the browser's file system: assets as an installed game has
# them beside its bin/ (SDL's base path there is "/"), the font where the desktop finds it.
set(DRAGSTRIP_WEB_ASSETS "/share/dragstrip")
set(DRAGSTRIP_WEB_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")

file(GLOB_RECURSE DRAGSTRIP_CORE_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/*.cpp")
list(REMOVE_ITEM DRAGSTRIP_CORE_SOURCES "${CMAKE_SOURCE_DIR}/src/app/main.cpp")

add_library(dragstrip_core STATIC ${DRAGSTRIP_CORE_SOURCES})
target_include_directories(dragstrip_core PUBLIC "${CMAKE_SOURCE_DIR}/src")
# Emscripten's libc++ keeps the coroutine library under <experimental/coroutine>; web/include
# gives it the standard name. The libraries' headers come from the web prefix only, searched
# before the system's (Emscripten's own include/SDL holds the headers of SDL 1).
target_include_directories(dragstrip_core PUBLIC
    "${CMAKE_SOURCE_DIR}/web/include"
    "${DRAGSTRIP_WEB_PREFIX}/include/SDL2"
    "${DRAGSTRIP_WEB_PREFIX}/include")
target_compile_definitions(dragstrip_core PUBLIC
    DRAGSTRIP_SOURCE_ASSETS_DIR="${DRAGSTRIP_WEB_ASSETS}"
    DRAGSTRIP_VERSION="${PROJECT_VERSION}"
    GLM_ENABLE_EXPERIMENTAL)
target_compile_options(dragstrip_core PUBLIC -fcoroutines-ts -Wno-deprecated-experimental-coroutine)

add_executable(dragstrip "${CMAKE_SOURCE_DIR}/src/app/main.cpp")
target_link_libraries(dragstrip PRIVATE dragstrip_core
    "${DRAGSTRIP_WEB_PREFIX}/lib/libSDL2_ttf.a"
    "${DRAGSTRIP_WEB_PREFIX}/lib/libfreetype.a"
    "${DRAGSTRIP_WEB_PREFIX}/lib/libSDL2.a"
    "${DRAGSTRIP_WEB_PREFIX}/lib/libsqlite3.a")
set_target_properties(dragstrip PROPERTIES OUTPUT_NAME "dragstrip" SUFFIX ".js"
                                           RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/../site")
target_link_options(dragstrip PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    # The renderer draws with WebGL 2's own features alone: no extension is switched on when the
    # context is made (each costs the page a call into the browser's graphics process, tens of
    # milliseconds in all on a software rasteriser).
    -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
    -lopenal -lidbfs.js
    # The frame loop waits for the browser's next animation frame inside Window::Swap, so the
    # loop of the desktop game runs as it is; an HTTP GET waits for its answer. Only the functions
    # that reach one of the two by direct calls are made able to wait (ASYNCIFY_IGNORE_INDIRECT):
    # made for every function, as a call through a pointer could also reach them, the module is
    # 60 % larger, slower to compile and slower to run. Neither wait is behind a virtual call
    # (main, Game::Run, Window::Swap; HttpGet's callers), and a wait reached through one would
    # stop the game with Asyncify's own message, which the browser test would show.
    -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT -sASYNCIFY_STACK_SIZE=65536
    # A file's fsync asks the page for a copy to IndexedDB and does not wait (web/fsync.js).
    "--js-library=${CMAKE_SOURCE_DIR}/web/fsync.js"
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
    # The page starts main itself, so that it hears main's status however often it waited.
    -sINVOKE_RUN=0
    "-sEXPORTED_RUNTIME_METHODS=['FS','ccall','UTF8ToString','stringToUTF8','lengthBytesUTF8','addRunDependency','removeRunDependency']"
    # What the page's script calls (src/platform/WebPage.cpp, SDLInput.cpp); named here, as
    # nothing in the game calls them and the linker would leave them out of the library.
    "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free','_dragstrip_page_scene','_dragstrip_page_store','_dragstrip_page_widget','_dragstrip_page_text','_dragstrip_page_key']"
    -sENVIRONMENT=web
    "--preload-file=${CMAKE_SOURCE_DIR}/assets@${DRAGSTRIP_WEB_ASSETS}"
    "--exclude-file=*.keep"
    "--preload-file=${DRAGSTRIP_WEB_FONT}@${DRAGSTRIP_WEB_FONT}")

# The page, its script, the service worker and the manifest go beside the game's files.
file(GLOB DRAGSTRIP_WEB_PAGE CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/web/site/*")
add_custom_target(dragstrip_site ALL
    COMMAND "${CMAKE_COMMAND}" -E copy_if_different ${DRAGSTRIP_WEB_PAGE} "${CMAKE_BINARY_DIR}/../site/"
    COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${CMAKE_SOURCE_DIR}/packaging/icons/hicolor/256x256/apps/dragstrip.png"
            "${CMAKE_BINARY_DIR}/../site/icon-256.png"
    COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${CMAKE_SOURCE_DIR}/packaging/icons/hicolor/scalable/apps/dragstrip.svg"
            "${CMAKE_BINARY_DIR}/../site/icon.svg"
    DEPENDS dragstrip ${DRAGSTRIP_WEB_PAGE}
    COMMENT "the site in ${CMAKE_BINARY_DIR}/../site")

# The start-up floor for the figures (web/floor/): an SDL window with a WebGL 2 context, cleared.
add_executable(dragstrip_web_floor "${CMAKE_SOURCE_DIR}/web/floor/floor.cpp")
target_include_directories(dragstrip_web_floor PRIVATE "${DRAGSTRIP_WEB_PREFIX}/include/SDL2")
target_link_libraries(dragstrip_web_floor PRIVATE "${DRAGSTRIP_WEB_PREFIX}/lib/libSDL2.a")
set_target_properties(dragstrip_web_floor PROPERTIES OUTPUT_NAME "floor" SUFFIX ".js"
                                                     RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/../site/floor")
target_link_options(dragstrip_web_floor PRIVATE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sENVIRONMENT=web)
add_custom_command(TARGET dragstrip_web_floor POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${CMAKE_SOURCE_DIR}/web/floor/index.html"
            "${CMAKE_BINARY_DIR}/../site/floor/index.html")
add_dependencies(dragstrip_site dragstrip_web_floor)
