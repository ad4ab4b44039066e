#pragma once
// A private X server (Xvfb) for the X11 tests, so that synthesized input of
// parallel test processes never meets. Its screen (2600 x 1200) holds the
// editor at 2x with room for its menus. Falls back to $DISPLAY when Xvfb is
// not installed.

#include <string>
#include <sys/types.h>

struct _XDisplay;

namespace kiv::test {

class TXvfbServer {
 public:
  // Starts Xvfb -displayfd; Name() stays empty on failure. Sandboxed: in
  // an IPC namespace of its own (unshare --ipc), where our shared memory
  // segments cannot reach it, as with a server in another container.
  explicit TXvfbServer(bool Sandboxed = false);
  ~TXvfbServer();  // stops it
  TXvfbServer(const TXvfbServer&) = delete;
  TXvfbServer& operator=(const TXvfbServer&) = delete;

  const std::string& Name() const { return FName; }
  void Kill();  // the server goes away at once, as if it crashed

  // One server per test process, started on first use; the name is empty
  // when neither Xvfb nor $DISPLAY is available.
  static const std::string& Shared();

 private:
  pid_t FPid = -1;
  std::string FName;
  // Our own connection: the server ends when the last client goes
  // (-terminate), so a crashed test process leaves no server behind.
  _XDisplay* FKeepAlive = nullptr;
};

}  // namespace kiv::test
