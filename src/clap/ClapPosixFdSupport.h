#pragma once
// The format's posix-fd-support extension, which the packaged 1.1 headers
// leave out: a host that watches file descriptors for the plug-in (the
// editor's display connection) and calls on_fd when one is ready. The
// layouts are the format's ABI; the names are ours.
//
// Threads: every function on the host's main thread.

#include <cstdint>

#include <clap/plugin.h>

namespace kiv {

inline constexpr char kClapExtPosixFdSupport[] = "clap.posix-fd-support";

using TClapPosixFdFlags = std::uint32_t;
inline constexpr TClapPosixFdFlags kClapPosixFdRead = 1u << 0;
inline constexpr TClapPosixFdFlags kClapPosixFdWrite = 1u << 1;
inline constexpr TClapPosixFdFlags kClapPosixFdError = 1u << 2;

extern "C" {

struct TClapPluginPosixFdSupport {
  void(CLAP_ABI* on_fd)(const clap_plugin* Plugin, int Fd, TClapPosixFdFlags Flags);
};

struct TClapHostPosixFdSupport {
  bool(CLAP_ABI* register_fd)(const clap_host* Host, int Fd, TClapPosixFdFlags Flags);
  bool(CLAP_ABI* modify_fd)(const clap_host* Host, int Fd, TClapPosixFdFlags Flags);
  bool(CLAP_ABI* unregister_fd)(const clap_host* Host, int Fd);
};

}  // extern "C"

}  // namespace kiv
