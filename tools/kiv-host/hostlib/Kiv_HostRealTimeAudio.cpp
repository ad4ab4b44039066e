/*
 * Feeds looped audio to a callback in fixed blocks on a thread of its own, at the pace it would
 * play. LoadEditInput gets the channels from a file or a generator; the TRealTimeAudio constructor
 * maps them to the inputs, makes the block buffers and starts Run, which goes on until the
 * destructor sets FStop and joins.
 */
#include "kiv-host/hostlib/Kiv_HostRealTimeAudio.h"

#include <algorithm>
#include <chrono>

#include "kiv-host/hostlib/Kiv_HostAudioFile.h"
#include "kiv-host/hostlib/Kiv_HostCommands.h"
#include "kiv-host/hostlib/Kiv_HostProcessor.h"

namespace kiv {

std::vector<std::vector<double>> LoadEditInput(const TArguments& Arguments, double& Rate) {
  std::vector<std::vector<double>> channels;
  if (Arguments.Has("input")) {
    TAudioFileReader reader(Arguments.Value("input"));
    Rate = reader.SampleRate();
    channels.assign(static_cast<std::size_t>(reader.Channels()), std::vector<double>(reader.Frames()));
    std::vector<double*> pointers;
    for (auto& c : channels) pointers.push_back(c.data());
    std::size_t done = 0;
    // A read may deliver less than asked, so each one continues at done. If the reader gives 0
    // early, the channels are cut to what arrived.
    while (done < reader.Frames()) {
      std::vector<double*> at;
      for (double* p : pointers) at.push_back(p + done);
      const std::size_t got = reader.Read(at.data(), reader.Frames() - done);
      if (got == 0) break;
      done += got;
    }
    for (auto& c : channels) c.resize(done);
  } else {
    const auto frames = static_cast<std::size_t>(Rate * 10);
    channels.push_back(MakeSignal(Arguments.Value("signal", "sine"), frames, Rate,
                                  Arguments.Number("amplitude", 0.5, 0, 1e3),
                                  Arguments.Number("frequency", 440, 0, 1e6)));
  }
  // Run takes remainders by the length of channel 0, so an empty input must not get that far.
  if (channels.empty() || channels[0].empty()) throw EHostError("the input holds no audio");
  return channels;
}

TRealTimeAudio::TRealTimeAudio(TProcess Process, int Inputs, int Outputs, std::vector<std::vector<double>> Input,
                               double Rate, int Block)
    : FProcess(std::move(Process)),
      FInput(std::move(Input)),
      FRate(Rate),
      FBlock(Block),
      FMap(MatchChannels(static_cast<int>(FInput.size()), Inputs)) {
  const auto frames = static_cast<std::size_t>(Block);
  FIn.assign(static_cast<std::size_t>(Inputs), std::vector<double>(frames));
  FOut.assign(static_cast<std::size_t>(std::max(Outputs, 1)), std::vector<double>(frames));
  for (auto& c : FIn) FInPointers.push_back(c.data());
  for (auto& c : FOut) FOutPointers.push_back(c.data());
  // Started last, because Run uses the buffers, pointers and map set up above.
  FThread = std::thread([this] { Run(); });
}

TRealTimeAudio::~TRealTimeAudio() {
  FStop = true;
  FThread.join();
}

void TRealTimeAudio::Run() {
  using TClock = std::chrono::steady_clock;
  // 512 frames at 48000 Hz make a period of about 10.67 ms.
  const auto period = std::chrono::duration_cast<TClock::duration>(std::chrono::duration<double>(FBlock / FRate));
  auto deadline = TClock::now();
  std::size_t position = 0;
  const std::size_t length = FInput[0].size();
  while (!FStop) {
    for (std::size_t c = 0; c < FIn.size(); ++c) {
      const std::vector<double>& source = FInput[static_cast<std::size_t>(FMap[c])];
      for (int i = 0; i < FBlock; ++i)
        FIn[c][static_cast<std::size_t>(i)] = source[(position + static_cast<std::size_t>(i)) % length];
    }
    position = (position + static_cast<std::size_t>(FBlock)) % length;
    FProcess(FInPointers.data(), FOutPointers.data(), FBlock);
    // The deadline grows by whole periods, not from the current time, so delays do not add up:
    // after a late block the next sleep is shorter.
    deadline += period;
    std::this_thread::sleep_until(deadline);
  }
}

}  // namespace kiv
