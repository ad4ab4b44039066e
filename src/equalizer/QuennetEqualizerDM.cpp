#include "equalizer/QuennetEqualizerDM.h"

#include "equalizer/QuennetEqualizerGUI.h"

#include <utility>

#include "common/Kiv_Exception.h"
#include "equalizer/QuennetEqualizerDisplays.h"
#include "equalizer/QuennetEqualizerEditorSettings.h"
#include "equalizer/QuennetEqualizerPresets.h"
#include "equalizer/artwork/QuennetEqualizerArtwork.h"
#include "toolkit/Kiv_WindowSystem.h"

namespace kiv {
namespace {

// The user's remembered size, else the system's: GDK_SCALE, else the
// desktop's (Xft.dpi); a host's content scale comes later and wins.
double InitialEditorScale() {
  if (const std::optional<int> remembered = ReadEditorScalePercent(EditorSettingsPath())) return *remembered / 100.0;
  if (const std::optional<int> system = EnvironmentScale()) return *system;
  try {
    if (const std::unique_ptr<TWindowSystem> windows = CreateWindowSystem()) return windows->GetContentScale();
  } catch (...) {
    // No window system: the editor cannot open anyway.
  }
  return 1.0;
}

// The largest scale the editor draws at that is not above Factor (1 for NaN).
int EditorScaleFor(double Factor) {
  int scale = 1;
  for (int candidate : CQuennetEqualizerScales)
    if (TFmQuennetEqualizer::SupportedScale(candidate) && Factor >= candidate) scale = candidate;
  return scale;
}

using TModule = TQuennetEqualizerDataModule;
using TRowHandler = void (TModule::*)(TCustomVSTModule*, std::int32_t, float&);

std::vector<TVstParameterDescription<TModule>> ParameterDescriptions(
    const std::array<TRowHandler, 7>& handlers,
    void (TModule::*typeDisplay)(TCustomVSTModule*, std::int32_t, std::string&),
    void (TModule::*frequencyDisplay)(TCustomVSTModule*, std::int32_t, std::string&),
    void (TModule::*frequencyLabel)(TCustomVSTModule*, std::int32_t, std::string&)) {
  std::vector<TVstParameterDescription<TModule>> result;
  for (const TEqParameterRow& row : EqParameterRows()) {
    TVstParameterDescription<TModule> p;
    // The table's texts are static string literals: data() is zero-terminated.
    p.DisplayName = row.DisplayName.data();
    p.ShortLabel = row.ShortLabel.data();
    p.Units = row.Units.data();
    p.Category = row.Category.data();
    p.Min = row.Min;
    p.Max = row.Max;
    p.CurveFactor = row.CurveFactor;
    p.ReportVST2Properties = row.ReportVST2Properties;
    p.StepFloat = row.StepFloat;
    p.SmallStepFloat = row.SmallStepFloat;
    p.LargeStepFloat = row.LargeStepFloat;
    p.Flags = TVstParameterPropertiesFlags::FromBits(row.Flags);
    p.MinInteger = row.MinInteger;
    p.MaxInteger = row.MaxInteger;
    p.StepInteger = row.StepInteger;
    p.LargeStepInteger = row.LargeStepInteger;
    p.UseDefaultString2ParameterHandler = row.UseDefaultString2ParameterHandler;
    p.OnParameterChange = handlers[static_cast<std::size_t>(row.Kind)];
    if (row.Kind == TEqParameterKind::Type) p.OnCustomParameterDisplay = typeDisplay;
    if (row.Kind == TEqParameterKind::Frequency) {
      p.OnCustomParameterDisplay = frequencyDisplay;
      p.OnCustomParameterLabel = frequencyLabel;
    }
    result.push_back(p);
  }
  return result;
}

void AdjustMono(TVSTEffect& effect) {
  // Written into the record directly, so no change notification goes out.
  effect.numInputs = 1;
  effect.numOutputs = 1;
  effect.UniqueID = static_cast<TVstChunkName>((static_cast<std::uint32_t>(effect.UniqueID) & 0xFFFFFF00u) | '1');
  // The capabilities follow the channel counts: one in, one out.
  if (auto* module = dynamic_cast<TCustomVSTModule*>(TBasicVSTModule::FromEffect(&effect))) {
    TVstCanDos canDos = module->GetCanDos();
    canDos.Exclude(vcd2in2out);
    canDos.Include(vcd1in1out);
    module->SetCanDos(canDos);
  }
}

// The stereo build: the same module under its own name, two channels.
class TQuennetEqualizerStereoModule : public TQuennetEqualizerDataModule {
 public:
  TQuennetEqualizerStereoModule() { SetEffectName("Sorvel Lite Stereo"); }
};

}  // namespace

const TVSTModuleDescription<TModule>& TModule::Description() {
  static const TVSTModuleDescription<TModule> description{
      .Flags = {effFlagsHasEditor, effFlagsCanReplacing},
      .Version = "1.0",
      .EffectName = "Sorvel Lite",
      .ProductName = "Kiv Filter Examples",
      .VendorName = "Kiv Project",
      .UniqueID = "Zmbt",
      .PlugCategory = vpcEffect,
      .SampleRate = 44100.0f,
      .InitialDelay = TQuennetEqualizerEngine::kLatency,
      .IORatio = 1.0f,
      .KeysRequired = true,
      .Programs = {{"Default", {}}, {"Default", {}}, {"Default", {}}, {"Default", {}}},
      .CurrentProgramName = "Default",
      .ParameterCategories = {EqCategoryNames()[0].data(), EqCategoryNames()[1].data(),
                              EqCategoryNames()[2].data(), EqCategoryNames()[3].data(),
                              EqCategoryNames()[4].data(), EqCategoryNames()[5].data(),
                              EqCategoryNames()[6].data(), EqCategoryNames()[7].data(),
                              EqCategoryNames()[8].data()},
      .ParameterProperties = ParameterDescriptions(
          {&TModule::ParameterInputChange, &TModule::ParameterEnabledChange,
           &TModule::ParameterFrequencyChange, &TModule::ParameterBandwidthChange,
           &TModule::ParameterGainChange, &TModule::ParameterTypeChange, &TModule::ParameterOutputChange},
          &TModule::ParameterTypeDisplay, &TModule::ParameterFrequencyDisplay, &TModule::ParameterFrequencyLabel),
      .OnCreate = &TModule::VSTModuleCreate,
      .OnDestroy = &TModule::VSTModuleDestroy,
      .OnOpen = &TModule::VSTModuleOpen,
      .OnClose = &TModule::VSTModuleClose,
      .OnSampleRateChange = &TModule::VSTModuleSampleRateChange,
  };
  return description;
}

TQuennetEqualizerDataModule::TQuennetEqualizerDataModule() {
  LoadDescription(Description(), this);

  OnVendorSpecific = [this](TCustomVSTModule* s, std::int32_t index, TVstIntPtr value, void* ptr, float opt) {
    return VSTModuleVendorSpecific(s, index, value, ptr, opt);
  };
}

TVstIntPtr TQuennetEqualizerDataModule::VSTModuleVendorSpecific(TCustomVSTModule*, std::int32_t Index,
                                                                TVstIntPtr Value, void*, float Opt) {
  if (Index != kVendorContentScaleIndex || Value != kVendorContentScaleValue) return 0;
  FHostScaled = true;
  ChangeEditorScale(EditorScaleFor(Opt));
  return 1;
}

TVstIntPtr TQuennetEqualizerDataModule::HostCallEditIdle(std::int32_t Index, TVstIntPtr Value, void* Ptr, float Opt) {
  const TVstIntPtr answer = TVSTModule::HostCallEditIdle(Index, Value, Ptr, Opt);
  if (const int chosen = std::exchange(FChosenScale, 0)) {
    WriteEditorScalePercent(EditorSettingsPath(), chosen * 100);
    ChangeEditorScale(chosen);
  }
  return answer;
}

void TQuennetEqualizerDataModule::ChangeEditorScale(int scale) {
  if (scale == FEditorScale) return;
  FEditorScale = scale;
  const int width = TFmQuennetEqualizer::kWidth * scale, height = TFmQuennetEqualizer::kHeight * scale;
  SetEditorSize(width, height);
  // While open: the form anew at the new size in the same window, and the host asked to follow.
  if (auto* form = dynamic_cast<TFmQuennetEqualizer*>(GetEditorForm())) {
    const std::uintptr_t parent = form->GetParentWindow();
    CloseEditorForm();
    if (parent) HostCallEditOpen(0, 0, reinterpret_cast<void*>(parent), 0);
    SizeWindow(width, height);
  }
}

TQuennetEqualizerDataModule::~TQuennetEqualizerDataModule() {
  // The form talks to this module as it goes: before any of its parts go.
  CloseEditorForm();
}

void TQuennetEqualizerDataModule::CloseEditorForm() { FEditorHost.Close(this, {}); }

void TQuennetEqualizerDataModule::VSTModuleCreate(TCustomVSTModule*) {
  FAddPrograms = CollectPresetResources();
  int wanted = ProgramCountForPresets(FAddPrograms, GetNumPrograms());
  while (Programs().Count() < wanted) Programs().Add().SetDisplayName(std::string(kEqProgramName));
}

void TQuennetEqualizerDataModule::VSTModuleDestroy(TCustomVSTModule*) { FAddPrograms.clear(); }

void TQuennetEqualizerDataModule::VSTModuleOpen(TCustomVSTModule*) {
  KIV_ASSERT(GetNumInputs() == GetNumOutputs());
  KIV_ASSERT(GetNumInputs() >= 1);
  FEngine.Open(GetNumInputs(), GetSampleRate());
  FEditRoute.Prepare(kEqParameterCount, HostTakesEditsInProcess(GetHostVendor(), GetHostProduct()));
  ChooseProcess();
  if (!FHostScaled) FEditorScale = EditorScaleFor(InitialEditorScale());
  SetEditorFormClass([this](TCustomVSTModule*) {
    auto form = std::make_unique<TFmQuennetEqualizer>(*this, FEditorScale);
    form->OnScaleChosen = [this](int scale) { FChosenScale = scale; };
    return form;
  });
  SetEditorSize(TFmQuennetEqualizer::kWidth * FEditorScale, TFmQuennetEqualizer::kHeight * FEditorScale);
  LoadFactoryPresets();
  LoadPresetResources();
}

void TQuennetEqualizerDataModule::VSTModuleClose(TCustomVSTModule*) {
  // The editor's last gestures end before the host loses the plug-in.
  CloseEditorForm();
  FEditRoute.Close();
  FEngine.Close();
}

void TQuennetEqualizerDataModule::VSTModuleSampleRateChange(TCustomVSTModule*, float SampleRate) {
  FEngine.SetSampleRate(SampleRate);
}

void TQuennetEqualizerDataModule::ChooseProcess() {
  int channels = GetNumInputs();
  if (channels != 1 && channels != 2) throw Exception("Unsupported Channel!");
  // The mono handlers process channel 0, the stereo ones both channels. No
  // accumulating handler: the framework then runs the replacing one and adds
  // its output to the host's buffers, as the accumulating entry must.
  // The editor's queued gestures go to the host first (hosts that take them only here).
  SetOnProcessReplacing([this, channels](TKivArrayOfSingleDynArray Inputs, TKivArrayOfSingleDynArray Outputs,
                                         std::int32_t SampleFrames) {
    FEditRoute.SendQueued();
    FEngine.Process32(Inputs, Outputs, channels, SampleFrames);
  });
  SetOnProcessDoubleReplacing([this, channels](TKivArrayOfDoubleDynArray Inputs, TKivArrayOfDoubleDynArray Outputs,
                                               std::int32_t SampleFrames) {
    FEditRoute.SendQueued();
    FEngine.Process64(Inputs, Outputs, channels, SampleFrames);
  });
}

void TQuennetEqualizerDataModule::LoadFactoryPresets() {
  const TEqProgramValues& start = EqStartValues();
  for (int i = 0; i < kEqParameterCount; ++i) SetParameterAutomated(i, start[static_cast<std::size_t>(i)]);
  std::vector<float> current(static_cast<std::size_t>(kEqParameterCount));
  for (int i = 0; i < kEqParameterCount; ++i) current[static_cast<std::size_t>(i)] = GetParameter(i);
  SetProgramParameters(0, current);
  const auto& factory = EqFactoryPrograms();
  for (int program = 1; program < Programs().Count(); ++program) {
    // Programs beyond the table (only through preset resources) start as program 0.
    if (program - 1 < static_cast<int>(factory.size())) {
      const TEqProgramValues& row = factory[static_cast<std::size_t>(program - 1)];
      SetProgramParameters(program, std::vector<float>(row.begin(), row.end()));
    } else {
      SetProgramParameters(program, current);
    }
  }
}

void TQuennetEqualizerDataModule::LoadPresetResources() {
  for (std::size_t position = 0; position < FAddPrograms.size(); ++position) {
    const TResourceName& name = FAddPrograms[position];
    try {
      TResourceStream stream(kFxpResourceType, name);
      try {
        std::optional<int> id = name.AsInteger();
        if (!id) throw Exception(Format("Invalid program ID (%s)", name.Text().c_str()));
        LoadFromFXPStream(stream, *id);
      } catch (const std::exception&) {
        SetCurrentProgram(static_cast<std::int32_t>(position));
        LoadFromFXPStream(stream, -1);
      }
    } catch (const std::exception&) {
      // A preset that cannot be read at all leaves the programs as they are.
    }
  }
}

void TQuennetEqualizerDataModule::LoadFromFXPStream(TResourceStream& Stream, int Program) {
  std::optional<TFxpProgram> preset = ReadFxpProgram(Stream, GetNumParams());
  if (!preset) return;
  if (Program >= 0) {
    if (Program >= Programs().Count()) throw Exception(Format("Index out of bounds (%d)", Program));
    Programs()[static_cast<std::size_t>(Program)].SetDisplayName(preset->Name);
    SetProgramParameters(Program, preset->Values);
    return;
  }
  for (std::size_t i = 0; i < preset->Values.size(); ++i)
    SetParameterAutomated(static_cast<std::int32_t>(i), preset->Values[i]);
}

void TQuennetEqualizerDataModule::BeginParameterBatch() {
  FEngine.BeginBatch();
  ++FBatchDepth;
}

void TQuennetEqualizerDataModule::EndParameterBatch() {
  std::uint32_t updates = 0;
  if (--FBatchDepth == 0) std::swap(updates, FViewUpdates);
  FEngine.EndBatch();
  if (updates) UpdateView(updates);
}

void TQuennetEqualizerDataModule::ViewNeedsUpdate(std::int32_t Index) {
  static_assert(kEqParameterCount <= 32);
  if (FBatchDepth > 0)
    FViewUpdates |= 1u << Index;
  else
    UpdateView(1u << Index);
}

void TQuennetEqualizerDataModule::AttachView(IQuennetEqualizerView& View) {
  FViewThread.store(std::this_thread::get_id());
  FView = &View;
}

void TQuennetEqualizerDataModule::DetachView(IQuennetEqualizerView& View) {
  if (FView != &View) return;
  for (int index = 0; index < kEqParameterCount; ++index)
    if (FOpenEdits & (1u << index)) EndGesture(index);
  FView = nullptr;
}

void TQuennetEqualizerDataModule::ViewIdle() {
  FViewThread.store(std::this_thread::get_id());
  FEditRoute.Flush();
  if (FPendingViewUpdates.load(std::memory_order_relaxed) == 0) return;
  UpdateView(FPendingViewUpdates.exchange(0));
}

void TQuennetEqualizerDataModule::BeginGesture(int Index) {
  static_assert(kEqParameterCount <= 32);
  if (Index < 0 || Index >= kEqParameterCount || (FOpenEdits & (1u << Index))) return;
  FOpenEdits |= 1u << Index;
  FEditRoute.Begin(Index);
}

void TQuennetEqualizerDataModule::Edit(int Index, float Value) {
  if (Index < 0 || Index >= kEqParameterCount) return;
  const bool open = FOpenEdits & (1u << Index);
  if (!open) BeginGesture(Index);
  // The store and the engine follow at once; the host in its own time.
  if (std::optional<float> normalised = SetParameterForHost(Index, Value)) FEditRoute.Automate(Index, *normalised);
  if (!open) EndGesture(Index);
}

void TQuennetEqualizerDataModule::EndGesture(int Index) {
  if (Index < 0 || Index >= kEqParameterCount || !(FOpenEdits & (1u << Index))) return;
  FOpenEdits &= ~(1u << Index);
  FEditRoute.End(Index);
}

void TQuennetEqualizerDataModule::UpdateView(std::uint32_t Parameters) {
  if (std::this_thread::get_id() != FViewThread.load()) {
    FPendingViewUpdates.fetch_or(Parameters);
    return;
  }
  IQuennetEqualizerView* view = FView;
  if (!view) return;
  for (std::int32_t index = 0; index < kEqParameterCount; ++index) {
    if (!(Parameters & (1u << index))) continue;
    const int band = EqBandOfIndex(index);  // not used for the gains
    switch (EqParameterRows()[static_cast<std::size_t>(index)].Kind) {
      case TEqParameterKind::Input: view->UpdateInputGain(); break;
      case TEqParameterKind::Output: view->UpdateOutputGain(); break;
      case TEqParameterKind::Enabled: view->UpdateEnabled(band); break;
      case TEqParameterKind::Frequency: view->UpdateFrequency(band); break;
      case TEqParameterKind::Bandwidth: view->UpdateBandwidth(band); break;
      case TEqParameterKind::Gain: view->UpdateGain(band); break;
      case TEqParameterKind::Type: view->UpdateFilterType(band); break;
    }
  }
}

void TQuennetEqualizerDataModule::ParameterInputChange(TCustomVSTModule*, std::int32_t Index, float& Value) {
  Value = FEngine.SetInputGain(Value);
  ViewNeedsUpdate(Index);
}

void TQuennetEqualizerDataModule::ParameterOutputChange(TCustomVSTModule*, std::int32_t Index, float& Value) {
  Value = FEngine.SetOutputGain(Value);
  ViewNeedsUpdate(Index);
}

void TQuennetEqualizerDataModule::ParameterEnabledChange(TCustomVSTModule*, std::int32_t Index, float& Value) {
  FEngine.SetBandEnabled(EqBandOfIndex(Index), Value > 0.5f);
  ViewNeedsUpdate(Index);
}

void TQuennetEqualizerDataModule::ParameterFrequencyChange(TCustomVSTModule*, std::int32_t Index, float& Value) {
  Value = FEngine.SetBandFrequency(EqBandOfIndex(Index), Value);
  ViewNeedsUpdate(Index);
}

void TQuennetEqualizerDataModule::ParameterBandwidthChange(TCustomVSTModule*, std::int32_t Index, float& Value) {
  Value = FEngine.SetBandBandwidth(EqBandOfIndex(Index), Value);
  ViewNeedsUpdate(Index);
}

void TQuennetEqualizerDataModule::ParameterGainChange(TCustomVSTModule*, std::int32_t Index, float& Value) {
  Value = FEngine.SetBandGain(EqBandOfIndex(Index), Value);
  ViewNeedsUpdate(Index);
}

void TQuennetEqualizerDataModule::ParameterTypeChange(TCustomVSTModule*, std::int32_t Index, float& Value) {
  FEngine.SetBandType(EqBandOfIndex(Index), Value);
  ViewNeedsUpdate(Index);
}

void TQuennetEqualizerDataModule::ParameterTypeDisplay(TCustomVSTModule*, std::int32_t Index,
                                                       std::string& PreDefined) {
  PreDefined = EqTypeDisplay(GetParameter(Index));
}

void TQuennetEqualizerDataModule::ParameterFrequencyDisplay(TCustomVSTModule*, std::int32_t Index,
                                                            std::string& PreDefined) {
  PreDefined = EqFrequencyDisplay(GetParameter(Index));
}

void TQuennetEqualizerDataModule::ParameterFrequencyLabel(TCustomVSTModule*, std::int32_t Index,
                                                          std::string& PreDefined) {
  PreDefined = EqFrequencyLabel(GetParameter(Index), PreDefined);
}

PVSTEffect CreateSorvelLiteEffect(TAudioMasterCallbackFunc AudioMaster, int Channels) noexcept {
  if (Channels == 2) return CreateVstPluginEffect<TQuennetEqualizerStereoModule>(AudioMaster);
  return CreateVstPluginEffect<TQuennetEqualizerDataModule>(AudioMaster, AdjustMono);
}

}  // namespace kiv
