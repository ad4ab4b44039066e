#pragma once
// A one-line text entry laid over another control for typing a value: it
// opens with a text selected (the first character typed replaces it), takes
// the keyboard focus, and ends with Enter (OnCommit, the text as typed) or
// with Escape or the loss of the focus (OnCancel). Either way it is hidden
// before its event runs, so a handler may open it again.
//
//   entry->SetBounds(dial.GetLeft() - 8, dial.GetTop() + 12, 56, 16);
//   entry->Open("1 kHz");
//   entry->OnCommit = [&](TComponent*) { Use(entry->GetText()); };
//
// Characters are 8-bit (Windows-1252); Backspace removes the last one.
// User-interface thread only.

#include <memory>
#include <string>

#include "controls/Kiv_GuiCustomControl.h"
#include "rendering/Kiv_GuiFont.h"

namespace kiv {

class TGuiValueEntry : public TGuiCustomControl {
 public:
  explicit TGuiValueEntry(TComponent* AOwner);
  ~TGuiValueEntry() override;

  const std::string& GetText() const { return FText; }
  bool IsOpen() const { return FOpen; }
  // Shows Text, selected, and takes the focus.
  void Open(const std::string& Text);
  // Hides the entry without an event.
  void Close();

  TColor GetFrameColor() const { return FFrameColor; }
  void SetFrameColor(TColor Value);

  TNotifyEvent OnCommit;
  TNotifyEvent OnCancel;

 protected:
  void UpdateBuffer() override;
  void FontChanged() override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void DoExit() override;

 private:
  void Finish(const TNotifyEvent& Event);

  std::unique_ptr<TGuiOversampledGDIFont> FGuiFont;
  std::string FText;
  bool FOpen = false;
  bool FSelected = false;
  TColor FFrameColor = static_cast<TColor>(0x5F3D29);  // the curve's dark blue
};

}  // namespace kiv
