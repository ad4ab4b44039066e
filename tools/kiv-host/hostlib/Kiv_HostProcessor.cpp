/*
 * Drives a plug-in through a whole stream: text options become an entry and timed events, channels
 * are mapped, and planar double audio is cut into blocks for the chosen entry. ProcessAudio builds
 * one TBlockProcessor, whose constructor makes the buffers and starts the plug-in, then calls
 * Process block by block. Process sends the due events, fills the buffers, runs CallEntry and
 * moves FPosition on; event offsets and the host's sample position both come from that count.
 * TAutomation can change parameters from a second thread in the meantime.
 */
#include "kiv-host/hostlib/Kiv_HostProcessor.h"

#include <algorithm>
#include <cctype>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <cstring>

#include "kiv-host/hostlib/Kiv_HostArguments.h"

namespace kiv {

// The match is exact, so "ACC" or "32 " is an EUsageError. Auto is passed on as it is; the
// TBlockProcessor constructor resolves it, where the plug-in is known.
TProcessEntry ParseProcessEntry(const std::string& Text) {
  if (Text == "auto") return TProcessEntry::Auto;
  if (Text == "acc" || Text == "accumulating") return TProcessEntry::Accumulating;
  if (Text == "32") return TProcessEntry::Replacing32;
  if (Text == "64") return TProcessEntry::Replacing64;
  throw EUsageError(Format("unknown processing entry '%s' (use auto, 32, 64 or acc)", Text.c_str()));
}

// The order of the tests is the order of preference: with both Process and Process64Replacing set,
// but no Process32Replacing, the result is Accumulating.
TProcessEntry PreferredProcessEntry(const TPlugin& Plugin) {
  const TVSTEffect& effect = Plugin.Effect();
  if (effect.Process32Replacing) return TProcessEntry::Replacing32;
  if (effect.Process) return TProcessEntry::Accumulating;
  if (effect.Process64Replacing) return TProcessEntry::Replacing64;
  throw EHostError("the plug-in has no processing entry");
}

const char* ProcessEntryName(TProcessEntry Entry) {
  switch (Entry) {
    case TProcessEntry::Auto: return "preferred";
    case TProcessEntry::Accumulating: return "accumulating 32-bit";
    case TProcessEntry::Replacing32: return "replacing 32-bit";
    case TProcessEntry::Replacing64: return "replacing 64-bit";
  }
  // Only a value outside the enum gets here, as the switch covers all four names.
  return "";
}

namespace {

// "FRAME:BYTES" of either kind of event (Kind names it in the messages); Bytes
// stays empty when the hex is not whole bytes, for the caller to refuse.
TMidiMessage ParseTimedBytes(const std::string& Text, const char* Kind, std::vector<std::uint8_t>& Bytes) {
  // The first colon splits the text; a second one lands in the hex part and fails the digit test
  // there.
  const auto colon = Text.find(':');
  if (colon == std::string::npos) throw EUsageError(Format("%s event '%s' is not FRAME:BYTES", Kind, Text.c_str()));
  TMidiMessage message;
  message.Frame = ParseInteger(Text.substr(0, colon), "an event's frame");
  if (message.Frame < 0) throw EUsageError(Format("%s event '%s' has a negative frame", Kind, Text.c_str()));
  std::string hex;
  // Only spaces are dropped, so a tab or a comma makes the hex invalid.
  for (char c : Text.substr(colon + 1))
    if (c != ' ') hex += c;
  // The unsigned char keeps isxdigit within its defined range for bytes above 127. "0:90 3" has
  // three digits, so hex is cleared and Bytes stays empty, which both callers reject by their
  // minimum size.
  if (hex.size() % 2 != 0 || !std::all_of(hex.begin(), hex.end(), [](unsigned char C) { return std::isxdigit(C); }))
    hex.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2)
    Bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return message;
}

}  // namespace

// Bytes fill Data from the front and the rest keeps its zeros: "0:C0 05" gives C0 05 00 00.
TMidiMessage ParseMidiMessage(const std::string& Text) {
  std::vector<std::uint8_t> bytes;
  TMidiMessage message = ParseTimedBytes(Text, "MIDI", bytes);
  if (bytes.empty() || bytes.size() > message.Data.size())
    throw EUsageError(Format("MIDI event '%s' needs 1 to 4 bytes in hex", Text.c_str()));
  std::copy(bytes.begin(), bytes.end(), message.Data.begin());
  return message;
}

TMidiMessage ParseSysExMessage(const std::string& Text) {
  std::vector<std::uint8_t> bytes;
  TMidiMessage message = ParseTimedBytes(Text, "SysEx", bytes);
  // The size test has to come first, because front and back are undefined on an empty vector.
  if (bytes.size() < 2 || bytes.front() != 0xF0 || bytes.back() != 0xF7)
    throw EUsageError(Format("SysEx event '%s' needs a dump from F0 to F7 in hex", Text.c_str()));
  // A non-empty SysEx is what makes SendMidi treat the message as a dump; Data stays zero.
  message.SysEx = std::move(bytes);
  return message;
}

