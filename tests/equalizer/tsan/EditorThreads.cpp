// Built with ThreadSanitizer: Sorvel Lite's editor open on a headless screen
// while an audio thread processes and an automation thread writes every
// parameter; the user-interface thread idles the editor, moves the pointer
// over the dials, drags and turns them, reads the curve, and closes and
// reopens the editor. The updates of the automation thread must reach the
// controls only through the editor's idle calls, and the gestures reach the
// host from the editor's thread or, for Ardour, queued to the audio thread:
// any data race fails the run.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "controls/Kiv_GuiStitchedDial.h"
#include "PrivateConfig.h"
#include "TsanPlugin.h"
#include "equalizer/QuennetEqualizerGUI.h"
#include "platform/headless/Kiv_HeadlessWindowSystem.h"

namespace {

using namespace kiv;

bool Run(const char* Vendor) {
  tsan::gHostVendor = Vendor;
  tsan::gHostEdits = 0;
  THeadlessScreen screen;
  SetWindowSystemFactory([&] { return std::make_unique<THeadlessWindowSystem>(screen); });
  const std::uintptr_t parent = screen.CreateHostWindow(0, 0, 854, 357);
  const tsan::TPluginUnderTest plugin = tsan::OpenSorvelLite(1, 256);
  if (!plugin.Effect) return false;
  PVSTEffect effect = plugin.Effect;
  TQuennetEqualizerDataModule* module = plugin.Module;
  if (plugin.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)) != 1) return false;

  std::atomic<bool> stop{false};
  std::thread audio([&] {
    std::vector<float> samples(256);
    while (!stop) {
      for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(0.5 * std::sin(0.02 * i));
      float* io[1] = {samples.data()};
      effect->Process32Replacing(effect, io, io, 256);
    }
  });
  std::thread automation([&] {
    for (int step = 0; !stop; ++step)
      effect->SetParameter(effect, step % kEqParameterCount, static_cast<float>((step * 7919) % 1000) / 999.0f);
  });
  bool followed = true;
  for (int step = 0; step < 60; ++step) {
    screen.MovePointer(100 + (step * 13) % 400, 60 + (step * 7) % 250);
    if (step % 9 == 0) screen.Click(118, 255);
    if (step % 7 == 3) {  // a drag on band 2's gain, then a wheel turn
      screen.MovePointer(198, 255);
      screen.PressButton(1);
      plugin.Dispatch(effEditIdle);
      screen.MovePointer(198, 235);
      plugin.Dispatch(effEditIdle);
      screen.ReleaseButton(1);
      screen.Wheel(120);
    }
    plugin.Dispatch(effEditIdle);
    if (step % 20 == 19) {
      plugin.Dispatch(effEditClose);
      if (plugin.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)) != 1) return false;
    }
  }
  stop = true;
  audio.join();
  automation.join();
  // The last writes show after the next idle.
  plugin.Dispatch(effEditIdle);
  auto* form = dynamic_cast<TFmQuennetEqualizer*>(module->GetEditorForm());
  for (int band = 1; band <= kEqBandCount; ++band)
    if (form->DialGain(band)->GetValue() != module->GetParameter(5 * band - 1)) followed = false;
  plugin.Dispatch(effEditClose);
  plugin.Close();
  SetWindowSystemFactory({});
  if (!followed) std::puts("the editor did not follow the automation");
  const bool gestures = tsan::gHostEdits.exchange(0) > 0;
  if (!gestures) std::puts("no gesture reached the host");
  return followed && gestures;
}

}  // namespace

int main() {
  // The editor opens at 1x whatever size the user chose.
  const kiv::test::TPrivateConfig config;
  return Run("") && Run("Linux Audio Systems") ? 0 : 1;
}
