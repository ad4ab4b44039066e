/*
 * Presents the equalizer to a VST host as a plug-in module and connects the host, the editor form
 * and the signal processing in FPlugin. A shared description, built from the parameter table,
 * supplies the parameters and the lifecycle handlers. Opening readies FPlugin, installs the
 * process handlers and the editor factory, and then fills the programs, first from the factory
 * table and then from preset resources. Parameter changes run through FPlugin.ApplyParameter,
 * while edits made with HostEdit reach the host through FEditRoute, whose queue is sent at the
 * start of each processed block.
 */
#include "equalizer/QuennetEqualizerDM.h"

#include "equalizer/QuennetEqualizerGUI.h"

#include <cmath>
#include <utility>

#include "common/Kiv_Exception.h"
#include "equalizer/QuennetEqualizerEditorScale.h"
#include "equalizer/artwork/QuennetEqualizerArtwork.h"
#include "equalizer/core/QuennetEqualizerDisplays.h"
#include "equalizer/core/QuennetEqualizerPresets.h"
#include "toolkit/Kiv_WindowSystem.h"

namespace kiv {
namespace {

using TModule = TQuennetEqualizerDataModule;
using TRowHandler = void (TModule::*)(TCustomVSTModule*, std::int32_t, float&);

// Makes one description per table row, in table order. All rows share the change handler; the
// display handlers depend on the row's kind.
std::vector<TVstParameterDescription<TModule>> ParameterDescriptions(
    TRowHandler Change, void (TModule::*TypeDisplay)(TCustomVSTModule*, std::int32_t, std::string&),
    void (TModule::*FrequencyDisplay)(TCustomVSTModule*, std::int32_t, std::string&),
    void (TModule::*FrequencyLabel)(TCustomVSTModule*, std::int32_t, std::string&)) {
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
    p.OnParameterChange = Change;
    // Type rows replace only the displayed text. Frequency rows replace the unit label too,
    // because that label depends on the current value.
    if (row.Kind == TEqParameterKind::Type) p.OnCustomParameterDisplay = TypeDisplay;
    if (row.Kind == TEqParameterKind::Frequency) {
      p.OnCustomParameterDisplay = FrequencyDisplay;
      p.OnCustomParameterLabel = FrequencyLabel;
    }
    result.push_back(p);
  }
  return result;
}

void AdjustMono(TVSTEffect& Effect) {
  // Written into the record directly, so no change notification goes out.
  Effect.numInputs = 1;
  Effect.numOutputs = 1;
  // Keeps the upper three bytes and puts '1' (0x31) in the lowest, so 0x5A6D6274 would become
  // 0x5A6D6231. The mono build thus has an identifier different from the stereo build's, which
  // keeps the one in the description.
  Effect.UniqueID = static_cast<TVstChunkName>((static_cast<std::uint32_t>(Effect.UniqueID) & 0xFFFFFF00u) | '1');
  // The capabilities follow the channel counts: one in, one out.
  if (auto* module = dynamic_cast<TCustomVSTModule*>(TBasicVSTModule::FromEffect(&Effect))) {
    // This is a copy; the changes take effect only through SetCanDos.
    TVstCanDos canDos = module->GetCanDos();
    canDos.Exclude(vcd2in2out);
    canDos.Include(vcd1in1out);
    module->SetCanDos(canDos);
  }
}

// The stereo build: the same module under its own name, two channels.
class TQuennetEqualizerStereoModule : public TQuennetEqualizerDataModule {
 public:
  // The base constructor has already loaded the shared description, so this name replaces the one
  // from there.
  TQuennetEqualizerStereoModule() { SetEffectName("Sorvel Lite Stereo"); }
};

}  // namespace

