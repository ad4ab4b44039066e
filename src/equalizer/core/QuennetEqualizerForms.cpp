// The path's forms and their bindings: the portable one, AVX2 and AVX-512.
// Each form takes the scalar wavefront for short runs and its vector loop for
// longer ones; the two round differently, each within the engine's bound.

#include "equalizer/core/QuennetEqualizerPath.h"
#include "equalizer/core/QuennetEqualizerWavefront.h"
#include "common/Kiv_Bindings.h"

#include <utility>

namespace kiv {

void PathReleaseLanes(const TPathRun& Run, TPathLanes& Lanes) {
  if (Lanes.Key == 0) return;
  const int c = Lanes.Channels, down = 3 + Lanes.Bands;
  for (int k = 0; k < c; ++k) {
    const TPathChannelRun& ch = Run.Channel[k];
    TLowpass4& up = *ch.Up;
    TLowpass4& dn = *ch.Down;
    up.s2 = Lanes.s0[k], up.s3 = Lanes.s1[k], up.s0 = Lanes.s0[c + k], up.s1 = Lanes.s1[c + k];
    dn.s2 = Lanes.s0[c * down + k], dn.s3 = Lanes.s1[c * down + k];
    dn.s0 = Lanes.s0[c * (down + 1) + k], dn.s1 = Lanes.s1[c * (down + 1) + k];
    for (int b = 0; b < ch.BandCount && b < Lanes.Bands; ++b) {
      ch.Bands[b].s0 = Lanes.s0[c * (3 + b) + k];
      ch.Bands[b].s1 = Lanes.s1[c * (3 + b) + k];
    }
  }
  Lanes.Key = 0;
}

void PathWavefrontSingle(const TPathRun& Run) { PathWavefront<float>(Run); }
void PathWavefrontDouble(const TPathRun& Run) { PathWavefront<double>(Run); }

namespace {

TProcessorFeatures FormFeatures(TPathForm Form) {
  switch (Form) {
    case TPathForm::Avx2: return {pfAVX2, pfFMA};
    case TPathForm::Avx512: return {pfAVX2, pfFMA, pfAVX512F};
    case TPathForm::Portable: break;
  }
  return {};
}

// Every form's table.
const std::pair<TPathForm, const TPathFormStages*> kForms[] = {{TPathForm::Portable, &kPathPortableForm},
                                                               {TPathForm::Avx2, &kPathFormAvx2},
                                                               {TPathForm::Avx512, &kPathFormAvx512}};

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
  void Bind(TFunc* Variable, TFunc TPathFormStages::*Stage) {
    auto* binding = new TFunctionBinding(Variable, kPathPortableForm.*Stage);
    for (const auto& [form, table] : kForms) binding->Add(table->*Stage, FormFeatures(form));
    List.AddBinding(binding);
  }
};

TPathBindings& Bindings() {
  static TPathBindings bindings;
  return bindings;
}

// Bound at load.
const bool kBound = (Bindings(), true);

}  // namespace

TPathInputSingleProc PathInputSingle = kPathPortableForm.InputSingle;
TPathInputDoubleProc PathInputDouble = kPathPortableForm.InputDouble;
TPathStagesProc PathStagesSingle = kPathPortableForm.StagesSingle;
TPathStagesProc PathStagesDouble = kPathPortableForm.StagesDouble;
TPathOutputSingleProc PathOutputPeaksSingle = kPathPortableForm.OutputSingle;
TPathOutputDoubleProc PathOutputPeaksDouble = kPathPortableForm.OutputDouble;

bool PathFormAvailable(TPathForm Form) { return FormFeatures(Form).IsSubsetOf(ProcessorFeatures()); }

const char* PathFormName(TPathForm Form) {
  switch (Form) {
    case TPathForm::Avx2: return "AVX2";
    case TPathForm::Avx512: return "AVX-512";
    case TPathForm::Portable: break;
  }
  return "portable";
}

bool BindPathForm(TPathForm Form) {
  (void)kBound;
  if (!PathFormAvailable(Form)) return false;
  Bindings().List.Rebind(FormFeatures(Form));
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
