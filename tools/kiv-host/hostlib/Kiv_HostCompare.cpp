// "compare A B": two audio files sample by sample, as a build is checked
// against another one's output (the Windows DLLs against the Linux build).
#include <cmath>
#include <ostream>

#include "kiv-host/hostlib/Kiv_HostArguments.h"
#include "kiv-host/hostlib/Kiv_HostAudioFile.h"
#include "kiv-host/hostlib/Kiv_HostCommands.h"

namespace kiv {

int RunCompareCommand(const std::vector<std::string>& words, std::ostream& out) {
  const TArguments arguments(words, TOptionTable{{"tolerance"}, {}});
  arguments.ExpectPositional(2, 2);
  const double tolerance = arguments.Number("tolerance", 0.0, 0.0, 2.0);
  const TAudioData a = ReadAudioFile(arguments.Required(0, "A"));
  const TAudioData b = ReadAudioFile(arguments.Required(1, "B"));
  if (a.ChannelCount() != b.ChannelCount() || a.FrameCount() != b.FrameCount() || a.SampleRate != b.SampleRate) {
    out << Format("compare: the files differ in shape (%d/%d channels, %zu/%zu frames, %d/%d Hz)\n",
                  a.ChannelCount(), b.ChannelCount(), a.FrameCount(), b.FrameCount(), a.SampleRate, b.SampleRate);
    return kExitFailure;
  }
  std::size_t differing = 0;
  double largest = 0.0;
  for (int c = 0; c < a.ChannelCount(); ++c)
    for (std::size_t f = 0; f < a.FrameCount(); ++f) {
      const double x = a.Channels[c][f], y = b.Channels[c][f];
      if (x == y || (std::isnan(x) && std::isnan(y))) continue;
      ++differing;
      largest = std::isfinite(x) && std::isfinite(y) ? std::max(largest, std::abs(x - y)) : INFINITY;
    }
  const std::size_t samples = a.FrameCount() * static_cast<std::size_t>(a.ChannelCount());
  if (differing == 0)
    out << Format("compare: %zu samples, all equal\n", samples);
  else
    out << Format("compare: %zu samples, %zu differ, by at most %.3g (%.1f dB)\n", samples, differing, largest,
                  20.0 * std::log10(largest));
  return largest <= tolerance ? kExitOk : kExitFailure;
}

}  // namespace kiv
