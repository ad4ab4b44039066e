#include "kiv-host/hostlib/Kiv_HostRealTimeAudio.h"

#include <algorithm>
#include <chrono>

#include "kiv-host/hostlib/Kiv_HostAudioFile.h"
#include "kiv-host/hostlib/Kiv_HostCommands.h"
#include "kiv-host/hostlib/Kiv_HostProcessor.h"

namespace kiv {

std::vector<std::vector<double>> LoadEditInput(const TArguments& arguments, double& rate) {
  std::vector<std::vector<double>> channels;
  if (arguments.Has("input")) {
    TAudioFileReader reader(arguments.Value("input"));
    rate = reader.SampleRate();
    channels.assign(static_cast<std::size_t>(reader.Channels()), std::vector<double>(reader.Frames()));
    std::vector<double*> pointers;
    for (auto& c : channels) pointers.push_back(c.data());
    std::size_t done = 0;
    while (done < reader.Frames()) {
      std::vector<double*> at;
      for (double* p : pointers) at.push_back(p + done);
      const std::size_t got = reader.Read(at.data(), reader.Frames() - done);
      if (got == 0) break;
      done += got;
    }
    for (auto& c : channels) c.resize(done);
  } else {
    const auto frames = static_cast<std::size_t>(rate * 10);
    channels.push_back(MakeSignal(arguments.Value("signal", "sine"), frames, rate,
                                  arguments.Number("amplitude", 0.5, 0, 1e3),
                                  arguments.Number("frequency", 440, 0, 1e6)));
  }
  if (channels.empty() || channels[0].empty()) throw EHostError("the input holds no audio");
  return channels;
}

TRealTimeAudio::TRealTimeAudio(TProcess process, int inputs, int outputs, std::vector<std::vector<double>> input,
                               double rate, int block)
    : FProcess(std::move(process)),
      FInput(std::move(input)),
      FRate(rate),
      FBlock(block),
      FMap(MatchChannels(static_cast<int>(FInput.size()), inputs)) {
  const auto frames = static_cast<std::size_t>(block);
  FIn.assign(static_cast<std::size_t>(inputs), std::vector<double>(frames));
  FOut.assign(static_cast<std::size_t>(std::max(outputs, 1)), std::vector<double>(frames));
  for (auto& c : FIn) FInPointers.push_back(c.data());
  for (auto& c : FOut) FOutPointers.push_back(c.data());
  FThread = std::thread([this] { Run(); });
}

TRealTimeAudio::~TRealTimeAudio() {
  FStop = true;
  FThread.join();
}

void TRealTimeAudio::Run() {
  using TClock = std::chrono::steady_clock;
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
    deadline += period;
    std::this_thread::sleep_until(deadline);
  }
}

}  // namespace kiv
