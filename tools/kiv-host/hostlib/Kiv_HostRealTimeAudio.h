#pragma once
// The audio of kiv-host edit: a file (looped) or a generated signal streamed
// through a plug-in block by block, paced to the clock, on a thread of its
// own, so that an open editor's meters move as in a DAW. The same for every
// plug-in format: the caller's Process runs one block.

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "kiv-host/hostlib/Kiv_HostArguments.h"

namespace kiv {

// --input FILE (its rate into Rate) or --signal KIND (--amplitude,
// --frequency; ten seconds at Rate), one vector per channel.
std::vector<std::vector<double>> LoadEditInput(const TArguments& Arguments, double& Rate);

class TRealTimeAudio {
 public:
  using TProcess = std::function<void(const double* const* Inputs, double* const* Outputs, int Frames)>;

  // Starts streaming Input (its channels matched to Inputs) until destroyed.
  TRealTimeAudio(TProcess Process, int Inputs, int Outputs, std::vector<std::vector<double>> Input, double Rate,
                 int Block);
  ~TRealTimeAudio();
  TRealTimeAudio(const TRealTimeAudio&) = delete;
  TRealTimeAudio& operator=(const TRealTimeAudio&) = delete;

 private:
  void Run();

  TProcess FProcess;
  std::vector<std::vector<double>> FInput;
  double FRate;
  int FBlock;
  std::vector<int> FMap;
  std::vector<std::vector<double>> FIn, FOut;
  std::vector<const double*> FInPointers;
  std::vector<double*> FOutPointers;
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

}  // namespace kiv
