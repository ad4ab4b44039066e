/*
 * Connects the LV2 ports to the equalizer engine. Connect only records the host's pointers; Run
 * then reads the controls, passes on the changes, processes the audio and writes latency and
 * levels. Every parameter value, whether from the constructor, a port, a restored state or
 * HostEdit, goes through Store inside a BeginBatch and EndBatch pair, and FStored keeps the result
 * for StoredValue to read. FPorts tells the next Run how to treat the port values it finds.
 */
#include "lv2/SorvelLv2Plugin.h"

#include <algorithm>
#include <bit>

#include "equalizer/core/QuennetEqualizerPresets.h"

namespace kiv {

TSorvelLv2Instance::TSorvelLv2Instance(const TLv2Variant& Variant, double SampleRate) : FVariant(Variant) {
  FPlugin.Open(Variant.Channels, SampleRate);
  FPlugin.BeginBatch();
  for (int i = 0; i < kEqParameterCount; ++i) Store(i, EqStartValues()[static_cast<std::size_t>(i)]);
  FPlugin.EndBatch();
}

// With P parameters the latency is port P, the levels P+1 and P+2, and audio starts at P+3. Stereo
// then has inputs P+3 and P+4 and outputs P+5 and P+6; mono has input P+3 and output P+4. Other
// indexes are ignored.
void TSorvelLv2Instance::Connect(std::uint32_t Port, void* Data) {
  auto* samples = static_cast<float*>(Data);
  const int channels = FVariant.Channels;
  if (Port < kEqParameterCount)
    FControls[Port] = samples;
  else if (Port == kLv2LatencyPort)
    FLatency = samples;
  else if (Port == kLv2InputLevelPort)
    FInputLevel = samples;
  else if (Port == kLv2OutputLevelPort)
    FOutputLevel = samples;
  else if (Port >= Lv2AudioInputPort(0) && Port < Lv2AudioInputPort(channels))
    FInputs[Port - Lv2AudioInputPort(0)] = samples;
  else if (Port >= Lv2AudioOutputPort(channels, 0) && Port < Lv2PortCount(channels))
    FOutputs[Port - Lv2AudioOutputPort(channels, 0)] = samples;
}

void TSorvelLv2Instance::Run(std::uint32_t Frames) {
  // Only the values that moved, so an unchanged port costs no lock. After a
  // restore the ports' values are taken as seen: the state stays until the
  // host moves a port, whatever order it restores ports and state in.
  std::uint32_t apply = 0;
  for (int i = 0; i < kEqParameterCount; ++i) {
    const float* port = FControls[static_cast<std::size_t>(i)];
    if (!port) continue;
    const float value = *port;
    float& applied = FApplied[static_cast<std::size_t>(i)];
    // Comparing bits lets a NaN equal itself, so it is not applied again on each run; 0.0 and -0.0
    // do count as different.
    const bool moved = std::bit_cast<std::uint32_t>(value) != std::bit_cast<std::uint32_t>(applied);
    // Remembers the host's raw value, not the one the engine kept: a port held out of range would
    // otherwise look moved on every run.
    applied = value;
    // Bit i stands for parameter i, so the mask serves at most 32 parameters. In the Adopt state
    // neither condition holds and nothing is applied.
    if (FPorts == TPorts::ApplyAll || (FPorts == TPorts::Seen && moved)) apply |= 1u << i;
  }
  FPorts = TPorts::Seen;
  if (apply) {
    FPlugin.BeginBatch();
    for (int i = 0; i < kEqParameterCount; ++i)
      if (apply & (1u << i)) Store(i, FApplied[static_cast<std::size_t>(i)]);
    FPlugin.EndBatch();
  }

  const int channels = FVariant.Channels;
  bool connected = true;
  for (int c = 0; c < channels; ++c)
    connected = connected && FInputs[static_cast<std::size_t>(c)] && FOutputs[static_cast<std::size_t>(c)];
  if (connected) {
    // Passes of a length an int holds; the engine takes any.
    constexpr std::uint32_t kPass = 1u << 20;
    // 2,500,000 frames run as two passes of 1,048,576 and one of 402,848, with the pointers moved
    // on by done each time.
    for (std::uint32_t done = 0; done < Frames;) {
      const std::uint32_t n = std::min(Frames - done, kPass);
      const float* inputs[2] = {FInputs[0] + done, channels == 2 ? FInputs[1] + done : nullptr};
      float* outputs[2] = {FOutputs[0] + done, channels == 2 ? FOutputs[1] + done : nullptr};
      FPlugin.Process32(inputs, outputs, channels, static_cast<int>(n));
      done += n;
    }
  }
  if (FLatency) *FLatency = static_cast<float>(TQuennetEqualizerPlugin::kLatency);
  // A silent meter reads far below the range (and NaN never leaves it).
  auto level = [](float Decibel) { return std::clamp(Decibel, kLv2LevelMin, kLv2LevelMax); };
  if (FInputLevel) *FInputLevel = level(FPlugin.InputPeakLevel());
  if (FOutputLevel) *FOutputLevel = level(FPlugin.OutputPeakLevel());
}

std::vector<std::uint8_t> TSorvelLv2Instance::SaveState() const {
  return FPlugin.SaveState(std::string(kEqProgramName), FVariant.PluginID);
}

bool TSorvelLv2Instance::RestoreState(std::span<const std::uint8_t> Bytes) {
  std::optional<TFxpProgram> program = ReadFxpProgram(Bytes, kEqParameterCount);
  if (!program) return false;
  FPlugin.BeginBatch();
  for (std::size_t i = 0; i < program->Values.size(); ++i) Store(static_cast<int>(i), program->Values[i]);
  FPlugin.EndBatch();
  // Set only after a successful read; a failed one returned earlier with the values and the port
  // state untouched.
  FPorts = TPorts::Adopt;
  return true;
}

void TSorvelLv2Instance::Store(int Index, float Value) {
  // Keeps what ApplyParameter returns, which may differ from the value asked for.
  FStored[static_cast<std::size_t>(Index)].store(FPlugin.ApplyParameter(Index, Value), std::memory_order_relaxed);
}

float TSorvelLv2Instance::StoredValue(int Index) const {
  if (Index < 0 || Index >= kEqParameterCount) return 0.0f;
  return FStored[static_cast<std::size_t>(Index)].load(std::memory_order_relaxed);
}

std::string TSorvelLv2Instance::DisplayText(int Index) { return Lv2ParameterDisplay(Index, StoredValue(Index)); }

std::string TSorvelLv2Instance::LabelText(int Index) { return Lv2ParameterLabel(Index, StoredValue(Index)); }

void TSorvelLv2Instance::HostEdit(int Index, float Value) {
  if (Index < 0 || Index >= kEqParameterCount) return;
  FPlugin.BeginBatch();
  Store(Index, Value);
  FPlugin.EndBatch();
}

}  // namespace kiv
