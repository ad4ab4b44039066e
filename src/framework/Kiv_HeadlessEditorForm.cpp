#include "framework/Kiv_HeadlessEditorForm.h"

#include <atomic>

#include "common/Kiv_Exception.h"

namespace kiv {

namespace {
std::atomic<int> LiveForms{0};
}

void THeadlessControl::Perform(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  Log.push_back({"message", message, static_cast<std::int64_t>(wParam), lParam});
}

THeadlessEditorForm::THeadlessEditorForm(TCustomVSTModule* owner, int clientWidth, int clientHeight)
    : FOwner(owner), FWidth(clientWidth), FHeight(clientHeight) {
  ++LiveForms;
}

THeadlessEditorForm::~THeadlessEditorForm() { --LiveForms; }

int THeadlessEditorForm::LiveCount() { return LiveForms.load(); }

void THeadlessEditorForm::Record(const char* what, std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) {
  if (FFailing) throw Exception(Format("Headless form refused '%s'", what));
  Log.push_back({what, a, b, c, d});
}

void THeadlessEditorForm::SetParentWindow(TPlatformWindow parent) {
  Record("parent", static_cast<std::int64_t>(parent));
  FParent = parent;
}

void THeadlessEditorForm::SetVisible(bool visible) {
  Record("visible", visible);
  FVisible = visible;
}

void THeadlessEditorForm::SetBorderStyle(TFormBorderStyle style) {
  Record("border", static_cast<std::int64_t>(style));
  FBorderStyle = style;
}

void THeadlessEditorForm::SetBounds(int left, int top, int width, int height) {
  Record("bounds", left, top, width, height);
  FWidth = width;
  FHeight = height;
}

void THeadlessEditorForm::Invalidate() { Record("invalidate"); }

void THeadlessEditorForm::Idle() { Record("idle"); }

void THeadlessEditorForm::Perform(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  Record("message", message, static_cast<std::int64_t>(wParam), lParam);
}

}  // namespace kiv
