#include "framework/Kiv_VSTLibraryPath.h"

#if defined(__unix__) || defined(__APPLE__)
#include <dlfcn.h>
#endif

namespace kiv {

std::string ThisLibraryFileName() {
#if defined(__unix__) || defined(__APPLE__)
  Dl_info info{};
  // Any address inside this library names it.
  if (dladdr(reinterpret_cast<void*>(&ThisLibraryFileName), &info) != 0 && info.dli_fname) return info.dli_fname;
#endif
  return {};
}

}  // namespace kiv
