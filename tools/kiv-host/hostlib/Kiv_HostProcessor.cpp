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

TProcessEntry ParseProcessEntry(const std::string& text) {
  if (text == "auto") return TProcessEntry::Auto;
  if (text == "acc" || text == "accumulating") return TProcessEntry::Accumulating;
  if (text == "32") return TProcessEntry::Replacing32;
  if (text == "64") return TProcessEntry::Replacing64;
  throw EUsageError(Format("unknown processing entry '%s' (use auto, 32, 64 or acc)", text.c_str()));
}

TProcessEntry PreferredProcessEntry(const TPlugin& plugin) {
  const TVSTEffect& effect = plugin.Effect();
  if (effect.Process32Replacing) return TProcessEntry::Replacing32;
  if (effect.Process) return TProcessEntry::Accumulating;
  if (effect.Process64Replacing) return TProcessEntry::Replacing64;
  throw EHostError("the plug-in has no processing entry");
}

const char* ProcessEntryName(TProcessEntry entry) {
  switch (entry) {
    case TProcessEntry::Auto: return "preferred";
    case TProcessEntry::Accumulating: return "accumulating 32-bit";
    case TProcessEntry::Replacing32: return "replacing 32-bit";
    case TProcessEntry::Replacing64: return "replacing 64-bit";
  }
  return "";
}

namespace {

// "FRAME:BYTES" of either kind of event (Kind names it in the messages); Bytes
// stays empty when the hex is not whole bytes, for the caller to refuse.
TMidiMessage ParseTimedBytes(const std::string& text, const char* kind, std::vector<std::uint8_t>& bytes) {
  const auto colon = text.find(':');
  if (colon == std::string::npos) throw EUsageError(Format("%s event '%s' is not FRAME:BYTES", kind, text.c_str()));
  TMidiMessage message;
  message.Frame = ParseInteger(text.substr(0, colon), "an event's frame");
  if (message.Frame < 0) throw EUsageError(Format("%s event '%s' has a negative frame", kind, text.c_str()));
  std::string hex;
  for (char c : text.substr(colon + 1))
    if (c != ' ') hex += c;
  if (hex.size() % 2 != 0 || !std::all_of(hex.begin(), hex.end(), [](unsigned char c) { return std::isxdigit(c); }))
    hex.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return message;
}

}  // namespace

TMidiMessage ParseMidiMessage(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  TMidiMessage message = ParseTimedBytes(text, "MIDI", bytes);
  if (bytes.empty() || bytes.size() > message.Data.size())
    throw EUsageError(Format("MIDI event '%s' needs 1 to 4 bytes in hex", text.c_str()));
  std::copy(bytes.begin(), bytes.end(), message.Data.begin());
  return message;
}

TMidiMessage ParseSysExMessage(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  TMidiMessage message = ParseTimedBytes(text, "SysEx", bytes);
  if (bytes.size() < 2 || bytes.front() != 0xF0 || bytes.back() != 0xF7)
    throw EUsageError(Format("SysEx event '%s' needs a dump from F0 to F7 in hex", text.c_str()));
  message.SysEx = std::move(bytes);
  return message;
}

std::vector<int> MatchChannels(int fileChannels, int pluginInputs) {
  if (fileChannels == pluginInputs) {
    std::vector<int> map(static_cast<std::size_t>(pluginInputs));
    for (int c = 0; c < pluginInputs; ++c) map[c] = c;
    return map;
  }
  if (fileChannels == 1 && pluginInputs > 1) return std::vector<int>(static_cast<std::size_t>(pluginInputs), 0);
  throw EHostError(Format("unsupported channel count: the audio has %d channel(s), the plug-in takes %d", fileChannels,
                          pluginInputs));
}

TBlockProcessor::TBlockProcessor(TPlugin& plugin, TProcessEntry entry, double sampleRate, int blockSize, int announced)
    : FPlugin(plugin),
      FEntry(entry == TProcessEntry::Auto ? PreferredProcessEntry(plugin) : entry),
      FBlockSize(blockSize) {
  if (blockSize <= 0 || announced < 0) throw EHostError("the block size must be positive");
  const auto ins = static_cast<std::size_t>(plugin.NumInputs());
  const auto outs = static_cast<std::size_t>(plugin.NumOutputs());
  const auto frames = static_cast<std::size_t>(blockSize);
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
  for (std::size_t c = 0; c < std::min(FIn32.size(), FOut32.size()); ++c) FInPlace32Ptr[c] = FOut32Ptr[c];
  for (std::size_t c = 0; c < std::min(FIn64.size(), FOut64.size()); ++c) FInPlace64Ptr[c] = FOut64Ptr[c];
  FEvents.resize(kVstEventsCapacity);
  FSysExEvents.resize(kVstEventsCapacity);
  FEventList = std::make_unique<TVstEvents>();

  plugin.Suspend();
  plugin.Open();
  plugin.SetSampleRate(sampleRate);
  plugin.SetBlockSize(announced > 0 ? announced : blockSize);
  plugin.Dispatch(effSetProcessPrecision, 0, FEntry == TProcessEntry::Replacing64 ? pp64 : pp32);
  plugin.Host().SetSamplePosition(0.0);
  plugin.Resume();
}

TBlockProcessor::~TBlockProcessor() {
  try {
    FPlugin.Suspend();
  } catch (...) {
  }
}

void TBlockProcessor::SetInPlace(bool inPlace) {
  if (inPlace && FEntry == TProcessEntry::Accumulating)
    throw EHostError("the accumulating entry cannot process in place");
  FInPlace = inPlace;
}

