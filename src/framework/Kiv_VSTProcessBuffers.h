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
bool ChannelsPresent(const T* const* channels, int count) {
  for (int c = 0; c < count; ++c)
    if (!channels[c]) return false;
  return true;
}

// Copies the first min(numInputs, numOutputs) channels; further outputs stay.
template <typename T>
void CopyChannels(const T* const* inputs, T* const* outputs, int numInputs, int numOutputs, int frames) {
  for (int c = 0; c < std::min(numInputs, numOutputs); ++c)
    if (inputs[c] != outputs[c]) std::memmove(outputs[c], inputs[c], sizeof(T) * static_cast<std::size_t>(frames));
}

template <typename T>
void SilenceChannels(T* const* outputs, int numOutputs, int frames) {
  for (int c = 0; c < numOutputs; ++c) std::fill_n(outputs[c], frames, T(0));
}

template <typename T>
void AddChannels(const T* const* from, T* const* to, int channels, int frames) {
  for (int c = 0; c < channels; ++c)
    for (int i = 0; i < frames; ++i) to[c][i] += from[c][i];
}

// Channels x frames of samples with a stable channel-pointer array.
// Prepare may allocate; the audio thread only calls it with sizes it has
// seen before, so the steady state allocates nothing.
template <typename T>
class TSampleScratch {
 public:
  // Makes room for the given shape and returns the channel pointers; the
  // contents are unspecified.
  T* const* Prepare(int channels, int frames) {
    std::size_t c = static_cast<std::size_t>(std::max(channels, 0));
    std::size_t f = static_cast<std::size_t>(std::max(frames, 0));
    if (c > FChannels.size() || f > FFrames) {
      FFrames = std::max(FFrames, f);
      FChannels.resize(std::max(FChannels.size(), c));
      FSamples.resize(FChannels.size() * FFrames);
      for (std::size_t i = 0; i < FChannels.size(); ++i) FChannels[i] = FSamples.data() + i * FFrames;
    }
    return FChannels.data();
  }

  T* const* PrepareZeroed(int channels, int frames) {
    T* const* channelsOut = Prepare(channels, frames);
    for (int c = 0; c < channels; ++c) std::fill_n(channelsOut[c], frames, T(0));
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
  using THandler = std::function<void(T* const* inputs, T* const* outputs, int sampleFrames)>;

  // Allocates zeroed blocks and resets the fill position. An overlap that
  // does not leave at least one new sample per block is taken as 0.
  void Prepare(int numInputs, int numOutputs, int blockSize, int overlap) {
    FBlockSize = std::max(blockSize, 1);
    FOverlap = (overlap >= 0 && overlap < FBlockSize) ? overlap : 0;
    Allocate(FInput, FInputPointers, numInputs);
    Allocate(FOutput, FOutputPointers, numOutputs);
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
  void Process(const T* const* inputs, T* const* outputs, int sampleFrames, const THandler& handler,
               bool accumulate = false) {
    if (!Prepared()) return;
    int done = 0;
    while (done < sampleFrames) {
      int count = std::min(sampleFrames - done, FBlockSize - FPosition);
      Exchange(inputs, outputs, done, count, accumulate);
      FPosition += count;
      done += count;
      if (FPosition < FBlockSize) break;
      RunBlock(handler, accumulate);
    }
  }

 private:
  void Allocate(std::vector<T>& samples, std::vector<T*>& pointers, int channels) {
    std::size_t c = static_cast<std::size_t>(std::max(channels, 0));
    samples.assign(c * static_cast<std::size_t>(FBlockSize), T(0));
    pointers.resize(c);
    for (std::size_t i = 0; i < c; ++i) pointers[i] = samples.data() + i * static_cast<std::size_t>(FBlockSize);
  }

  // Inputs first: in-place hosts hand the same memory as input and output.
  void Exchange(const T* const* inputs, T* const* outputs, int at, int count, bool accumulate) {
    for (std::size_t c = 0; c < FInputPointers.size(); ++c)
      std::copy_n(inputs[c] + at, count, FInputPointers[c] + FPosition);
    for (std::size_t c = 0; c < FOutputPointers.size(); ++c) {
      const T* from = FOutputPointers[c] + FPosition;
      T* to = outputs[c] + at;
      if (accumulate) {
        for (int i = 0; i < count; ++i) to[i] += from[i];
      } else {
        std::copy_n(from, count, to);
      }
    }
  }

  void RunBlock(const THandler& handler, bool accumulate) {
    if (accumulate)
      for (T* channel : FOutputPointers) std::fill_n(channel, FBlockSize, T(0));
    if (handler) handler(FInputPointers.data(), FOutputPointers.data(), FBlockSize);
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
