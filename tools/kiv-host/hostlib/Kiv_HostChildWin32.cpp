// Checks on Windows run in the validator's own process, one after the
// other (there is no fork): a thread reads the check's report lines from a
// pipe while it runs. A crash ends the whole run, and a hang is not cut
// short (the timeout is not applied).
#include <fcntl.h>
#include <io.h>

#include <string>
#include <thread>

#include "kiv-host/hostlib/Kiv_HostValidate.h"

namespace kiv {

void WriteReportLine(int Fd, const std::string& Line) {
  for (std::size_t done = 0; done < Line.size();) {
    const int n = _write(Fd, Line.data() + done, static_cast<unsigned>(Line.size() - done));
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

std::string TChildOutcome::Trouble() const {
  std::string where = LastStep.empty() ? "" : " while: " + LastStep;
  if (Exited && ExitCode != 0) return Format("the check ended with status %d", ExitCode) + where;
  return {};
}

TChildOutcome RunInChild(const std::function<void(TCheckReport&)>& Body, double) {
  TChildOutcome outcome;
  int fds[2];
  if (_pipe(fds, 1 << 16, _O_BINARY) != 0) throw EHostError("cannot create a pipe");
  std::thread reader([&outcome, fd = fds[0]] {
    std::string pending;
    char buffer[4096];
    for (int n; (n = _read(fd, buffer, sizeof buffer)) > 0;) {
      outcome.Receive(pending, buffer, static_cast<std::size_t>(n));
    }
  });
  {
    TCheckReport report(fds[1]);
    RunReported(Body, report);
  }
  _close(fds[1]);
  reader.join();
  _close(fds[0]);
  outcome.Exited = true;
  return outcome;
}

}  // namespace kiv
