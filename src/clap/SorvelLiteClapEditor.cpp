#include "clap/SorvelLiteClapEditor.h"

#include <cstring>

#include "common/Kiv_Exception.h"
#include "equalizer/QuennetEqualizerGUI.h"

namespace kiv {

namespace {

// About 30 frames a second, as VST 2.x hosts idle editors.
constexpr std::uint32_t kTimerMilliseconds = 33;

}  // namespace

const char* TSorvelLiteClapEditor::Api() {
#if defined(_WIN32)
  return CLAP_WINDOW_API_WIN32;
#else
  return CLAP_WINDOW_API_X11;
#endif
}

TSorvelLiteClapEditor::TSorvelLiteClapEditor(const clap_host* Host, IQuennetEqualizerController& Controller)
    : FHost(Host) {
  FTimers = static_cast<const clap_host_timer_support*>(Host->get_extension(Host, CLAP_EXT_TIMER_SUPPORT));
  if (!FTimers || !FTimers->register_timer || !FTimers->unregister_timer)
    throw Exception("The host runs no timers for the editor");
  FForm = std::make_unique<TFmQuennetEqualizer>(Controller);
  if (!FTimers->register_timer(Host, kTimerMilliseconds, &FTimer)) throw Exception("The host refused a timer");
}

TSorvelLiteClapEditor::~TSorvelLiteClapEditor() {
  if (FTimer != CLAP_INVALID_ID) FTimers->unregister_timer(FHost, FTimer);
  FForm.reset();
}

std::uint32_t TSorvelLiteClapEditor::Width() { return TFmQuennetEqualizer::kWidth; }
std::uint32_t TSorvelLiteClapEditor::Height() { return TFmQuennetEqualizer::kHeight; }

bool TSorvelLiteClapEditor::SetParent(const clap_window& Window) {
  if (!Window.api || std::strcmp(Window.api, Api()) != 0) return false;
#if defined(_WIN32)
  const auto parent = reinterpret_cast<TPlatformWindow>(Window.win32);
#else
  const auto parent = static_cast<TPlatformWindow>(Window.x11);
#endif
  if (!parent) return false;
  FForm->SetParentWindow(parent);
  FForm->SetBorderStyle(TFormBorderStyle::bsNone);
  FForm->SetBounds(0, 0, FForm->GetWidth(), FForm->GetHeight());
  FEmbedded = true;
  return true;
}

bool TSorvelLiteClapEditor::Show(bool Visible) {
  if (!FEmbedded) return false;
  FForm->SetVisible(Visible);
  if (Visible) FForm->Invalidate();
  return true;
}

void TSorvelLiteClapEditor::Timer(clap_id Id) {
  if (Id == FTimer && FForm) FForm->Idle();
}

}  // namespace kiv
