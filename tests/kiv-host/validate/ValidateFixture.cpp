// A small plug-in that passes every check of "kiv-host validate": a stereo
// gain with three parameters, two programs, chunks and a (windowless)
// editor. Built once per fault: KIV_VALIDATE_FAULT makes it break one rule.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "framework/Kiv_VSTPluginEntry.h"

// Builds a stereo gain plug-in that follows the host's rules except for the one KIV_VALIDATE_FAULT
// selects at compile time. The entry point allocates a TFixture, fills in its values and callback
// table, and hands the host the TVSTEffect inside it; each callback finds the fixture again
// through Effect.User. Parameter values are atomics reached through State and the current Program,
// so SetParameter and the process entries can run on different threads. Dispatch handles
// everything else, and its effClose deletes the fixture, so no call may follow it.
#define FAULT_NONE 0
#define FAULT_UNSTABLE_ID 1   // the unique ID changes from load to load
#define FAULT_SHARED_STATE 2  // every instance shares one set of values
#define FAULT_UNTERMINATED 3  // the effect name has no zero
#define FAULT_NULL_PTR 4      // parameter names are written to a null Ptr
#define FAULT_READ_BACK 5     // values read back squared
#define FAULT_CHUNK 6         // chunks restore all but one value
#define FAULT_SHORT_BLOCK 7   // blocks stop at the announced block size
#define FAULT_OVERRUN 8       // one frame written past the block
#define FAULT_DENORMAL 9      // silence after noise turns denormal
#define FAULT_LATENCY 10      // a delay it does not report
#define FAULT_TORN_WRITE 11   // a parameter write passes through NaN
#define FAULT_ALLOCATES 12    // processing allocates
#define FAULT_EDITOR_RECT 13  // the open editor has no size
#define FAULT_HANG 14         // asked for its tail, it never answers
#define FAULT_UNBRACKETED 15  // its editor automates without a begin-edit

#ifndef KIV_VALIDATE_FAULT
// No #if below tests for FAULT_NONE, so a build without the macro compiles no faulty branch.
#define KIV_VALIDATE_FAULT FAULT_NONE
#endif

