// The path's forms and their bindings: the portable one, AVX2 and AVX-512.
// Each form takes the scalar wavefront for short runs and its vector loop for
// longer ones; the two round differently, each within the engine's bound.

#include "equalizer/core/QuennetEqualizerPath.h"
#include "equalizer/core/QuennetEqualizerWavefront.h"
#include "common/Kiv_Bindings.h"

#include <utility>

namespace kiv {

void PathReleaseLanes(const TPathRun& run, TPathLanes& lanes) {
  if (lanes.Key == 0) return;
  const int c = lanes.Channels, down = 3 + lanes.Bands;
  for (int k = 0; k < c; ++k) {
    const TPathChannelRun& ch = run.Channel[k];
    TLowpass4& up = *ch.Up;
    TLowpass4& dn = *ch.Down;
    up.s2 = lanes.s0[k], up.s3 = lanes.s1[k], up.s0 = lanes.s0[c + k], up.s1 = lanes.s1[c + k];
    dn.s2 = lanes.s0[c * down + k], dn.s3 = lanes.s1[c * down + k];
    dn.s0 = lanes.s0[c * (down + 1) + k], dn.s1 = lanes.s1[c * (down + 1) + k];
    for (int b = 0; b < ch.BandCount && b < lanes.Bands; ++b) {
      ch.Bands[b].s0 = lanes.s0[c * (3 + b) + k];
      ch.Bands[b].s1 = lanes.s1[c * (3 + b) + k];
    }
  }
  lanes.Key = 0;
}

void PathWavefrontSingle(const TPathRun& run) { PathWavefront<float>(run); }
void PathWavefrontDouble(const TPathRun& run) { PathWavefront<double>(run); }

namespace {

TProcessorFeatures FormFeatures(TPathForm form) {
  switch (form) {
    case TPathForm::Avx2: return {pfAVX2, pfFMA};
    case TPathForm::Avx512: return {pfAVX2, pfFMA, pfAVX512F};
    case TPathForm::Portable: break;
  }
  return {};
}

// Every form's table.
const std::pair<TPathForm, const TPathFormStages*> kForms[] = {
    {TPathForm::Portable, &kPathPortableForm}, {TPathForm::Avx2, &PathFormAvx2}, {TPathForm::Avx512, &PathFormAvx512}};

// The bindings, their candidates in the order of preference (the last one
// the processor can run wins). The binding registry destroys them at exit.
struct TPathBindings {
  TFunctionBindingList List;

  TPathBindings() {
    Bind(&PathInputSingle, &TPathFormStages::InputSingle);
    Bind(&PathInputDouble, &TPathFormStages::InputDouble);
    Bind(&PathStagesSingle, &TPathFormStages::StagesSingle);
    Bind(&PathStagesDouble, &TPathFormStages::StagesDouble);
    Bind(&PathOutputPeaksSingle, &TPathFormStages::OutputSingle);
    Bind(&PathOutputPeaksDouble, &TPathFormStages::OutputDouble);
    List.RebindProcessorSpecific();
  }

  // One routine of every form's table.
  template <typename TFunc>
  void Bind(TFunc* variable, TFunc TPathFormStages::*stage) {
    auto* binding = new TFunctionBinding(variable, kPathPortableForm.*stage);
    for (const auto& [form, table] : kForms) binding->Add(table->*stage, FormFeatures(form));
    List.AddBinding(binding);
  }
};

TPathBindings& Bindings() {
  static TPathBindings bindings;
  return bindings;
}

// Bound at load.
const bool GBound = (Bindings(), true);

}  // namespace

TPathInputSingleProc PathInputSingle = kPathPortableForm.InputSingle;
TPathInputDoubleProc PathInputDouble = kPathPortableForm.InputDouble;
TPathStagesProc PathStagesSingle = kPathPortableForm.StagesSingle;
TPathStagesProc PathStagesDouble = kPathPortableForm.StagesDouble;
TPathOutputSingleProc PathOutputPeaksSingle = kPathPortableForm.OutputSingle;
TPathOutputDoubleProc PathOutputPeaksDouble = kPathPortableForm.OutputDouble;

bool PathFormAvailable(TPathForm form) { return FormFeatures(form).IsSubsetOf(ProcessorFeatures()); }

const char* PathFormName(TPathForm form) {
  switch (form) {
    case TPathForm::Avx2: return "AVX2";
    case TPathForm::Avx512: return "AVX-512";
    case TPathForm::Portable: break;
  }
  return "portable";
}

bool BindPathForm(TPathForm form) {
  (void)GBound;
  if (!PathFormAvailable(form)) return false;
  Bindings().List.Rebind(FormFeatures(form));
  return true;
}

void BindProcessorPathForm() { Bindings().List.RebindProcessorSpecific(); }

TPathForm BoundPathForm() {
  Bindings();
  for (const auto& [form, table] : kForms)
    if (form != TPathForm::Portable && PathStagesSingle == table->StagesSingle) return form;
  return TPathForm::Portable;
}

}  // namespace kiv