const TVSTModuleDescription<TModule>& TModule::Description() {
  // Built on the first call and shared by all instances of both builds; the language makes this
  // initialisation happen once even with several threads.
  static const TVSTModuleDescription<TModule> kDescription{
      .Flags = {effFlagsHasEditor, effFlagsCanReplacing},
      .Version = "1.0",
      .EffectName = "Sorvel Lite",
      .ProductName = "Kiv Filter Examples",
      .VendorName = "Kiv Project",
      .UniqueID = "Zmbt",
      .PlugCategory = vpcEffect,
      .SampleRate = 44100.0f,
      .InitialDelay = TQuennetEqualizerPlugin::kLatency,
      .IORatio = 1.0f,
      .KeysRequired = true,
      .Programs = {{"Default", {}}, {"Default", {}}, {"Default", {}}, {"Default", {}}},
      .CurrentProgramName = "Default",
      .ParameterCategories = {EqCategoryNames()[0].data(), EqCategoryNames()[1].data(), EqCategoryNames()[2].data(),
                              EqCategoryNames()[3].data(), EqCategoryNames()[4].data(), EqCategoryNames()[5].data(),
                              EqCategoryNames()[6].data(), EqCategoryNames()[7].data(), EqCategoryNames()[8].data()},
      .ParameterProperties =
          ParameterDescriptions(&TModule::ParameterChange, &TModule::ParameterTypeDisplay,
                                &TModule::ParameterFrequencyDisplay, &TModule::ParameterFrequencyLabel),
      .OnCreate = &TModule::VSTModuleCreate,
      .OnDestroy = &TModule::VSTModuleDestroy,
      .OnOpen = &TModule::VSTModuleOpen,
      .OnClose = &TModule::VSTModuleClose,
      .OnSampleRateChange = &TModule::VSTModuleSampleRateChange,
  };
  return kDescription;
}

TQuennetEqualizerDataModule::TQuennetEqualizerDataModule() {
  LoadDescription(Description(), this);

  // The handler captures this, so it is valid only as long as the module stays at its address.
  OnVendorSpecific = [this](TCustomVSTModule* S, std::int32_t Index, TVstIntPtr Value, void* Ptr, float Opt) {
    return VSTModuleVendorSpecific(S, Index, Value, Ptr, Opt);
  };
}

TVstIntPtr TQuennetEqualizerDataModule::VSTModuleVendorSpecific(TCustomVSTModule*, std::int32_t Index, TVstIntPtr Value,
                                                                void*, float Opt) {
  // Both numbers must match; any other vendor call is answered with 0. A matching call returns 1
  // even if the scale turns out to be the current one.
  if (Index != kVendorContentScaleIndex || Value != kVendorContentScaleValue) return 0;
  ChangeEditorScale(FEditorScales.Host(Opt));
  return 1;
}

TVstIntPtr TQuennetEqualizerDataModule::HostCallEditIdle(std::int32_t Index, TVstIntPtr Value, void* Ptr, float Opt) {
  // The base class finishes its idle work first, since a change of scale below may close the open
  // form and create another.
  const TVstIntPtr answer = TVSTModule::HostCallEditIdle(Index, Value, Ptr, Opt);
  // A result of 0 or less means that no change is waiting.
  if (const double scale = FEditorScales.TakeChange(); scale > 0) ChangeEditorScale(scale);
  return answer;
}

