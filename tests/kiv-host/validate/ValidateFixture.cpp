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
#define KIV_VALIDATE_FAULT FAULT_NONE
#endif

namespace {

using namespace kiv;

constexpr int kParams = 3, kPrograms = 2, kDelay = 32;
constexpr const char* kNames[kParams] = {"Gain", "Mix", "Bypass"};

struct TPluginState {
  std::atomic<float> Values[kPrograms][kParams];
};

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
  const char* text = std::getenv("KIV_VALIDATE_FIXTURE_LOADS");
  const int loads = (text ? std::atoi(text) : 0) + 1;
  setenv("KIV_VALIDATE_FIXTURE_LOADS", std::to_string(loads).c_str(), 1);
  return loads;
}
#endif

TFixture* Self(PVSTEffect effect) { return effect ? static_cast<TFixture*>(effect->User) : nullptr; }

std::atomic<float>& Value(TFixture& self, int index) { return self.State->Values[self.Program][index]; }

void CopyText(void* ptr, const char* text, std::size_t capacity) {
  if (ptr) std::snprintf(static_cast<char*>(ptr), capacity, "%s", text);
}

void Display(TFixture& self, int index, void* ptr) {
  char text[16] = "";
  if (index == 0) std::snprintf(text, sizeof text, "%.3f", 2.0f * Value(self, 0));
  if (index == 1) std::snprintf(text, sizeof text, "%.0f", 100.0f * Value(self, 1));
  if (index == 2) std::snprintf(text, sizeof text, "%s", Value(self, 2) >= 0.5f ? "On" : "Off");
  CopyText(ptr, text, kVstMaxParamStrLen);
}

#if KIV_VALIDATE_FAULT == FAULT_DENORMAL
void DenormalPenalty() {
  std::atomic<int> work{0};
  for (int i = 0; i < 8; ++i) work.fetch_add(1, std::memory_order_relaxed);
}
#endif

template <typename T>
void Process(PVSTEffect effect, T** inputs, T** outputs, int32_t frames, bool accumulate) {
  TFixture* self = Self(effect);
  if (!self) return;
  int32_t count = frames;
#if KIV_VALIDATE_FAULT == FAULT_SHORT_BLOCK
  count = std::min(frames, self->BlockSize);
#endif
#if KIV_VALIDATE_FAULT == FAULT_ALLOCATES
  std::vector<T> scratch(static_cast<std::size_t>(frames));
  (void)scratch;
#endif
  const bool bypass = Value(*self, 2) >= 0.5f;
  for (int32_t i = 0; i < count; ++i) {
    const float gain = bypass ? 1.0f : 2.0f * Value(*self, 0).load(std::memory_order_relaxed);
    for (int c = 0; c < 2; ++c) {
      T sample = inputs[c][i];
#if KIV_VALIDATE_FAULT == FAULT_LATENCY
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
        state = 0.999f * state + 1e-30f * static_cast<float>(sample);
        if (std::fpclassify(state) == FP_SUBNORMAL) DenormalPenalty();
        tail += state;
      }
      sample += tail;
#endif
      const T result = sample * gain;
      outputs[c][i] = accumulate ? outputs[c][i] + result : result;
    }
#if KIV_VALIDATE_FAULT == FAULT_LATENCY
    self->DelayAt = (self->DelayAt + 1) % kDelay;
#endif
  }
#if KIV_VALIDATE_FAULT == FAULT_OVERRUN
  outputs[0][frames] = 0;
#endif
}

void KIV_VSTCALL Process32(PVSTEffect e, float** in, float** out, int32_t n) { Process<float>(e, in, out, n, false); }
void KIV_VSTCALL Process64(PVSTEffect e, double** in, double** out, int32_t n) {
  Process<double>(e, in, out, n, false);
}
void KIV_VSTCALL Accumulate(PVSTEffect e, float** in, float** out, int32_t n) { Process<float>(e, in, out, n, true); }

void KIV_VSTCALL SetParameter(PVSTEffect effect, int32_t index, float value) {
  TFixture* self = Self(effect);
  if (!self || index < 0 || index >= kParams) return;
#if KIV_VALIDATE_FAULT == FAULT_TORN_WRITE
  // Computes the new value in place, visible to the audio thread half done.
  Value(*self, index) = NAN;
  std::atomic<int> work{0};
  for (int i = 0; i < 20000; ++i) work.fetch_add(1, std::memory_order_relaxed);
#endif
  Value(*self, index) = std::fmin(std::fmax(value, 0.0f), 1.0f);
}

float KIV_VSTCALL GetParameter(PVSTEffect effect, int32_t index) {
  TFixture* self = Self(effect);
  if (!self || index < 0 || index >= kParams) return 0.0f;
  const float value = Value(*self, index);
#if KIV_VALIDATE_FAULT == FAULT_READ_BACK
  return value * value;
#else
  return value;
#endif
}

