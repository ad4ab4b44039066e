#pragma once
// The published module: what a plug-in derives from. A plug-in describes
// itself with a declarative table (TVSTModuleDescription) that its
// constructor applies with LoadDescription, and is created for the host by
// CreateVstPluginEffect.
//
//   class TMyModule : public kiv::TVSTModule {
//    public:
//     TMyModule() { LoadDescription(Description(), this); }
//     void GainChange(kiv::TCustomVSTModule* Sender, std::int32_t Index, float& Value);
//     static const kiv::TVSTModuleDescription<TMyModule>& Description();
//   };
//
// Loading: while the table is applied, setters store plain values and
// announce nothing (no host call, no change event); float settings of the
// parameter descriptions are written directly; programs are created before
// the parameters; categories listed in the table replace those the
// parameters created; counts and reciprocals follow when loading ends; then
// OnInitialize. OnCreate runs after the whole constructor chain (in
// CreateVstPluginEffect), OnDestroy first thing when the module goes.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/Kiv_DspVSTModule.h"

namespace kiv {

// One row of the parameter table. Unset fields keep the framework's defaults.
template <class M>
struct TVstParameterDescription {
  const char* DisplayName = nullptr;
  const char* ShortLabel = nullptr;
  const char* Units = nullptr;
  const char* Category = nullptr;
  float Min = 0.0f;
  float Max = 1.0f;
  TCurveType Curve = ctLinear;
  float CurveFactor = 1.0f;
  float SmoothingFactor = 0.0f;
  bool CanBeAutomated = true;
  bool ReportVST2Properties = false;
  float StepFloat = 1.0f;
  float SmallStepFloat = 0.5f;
  float LargeStepFloat = 2.0f;
  TVstParameterPropertiesFlags Flags = TVstParameterPropertiesFlags();
  std::int32_t MinInteger = 0;
  std::int32_t MaxInteger = 100;
  std::int32_t StepInteger = 1;
  std::int32_t LargeStepInteger = 10;
  std::int32_t CC = -1;
  bool UseDefaultString2ParameterHandler = false;
  void (M::*OnParameterChange)(TCustomVSTModule* Sender, std::int32_t Index, float& Value) = nullptr;
  void (M::*OnCustomParameterLabel)(TCustomVSTModule* Sender, std::int32_t Index, std::string& PreDefined) = nullptr;
  void (M::*OnCustomParameterDisplay)(TCustomVSTModule* Sender, std::int32_t Index, std::string& PreDefined) = nullptr;
  void (M::*OnStringToParameter)(TCustomVSTModule* Sender, std::int32_t Index, const std::string& ParameterString,
                                 float& Value) = nullptr;
};

struct TVstProgramDescription {
  const char* DisplayName = nullptr;
  // Values in parameter units from index 0; empty leaves zeros.
  std::vector<float> Parameters = {};
};

// The module's stored description. Unset fields keep the framework's defaults.
template <class M>
struct TVSTModuleDescription {
  using TNotifyHandler = void (M::*)(TCustomVSTModule* Sender);

  // OnCreate inside the constructor, right after OnInitialize, its errors
  // swallowed; off: after the whole constructor chain, its errors failing
  // the creation.
  bool OldCreateOrder = false;
  bool TruncateStrings = false;
  TEffFlags Flags = TEffFlags{effFlagsCanReplacing};
  const char* Version = nullptr;
  std::int32_t VersionMajor = 1;
  std::int32_t VersionMinor = 0;
  std::int32_t VersionRelease = 0;
  const char* EffectName = nullptr;
  const char* ProductName = nullptr;
  const char* VendorName = nullptr;
  const char* UniqueID = nullptr;
  TVstPluginCategory PlugCategory = vpcUnknown;
  float SampleRate = 44100.0f;
  std::int32_t BlockSize = 1024;
  std::int32_t numInputs = 2;
  std::int32_t numOutputs = 2;
  std::int32_t InitialDelay = 0;
  std::int32_t RealQualities = 0;
  std::int32_t OffQualities = 0;
  float IORatio = 1.0f;
  bool KeysRequired = false;
  TVstCanDos CanDos = TVstCanDos{vcdPlugAsChannelInsert, vcdPlugAsSend, vcd2in2out};
  std::int32_t TailSize = 0;
  TProcessPrecision ProcessPrecisition = pp32;
  std::int32_t numCategories = 1;
  std::vector<TVstProgramDescription> Programs = {};
  const char* CurrentProgramName = nullptr;
  std::vector<const char*> ParameterCategories = {};
  std::vector<TVstParameterDescription<M>> ParameterProperties = {};

