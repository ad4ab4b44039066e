// Keeps loaded for good the system libraries that cannot be unloaded
// cleanly, so that a host unloading the plug-in (every scan does) does not
// unload them with it.
//
// Pixman, under cairo, allocates its drawing implementations when it loads
// and never frees them: each unload would lose that memory, and a sanitizer
// reports it as a leak of every host that unloads us.

#include <dlfcn.h>

// Named by the build as a symbol every program linking kiv_platform needs,
// so a static link keeps this object and its pinning at load.
extern "C" {
extern const int kKivLibraryPinningLink;
const int kKivLibraryPinningLink = 1;
}

namespace {

bool Pin(const char* Library) { return dlopen(Library, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr; }

const bool kPixmanPinned = Pin("libpixman-1.so.0");

}  // namespace
