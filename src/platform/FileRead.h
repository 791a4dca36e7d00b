#pragma once
// Reading a whole file that someone else wrote: a content file, the settings, a script. The path
// may name anything, so the reader never blocks and never reads without bound: a named pipe, a
// device (/dev/zero) or a directory is refused without reading from it, and so is a file of more
// than the caller's limit.

#include <cstddef>
#include <string>

enum class FileReadStatus
{
    Read,
    CannotOpen,   // missing, no permission, a dangling link
    NotAFile,     // a directory, a named pipe, a device, a socket
    TooLarge,     // more bytes than the limit
};

// Reads the regular file at `path` into `text` when it holds at most `maxBytes` bytes. Otherwise
// `text` is left alone and `problem` says what is wrong, in words that follow the path: "No such
// file or directory", "it is a named pipe (FIFO), not a regular file", "it holds 5000000 bytes; a
// file may have at most 1048576".
FileReadStatus ReadRegularFile(const std::string& path, size_t maxBytes, std::string& text,
                               std::string& problem);
