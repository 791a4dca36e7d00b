# The libraries the game's code builds on, found once for the game's build and the fuzz build
# (fuzz/, a project of its own), which both include this file. Everything comes from Debian
# packages; libraries without a CMake package file are found through pkg-config.
#
# DRAGSTRIP_DEPENDENCIES names the targets a library of the game's code links.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG)   # the tests read pictures with it
find_package(PNG REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(glm REQUIRED)
find_package(CLI11 REQUIRED)
find_package(CURL REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)

# libcurl's header only: the library is opened when first used (platform/Http.cpp), so that its
# TLS chain is not loaded at every start.
add_library(dragstrip_curl_headers INTERFACE)
target_include_directories(dragstrip_curl_headers INTERFACE ${CURL_INCLUDE_DIRS})
target_link_libraries(dragstrip_curl_headers INTERFACE ${CMAKE_DL_LIBS})

set(DRAGSTRIP_DEPENDENCIES
    SDL2::SDL2
    SDL2_ttf::SDL2_ttf
    # Screenshots are written with libpng, which FreeType loads anyway: SDL2_image would bring
    # seven more libraries (TIFF, JPEG, WebP and their kin) to every start for one call.
    PNG::PNG
    PkgConfig::EPOXY
    PkgConfig::OPENAL
    SQLite::SQLite3
    nlohmann_json::nlohmann_json
    glm::glm
    CLI11::CLI11
    dragstrip_curl_headers
    Threads::Threads)
