#pragma once
// Streams audio through a plug-in in blocks, in any of its three processing
// entries, with MIDI events delivered before the block they fall in.
//
// Buffers are made once per stream; processing a block allocates nothing.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kiv-host/hostlib/Kiv_HostAudioFile.h"
#include "kiv-host/hostlib/Kiv_HostPlugin.h"

namespace kiv {

// Auto picks, when the stream starts, the 32-bit replacing entry, else the
// accumulating one, else the 64-bit one (the first the plug-in has).
enum class TProcessEntry { Auto, Accumulating, Replacing32, Replacing64 };

// "auto", "acc" (or "accumulating"), "32", "64"; anything else is EUsageError.
TProcessEntry ParseProcessEntry(const std::string& Text);
const char* ProcessEntryName(TProcessEntry Entry);
// The entry Auto stands for; EHostError when the plug-in has none.
TProcessEntry PreferredProcessEntry(const TPlugin& Plugin);

// A MIDI event at an absolute frame of the stream: a short message in Data,
// or, when SysEx is not empty, a whole SysEx dump (F0 ... F7).
struct TMidiMessage {
  std::int64_t Frame = 0;
  std::array<std::uint8_t, 4> Data{};
  std::vector<std::uint8_t> SysEx;
};

// "FRAME:BYTES" with two hex digits per byte, spaces allowed: "0:90 3c 64".
TMidiMessage ParseMidiMessage(const std::string& Text);
// The same with a whole dump from F0 to F7: "0:F0 7E 7F 06 01 F7".
TMidiMessage ParseSysExMessage(const std::string& Text);

// Which file channel feeds each plug-in input: equal counts map one to one,
// a mono file feeds every input; anything else is an EHostError.
std::vector<int> MatchChannels(int FileChannels, int PluginInputs);

class TBlockProcessor {
 public:
  // Prepares Plugin for a stream (open, rate, block size, precision, resume).
  // Announced is the block size the plug-in is told (0: BlockSize); a larger
  // BlockSize sends blocks longer than announced, as some hosts do.
  TBlockProcessor(TPlugin& Plugin, TProcessEntry Entry, double SampleRate, int BlockSize, int Announced = 0);
  ~TBlockProcessor();  // suspends the plug-in
  TBlockProcessor(const TBlockProcessor&) = delete;
  TBlockProcessor& operator=(const TBlockProcessor&) = delete;

  // In place, the plug-in gets the same buffers as inputs and outputs (for
  // the channels both have), as many hosts do. Not with the accumulating entry.
  void SetInPlace(bool InPlace);
  // Poisoned output buffers hold NaN before each replacing call, so samples a
  // plug-in leaves untouched show up instead of passing as silence.
  void SetPoison(bool Poison) { FPoison = Poison; }

  // Messages to send, in any order; those before the current position are
  // dropped. SysEx dumps are sent from the messages' own bytes.
  void SetMidi(std::vector<TMidiMessage> Messages);

  // Processes Frames (at most the block size) planar samples: NumInputs
  // input channels, NumOutputs output channels.
  void Process(const double* const* Inputs, double* const* Outputs, int Frames);

  // When on, the time spent inside the plug-in's entry is summed (the benchmark).
  void SetTiming(bool Timing) { FTiming = Timing; }
  double PluginSeconds() const { return FPluginSeconds; }
  void ResetPluginSeconds() { FPluginSeconds = 0.0; }

  int BlockSize() const { return FBlockSize; }
  TProcessEntry Entry() const { return FEntry; }  // never Auto
  std::int64_t Position() const { return FPosition; }
  TPlugin& Plugin() { return FPlugin; }

 private:
  void SendMidi(int Frames);
  void CallEntry(int Frames);

  TPlugin& FPlugin;
  TProcessEntry FEntry;
  int FBlockSize;
  std::int64_t FPosition = 0;
  bool FTiming = false;
  double FPluginSeconds = 0.0;
  std::vector<std::vector<float>> FIn32, FOut32;
  std::vector<std::vector<double>> FIn64, FOut64;
  std::vector<float*> FIn32Ptr, FOut32Ptr, FInPlace32Ptr;
  std::vector<double*> FIn64Ptr, FOut64Ptr, FInPlace64Ptr;
  bool FInPlace = false;
  bool FPoison = false;
  std::vector<TMidiMessage> FMidi;
  std::size_t FNextMidi = 0;
  std::vector<TVstMidiEvent> FEvents;
  std::vector<TVstMidiSysExEvent> FSysExEvents;
  std::unique_ptr<TVstEvents> FEventList;
};

struct TStreamOptions {
  TProcessEntry Entry = TProcessEntry::Auto;
  int BlockSize = 512;
  std::vector<TMidiMessage> Midi;
  bool InPlace = false;
  bool Poison = false;
  int AnnouncedBlockSize = 0;  // 0: BlockSize
  // Block lengths vary (repeatably) between 1 and BlockSize, as in hosts
  // that split blocks at automation points or loop ends.
  bool VaryBlocks = false;
  // Parameters a second thread sweeps between 0 and 1 while the audio runs,
  // as a host's automation does.
  std::vector<int> Automate;
  // Called after each block with frames done and frames in all.
  std::function<void(std::size_t, std::size_t)> Progress;
};

// Runs all of Input through Plugin (channels matched as above) and returns
// the plug-in's outputs, as long as the input.
TAudioData ProcessAudio(TPlugin& Plugin, const TAudioData& Input, const TStreamOptions& Options);

}  // namespace kiv