TVstIntPtr Properties(int32_t index, void* ptr) {
  if (index < 0 || index >= kParams || !ptr) return 0;
  auto* p = static_cast<TVstParameterPropertiesRecord*>(ptr);
  std::snprintf(p->Caption, sizeof p->Caption, "%s", kNames[index]);
  std::snprintf(p->ShortLabel, sizeof p->ShortLabel, "%s", kNames[index]);
  if (index == 2) {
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
TVstIntPtr GetChunk(TFixture& self, int32_t kind, void* ptr) {
  if (!ptr) return 0;
  const int first = kind == 0 ? 0 : self.Program, last = kind == 0 ? kPrograms : self.Program + 1;
  self.Chunk.clear();
  for (int p = first; p < last; ++p)
    for (int i = 0; i < kParams; ++i) {
      const float v = self.State->Values[p][i];
      const char* bytes = reinterpret_cast<const char*>(&v);
      self.Chunk.insert(self.Chunk.end(), bytes, bytes + sizeof v);
    }
  if (kind == 0) self.Chunk.push_back(static_cast<char>(self.Program));
  *static_cast<void**>(ptr) = self.Chunk.data();
  return static_cast<TVstIntPtr>(self.Chunk.size());
}

TVstIntPtr SetChunk(TFixture& self, int32_t kind, TVstIntPtr bytes, const void* ptr) {
  const int programs = kind == 0 ? kPrograms : 1;
  const auto expected = static_cast<TVstIntPtr>(programs * kParams * sizeof(float) + (kind == 0 ? 1 : 0));
  if (!ptr || bytes != expected) return 0;
  const auto* data = static_cast<const char*>(ptr);
  const int first = kind == 0 ? 0 : self.Program;
  if (kind == 0) self.Program = data[bytes - 1] >= 0 && data[bytes - 1] < kPrograms ? data[bytes - 1] : 0;
  for (int p = 0; p < programs; ++p)
    for (int i = 0; i < kParams; ++i) {
#if KIV_VALIDATE_FAULT == FAULT_CHUNK
      if (i == 1) continue;
#endif
      float v;
      std::memcpy(&v, data + (p * kParams + i) * sizeof v, sizeof v);
      self.State->Values[first + p][i] = v;
    }
  return 1;
}

TVstIntPtr KIV_VSTCALL Dispatch(PVSTEffect effect, int32_t opcode, int32_t index, TVstIntPtr value, void* ptr,
                                float opt) {
  TFixture* self = Self(effect);
  if (!self) return 0;
  (void)opt;
  const bool validIndex = index >= 0 && index < kParams;
  switch (opcode) {
    case effClose: delete self; return 1;
    case effGetEffectName:
#if KIV_VALIDATE_FAULT == FAULT_UNTERMINATED
      if (ptr) std::memset(ptr, 'x', 40);
#else
      CopyText(ptr, "Validate Fixture", kVstMaxEffectNameLen);
#endif
      return ptr ? 1 : 0;
    case effGetVendorString: CopyText(ptr, "Kiv Tests", kVstMaxVendorStrLen); return ptr ? 1 : 0;
    case effGetProductString: CopyText(ptr, "Validate Fixture", kVstMaxProductStrLen); return ptr ? 1 : 0;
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
      std::strcpy(static_cast<char*>(ptr), validIndex ? kNames[index] : "");
#else
      CopyText(ptr, validIndex ? kNames[index] : "", kVstMaxParamStrLen);
#endif
      return 0;
    case effGetParamLabel: CopyText(ptr, index == 0 ? "x" : index == 1 ? "%" : "", kVstMaxParamStrLen); return 0;
    case effGetParamDisplay:
      if (validIndex)
        Display(*self, index, ptr);
      else
        CopyText(ptr, "", kVstMaxParamStrLen);
      return 0;
    case effString2Parameter:
      if (!validIndex || index == 2 || !ptr) return 0;
      Value(*self, index) = std::fmin(
          std::fmax(static_cast<float>(std::atof(static_cast<const char*>(ptr)) / (index == 0 ? 2.0 : 100.0)), 0.0f),
          1.0f);
      return 1;
    case effCanBeAutomated: return validIndex ? 1 : 0;
    case effGetParameterProperties: return Properties(index, ptr);
    case effSetProgram:
      if (value >= 0 && value < kPrograms) self->Program = static_cast<int>(value);
      return 0;
    case effGetProgram: return self->Program;
    case effSetProgramName:
      if (ptr) CopyText(self->ProgramNames[self->Program], static_cast<const char*>(ptr), kVstMaxProgNameLen);
      return 0;
    case effGetProgramName: CopyText(ptr, self->ProgramNames[self->Program], kVstMaxProgNameLen); return 0;
    case effGetProgramNameIndexed:
      if (index < 0 || index >= kPrograms || !ptr) return 0;
      CopyText(ptr, self->ProgramNames[index], kVstMaxProgNameLen);
      return 1;
    case effGetChunk: return GetChunk(*self, index, ptr);
    case effSetChunk: return SetChunk(*self, index, value, ptr);
    case effSetBlockSize: self->BlockSize = static_cast<int>(value); return 0;
    case effMainsChanged:
      std::memset(self->Decay, 0, sizeof self->Decay);
      std::memset(self->Delay, 0, sizeof self->Delay);
      return 0;
    case effEditGetRect:
      if (!ptr) return 0;
#if KIV_VALIDATE_FAULT == FAULT_EDITOR_RECT
      if (self->EditorOpen) self->Rect = ERect{0, 0, 0, 0};
#endif
      *static_cast<ERect**>(ptr) = &self->Rect;
      return 1;
    case effEditOpen: self->EditorOpen = ptr != nullptr; return self->EditorOpen ? 1 : 0;
    case effEditClose: self->EditorOpen = false; return 1;
#if KIV_VALIDATE_FAULT == FAULT_UNBRACKETED
    case effEditIdle:
      if (self->EditorOpen && self->Host) self->Host(&self->Effect, amAutomate, 0, 0, nullptr, 0.5f);
      return 0;
#endif
    case effCanDo: {
      if (!ptr) return 0;
      const char* text = static_cast<const char*>(ptr);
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
  e.UniqueID = ('K' << 24) | ('v' << 16) | ('F' << 8) | 'x';
#if KIV_VALIDATE_FAULT == FAULT_UNSTABLE_ID
  e.UniqueID += CountLoad();
#endif
  e.Version = 1;
  return &e;
}