void TBlockProcessor::SetMidi(std::vector<TMidiMessage> messages) {
  std::stable_sort(messages.begin(), messages.end(),
                   [](const TMidiMessage& a, const TMidiMessage& b) { return a.Frame < b.Frame; });
  FMidi = std::move(messages);
  FNextMidi = 0;
  while (FNextMidi < FMidi.size() && FMidi[FNextMidi].Frame < FPosition) ++FNextMidi;
}

void TBlockProcessor::SendMidi(int frames) {
  int count = 0;
  while (FNextMidi < FMidi.size() && FMidi[FNextMidi].Frame < FPosition + frames && count < kVstEventsCapacity) {
    TMidiMessage& message = FMidi[FNextMidi++];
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

void TBlockProcessor::Process(const double* const* inputs, double* const* outputs, int frames) {
  KIV_ASSERT(frames >= 0 && frames <= FBlockSize);
  if (frames == 0) return;
  const std::size_t n = static_cast<std::size_t>(frames);
  FPlugin.Host().SetSamplePosition(static_cast<double>(FPosition));
  SendMidi(frames);
  const double fill = FPoison ? NAN : 0.0;
  if (FEntry == TProcessEntry::Replacing64) {
    for (auto& c : FOut64) std::fill_n(c.data(), n, fill);
    const std::vector<double*>& targets = FInPlace ? FInPlace64Ptr : FIn64Ptr;
    for (std::size_t c = 0; c < FIn64.size(); ++c) std::copy_n(inputs[c], n, targets[c]);
    CallEntry(frames);
    for (std::size_t c = 0; c < FOut64.size(); ++c) std::copy_n(FOut64[c].data(), n, outputs[c]);
  } else {
    // The accumulating entry adds to what the outputs hold: start from silence.
    const bool poison = FPoison && FEntry != TProcessEntry::Accumulating;
    for (auto& c : FOut32) std::fill_n(c.data(), n, poison ? NAN : 0.0f);
    const std::vector<float*>& targets = FInPlace ? FInPlace32Ptr : FIn32Ptr;
    for (std::size_t c = 0; c < FIn32.size(); ++c)
      std::transform(inputs[c], inputs[c] + n, targets[c], [](double s) { return static_cast<float>(s); });
    CallEntry(frames);
    for (std::size_t c = 0; c < FOut32.size(); ++c) std::copy_n(FOut32[c].data(), n, outputs[c]);
  }
  FPosition += frames;
}

void TBlockProcessor::CallEntry(int frames) {
  const auto start = FTiming ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
  switch (FEntry) {
    case TProcessEntry::Auto: break;
    case TProcessEntry::Accumulating: FPlugin.ProcessAccumulating(FIn32Ptr.data(), FOut32Ptr.data(), frames); break;
    case TProcessEntry::Replacing32:
      FPlugin.Process32((FInPlace ? FInPlace32Ptr : FIn32Ptr).data(), FOut32Ptr.data(), frames);
      break;
    case TProcessEntry::Replacing64:
      FPlugin.Process64((FInPlace ? FInPlace64Ptr : FIn64Ptr).data(), FOut64Ptr.data(), frames);
      break;
  }
  if (FTiming) FPluginSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

namespace {

// Sweeps parameters from a control thread until destroyed.
class TAutomation {
 public:
  TAutomation(TPlugin& plugin, const std::vector<int>& indices) {
    for (int index : indices)
      if (index < 0 || index >= plugin.NumParams()) throw EHostError(Format("unknown parameter %d to automate", index));
    if (indices.empty()) return;
    FThread = std::thread([this, &plugin, indices] {
      for (unsigned step = 0; !FStop; ++step) {
        const float phase = static_cast<float>(step % 200) / 100.0f;  // a triangle 0..1..0
        for (int index : indices) plugin.SetParameter(index, phase <= 1.0f ? phase : 2.0f - phase);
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

TAudioData ProcessAudio(TPlugin& plugin, const TAudioData& input, const TStreamOptions& options) {
  const std::vector<int> map = MatchChannels(input.ChannelCount(), plugin.NumInputs());
  TBlockProcessor processor(plugin, options.Entry, input.SampleRate, options.BlockSize, options.AnnouncedBlockSize);
  processor.SetMidi(options.Midi);
  processor.SetInPlace(options.InPlace);
  processor.SetPoison(options.Poison);

  const std::size_t total = input.FrameCount();
  TAudioData output;
  output.SampleRate = input.SampleRate;
  output.SourceFormat = input.SourceFormat;
  output.Resize(plugin.NumOutputs(), total);

  std::vector<const double*> ins(map.size());
  std::vector<double*> outs(static_cast<std::size_t>(plugin.NumOutputs()));
  const TAutomation automation(plugin, options.Automate);
  const auto block = static_cast<std::size_t>(options.BlockSize);
  std::uint32_t seed = 0x2545F491u;
  for (std::size_t start = 0, count = 0; start < total; start += count) {
    if (options.VaryBlocks) {
      seed = seed * 1664525u + 1013904223u;
      count = 1 + (seed >> 8) % block;
    } else {
      count = block;
    }
    count = std::min(count, total - start);
    for (std::size_t c = 0; c < map.size(); ++c) ins[c] = input.Channels[map[c]].data() + start;
    for (std::size_t c = 0; c < outs.size(); ++c) outs[c] = output.Channels[c].data() + start;
    processor.Process(ins.data(), outs.data(), static_cast<int>(count));
    if (options.Progress) options.Progress(start + count, total);
  }
  return output;
}

}  // namespace kiv
