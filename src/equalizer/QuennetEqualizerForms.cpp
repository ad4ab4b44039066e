// The path's forms and their bindings: the portable one, AVX2 and AVX-512.
// Each form takes the scalar wavefront for short runs and its vector loop for
// longer ones; the forms give the same bits, so mixing them changes nothing.

#include "equalizer/QuennetEqualizerPath.h"
#include "rendering/Kiv_Bindings.h"

#include <initializer_list>
#include <utility>

namespace kiv {

namespace {

void PortableStages(const TPathRun& run) {
  for (int c = 0; c < run.Channels; ++c) {
    const TPathChannelRun& ch = run.Channel[c];
    if (run.Single)
      PathSampleOrder<float>(*run.Settings, ch.Values, run.Count, *ch.Up, ch.Bands, ch.BandCount, *ch.Down, ch.Kept);
    else
      PathSampleOrder<double>(*run.Settings, ch.Values, run.Count, *ch.Up, ch.Bands, ch.BandCount, *ch.Down, ch.Kept);
  }
}

void WavefrontAvx2(const TPathRun& run) {
  for (int c = 0; c < run.Channels; ++c) {
    const TPathChannelRun& ch = run.Channel[c];
    PathSampleOrderAvx2(*run.Settings, ch.Values, run.Count, run.Single, *ch.Up, ch.Bands, ch.BandCount, *ch.Down,
                        ch.Kept);
  }
}

void Avx2Stages(const TPathRun& run) {
  if (run.Count > kPathWavefrontFrames)
    PathFusedAvx2(run);
  else
    WavefrontAvx2(run);
}

void Avx512Stages(const TPathRun& run) {
  if (run.Count > kPathWavefrontFrames)
    PathFusedAvx512(run);
  else
    WavefrontAvx2(run);
}

TProcessorFeatures FormFeatures(TPathForm form) {
  switch (form) {
    case TPathForm::Avx2: return {pfAVX2};
    case TPathForm::Avx512: return {pfAVX2, pfAVX512F};
    case TPathForm::Portable: break;
  }
  return {};
}

// The bindings, their candidates in the order of preference (the last one
// the processor can run wins). The binding registry destroys them at exit.
struct TPathBindings {
  TFunctionBindingList List;

  TPathBindings() {
    Bind(&PathInputSingle, &TPathLaneStages::InputSingle);
    Bind(&PathInputDouble, &TPathLaneStages::InputDouble);
    Bind(&PathStages, {{&PortableStages, TPathForm::Portable},
                       {&Avx2Stages, TPathForm::Avx2},
                       {&Avx512Stages, TPathForm::Avx512}});
    Bind(&PathOutputPeaksSingle, &TPathLaneStages::OutputSingle);
    Bind(&PathOutputPeaksDouble, &TPathLaneStages::OutputDouble);
    List.RebindProcessorSpecific();
  }

  template <typename TFunc>
  void Bind(TFunc* variable, std::initializer_list<std::pair<TFunc, TPathForm>> forms) {
    auto* binding = new TFunctionBinding(variable, forms.begin()->first);
    for (const auto& [proc, form] : forms) binding->Add(proc, FormFeatures(form));
    List.AddBinding(binding);
  }

  // One of the stages every form has in its table.
  template <typename TFunc>
  void Bind(TFunc* variable, TFunc TPathLaneStages::*stage) {
    Bind(variable, {{kPathPortableLaneStages.*stage, TPathForm::Portable},
                    {PathLaneStagesAvx2.*stage, TPathForm::Avx2},
                    {PathLaneStagesAvx512.*stage, TPathForm::Avx512}});
  }
};

TPathBindings& Bindings() {
  static TPathBindings bindings;
  return bindings;
}

// Bound at load.
const bool GBound = (Bindings(), true);

}  // namespace

TPathInputSingleProc PathInputSingle = kPathPortableLaneStages.InputSingle;
TPathInputDoubleProc PathInputDouble = kPathPortableLaneStages.InputDouble;
TPathStagesProc PathStages = &PortableStages;
TPathOutputSingleProc PathOutputPeaksSingle = kPathPortableLaneStages.OutputSingle;
TPathOutputDoubleProc PathOutputPeaksDouble = kPathPortableLaneStages.OutputDouble;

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
  if (PathStages == &Avx512Stages) return TPathForm::Avx512;
  if (PathStages == &Avx2Stages) return TPathForm::Avx2;
  return TPathForm::Portable;
}

}  // namespace kiv
