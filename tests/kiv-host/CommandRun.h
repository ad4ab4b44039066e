#pragma once
// A command run through the shell, as the command-line tests start kiv-host.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace kiv::test {

struct TRun {
  int Status = -1;     // the exit status; -1 when it did not exit normally
  std::string Out;     // stdout
  std::string Errors;  // stderr, where the caller collects it
};

inline TRun RunCommand(const std::string& Command) {
  TRun run;
  FILE* pipe = popen(Command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.Out.append(buffer, n);
  const int status = pclose(pipe);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace kiv::test