// Entry c of the result is the file channel read for input c: 2 and 2 give {0, 1}, 1 and 4 give
// {0, 0, 0, 0}. Nothing is mixed down, so 2 channels into 1 input throws.
std::vector<int> MatchChannels(int FileChannels, int PluginInputs) {
  if (FileChannels == PluginInputs) {
    std::vector<int> map(static_cast<std::size_t>(PluginInputs));
    for (int c = 0; c < PluginInputs; ++c) map[c] = c;
    return map;
  }
  if (FileChannels == 1 && PluginInputs > 1) return std::vector<int>(static_cast<std::size_t>(PluginInputs), 0);
  throw EHostError(Format("unsupported channel count: the audio has %d channel(s), the plug-in takes %d", FileChannels,
                          PluginInputs));
}

TBlockProcessor::TBlockProcessor(TPlugin& Plugin, TProcessEntry Entry, double SampleRate, int BlockSize, int Announced)
    : FPlugin(Plugin),
      FEntry(Entry == TProcessEntry::Auto ? PreferredProcessEntry(Plugin) : Entry),
      FBlockSize(BlockSize) {
  // Checked before any buffer is made or the plug-in is touched. ProcessAudio depends on it too,
  // as it takes a remainder by the block size.
  if (BlockSize <= 0 || Announced < 0) throw EHostError("the block size must be positive");
  const auto ins = static_cast<std::size_t>(Plugin.NumInputs());
  const auto outs = static_cast<std::size_t>(Plugin.NumOutputs());
  const auto frames = static_cast<std::size_t>(BlockSize);
  // Only the sample width of the chosen entry gets buffers. The pointer lists hold addresses into
  // the channel vectors, so those must not be resized afterwards.
  if (FEntry == TProcessEntry::Replacing64) {
    FIn64.assign(ins, std::vector<double>(frames));
    FOut64.assign(outs, std::vector<double>(frames));
    for (auto& c : FIn64) FIn64Ptr.push_back(c.data());
    for (auto& c : FOut64) FOut64Ptr.push_back(c.data());
  } else {
    FIn32.assign(ins, std::vector<float>(frames));
    FOut32.assign(outs, std::vector<float>(frames));
    for (auto& c : FIn32) FIn32Ptr.push_back(c.data());
    for (auto& c : FOut32) FOut32Ptr.push_back(c.data());
  }
  // A plug-in without inputs (or outputs) still gets an array: a nil one means "no call".
  if (FIn32Ptr.empty()) FIn32Ptr.push_back(nullptr);
  if (FOut32Ptr.empty()) FOut32Ptr.push_back(nullptr);
  if (FIn64Ptr.empty()) FIn64Ptr.push_back(nullptr);
  if (FOut64Ptr.empty()) FOut64Ptr.push_back(nullptr);
  // The in-place inputs: the output buffers where both exist.
  FInPlace32Ptr = FIn32Ptr;
  FInPlace64Ptr = FIn64Ptr;
  // With 2 inputs and 1 output, input 0 shares output buffer 0 and input 1 keeps its own. The
  // bounds come from the buffers, not the pointer lists, which hold one nullptr even without
  // channels.
  for (std::size_t c = 0; c < std::min(FIn32.size(), FOut32.size()); ++c) FInPlace32Ptr[c] = FOut32Ptr[c];
  for (std::size_t c = 0; c < std::min(FIn64.size(), FOut64.size()); ++c) FInPlace64Ptr[c] = FOut64Ptr[c];
  // SendMidi puts addresses of these slots into FEventList, so they get their full size once,
  // here.
  FEvents.resize(kVstEventsCapacity);
  FSysExEvents.resize(kVstEventsCapacity);
  FEventList = std::make_unique<TVstEvents>();

  // Rate, block size and precision are set while the plug-in is suspended; Resume comes last so
  // that processing starts with all of them in place.
  Plugin.Suspend();
  Plugin.Open();
  Plugin.SetSampleRate(SampleRate);
  Plugin.SetBlockSize(Announced > 0 ? Announced : BlockSize);
  Plugin.Dispatch(effSetProcessPrecision, 0, FEntry == TProcessEntry::Replacing64 ? pp64 : pp32);
  Plugin.Host().SetSamplePosition(0.0);
  Plugin.Resume();
}

TBlockProcessor::~TBlockProcessor() {
  // An exception leaving a destructor would end the program, so a failing Suspend is swallowed.
  try {
    FPlugin.Suspend();
  } catch (...) {
  }
}

