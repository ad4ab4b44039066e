#pragma once
// Where the running plug-in library lives on disk.

#include <string>

namespace kiv {

// The file name of the shared library (or program) this code is linked
// into; empty where the platform cannot tell.
std::string ThisLibraryFileName();

}  // namespace kiv