void TQuennetEqualizerDataModule::ChangeEditorScale(double Scale) {
  // Without this test a repeated notice of the same scale would close and rebuild an open editor.
  if (Scale == FEditorScale) return;
  // Stored before the form is reopened, because the factory set in VSTModuleOpen reads
  // FEditorScale when it creates the form.
  FEditorScale = Scale;
  const int width = TFmQuennetEqualizer::ScaledWidth(Scale), height = TFmQuennetEqualizer::ScaledHeight(Scale);
  SetEditorSize(width, height);
  // While open: the form anew at the new size in the same window, and the host asked to follow.
  if (auto* form = dynamic_cast<TFmQuennetEqualizer*>(GetEditorForm())) {
    // Read before CloseEditorForm, as the form must not be used after that. Without a parent
    // window the editor stays closed, but the host is still asked for the new size.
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
  // The list is kept until VSTModuleDestroy, since LoadPresetResources goes through it on opening.
  FAddPrograms = EnumResourceNames(kFxpResourceType);
  std::vector<std::optional<int>> ids;
  // Names that are not numbers are passed on as empty optionals, so ids has one entry per
  // resource.
  for (const TResourceName& name : FAddPrograms) ids.push_back(name.AsInteger());
  // The wanted count comes from the resource ids and the programs already present; the loop below
  // only adds programs and never removes one.
  int wanted = ProgramCountForPresets(ids, GetNumPrograms());
  while (Programs().Count() < wanted) Programs().Add().SetDisplayName(std::string(kEqProgramName));
}

void TQuennetEqualizerDataModule::VSTModuleDestroy(TCustomVSTModule*) { FAddPrograms.clear(); }

void TQuennetEqualizerDataModule::VSTModuleOpen(TCustomVSTModule*) {
  KIV_ASSERT(GetNumInputs() == GetNumOutputs());
  KIV_ASSERT(GetNumInputs() >= 1);
  // FPlugin gets its channel count and sample rate before the process handlers that call it are
  // installed and before any parameter is written.
  FPlugin.Open(GetNumInputs(), GetSampleRate());
  FEditRoute.Prepare(kEqParameterCount, HostTakesEditsInProcess(GetHostVendor(), GetHostProduct()));
  ChooseProcess();
  // A scale that the host has already sent takes precedence over the opening scale.
  if (!FEditorScales.HostScaled()) FEditorScale = FEditorScales.Opening();
  // The factory runs when an editor is created, not here, so each form gets the scale that is
  // current at that moment and is handed to FEditorScales.Watch.
  SetEditorFormClass([this](TCustomVSTModule*) {
    auto form = std::make_unique<TFmQuennetEqualizer>(FPlugin, FEditorScale);
    FEditorScales.Watch(*form);
    return form;
  });
  SetEditorSize(TFmQuennetEqualizer::ScaledWidth(FEditorScale), TFmQuennetEqualizer::ScaledHeight(FEditorScale));
  // The factory values go in first, so a preset resource aimed at the same program overwrites
  // them.
  LoadFactoryPresets();
  LoadPresetResources();
}

void TQuennetEqualizerDataModule::VSTModuleClose(TCustomVSTModule*) {
  // The editor's last gestures end before the host loses the plug-in.
  CloseEditorForm();
  FEditRoute.Close();
  FPlugin.Close();
}

void TQuennetEqualizerDataModule::VSTModuleSampleRateChange(TCustomVSTModule*, float SampleRate) {
  FPlugin.SetSampleRate(SampleRate);
}

void TQuennetEqualizerDataModule::ChooseProcess() {
  // The count is copied into both handlers; they keep it until ChooseProcess runs again.
  int channels = GetNumInputs();
  // Equal counts above 2, such as four in and four out, pass the asserts in VSTModuleOpen and are
  // refused here.
  if (channels != 1 && channels != 2) throw Exception("Unsupported Channel!");
  // The mono handlers process channel 0, the stereo ones both channels. No
  // accumulating handler: the framework then runs the replacing one and adds
  // its output to the host's buffers, as the accumulating entry must.
  // The editor's queued gestures go to the host first (hosts that take them only here).
  SetOnProcessReplacing(
      [this, channels](TKivArrayOfSingleDynArray Inputs, TKivArrayOfSingleDynArray Outputs, std::int32_t SampleFrames) {
        FEditRoute.SendQueued();
        FPlugin.Process32(Inputs, Outputs, channels, SampleFrames);
      });
  SetOnProcessDoubleReplacing(
      [this, channels](TKivArrayOfDoubleDynArray Inputs, TKivArrayOfDoubleDynArray Outputs, std::int32_t SampleFrames) {
        FEditRoute.SendQueued();
        FPlugin.Process64(Inputs, Outputs, channels, SampleFrames);
      });
}

void TQuennetEqualizerDataModule::LoadFactoryPresets() {
  const TEqProgramValues& start = EqStartValues();
  // Stored, not automated: a host may not be ready for automation inside
  // effOpen (MusE 4.1 crashes on it), and it reads the values afterwards.
  for (int i = 0; i < kEqParameterCount; ++i) SetParameterDirect(i, start[static_cast<std::size_t>(i)]);
  std::vector<float> current(static_cast<std::size_t>(kEqParameterCount));
  // Read back instead of copied from the start table, so that program 0 holds the values as the
  // module keeps them.
  for (int i = 0; i < kEqParameterCount; ++i) current[static_cast<std::size_t>(i)] = GetParameter(i);
  SetProgramParameters(0, current);
  const auto& factory = EqFactoryPrograms();
  for (int program = 1; program < Programs().Count(); ++program) {
    // Programs beyond the table (only through preset resources) start as program 0.
    if (program - 1 < static_cast<int>(factory.size())) {
      // The table starts at program 1, as program 0 holds the start values: entry 0 goes to
      // program 1, entry 2 to program 3.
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
      std::optional<TResourceBytes> bytes = FindResource(kFxpResourceType, name);
      if (!bytes) throw Exception(Format("Resource %s not found", name.Text().c_str()));
      try {
        // A resource named with a number is stored in the program of that number, without changing
        // the current program.
        std::optional<int> id = name.AsInteger();
        if (!id) throw Exception(Format("Invalid program ID (%s)", name.Text().c_str()));
        LoadFromFXP(*bytes, *id);
      } catch (const std::exception&) {
        // Reached when the name is no number or the numbered program could not be loaded. The
        // resource's position in the list then chooses the program: the third one selects program
        // 2, and -1 makes LoadFromFXP write to the live parameters. That program remains selected.
        SetCurrentProgram(static_cast<std::int32_t>(position));
        LoadFromFXP(*bytes, -1);
      }
    } catch (const std::exception&) {
      // A preset that cannot be read at all leaves the programs as they are.
    }
  }
}

void TQuennetEqualizerDataModule::LoadFromFXP(std::span<const std::uint8_t> Bytes, int Program) {
  std::optional<TFxpProgram> preset = ReadFxpProgram(Bytes, GetNumParams());
  // Data that gives no preset returns without an exception, so the caller does not try its
  // fallback.
  if (!preset) return;
  if (Program >= 0) {
    // Checked before the name or values are written, so a bad index changes nothing. With 4
    // programs, index 4 throws, and LoadPresetResources then takes its fallback.
    if (Program >= Programs().Count()) throw Exception(Format("Index out of bounds (%d)", Program));
    Programs()[static_cast<std::size_t>(Program)].SetDisplayName(preset->Name);
    SetProgramParameters(Program, preset->Values);
    return;
  }
  // For a negative Program only the values are used, not the preset's name.
  for (std::size_t i = 0; i < preset->Values.size(); ++i)
    SetParameterDirect(static_cast<std::int32_t>(i), preset->Values[i]);
}

void TQuennetEqualizerDataModule::BeginParameterBatch() { FPlugin.BeginBatch(); }

void TQuennetEqualizerDataModule::EndParameterBatch() { FPlugin.EndBatch(); }

void TQuennetEqualizerDataModule::HostEdit(int Index, float Value) {
  // The module takes the value first; the host is told only if SetParameterForHost returns a
  // normalised value, and it gets that one, not the Value passed in.
  if (std::optional<float> normalised = SetParameterForHost(Index, Value)) FEditRoute.Automate(Index, *normalised);
}

void TQuennetEqualizerDataModule::ParameterChange(TCustomVSTModule*, std::int32_t Index, float& Value) {
  // Value is a reference, so whatever ApplyParameter returns replaces the caller's value and
  // FPlugin has the last word on it.
  Value = FPlugin.ApplyParameter(Index, Value);
}

void TQuennetEqualizerDataModule::ParameterTypeDisplay(TCustomVSTModule*, std::int32_t Index, std::string& PreDefined) {
  PreDefined = EqTypeDisplay(GetParameter(Index));
}

void TQuennetEqualizerDataModule::ParameterFrequencyDisplay(TCustomVSTModule*, std::int32_t Index,
                                                            std::string& PreDefined) {
  PreDefined = EqFrequencyDisplay(GetParameter(Index));
}

void TQuennetEqualizerDataModule::ParameterFrequencyLabel(TCustomVSTModule*, std::int32_t Index,
                                                          std::string& PreDefined) {
  // Unlike the two displays, which discard the predefined text, this passes the predefined label
  // on as an input.
  PreDefined = EqFrequencyLabel(GetParameter(Index), PreDefined);
}

PVSTEffect CreateSorvelLiteEffect(TAudioMasterCallbackFunc AudioMaster, int Channels) noexcept {
  // Only a count of 2 gives the stereo module; any other number gives the mono one, with
  // AdjustMono passed along to set its channels and identifier. As the function is noexcept, an
  // exception leaving it would terminate the process.
  if (Channels == 2) return CreateVstPluginEffect<TQuennetEqualizerStereoModule>(AudioMaster);
  return CreateVstPluginEffect<TQuennetEqualizerDataModule>(AudioMaster, AdjustMono);
}

}  // namespace kiv
