// "compare A B": two audio files sample by sample, or two PNG pictures
// pixel by pixel, as a build is checked against another one's output (the
// Windows DLLs and their editor against the Linux build).
#include <cmath>
#include <cstdlib>
#include <ostream>

#include "kiv-host/hostlib/Kiv_HostArguments.h"
#include "kiv-host/hostlib/Kiv_HostAudioFile.h"
#include "kiv-host/hostlib/Kiv_HostCommands.h"
#include "kiv-host/hostlib/Kiv_HostPicture.h"

namespace kiv {

namespace {

// A pixel differs when a channel does by more than this (10 %).
constexpr int kPixelChannelTolerance = 25;

// The match is case-sensitive, so "x.PNG" does not count and is read as audio.
bool IsPng(const std::string& Path) { return Path.size() >= 4 && Path.compare(Path.size() - 4, 4, ".png") == 0; }

// Tolerance: the share of pixels that may differ.
int ComparePictures(const std::string& PathA, const std::string& PathB, double Tolerance, std::ostream& Out) {
  int wa = 0, ha = 0, wb = 0, hb = 0;
  const std::vector<std::uint8_t> a = LoadPngPicture(PathA, wa, ha), b = LoadPngPicture(PathB, wb, hb);
  // The loop below indexes b by a's length, so unequal sizes have to stop here.
  if (wa != wb || ha != hb) {
    Out << Format("compare: the pictures differ in size (%d x %d, %d x %d)\n", wa, ha, wb, hb);
    return kExitFailure;
  }
  std::size_t differing = 0;
  // Four bytes make one pixel. They promote to int before the subtraction, so the difference may
  // be negative; a difference of 25 still passes and 26 counts.
  for (std::size_t p = 0; p < a.size(); p += 4)
    for (std::size_t c = 0; c < 4; ++c)
      if (std::abs(a[p + c] - b[p + c]) > kPixelChannelTolerance) {
        ++differing;
        // One channel is enough; going on would count the same pixel up to four times.
        break;
      }
  const std::size_t pixels = a.size() / 4;
  // A picture without pixels gives share 0 instead of 0/0, which would be NaN and fail the
  // comparison below.
  const double share = pixels ? static_cast<double>(differing) / static_cast<double>(pixels) : 0.0;
  Out << Format("compare: %zu pixels, %zu differ by more than 10%% in a channel (%.3f %%)\n", pixels, differing,
                100.0 * share);
  // The share is a fraction although the message prints percent: 5 differing pixels of 1000 print
  // as 0.500 % and pass from a tolerance of 0.005.
  return share <= Tolerance ? kExitOk : kExitFailure;
}

}  // namespace

int RunCompareCommand(const std::vector<std::string>& Words, std::ostream& Out) {
  const TArguments arguments(Words, TOptionTable{{"tolerance"}, {}});
  arguments.ExpectPositional(2, 2);
  // One option with two meanings: the share of differing pixels for pictures, the largest absolute
  // sample difference for audio. With the default 0 no difference is accepted.
  const double tolerance = arguments.Number("tolerance", 0.0, 0.0, 2.0);
  // Both names must end in .png; a mixed pair goes on to the audio reader.
  if (IsPng(arguments.Required(0, "A")) && IsPng(arguments.Required(1, "B")))
    return ComparePictures(arguments.Required(0, "A"), arguments.Required(1, "B"), tolerance, Out);
  const TAudioData a = ReadAudioFile(arguments.Required(0, "A"));
  const TAudioData b = ReadAudioFile(arguments.Required(1, "B"));
  if (a.ChannelCount() != b.ChannelCount() || a.FrameCount() != b.FrameCount() || a.SampleRate != b.SampleRate) {
    Out << Format("compare: the files differ in shape (%d/%d channels, %zu/%zu frames, %d/%d Hz)\n", a.ChannelCount(),
                  b.ChannelCount(), a.FrameCount(), b.FrameCount(), a.SampleRate, b.SampleRate);
    return kExitFailure;
  }
  std::size_t differing = 0;
  double largest = 0.0;
  for (int c = 0; c < a.ChannelCount(); ++c)
    for (std::size_t f = 0; f < a.FrameCount(); ++f) {
      const double x = a.Channels[c][f], y = b.Channels[c][f];
      // NaN never equals itself, so two NaNs at the same place are matched explicitly; equal
      // infinities already pass x == y.
      if (x == y || (std::isnan(x) && std::isnan(y))) continue;
      ++differing;
      // A NaN or infinity against anything else makes the largest difference infinite. It stays so
      // through later samples, since max keeps it, and no finite tolerance accepts it.
      largest = std::isfinite(x) && std::isfinite(y) ? std::max(largest, std::abs(x - y)) : INFINITY;
    }
  const std::size_t samples = a.FrameCount() * static_cast<std::size_t>(a.ChannelCount());
  // Equal files take their own message because log10(0) has no finite value; otherwise a largest
  // difference of 0.001 reads as -60.0 dB.
  if (differing == 0)
    Out << Format("compare: %zu samples, all equal\n", samples);
  else
    Out << Format("compare: %zu samples, %zu differ, by at most %.3g (%.1f dB)\n", samples, differing, largest,
                  20.0 * std::log10(largest));
  return largest <= tolerance ? kExitOk : kExitFailure;
}

}  // namespace kiv
