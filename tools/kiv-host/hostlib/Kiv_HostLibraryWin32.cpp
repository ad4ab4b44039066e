// The plug-in library through LoadLibrary. A DLL of the other word size is
// named as such: Windows only says it is "not a valid Win32 application".
#include <windows.h>

#include <cstdio>

#include "kiv-host/hostlib/Kiv_HostAllocations.h"
#include "kiv-host/hostlib/Kiv_HostPlugin.h"

namespace kiv {

namespace {

// The machine a PE file is built for, 0 when it cannot be read as one.
unsigned MachineOf(const std::string& Path) {
  std::FILE* file = std::fopen(Path.c_str(), "rb");
  if (!file) return 0;
  unsigned char dos[64] = {};
  unsigned machine = 0;
  // A PE file starts with a 64-byte DOS header marked "MZ"; a shorter or different file leaves the
  // machine at 0.
  if (std::fread(dos, 1, sizeof dos, file) == sizeof dos && dos[0] == 'M' && dos[1] == 'Z') {
    // The last four bytes of that header hold the offset of the PE header, low byte first: 0x80 0
    // 0 0 gives 128.
    const long offset = dos[60] | dos[61] << 8 | dos[62] << 16 | static_cast<long>(dos[63]) << 24;
    unsigned char header[6] = {};
    // Four signature bytes, then the machine in two, low byte first: 0x64 0x86 gives 0x8664, the
    // 64-bit x86 kind.
    if (std::fseek(file, offset, SEEK_SET) == 0 && std::fread(header, 1, sizeof header, file) == sizeof header &&
        header[0] == 'P' && header[1] == 'E' && header[2] == 0 && header[3] == 0)
      machine = header[4] | header[5] << 8;
  }
  std::fclose(file);
  return machine;
}

std::string SystemMessage(DWORD Code) {
  char* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in the variable
  // passed, hence the cast; LocalFree must release it. The pointer stays null when there is no
  // text for the code.
  FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 Code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = text ? text : Format("error %lu", static_cast<unsigned long>(Code));
  if (text) LocalFree(text);
  // System messages end in a full stop and a line break, which would split the host's one-line
  // error.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
    message.pop_back();
  return message;
}

#if defined(_WIN64)
constexpr unsigned kOwnMachine = IMAGE_FILE_MACHINE_AMD64;
constexpr const char* kOwnKind = "64-bit";
#else
constexpr unsigned kOwnMachine = IMAGE_FILE_MACHINE_I386;
constexpr const char* kOwnKind = "32-bit";
#endif

}  // namespace

TPluginLibrary::TPluginLibrary(const std::string& Path) : FPath(Path) {
  const unsigned machine = MachineOf(Path);
  // A machine of 0 is let through, so that LoadLibraryA gives the reason, such as a missing file.
  if (machine != 0 && machine != kOwnMachine) {
    const char* kind = machine == IMAGE_FILE_MACHINE_I386    ? "a 32-bit"
                       : machine == IMAGE_FILE_MACHINE_AMD64 ? "a 64-bit"
                                                             : "another machine's";
    throw EHostError(Format("cannot load '%s': it is %s DLL, and this is a %s host", Path.c_str(), kind, kOwnKind));
  }
  // No "cannot find a DLL" boxes: the error comes back here.
  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  FHandle = LoadLibraryA(Path.c_str());
  // Read before SetErrorMode is called again, since a later API call may overwrite the code.
  const DWORD error = GetLastError();
  SetErrorMode(oldMode);
  if (!FHandle) throw EHostError(Format("cannot load '%s': %s", Path.c_str(), SystemMessage(error).c_str()));
  // Reached only with a loaded module.
  WatchPluginAllocations(FHandle);
}

TPluginLibrary::~TPluginLibrary() {
  if (FHandle) FreeLibrary(static_cast<HMODULE>(FHandle));
}

// Null when the DLL exports no such name.
TVstPluginMainFunc TPluginLibrary::Entry(const char* Name) const {
  return reinterpret_cast<TVstPluginMainFunc>(
      reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(FHandle), Name)));
}

// GetProcAddress finds exported variables as well as functions; for those the result is the
// variable's address.
const void* TPluginLibrary::Data(const char* Name) const {
  return reinterpret_cast<const void*>(GetProcAddress(static_cast<HMODULE>(FHandle), Name));
}

}  // namespace kiv