namespace {

using namespace kiv;

constexpr int kParams = 3, kPrograms = 2, kDelay = 32;
constexpr const char* kNames[kParams] = {"Gain", "Mix", "Bypass"};

// Normalized values, one row for each program; atomic because the host may write them while the
// audio thread reads.
struct TPluginState {
  std::atomic<float> Values[kPrograms][kParams];
};

// One instance. The host holds pointers into it (Effect, Rect, the Chunk bytes), so it must stay
// where it was allocated until effClose.
struct TFixture {
  TVSTEffect Effect{};
  TAudioMasterCallbackFunc Host = nullptr;
  TPluginState Own;
  TPluginState* State = &Own;
  int Program = 0;
  char ProgramNames[kPrograms][24] = {"Unity", "Quiet"};
  int BlockSize = 1024;
  ERect Rect{0, 0, 200, 300};
  bool EditorOpen = false;
  // Holds the bytes GetChunk hands out; they stay valid until the next effGetChunk or effClose.
  std::vector<char> Chunk;
  float Decay[32] = {};
  float Delay[2][kDelay] = {};
  int DelayAt = 0;
};

#if KIV_VALIDATE_FAULT == FAULT_SHARED_STATE
TPluginState gShared;
#endif
#if KIV_VALIDATE_FAULT == FAULT_UNSTABLE_ID
// The count of loads lives in the environment, which outlives the library.
int CountLoad() {
  // A first load finds no variable and returns 1, the next finds 1 and returns 2, and so each load
  // gets its own number.
  const char* text = std::getenv("KIV_VALIDATE_FIXTURE_LOADS");
  const int loads = (text ? std::atoi(text) : 0) + 1;
  setenv("KIV_VALIDATE_FIXTURE_LOADS", std::to_string(loads).c_str(), 1);
  return loads;
}
#endif

TFixture* Self(PVSTEffect Effect) { return Effect ? static_cast<TFixture*>(Effect->User) : nullptr; }

// Does not check Index, so callers do that first. Program needs no check because effSetProgram and
// SetChunk keep it in range.
std::atomic<float>& Value(TFixture& Self, int Index) { return Self.State->Values[Self.Program][Index]; }

// Cuts the text to Capacity - 1 characters and ends it with a zero; a null Ptr is left alone. The
// text goes through "%s" because the Mix label is itself a percent sign.
void CopyText(void* Ptr, const char* Text, std::size_t Capacity) {
  if (Ptr) std::snprintf(static_cast<char*>(Ptr), Capacity, "%s", Text);
}

void Display(TFixture& Self, int Index, void* Ptr) {
  char text[16] = "";
  if (Index == 0) std::snprintf(text, sizeof text, "%.3f", 2.0f * Value(Self, 0));
  if (Index == 1) std::snprintf(text, sizeof text, "%.0f", 100.0f * Value(Self, 1));
  if (Index == 2) std::snprintf(text, sizeof text, "%s", Value(Self, 2) >= 0.5f ? "On" : "Off");
  CopyText(Ptr, text, kVstMaxParamStrLen);
}

#if KIV_VALIDATE_FAULT == FAULT_DENORMAL
void DenormalPenalty() {
  std::atomic<int> work{0};
  for (int i = 0; i < 8; ++i) work.fetch_add(1, std::memory_order_relaxed);
}
#endif

// Runs the gain for float and double samples, replacing or adding to the outputs. Gain is twice
// the stored value, so 0.5 is unity and 0.25 halves the signal.
template <typename T>
void Process(PVSTEffect Effect, T** Inputs, T** Outputs, int32_t Frames, bool Accumulate) {
  TFixture* self = Self(Effect);
  if (!self) return;
  int32_t count = Frames;
#if KIV_VALIDATE_FAULT == FAULT_SHORT_BLOCK
  count = std::min(Frames, self->BlockSize);
#endif
#if KIV_VALIDATE_FAULT == FAULT_ALLOCATES
  std::vector<T> scratch(static_cast<std::size_t>(Frames));
  (void)scratch;
#endif
  // Read once for the block, while the gain is read for each sample: a bypass change waits for the
  // next block, a gain change does not.
  const bool bypass = Value(*self, 2) >= 0.5f;
  for (int32_t i = 0; i < count; ++i) {
    const float gain = bypass ? 1.0f : 2.0f * Value(*self, 0).load(std::memory_order_relaxed);
    for (int c = 0; c < 2; ++c) {
      T sample = Inputs[c][i];
#if KIV_VALIDATE_FAULT == FAULT_LATENCY
      // The slot still holds the sample of kDelay (32) frames ago, so it has to be read before the
      // new one goes in.
      const T delayed = self->Delay[c][self->DelayAt];
      self->Delay[c][self->DelayAt] = static_cast<float>(sample);
      sample = delayed;
#endif
#if KIV_VALIDATE_FAULT == FAULT_DENORMAL
      // A bank of slow one-pole filters without a floor: after loud input
      // they decay through the denormal range for a while. Most Intel
      // processors take many times longer on such numbers; the extra work
      // stands in for that penalty on those (as AMD's) that barely slow down.
      float tail = 0.0f;
      for (float& state : self->Decay) {
        // Runs once for each channel, twice a frame. Once input stops, a state near 1e-30 needs
        // about 18200 steps of 0.999 to fall below the smallest normal float, about 1.2e-38, which
        // is some 9100 frames.
        state = 0.999f * state + 1e-30f * static_cast<float>(sample);
        if (std::fpclassify(state) == FP_SUBNORMAL) DenormalPenalty();
        tail += state;
      }
      sample += tail;
#endif
      const T result = sample * gain;
      Outputs[c][i] = Accumulate ? Outputs[c][i] + result : result;
    }
#if KIV_VALIDATE_FAULT == FAULT_LATENCY
    // Advances after both channels, which share one position in the ring.
    self->DelayAt = (self->DelayAt + 1) % kDelay;
#endif
  }
#if KIV_VALIDATE_FAULT == FAULT_OVERRUN
  Outputs[0][Frames] = 0;
#endif
}

void KIV_VSTCALL Process32(PVSTEffect E, float** In, float** Out, int32_t N) { Process<float>(E, In, Out, N, false); }
void KIV_VSTCALL Process64(PVSTEffect E, double** In, double** Out, int32_t N) {
  Process<double>(E, In, Out, N, false);
}
void KIV_VSTCALL Accumulate(PVSTEffect E, float** In, float** Out, int32_t N) { Process<float>(E, In, Out, N, true); }

void KIV_VSTCALL SetParameter(PVSTEffect Effect, int32_t Index, float AValue) {
  TFixture* self = Self(Effect);
  if (!self || Index < 0 || Index >= kParams) return;
#if KIV_VALIDATE_FAULT == FAULT_TORN_WRITE
  // Computes the new value in place, visible to the audio thread half done.
  Value(*self, Index) = NAN;
  std::atomic<int> work{0};
  for (int i = 0; i < 20000; ++i) work.fetch_add(1, std::memory_order_relaxed);
#endif
  // fmax drops a NaN in favour of 0, so NaN ends up as 0, 1.5 as 1 and -1 as 0.
  Value(*self, Index) = std::fmin(std::fmax(AValue, 0.0f), 1.0f);
}

float KIV_VSTCALL GetParameter(PVSTEffect Effect, int32_t Index) {
  TFixture* self = Self(Effect);
  if (!self || Index < 0 || Index >= kParams) return 0.0f;
  const float value = Value(*self, Index);
#if KIV_VALIDATE_FAULT == FAULT_READ_BACK
  // 0.5 reads back as 0.25; 0 and 1 come back unchanged, so only values between them show it.
  return value * value;
#else
  return value;
#endif
}

TVstIntPtr Properties(int32_t Index, void* Ptr) {
  if (Index < 0 || Index >= kParams || !Ptr) return 0;
  auto* p = static_cast<TVstParameterPropertiesRecord*>(Ptr);
  std::snprintf(p->Caption, sizeof p->Caption, "%s", kNames[Index]);
  std::snprintf(p->ShortLabel, sizeof p->ShortLabel, "%s", kNames[Index]);
  // Bypass is a switch outside any category; Gain and Mix go on to share category 1, "Level",
  // which is why the count below is 2.
  if (Index == 2) {
    p->Flags = static_cast<int32_t>(KIV_VST_BIT(ppfParameterIsSwitch));
    return 1;
  }
  p->Flags = static_cast<int32_t>(KIV_VST_BIT(ppfParameterSupportsDisplayCategory));
  p->Category = 1;
  p->NumParametersInCategory = 2;
  std::snprintf(p->CategoryLabel, sizeof p->CategoryLabel, "Level");
  return 1;
}

// Chunks: the values of one program, or of all programs and the current one.
TVstIntPtr GetChunk(TFixture& Self, int32_t Kind, void* Ptr) {
  if (!Ptr) return 0;
  // A half-open range: kind 0 takes both programs, [0, 2), and any other kind just the current
  // one.
  const int first = Kind == 0 ? 0 : Self.Program, last = Kind == 0 ? kPrograms : Self.Program + 1;
  Self.Chunk.clear();
  for (int p = first; p < last; ++p)
    for (int i = 0; i < kParams; ++i) {
      const float v = Self.State->Values[p][i];
      const char* bytes = reinterpret_cast<const char*>(&v);
      Self.Chunk.insert(Self.Chunk.end(), bytes, bytes + sizeof v);
    }
  // The whole bank ends with the program number, which makes it 2 * 3 * 4 + 1 = 25 bytes against
  // 12 for one program.
  if (Kind == 0) Self.Chunk.push_back(static_cast<char>(Self.Program));
  *static_cast<void**>(Ptr) = Self.Chunk.data();
  return static_cast<TVstIntPtr>(Self.Chunk.size());
}

TVstIntPtr SetChunk(TFixture& Self, int32_t Kind, TVstIntPtr Bytes, const void* Ptr) {
  const int programs = Kind == 0 ? kPrograms : 1;
  const auto expected = static_cast<TVstIntPtr>(programs * kParams * sizeof(float) + (Kind == 0 ? 1 : 0));
  // The size is checked before anything changes, so a refused chunk leaves values and program as
  // they were.
  if (!Ptr || Bytes != expected) return 0;
  const auto* data = static_cast<const char*>(Ptr);
  const int first = Kind == 0 ? 0 : Self.Program;
  if (Kind == 0) Self.Program = data[Bytes - 1] >= 0 && data[Bytes - 1] < kPrograms ? data[Bytes - 1] : 0;
  for (int p = 0; p < programs; ++p)
    for (int i = 0; i < kParams; ++i) {
#if KIV_VALIDATE_FAULT == FAULT_CHUNK
      if (i == 1) continue;
#endif
      float v;
      // Copied bytewise because the host's buffer need not be aligned for float.
      std::memcpy(&v, data + (p * kParams + i) * sizeof v, sizeof v);
      Self.State->Values[first + p][i] = v;
    }
  return 1;
}

TVstIntPtr KIV_VSTCALL Dispatch(PVSTEffect Effect, int32_t Opcode, int32_t Index, TVstIntPtr AValue, void* Ptr,
                                float Opt) {
  TFixture* self = Self(Effect);
  if (!self) return 0;
  (void)Opt;
  const bool validIndex = Index >= 0 && Index < kParams;
  switch (Opcode) {
    // Effect lies inside the fixture, so the host's pointer dies with it.
    case effClose: delete self; return 1;
    case effGetEffectName:
#if KIV_VALIDATE_FAULT == FAULT_UNTERMINATED
      if (Ptr) std::memset(Ptr, 'x', 40);
#else
      CopyText(Ptr, "Validate Fixture", kVstMaxEffectNameLen);
#endif
      return Ptr ? 1 : 0;
    case effGetVendorString: CopyText(Ptr, "Kiv Tests", kVstMaxVendorStrLen); return Ptr ? 1 : 0;
    case effGetProductString: CopyText(Ptr, "Validate Fixture", kVstMaxProductStrLen); return Ptr ? 1 : 0;
    case effGetVendorVersion: return 1;
    case effGetTailSize:
#if KIV_VALIDATE_FAULT == FAULT_HANG
      for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
#endif
      return 0;
    case effGetVstVersion: return kVstVersion;
    case effGetPlugCategory: return vpcEffect;
    case effGetParamName:
#if KIV_VALIDATE_FAULT == FAULT_NULL_PTR
      std::strcpy(static_cast<char*>(Ptr), validIndex ? kNames[Index] : "");
#else
      CopyText(Ptr, validIndex ? kNames[Index] : "", kVstMaxParamStrLen);
#endif
      return 0;
    case effGetParamLabel: CopyText(Ptr, Index == 0 ? "x" : Index == 1 ? "%" : "", kVstMaxParamStrLen); return 0;
    case effGetParamDisplay:
      if (validIndex)
        Display(*self, Index, Ptr);
      else
        CopyText(Ptr, "", kVstMaxParamStrLen);
      return 0;
    case effString2Parameter:
      if (!validIndex || Index == 2 || !Ptr) return 0;
      // Reverses Display: "1.5" for Gain divides by 2 to 0.75, "50" for Mix by 100 to 0.5. Text
      // without a number reads as 0.
      Value(*self, Index) = std::fmin(
          std::fmax(static_cast<float>(std::atof(static_cast<const char*>(Ptr)) / (Index == 0 ? 2.0 : 100.0)), 0.0f),
          1.0f);
      return 1;
    case effCanBeAutomated: return validIndex ? 1 : 0;
    case effGetParameterProperties: return Properties(Index, Ptr);
    case effSetProgram:
      if (AValue >= 0 && AValue < kPrograms) self->Program = static_cast<int>(AValue);
      return 0;
    case effGetProgram: return self->Program;
    case effSetProgramName:
      if (Ptr) CopyText(self->ProgramNames[self->Program], static_cast<const char*>(Ptr), kVstMaxProgNameLen);
      return 0;
    case effGetProgramName: CopyText(Ptr, self->ProgramNames[self->Program], kVstMaxProgNameLen); return 0;
    case effGetProgramNameIndexed:
      if (Index < 0 || Index >= kPrograms || !Ptr) return 0;
      CopyText(Ptr, self->ProgramNames[Index], kVstMaxProgNameLen);
      return 1;
    case effGetChunk: return GetChunk(*self, Index, Ptr);
    case effSetChunk: return SetChunk(*self, Index, AValue, Ptr);
    case effSetBlockSize: self->BlockSize = static_cast<int>(AValue); return 0;
    // Both switching on and switching off clear the history, so no old signal leaks into the next
    // run. DelayAt may stay where it is, as every slot is zero.
    case effMainsChanged:
      std::memset(self->Decay, 0, sizeof self->Decay);
      std::memset(self->Delay, 0, sizeof self->Delay);
      return 0;
    case effEditGetRect:
      if (!Ptr) return 0;
#if KIV_VALIDATE_FAULT == FAULT_EDITOR_RECT
      if (self->EditorOpen) self->Rect = ERect{0, 0, 0, 0};
#endif
      *static_cast<ERect**>(Ptr) = &self->Rect;
      return 1;
    case effEditOpen: self->EditorOpen = Ptr != nullptr; return self->EditorOpen ? 1 : 0;
    case effEditClose: self->EditorOpen = false; return 1;
#if KIV_VALIDATE_FAULT == FAULT_UNBRACKETED
    case effEditIdle:
      if (self->EditorOpen && self->Host) self->Host(&self->Effect, amAutomate, 0, 0, nullptr, 0.5f);
      return 0;
#endif
    // 1 means yes, -1 a definite no and 0 that the plug-in does not know the question.
    case effCanDo: {
      if (!Ptr) return 0;
      const char* text = static_cast<const char*>(Ptr);
      if (std::strcmp(text, "2in2out") == 0 || std::strcmp(text, "plugAsChannelInsert") == 0) return 1;
      return std::strcmp(text, "1in1out") == 0 ? -1 : 0;
    }
    default: return 0;
  }
}

}  // namespace

