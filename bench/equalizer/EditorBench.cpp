// The editor's costs on a headless screen: opening (decoding the pictures
// and strips, building and showing the form, its first paint), a meter tick
// (the paint box's redraw and the paint), and a band change from the host
// (dial, value label and the graph's 1032 curve evaluations, painted); each
// at 1x and at the host's content scales 1.5 to 3 (the argument, in percent).
#include <benchmark/benchmark.h>

#include <memory>

#include "controls/Kiv_GuiPaintBox.h"
#include "equalizer/QuennetEqualizerDM.h"
#include "equalizer/QuennetEqualizerGUI.h"
#include "framework/Kiv_VSTEffect.h"
#include "platform/headless/Kiv_HeadlessWindowSystem.h"

namespace {

using namespace kiv;

TVstIntPtr KIV_VSTCALL HostCallback(PVSTEffect, std::int32_t Opcode, std::int32_t, TVstIntPtr, void*, float) {
  return Opcode == amVersion ? 2400 : 0;
}

class TEditorBench {
 public:
  explicit TEditorBench(const benchmark::State& State) {
    const double scale = static_cast<double>(State.range(0)) / 100;
    SetWindowSystemFactory([this] { return std::make_unique<THeadlessWindowSystem>(Screen); });
    Parent = Screen.CreateHostWindow(0, 0, TFmQuennetEqualizer::ScaledWidth(scale),
                                     TFmQuennetEqualizer::ScaledHeight(scale));
    Effect = CreateSorvelLiteEffect(HostCallback, 1);
    Dispatch(effOpen);
    Effect->Dispatcher(Effect, effVendorSpecific, kVendorContentScaleIndex, kVendorContentScaleValue, nullptr,
                       static_cast<float>(scale));

    Module = dynamic_cast<TQuennetEqualizerDataModule*>(TBasicVSTModule::FromEffect(Effect));
  }
  ~TEditorBench() {
    Dispatch(effClose);
    SetWindowSystemFactory({});
  }
  TVstIntPtr Dispatch(std::int32_t Opcode, void* Ptr = nullptr) {
    return Effect->Dispatcher(Effect, Opcode, 0, 0, Ptr, 0);
  }
  void Open() {
    Dispatch(effEditOpen, reinterpret_cast<void*>(Parent));
    Dispatch(effEditIdle);
  }
  TFmQuennetEqualizer* Form() const { return dynamic_cast<TFmQuennetEqualizer*>(Module->GetEditorForm()); }

  THeadlessScreen Screen;
  std::uintptr_t Parent = 0;
  PVSTEffect Effect = nullptr;
  TQuennetEqualizerDataModule* Module = nullptr;
};

void BM_EditorOpen(benchmark::State& State) {
  TEditorBench bench(State);
  for (auto _ : State) {
    bench.Open();
    State.PauseTiming();
    bench.Dispatch(effEditClose);
    State.ResumeTiming();
  }
}
BENCHMARK(BM_EditorOpen)->Arg(100)->Arg(150)->Arg(200)->Arg(250)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_EditorMeterTick(benchmark::State& State) {
  TEditorBench bench(State);
  bench.Open();
  TFmQuennetEqualizer* form = bench.Form();
  for (auto _ : State) {
    form->TimerTimer(form);
    form->PaintNow();
  }
}
BENCHMARK(BM_EditorMeterTick)->Arg(100)->Arg(150)->Arg(200)->Arg(250)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_EditorBandChange(benchmark::State& State) {
  TEditorBench bench(State);
  bench.Open();
  TFmQuennetEqualizer* form = bench.Form();
  float gain = 0.0f;
  for (auto _ : State) {
    gain = gain > 10.0f ? -10.0f : gain + 0.5f;
    bench.Module->SetParameterAutomated(9, gain);
    form->PaintNow();
  }
}
BENCHMARK(BM_EditorBandChange)->Arg(100)->Arg(150)->Arg(200)->Arg(250)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