void TBlockProcessor::SetInPlace(bool InPlace) {
  // That entry needs outputs that start from silence, which a buffer already holding the input
  // cannot give.
  if (InPlace && FEntry == TProcessEntry::Accumulating)
    throw EHostError("the accumulating entry cannot process in place");
  FInPlace = InPlace;
}

void TBlockProcessor::SetMidi(std::vector<TMidiMessage> Messages) {
  // A stable sort keeps messages on the same frame in the order given, which matters for a
  // note-off followed by a note-on.
  std::stable_sort(Messages.begin(), Messages.end(),
                   [](const TMidiMessage& A, const TMidiMessage& B) { return A.Frame < B.Frame; });
  FMidi = std::move(Messages);
  // The scan restarts from the front, so a list set in mid-stream begins with its first message at
  // or after FPosition.
  FNextMidi = 0;
  while (FNextMidi < FMidi.size() && FMidi[FNextMidi].Frame < FPosition) ++FNextMidi;
}

// Takes messages from FNextMidi on while they fall before the end of the block, which works only
// because SetMidi sorted them. A message at frame 700 in a block starting at 512 gets offset 188.
// Must run before Process advances FPosition.
void TBlockProcessor::SendMidi(int Frames) {
  int count = 0;
  while (FNextMidi < FMidi.size() && FMidi[FNextMidi].Frame < FPosition + Frames && count < kVstEventsCapacity) {
    TMidiMessage& message = FMidi[FNextMidi++];
    // One count serves both slot arrays, so the list keeps the order of FMidi even when short
    // messages and dumps alternate.
    const auto slot = static_cast<std::size_t>(count);
    const auto delta = static_cast<std::int32_t>(message.Frame - FPosition);
    if (message.SysEx.empty()) {
      TVstMidiEvent& event = FEvents[slot];
      event = TVstMidiEvent{};
      event.EventType = etMidi;
      event.ByteSize = sizeof(TVstMidiEvent);
      event.DeltaFrames = delta;
      std::memcpy(event.MidiData, message.Data.data(), 4);
      FEventList->Events[count++] = reinterpret_cast<TVstEvent*>(&event);
    } else {
      TVstMidiSysExEvent& event = FSysExEvents[slot];
      event = TVstMidiSysExEvent{};
      event.EventType = etSysEx;
      event.ByteSize = sizeof(TVstMidiSysExEvent);
      event.DeltaFrames = delta;
      event.DumpBytes = static_cast<std::int32_t>(message.SysEx.size());
      // The dump stays in FMidi, alive until the call is over.
      event.SysExDump = reinterpret_cast<char*>(message.SysEx.data());
      FEventList->Events[count++] = reinterpret_cast<TVstEvent*>(&event);
    }
  }
  if (count == 0) return;
  FEventList->NumEvents = count;
  FEventList->Reserved = 0;
  FPlugin.SendEvents(*FEventList);
}

// Inputs and Outputs are double whatever the entry; the 32-bit entries get converted copies. A
// call with 0 frames returns before any event is sent or the position is set.
void TBlockProcessor::Process(const double* const* Inputs, double* const* Outputs, int Frames) {
  KIV_ASSERT(Frames >= 0 && Frames <= FBlockSize);
  if (Frames == 0) return;
  const std::size_t n = static_cast<std::size_t>(Frames);
  FPlugin.Host().SetSamplePosition(static_cast<double>(FPosition));
  SendMidi(Frames);
  const double fill = FPoison ? NAN : 0.0;
  if (FEntry == TProcessEntry::Replacing64) {
    // The fill must precede the input copy: in place, the targets are the output buffers, and a
    // later fill would wipe the input. For the same reason NaN remains there only in outputs that
    // share no input.
    for (auto& c : FOut64) std::fill_n(c.data(), n, fill);
    const std::vector<double*>& targets = FInPlace ? FInPlace64Ptr : FIn64Ptr;
    for (std::size_t c = 0; c < FIn64.size(); ++c) std::copy_n(Inputs[c], n, targets[c]);
    CallEntry(Frames);
    for (std::size_t c = 0; c < FOut64.size(); ++c) std::copy_n(FOut64[c].data(), n, Outputs[c]);
  } else {
    // The accumulating entry adds to what the outputs hold: start from silence.
    const bool poison = FPoison && FEntry != TProcessEntry::Accumulating;
    // NaN plus any sample is NaN, so poison would destroy everything the accumulating entry adds.
    for (auto& c : FOut32) std::fill_n(c.data(), n, poison ? NAN : 0.0f);
    const std::vector<float*>& targets = FInPlace ? FInPlace32Ptr : FIn32Ptr;
    for (std::size_t c = 0; c < FIn32.size(); ++c)
      std::transform(Inputs[c], Inputs[c] + n, targets[c], [](double S) { return static_cast<float>(S); });
    CallEntry(Frames);
    for (std::size_t c = 0; c < FOut32.size(); ++c) std::copy_n(FOut32[c].data(), n, Outputs[c]);
  }
  // Advanced last, since the sample position and the event offsets above need the block's first
  // frame.
  FPosition += Frames;
}

