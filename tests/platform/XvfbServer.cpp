/*
 * Runs an Xvfb child process, learns its display number through a pipe and keeps one client
 * connection to it. The constructor sets the name only after reading a number and clears it if
 * connecting fails, so a non-empty name means the connection was opened. The destructor and Kill
 * both close the connection before they signal and reap the child. Shared wraps one instance and
 * falls back to $DISPLAY.
 */
#include "XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

extern char** environ;

namespace kiv::test {

TXvfbServer::TXvfbServer(bool Sandboxed) {
  int fds[2];
  if (pipe(fds) != 0) return;
  // Only the read end closes on exec: the child must inherit the write end, whose number goes to
  // -displayfd.
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const std::string fd = std::to_string(fds[1]);
  const char* argv[] = {"unshare", "--ipc",        "Xvfb",      "-displayfd", fd.c_str(),   "-screen",
                        "0",       "2600x1200x24", "-nolisten", "tcp",        "-terminate", nullptr};
  const char** command = Sandboxed ? argv : argv + 2;  // unshare runs Xvfb in its own process
  const bool spawned = posix_spawnp(&FPid, command[0], &actions, nullptr, const_cast<char**>(command), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  // With our copy closed, a child that exits early ends the read below at once, not after the
  // timeout.
  close(fds[1]);
  if (!spawned) {
    FPid = -1;
    close(fds[0]);
    return;
  }
  // The server writes its display number once it accepts connections.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (poll(&p, 1, 10000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    Kill();
    return;
  }
  FName = ":" + number;
  FKeepAlive = XOpenDisplay(FName.c_str());
  if (!FKeepAlive) {
    Kill();
    FName.clear();
  }
}

TXvfbServer::~TXvfbServer() {
  if (FKeepAlive) XCloseDisplay(FKeepAlive);
  if (FPid <= 0) return;
  kill(FPid, SIGTERM);
  waitpid(FPid, nullptr, 0);
}

void TXvfbServer::Kill() {
  if (FKeepAlive) XCloseDisplay(FKeepAlive);  // while it can still be closed cleanly
  FKeepAlive = nullptr;
  if (FPid <= 0) return;
  kill(FPid, SIGKILL);
  waitpid(FPid, nullptr, 0);
  // Keeps the destructor from signalling a pid that is already reaped.
  FPid = -1;
}

const std::string& TXvfbServer::Shared() {
  static TXvfbServer server;
  static const std::string kName = [] {
    if (!server.Name().empty()) return server.Name();
    const char* display = std::getenv("DISPLAY");
    return std::string(display ? display : "");
  }();
  return kName;
}

}  // namespace kiv::test
