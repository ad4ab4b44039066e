/*
 * Runs a short text edit from Open to a single closing event. Keys change the text and the
 * selected flag, and each change asks for a repaint, which draws either the selection band or the
 * caret. Enter, Escape and loss of focus all meet in Finish, where the open flag ensures that one
 * opening raises at most one event.
 */
#include "controls/Kiv_GuiValueEntry.h"

#include "rendering/Kiv_GuiBlend.h"
#include "toolkit/Kiv_VirtualKeys.h"

namespace kiv {

namespace {

// More than any value's text; keeps a held key from growing the entry without end.
constexpr std::size_t kMaxLength = 24;

// The sums are computed as int, so they cannot overflow a byte: 41 becomes 148 and 200 becomes
// 227. Alpha is left as it was.
TPixel32 Lighter(TPixel32 Colour) {
  // Halfway to white: the selection's band behind the text.
  Colour.R = static_cast<std::uint8_t>((Colour.R + 255) / 2);
  Colour.G = static_cast<std::uint8_t>((Colour.G + 255) / 2);
  Colour.B = static_cast<std::uint8_t>((Colour.B + 255) / 2);
  return Colour;
}

}  // namespace

TGuiValueEntry::TGuiValueEntry(TComponent* AOwner)
    : TGuiCustomControl(AOwner), FGuiFont(std::make_unique<TGuiOversampledGDIFont>()) {
  FGuiFont->SetFont(GetFont());
  FGuiFont->SetFontOversampling(TFontOversampling::fo4x);
  FGuiFont->OnChange = [this](TGuiCustomFont&) { BufferChanged(); };
  SetTabStop(true);
  SetVisible(false);
}

// The font is destroyed after this body, so its callback into this object is detached first.
TGuiValueEntry::~TGuiValueEntry() { FGuiFont->OnChange = nullptr; }

void TGuiValueEntry::Open(const std::string& Text) {
  FText = Text.substr(0, kMaxLength);
  FSelected = true;
  FOpen = true;
  SetVisible(true);
  if (GetParent()) GetParent()->BringToFront(this);
  SetFocus();
  BufferChanged();
}

void TGuiValueEntry::Close() {
  if (!FOpen) return;
  // Cleared before hiding: if hiding takes the focus away, DoExit finds the entry closed and
  // raises no OnCancel.
  FOpen = false;
  SetVisible(false);
}

void TGuiValueEntry::Finish(const TNotifyEvent& Event) {
  if (!FOpen) return;
  Close();
  if (Event) Event(this);
}

void TGuiValueEntry::SetFrameColor(TColor Value) {
  if (Value == FFrameColor) return;
  FFrameColor = Value;
  BufferChanged();
}

void TGuiValueEntry::FontChanged() {
  TGuiCustomControl::FontChanged();
  FGuiFont->SetFont(GetFont());
  BufferChanged();
}

void TGuiValueEntry::UpdateBuffer() {
  TGuiCustomControl::UpdateBuffer();
  const TRect all = GetClientRect();
  const TPixel32 frame = ColorToPixel32(FFrameColor);
  FBuffer->FrameRect(all, frame);
  const TSize extent = FGuiFont->TextExtend(FText);
  // Centred: a text 30 wide in an entry 56 wide starts at x = 13. A text wider than the entry
  // gives a negative x and spills over both sides.
  const int x = (GetWidth() - extent.cx) / 2, y = (GetHeight() - extent.cy) / 2;
  // Painted before the text, which would otherwise be covered by the band.
  if (FSelected && !FText.empty())
    FBuffer->FillRect(x - 1, 2, x + extent.cx + 1, GetHeight() - 2, Lighter(ColorToPixel32(FFrameColor)));
  FGuiFont->TextOut(FText, *FBuffer, x, y);
  if (!FSelected) FBuffer->VerticalLine(x + extent.cx + 1, 3, GetHeight() - 4, frame);  // the caret
}

void TGuiValueEntry::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  TGuiCustomControl::KeyDown(Key, Shift);
  switch (Key) {
    case VK_RETURN:
      Key = 0;
      Finish(OnCommit);
      break;
    case VK_ESCAPE:
      Key = 0;
      Finish(OnCancel);
      break;
    case VK_BACK:
      Key = 0;
      // With the text still selected, Backspace removes all of it, otherwise just the last
      // character.
      if (FSelected)
        FText.clear();
      else if (!FText.empty())
        FText.pop_back();
      FSelected = false;
      BufferChanged();
      break;
    default: break;
  }
}

void TGuiValueEntry::KeyPress(char& Key) {
  TGuiCustomControl::KeyPress(Key);
  // Where char is signed, codes from 0x80 up are negative and would fail the control-character
  // test below; 0xE9 has to count as 233.
  const auto c = static_cast<unsigned char>(Key);
  if (!FOpen || c < 0x20 || c == 0x7F) return;  // Enter, Escape and Backspace came as their keys
  if (FSelected) FText.clear();
  FSelected = false;
  // A full entry drops the character, yet the key is still consumed below.
  if (FText.size() < kMaxLength) FText += Key;
  Key = 0;
  BufferChanged();
}

void TGuiValueEntry::DoExit() {
  TGuiCustomControl::DoExit();
  Finish(OnCancel);
}

}  // namespace kiv
