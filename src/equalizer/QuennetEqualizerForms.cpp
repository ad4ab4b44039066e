// The path's forms and their bindings: the portable one, AVX2 and AVX-512.
// Each form takes the scalar wavefront for short runs and its vector loop for
// longer ones; the forms give the same bits, so mixing them changes nothing.

#include "equalizer/QuennetEqualizerPath.h"
#include "rendering/Kiv_Bindings.h"

#include <initializer_list>
#include <utility>

namespace kiv {

namespace {

void PortableInputSingle(const TPathSettings& p, const float* input, int count, std::uint32_t& seed, double* v) {
  PathInput(p, input, count, seed, v);
}

void PortableInputDouble(const TPathSettings& p, const double* input, int count, std::uint32_t& seed, double* v) {
  PathInput(p, input, count, seed, v);
}

void Avx2InputSingle(const TPathSettings& p, const float* input, int count, std::uint32_t& seed, double* v) {
  PathInputAvx2(p, input, count, seed, v);
}

void Avx2InputDouble(const TPathSettings& p, const double* input, int count, std::uint32_t& seed, double* v) {
  PathInputAvx2(p, input, count, seed, v);
}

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
    Bind(&PathInputSingle, {{&PortableInputSingle, TPathForm::Portable}, {&Avx2InputSingle, TPathForm::Avx2}});
    Bind(&PathInputDouble, {{&PortableInputDouble, TPathForm::Portable}, {&Avx2InputDouble, TPathForm::Avx2}});
    Bind(&PathStages, {{&PortableStages, TPathForm::Portable},
                       {&Avx2Stages, TPathForm::Avx2},
                       {&Avx512Stages, TPathForm::Avx512}});
    List.RebindProcessorSpecific();
  }

  template <typename TFunc>
  void Bind(TFunc* variable, std::initializer_list<std::pair<TFunc, TPathForm>> forms) {
    auto* binding = new TFunctionBinding(variable, forms.begin()->first);
    for (const auto& [proc, form] : forms) binding->Add(proc, FormFeatures(form));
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

TPathInputSingleProc PathInputSingle = &PortableInputSingle;
TPathInputDoubleProc PathInputDouble = &PortableInputDouble;
TPathStagesProc PathStages = &PortableStages;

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
