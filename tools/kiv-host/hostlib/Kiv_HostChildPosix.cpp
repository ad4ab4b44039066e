// Checks in a forked child process, which a crash or a hang cannot take the
// validator down with.
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "kiv-host/hostlib/Kiv_HostValidate.h"

namespace kiv {

void WriteReportLine(int Fd, const std::string& Line) {
  for (std::size_t done = 0; done < Line.size();) {
    const ssize_t n = ::write(Fd, Line.data() + done, Line.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

namespace {

// Address space a check may take: a plug-in told of a block of -1 frames
// may try to allocate it all, and the machine must not swap for it.
// Sanitizers reserve far more for their shadow memory and keep their own limits.
constexpr rlim_t kChildAddressSpace = rlim_t{16} << 30;

void LimitChildMemory() {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > kChildAddressSpace)) {
    limit.rlim_cur = kChildAddressSpace;
    ::setrlimit(RLIMIT_AS, &limit);
  }
#endif
}

}  // namespace

std::string TChildOutcome::Trouble() const {
  std::string where = LastStep.empty() ? "" : " while: " + LastStep;
  if (TimedOut) return "did not finish in time (killed)" + where;
  if (Signal != 0) return Format("crashed (signal %d, %s)", Signal, strsignal(Signal)) + where;
  if (Exited && ExitCode != 0) return Format("the process exited with status %d", ExitCode) + where;
  return {};
}

TChildOutcome RunInChild(const std::function<void(TCheckReport&)>& Body, double TimeoutSeconds) {
  TChildOutcome outcome;
  int fds[2];
  if (::pipe(fds) != 0) throw EHostError("cannot create a pipe");
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    throw EHostError("cannot fork");
  }
  if (pid == 0) {
    ::close(fds[0]);
#ifdef __linux__
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // a killed check takes its probes with it
#endif
    LimitChildMemory();
    TCheckReport report(fds[1]);
    RunReported(Body, report);
    ::_exit(0);  // no destructors or exit handlers of the parent's
  }
  ::close(fds[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(TimeoutSeconds);
  std::string pending;
  char buffer[4096];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      outcome.TimedOut = true;
      ::kill(pid, SIGKILL);
      break;
    }
    pollfd poller{fds[0], POLLIN, 0};
    const int ready = ::poll(&poller, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    outcome.Receive(pending, buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!outcome.TimedOut) {
    outcome.Exited = WIFEXITED(status);
    outcome.ExitCode = outcome.Exited ? WEXITSTATUS(status) : 0;
    outcome.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  return outcome;
}

}  // namespace kiv