KIV_VST_PLUGIN_MAIN(audioMaster) {
  if (!audioMaster) return nullptr;
  auto* self = new TFixture;
#if KIV_VALIDATE_FAULT == FAULT_SHARED_STATE
  // Has to come before the loop below, which writes the starting values through State.
  self->State = &gShared;
#endif
  for (int p = 0; p < kPrograms; ++p) {
    self->State->Values[p][0] = p == 0 ? 0.5f : 0.25f;
    self->State->Values[p][1] = 1.0f;
    self->State->Values[p][2] = 0.0f;
  }
  self->Host = audioMaster;
  TVSTEffect& e = self->Effect;
  e.Magic = kEffectMagic;
  e.Dispatcher = Dispatch;
  e.Process = Accumulate;
  e.Process32Replacing = Process32;
  e.Process64Replacing = Process64;
  e.SetParameter = SetParameter;
  e.GetParameter = GetParameter;
  e.numPrograms = kPrograms;
  e.numParams = kParams;
  e.numInputs = 2;
  e.numOutputs = 2;
  e.EffectFlags = static_cast<int32_t>(KIV_VST_BIT(effFlagsCanReplacing) | KIV_VST_BIT(effFlagsCanDoubleReplacing) |
                                       KIV_VST_BIT(effFlagsProgramChunks) | KIV_VST_BIT(effFlagsHasEditor));
  e.IORatio = 1.0f;
  e.User = self;
  // The letters fill the ID from the top byte down, so it reads "KvFx".
  e.UniqueID = ('K' << 24) | ('v' << 16) | ('F' << 8) | 'x';
#if KIV_VALIDATE_FAULT == FAULT_UNSTABLE_ID
  e.UniqueID += CountLoad();
#endif
  e.Version = 1;
  return &e;
}