  TNotifyHandler OnCreate = nullptr;
  TNotifyHandler OnDestroy = nullptr;
  TNotifyHandler OnInitialize = nullptr;
  TNotifyHandler OnOpen = nullptr;
  TNotifyHandler OnClose = nullptr;
  TNotifyHandler OnResume = nullptr;
  TNotifyHandler OnSuspend = nullptr;
  TNotifyHandler OnBeforeProgramChange = nullptr;
  TNotifyHandler OnAfterProgramChange = nullptr;
  void (M::*OnSampleRateChange)(TCustomVSTModule* Sender, float SampleRate) = nullptr;
  void (M::*OnBlockSizeChange)(TCustomVSTModule* Sender, std::int32_t BlockSize) = nullptr;
  void (M::*OnParameterChange)(TCustomVSTModule* Sender, std::int32_t Index, float& Value) = nullptr;
};

class TVSTModule : public TDspVSTModule {
 public:
  TVSTModule();
  ~TVSTModule() override;

  // Runs OnCreate unless it already ran (old creation order); called once
  // the whole constructor chain has finished.
  virtual void AfterConstruction();

  bool GetOldCreateOrder() const { return FOldCreateOrder; }
  void SetOldCreateOrder(bool Value) { FOldCreateOrder = Value; }

 protected:
  // Applies a description with the loading rules above (see the header
  // comment); call it from the constructor of the class it describes.
  template <class M>
  void LoadDescription(const TVSTModuleDescription<M>& Description, M* Self);

 private:
  void ApplyModuleSettings(bool TruncateStrings, TEffFlags Flags, const char* Version, std::int32_t Major,
                           std::int32_t Minor, std::int32_t Release, const char* EffectName, const char* ProductName,
                           const char* VendorName, const char* UniqueID);
  void ApplyPrograms(const std::vector<TVstProgramDescription>& Programs, const char* CurrentProgramName);
  void ApplyProgramValues(const std::vector<TVstProgramDescription>& Programs);
  void ApplyCategories(const std::vector<const char*>& Categories);
  TCustomVstParameterProperty& AddParameter(const char* DisplayName, const char* ShortLabel, const char* Units,
                                            const char* Category);
  static void WritePlainSettings(TCustomVstParameterProperty& Property, float Min, float Max, TCurveType Curve,
                                 float CurveFactor, float StepFloat, float SmallStepFloat, float LargeStepFloat);
  // OnCreate of the old creation order, at the end of loading.
  void CreateInOldOrder();