void TBlockProcessor::CallEntry(int Frames) {
  // The clock is read only when timing is on, and it encloses the entry alone, not the copying and
  // conversion in Process.
  const auto start = FTiming ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
  switch (FEntry) {
    // Not reached in practice: the constructor has already replaced Auto by a real entry.
    case TProcessEntry::Auto: break;
    case TProcessEntry::Accumulating: FPlugin.ProcessAccumulating(FIn32Ptr.data(), FOut32Ptr.data(), Frames); break;
    case TProcessEntry::Replacing32:
      FPlugin.Process32((FInPlace ? FInPlace32Ptr : FIn32Ptr).data(), FOut32Ptr.data(), Frames);
      break;
    case TProcessEntry::Replacing64:
      FPlugin.Process64((FInPlace ? FInPlace64Ptr : FIn64Ptr).data(), FOut64Ptr.data(), Frames);
      break;
  }
  if (FTiming) FPluginSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

namespace {

// Sweeps parameters from a control thread until destroyed.
class TAutomation {
 public:
  // Indices are checked before the thread starts, so the exception reaches the caller. The thread
  // has its own copy of Indices but only a reference to Plugin, which must outlive this object.
  TAutomation(TPlugin& Plugin, const std::vector<int>& Indices) {
    for (int index : Indices)
      if (index < 0 || index >= Plugin.NumParams()) throw EHostError(Format("unknown parameter %d to automate", index));
    // FThread then stays empty, which is why the destructor asks joinable first.
    if (Indices.empty()) return;
    FThread = std::thread([this, &Plugin, Indices] {
      for (unsigned step = 0; !FStop; ++step) {
        // Step 50 gives 0.5 and step 150 gives phase 1.5, sent as 0.5 on the way down. A sweep of
        // 200 steps, each with a sleep of at least 50 microseconds, lasts 10 ms or more.
        const float phase = static_cast<float>(step % 200) / 100.0f;  // a triangle 0..1..0
        for (int index : Indices) Plugin.SetParameter(index, phase <= 1.0f ? phase : 2.0f - phase);
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
    });
  }
  ~TAutomation() {
    FStop = true;
    if (FThread.joinable()) FThread.join();
  }
  TAutomation(const TAutomation&) = delete;
  TAutomation& operator=(const TAutomation&) = delete;

 private:
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

}  // namespace

TAudioData ProcessAudio(TPlugin& Plugin, const TAudioData& Input, const TStreamOptions& Options) {
  // Matching comes first, so an unsupported channel count throws before the plug-in is suspended
  // or opened.
  const std::vector<int> map = MatchChannels(Input.ChannelCount(), Plugin.NumInputs());
  TBlockProcessor processor(Plugin, Options.Entry, Input.SampleRate, Options.BlockSize, Options.AnnouncedBlockSize);
  processor.SetMidi(Options.Midi);
  processor.SetInPlace(Options.InPlace);
  processor.SetPoison(Options.Poison);

  const std::size_t total = Input.FrameCount();
  TAudioData output;
  output.SampleRate = Input.SampleRate;
  output.SourceFormat = Input.SourceFormat;
  output.Resize(Plugin.NumOutputs(), total);

  std::vector<const double*> ins(map.size());
  std::vector<double*> outs(static_cast<std::size_t>(Plugin.NumOutputs()));
  // Declared after processor and so destroyed before it: the thread is joined before the
  // processor's destructor suspends the plug-in, also when an exception leaves the loop.
  const TAutomation automation(Plugin, Options.Automate);
  const auto block = static_cast<std::size_t>(Options.BlockSize);
  // The constant start value makes the varied block lengths the same in every run.
  std::uint32_t seed = 0x2545F491u;
  for (std::size_t start = 0, count = 0; start < total; start += count) {
    if (Options.VaryBlocks) {
      seed = seed * 1664525u + 1013904223u;
      // The low bits of such a generator repeat after short periods, hence the shift. The
      // remainder is 0 to block - 1, so the length is 1 to block and the loop always moves on.
      count = 1 + (seed >> 8) % block;
    } else {
      count = block;
    }
    // The last block takes what is left: 1000 frames in blocks of 512 run as 512 and 488.
    count = std::min(count, total - start);
    for (std::size_t c = 0; c < map.size(); ++c) ins[c] = Input.Channels[map[c]].data() + start;
    for (std::size_t c = 0; c < outs.size(); ++c) outs[c] = output.Channels[c].data() + start;
    processor.Process(ins.data(), outs.data(), static_cast<int>(count));
    if (Options.Progress) Options.Progress(start + count, total);
  }
  return output;
}

}  // namespace kiv
