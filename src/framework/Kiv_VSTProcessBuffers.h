#pragma once
// Sample buffers of the processing dispatch: a scratch area that grows only
// when a block is larger than any before, the overlap-save block buffers
// that cut the host's blocks into blocks of a fixed length, and the plain
// copy, silence and accumulate steps.
// Everything but the Prepare/Clear calls runs on the audio thread and
// allocates nothing. Input and output arrays may be the same memory.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace kiv {

// True when the first `count` channel pointers exist.
template <typename T>
bool ChannelsPresent(const T* const* Channels, int Count) {
  for (int c = 0; c < Count; ++c)
    if (!Channels[c]) return false;
  return true;
}

// Copies the first min(numInputs, numOutputs) channels; further outputs stay.
template <typename T>
void CopyChannels(const T* const* Inputs, T* const* Outputs, int NumInputs, int NumOutputs, int Frames) {
  for (int c = 0; c < std::min(NumInputs, NumOutputs); ++c)
    if (Inputs[c] != Outputs[c]) std::memmove(Outputs[c], Inputs[c], sizeof(T) * static_cast<std::size_t>(Frames));
}

template <typename T>
void SilenceChannels(T* const* Outputs, int NumOutputs, int Frames) {
  for (int c = 0; c < NumOutputs; ++c) std::fill_n(Outputs[c], Frames, T(0));
}

template <typename T>
void AddChannels(const T* const* From, T* const* To, int Channels, int Frames) {
  for (int c = 0; c < Channels; ++c)
    for (int i = 0; i < Frames; ++i) To[c][i] += From[c][i];
}

// Channels x frames of samples with a stable channel-pointer array.
// Prepare may allocate; the audio thread only calls it with sizes it has
// seen before, so the steady state allocates nothing.
template <typename T>
class TSampleScratch {
 public:
  // Makes room for the given shape and returns the channel pointers; the
  // contents are unspecified.
  T* const* Prepare(int Channels, int Frames) {
    std::size_t c = static_cast<std::size_t>(std::max(Channels, 0));
    std::size_t f = static_cast<std::size_t>(std::max(Frames, 0));
    if (c > FChannels.size() || f > FFrames) {
      FFrames = std::max(FFrames, f);
      FChannels.resize(std::max(FChannels.size(), c));
      FSamples.resize(FChannels.size() * FFrames);
      for (std::size_t i = 0; i < FChannels.size(); ++i) FChannels[i] = FSamples.data() + i * FFrames;
    }
    return FChannels.data();
  }

  T* const* PrepareZeroed(int Channels, int Frames) {
    T* const* channelsOut = Prepare(Channels, Frames);
    for (int c = 0; c < Channels; ++c) std::fill_n(channelsOut[c], Frames, T(0));
    return channelsOut;
  }

  void Clear() {
    FSamples = {};
    FChannels = {};
    FFrames = 0;
  }

  std::size_t CapacityFrames() const { return FFrames; }

 private:
  std::vector<T> FSamples;
  std::vector<T*> FChannels;
  std::size_t FFrames = 0;
};

// Overlap-save block processing. Consecutive blocks share `overlap` input
// samples; the output is the handler's block output delayed by one block,
// so the latency is blockSize - overlap and the first `overlap` output
// samples of every block are never delivered.
template <typename T>
class TBlockSaveBuffers {
 public:
  using THandler = std::function<void(T* const* Inputs, T* const* Outputs, int SampleFrames)>;

  // Allocates zeroed blocks and resets the fill position. An overlap that
  // does not leave at least one new sample per block is taken as 0.
  void Prepare(int NumInputs, int NumOutputs, int BlockSize, int Overlap) {
    FBlockSize = std::max(BlockSize, 1);
    FOverlap = (Overlap >= 0 && Overlap < FBlockSize) ? Overlap : 0;
    Allocate(FInput, FInputPointers, NumInputs);
    Allocate(FOutput, FOutputPointers, NumOutputs);
    FPosition = FOverlap;
  }

  void Clear() {
    FInput = {};
    FOutput = {};
    FInputPointers = {};
    FOutputPointers = {};
    FBlockSize = 0;
    FOverlap = 0;
    FPosition = 0;
  }

  bool Prepared() const { return FBlockSize > 0; }
  int Position() const { return FPosition; }
  int BlockSize() const { return FBlockSize; }
  int Overlap() const { return FOverlap; }
  int Latency() const { return FBlockSize - FOverlap; }
  int NumInputs() const { return static_cast<int>(FInputPointers.size()); }
  int NumOutputs() const { return static_cast<int>(FOutputPointers.size()); }

  // Runs one host block of sampleFrames samples. The host's arrays must hold
  // at least NumInputs() / NumOutputs() channels; they may be the same memory.
  // With `accumulate` the handler adds into a cleared output block and the
  // delivered samples are added to the host's outputs.
  void Process(const T* const* Inputs, T* const* Outputs, int SampleFrames, const THandler& Handler,
               bool Accumulate = false) {
    if (!Prepared()) return;
    int done = 0;
    while (done < SampleFrames) {
      int count = std::min(SampleFrames - done, FBlockSize - FPosition);
      Exchange(Inputs, Outputs, done, count, Accumulate);
      FPosition += count;
      done += count;
      if (FPosition < FBlockSize) break;
      RunBlock(Handler, Accumulate);
    }
  }

 private:
  void Allocate(std::vector<T>& Samples, std::vector<T*>& Pointers, int Channels) {
    std::size_t c = static_cast<std::size_t>(std::max(Channels, 0));
    Samples.assign(c * static_cast<std::size_t>(FBlockSize), T(0));
    Pointers.resize(c);
    for (std::size_t i = 0; i < c; ++i) Pointers[i] = Samples.data() + i * static_cast<std::size_t>(FBlockSize);
  }

  // Inputs first: in-place hosts hand the same memory as input and output.
  void Exchange(const T* const* Inputs, T* const* Outputs, int At, int Count, bool Accumulate) {
    for (std::size_t c = 0; c < FInputPointers.size(); ++c)
      std::copy_n(Inputs[c] + At, Count, FInputPointers[c] + FPosition);
    for (std::size_t c = 0; c < FOutputPointers.size(); ++c) {
      const T* from = FOutputPointers[c] + FPosition;
      T* to = Outputs[c] + At;
      if (Accumulate) {
        for (int i = 0; i < Count; ++i) to[i] += from[i];
      } else {
        std::copy_n(from, Count, to);
      }
    }
  }

  void RunBlock(const THandler& Handler, bool Accumulate) {
    if (Accumulate)
      for (T* channel : FOutputPointers) std::fill_n(channel, FBlockSize, T(0));
    if (Handler) Handler(FInputPointers.data(), FOutputPointers.data(), FBlockSize);
    for (T* channel : FInputPointers) std::copy(channel + Latency(), channel + FBlockSize, channel);
    FPosition = FOverlap;
  }

  std::vector<T> FInput, FOutput;
  std::vector<T*> FInputPointers, FOutputPointers;
  int FBlockSize = 0;
  int FOverlap = 0;
  int FPosition = 0;
};

}  // namespace kiv