  bool FOldCreateOrder = false;
  bool FCreateDone = false;
};

template <class M>
void TVSTModule::LoadDescription(const TVSTModuleDescription<M>& D, M* Self) {
  // Handlers find the module when they run, never during loading.
  auto bind = [Self](auto Handler) {
    return [Self, Handler](auto&&... Args) { return (Self->*Handler)(std::forward<decltype(Args)>(Args)...); };
  };
  BeginLoading();
  try {
    SetOldCreateOrder(D.OldCreateOrder);
    ApplyModuleSettings(D.TruncateStrings, D.Flags, D.Version, D.VersionMajor, D.VersionMinor, D.VersionRelease,
                        D.EffectName, D.ProductName, D.VendorName, D.UniqueID);
    SetPlugCategory(D.PlugCategory);
    SetSampleRate(D.SampleRate);
    SetBlockSize(D.BlockSize);
    SetNumInputs(D.numInputs);
    SetNumOutputs(D.numOutputs);
    SetInitialDelay(D.InitialDelay);
    SetRealQualities(D.RealQualities);
    SetOffQualities(D.OffQualities);
    SetIORatio(D.IORatio);
    SetKeysRequired(D.KeysRequired);
    SetCanDos(D.CanDos);
    SetTailSize(D.TailSize);
    SetProcessPrecisition(D.ProcessPrecisition);
    SetNumCategories(D.numCategories);
    ApplyPrograms(D.Programs, D.CurrentProgramName);
    for (const TVstParameterDescription<M>& row : D.ParameterProperties) {
      TCustomVstParameterProperty& p = AddParameter(row.DisplayName, row.ShortLabel, row.Units, row.Category);
      WritePlainSettings(p, row.Min, row.Max, row.Curve, row.CurveFactor, row.StepFloat, row.SmallStepFloat,
                         row.LargeStepFloat);
      p.SetSmoothingFactor(row.SmoothingFactor);
      p.SetCanBeAutomated(row.CanBeAutomated);
      p.SetReportVST2Properties(row.ReportVST2Properties);
      p.SetFlags(row.Flags);
      p.SetMinInteger(row.MinInteger);
      p.SetMaxInteger(row.MaxInteger);
      p.SetStepInteger(row.StepInteger);
      p.SetLargeStepInteger(row.LargeStepInteger);
      p.SetCC(row.CC);
      p.SetUseDefaultString2ParameterHandler(row.UseDefaultString2ParameterHandler);
      if (row.OnParameterChange) p.OnParameterChange = bind(row.OnParameterChange);
      if (row.OnCustomParameterLabel) p.OnCustomParameterLabel = bind(row.OnCustomParameterLabel);
      if (row.OnCustomParameterDisplay) p.OnCustomParameterDisplay = bind(row.OnCustomParameterDisplay);
      if (row.OnStringToParameter) p.OnStringToParameter = bind(row.OnStringToParameter);
    }
    ApplyProgramValues(D.Programs);
    ApplyCategories(D.ParameterCategories);
    if (D.OnCreate) OnCreate = bind(D.OnCreate);
    if (D.OnDestroy) OnDestroy = bind(D.OnDestroy);
    if (D.OnInitialize) OnInitialize = bind(D.OnInitialize);
    if (D.OnOpen) OnOpen = bind(D.OnOpen);
    if (D.OnClose) OnClose = bind(D.OnClose);
    if (D.OnResume) OnResume = bind(D.OnResume);
    if (D.OnSuspend) OnSuspend = bind(D.OnSuspend);
    if (D.OnBeforeProgramChange) OnBeforeProgramChange = bind(D.OnBeforeProgramChange);
    if (D.OnAfterProgramChange) OnAfterProgramChange = bind(D.OnAfterProgramChange);
    if (D.OnSampleRateChange) OnSampleRateChange = bind(D.OnSampleRateChange);
    if (D.OnBlockSizeChange) OnBlockSizeChange = bind(D.OnBlockSizeChange);
    if (D.OnParameterChange) OnParameterChange = bind(D.OnParameterChange);
  } catch (...) {
    EndLoading();
    throw;
  }
  EndLoading();
  if (OnInitialize) OnInitialize(this);
  if (FOldCreateOrder) CreateInOldOrder();
}

// Creates a module of class M for a host: construction (with its
// description), OnCreate, the host callback, then Adjust on the record (a
// build variant's direct record settings, e.g. mono channels). Nil when any
// step fails; the module built so far is freed.
template <class M>
PVSTEffect CreateVstPluginEffect(TAudioMasterCallbackFunc AudioMaster,
                                 void (*Adjust)(TVSTEffect& Effect) = nullptr) noexcept {
  M* module = nullptr;
  try {
    module = new M();
    module->AfterConstruction();
    module->SetAudioMaster(AudioMaster);
    PVSTEffect effect = module->GetEffect();
    if (Adjust) Adjust(*effect);
    return effect;
  } catch (...) {
    if (module) module->Free();
    return nullptr;
  }
}

}  // namespace kiv
