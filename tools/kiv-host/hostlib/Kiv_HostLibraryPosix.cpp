// The plug-in library through the dynamic loader.
#include <dlfcn.h>

#include "kiv-host/hostlib/Kiv_HostPlugin.h"

namespace kiv {

TPluginLibrary::TPluginLibrary(const std::string& Path) : FPath(Path) {
  // RTLD_NOW resolves the functions the library needs at once, so a missing one fails here and not
  // in a later call. RTLD_LOCAL keeps its symbols from libraries loaded afterwards.
  FHandle = dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!FHandle) {
    const char* reason = dlerror();
    throw EHostError(Format("cannot load '%s': %s", Path.c_str(), reason ? reason : "unknown error"));
  }
}

TPluginLibrary::~TPluginLibrary() {
  if (FHandle) dlclose(FHandle);
}

// Null when the library has no such symbol.
TVstPluginMainFunc TPluginLibrary::Entry(const char* Name) const {
  return reinterpret_cast<TVstPluginMainFunc>(dlsym(FHandle, Name));
}

const void* TPluginLibrary::Data(const char* Name) const { return dlsym(FHandle, Name); }

}  // namespace kiv
