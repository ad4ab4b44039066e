/*
 * Imitates a windowed editor form by logging what is asked of it. The request methods go through
 * Record, which appends an event or throws while the failing switch is on; setters store their new
 * state only after it returns, so a refused request changes neither log nor state.
 */
#include "framework/Kiv_HeadlessEditorForm.h"

#include <atomic>

#include "common/Kiv_Exception.h"

namespace kiv {

namespace {
std::atomic<int> LiveForms{0};
}

void THeadlessControl::Perform(std::uint32_t Message, std::uintptr_t WParam, std::intptr_t LParam) {
  // The cast is needed because brace initialisation rejects narrowing an unsigned pointer-sized
  // value.
  Log.push_back({"message", Message, static_cast<std::int64_t>(WParam), LParam});
}

THeadlessEditorForm::THeadlessEditorForm(TCustomVSTModule* Owner, int ClientWidth, int ClientHeight)
    : FOwner(Owner), FWidth(ClientWidth), FHeight(ClientHeight) {
  ++LiveForms;
}

THeadlessEditorForm::~THeadlessEditorForm() { --LiveForms; }

int THeadlessEditorForm::LiveCount() { return LiveForms.load(); }

void THeadlessEditorForm::Record(const char* What, std::int64_t A, std::int64_t B, std::int64_t C, std::int64_t D) {
  if (FFailing) throw Exception(Format("Headless form refused '%s'", What));
  Log.push_back({What, A, B, C, D});
}

void THeadlessEditorForm::SetParentWindow(TPlatformWindow Parent) {
  Record("parent", static_cast<std::int64_t>(Parent));
  FParent = Parent;
}

void THeadlessEditorForm::SetVisible(bool Visible) {
  Record("visible", Visible);
  FVisible = Visible;
}

void THeadlessEditorForm::SetBorderStyle(TFormBorderStyle Style) {
  Record("border", static_cast<std::int64_t>(Style));
  FBorderStyle = Style;
}

void THeadlessEditorForm::SetBounds(int Left, int Top, int Width, int Height) {
  // Left and Top survive only in the log; the stored size serves as both outer and client size.
  Record("bounds", Left, Top, Width, Height);
  FWidth = Width;
  FHeight = Height;
}

void THeadlessEditorForm::Invalidate() { Record("invalidate"); }

void THeadlessEditorForm::Idle() { Record("idle"); }

void THeadlessEditorForm::Perform(std::uint32_t Message, std::uintptr_t WParam, std::intptr_t LParam) {
  Record("message", Message, static_cast<std::int64_t>(WParam), LParam);
}

}  // namespace kiv
