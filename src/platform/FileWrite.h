#pragma once
// Writing a whole file so that it is either the old one or the new one, never half of each: the
// bytes go to a temporary file beside it, reach the disk, and the temporary file is renamed over
// the old one (a rename within one directory is atomic). A crash or a full disk leaves the old
// file as it was.

#include <string>

// False, with the reason in `error`, when the file could not be replaced; the old file (if any)
// is then unchanged and no temporary file is left behind.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error);
