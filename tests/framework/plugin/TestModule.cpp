/*
 * Implements a gain plug-in whose handlers also record what the framework hands them. The
 * constructor loads one shared description, which ties parameters and the open event to member
 * functions; opening then installs the two processing callbacks. GainChange turns decibels into
 * the linear factor FGain, and both callbacks multiply by it, while frequency and mix leave the
 * sound alone. The gain and frequency handlers append to Changes.
 */
#include "plugin/TestModule.h"

#include <algorithm>
#include <cmath>

#include "common/Kiv_NumberText.h"

namespace kiv::test {

const TVSTModuleDescription<TTestModule>& TTestModule::Description() {
  using P = TVstParameterDescription<TTestModule>;
  // Built on the first call and shared by every instance, hence the handlers are member pointers
  // and not bound objects. Program values follow the parameter order: Bright means +6 dB, 8000 Hz
  // and a mix of 0.5.
  static const TVSTModuleDescription<TTestModule> kDescription{
      .Flags = {effFlagsCanReplacing, effFlagsCanDoubleReplacing},
      .Version = "1.2",
      .VersionMajor = 1,
      .VersionMinor = 2,
      .VersionRelease = 3,
      .EffectName = "Kiv Test Plugin",
      .ProductName = "Kiv Framework Tests",
      .VendorName = "Kiv Project",
      .UniqueID = "KvTs",
      .PlugCategory = vpcEffect,
      .Programs = {{"Init", {0.0f, 1000.0f, 1.0f}},
                   {"Bright", {6.0f, 8000.0f, 0.5f}},
                   {"Dark", {-6.0f, 200.0f, 0.25f}}},
      .ParameterCategories = {"Main", "Output"},
      .ParameterProperties =
          {
              P{.DisplayName = "Gain",
                .Units = "dB",
                .Category = "Main",
                .Min = -15.0f,
                .Max = 15.0f,
                .UseDefaultString2ParameterHandler = true,
                .OnParameterChange = &TTestModule::GainChange},
              P{.DisplayName = "Frequency",
                .ShortLabel = "Freq",
                .Units = "Hz",
                .Category = "Main",
                .Min = 20.0f,
                .Max = 20000.0f,
                .Curve = ctLogarithmic,
                .CurveFactor = 1000.0f,
                .ReportVST2Properties = true,
                .Flags = {ppfParameterUsesFloatStep, ppfParameterSupportsDisplayIndex,
                          ppfParameterSupportsDisplayCategory},
                .UseDefaultString2ParameterHandler = true,
                .OnParameterChange = &TTestModule::FrequencyChange,
                .OnCustomParameterDisplay = &TTestModule::FrequencyDisplay},
              P{.DisplayName = "Mix", .Category = "Output", .CanBeAutomated = false},
          },
      .OnOpen = &TTestModule::ModuleOpen,
  };
  return kDescription;
}

TTestModule::TTestModule() {
  LoadDescription(Description(), this);
  OnVendorSpecific = [this](TCustomVSTModule*, std::int32_t Index, TVstIntPtr, void*, float) -> TVstIntPtr {
    if (Index != kWriteVSTXML) return 0;
    try {
      ParameterProperties().WriteVSTXML();
      return 1;
    } catch (const Exception&) {
      return -1;
    }
  };
}

void TTestModule::ModuleOpen(TCustomVSTModule*) {
  SetOnProcessReplacing(
      [this](TKivArrayOfSingleDynArray Inputs, TKivArrayOfSingleDynArray Outputs, std::int32_t Frames) {
        // The smaller count keeps both arrays within their channels; outputs beyond it are not
        // written.
        std::int32_t channels = std::min(GetNumInputs(), GetNumOutputs());
        for (std::int32_t c = 0; c < channels; ++c)
          for (std::int32_t i = 0; i < Frames; ++i) Outputs[c][i] = Inputs[c][i] * FGain;
      });
  SetOnProcessDoubleReplacing(
      [this](TKivArrayOfDoubleDynArray Inputs, TKivArrayOfDoubleDynArray Outputs, std::int32_t Frames) {
        std::int32_t channels = std::min(GetNumInputs(), GetNumOutputs());
        for (std::int32_t c = 0; c < channels; ++c)
          for (std::int32_t i = 0; i < Frames; ++i) Outputs[c][i] = Inputs[c][i] * FGain;
      });
}

void TTestModule::GainChange(TCustomVSTModule*, std::int32_t Index, float& Value) {
  // Replacing comes first, so the record, the factor and the caller, through the reference, all
  // see the same value. 6 dB gives 10^0.3, about 1.995; 0 dB gives 1.
  if (ReplaceGain) Value = ReplacementGain;
  Changes.push_back({Index, Value});
  FGain = static_cast<float>(std::pow(10.0, Value / 20.0));
}

void TTestModule::BeginParameterBatch() {
  // Counts a batch only on the step from depth 0: two nested Begin calls add one to Batches, and
  // two End calls bring the depth back to 0.
  if (BatchDepth++ == 0) ++Batches;
}

void TTestModule::EndParameterBatch() { --BatchDepth; }

void TTestModule::FrequencyChange(TCustomVSTModule*, std::int32_t Index, float& Value) {
  Changes.push_back({Index, Value});
}

void TTestModule::FrequencyDisplay(TCustomVSTModule*, std::int32_t Index, std::string& PreDefined) {
  float value = GetParameter(Index);
  // From 1000 up the text is replaced: 2500 is scaled to 2.5 and gets a k. Below that PreDefined
  // stays as it came.
  if (value >= 1000.0f) PreDefined = FormatGeneral(value * 0.001, 4, 4) + "k";
}

}  // namespace kiv::test
