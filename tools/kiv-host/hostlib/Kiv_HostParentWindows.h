#pragma once
// The host's own top-level windows that the editor check opens editors
// into, as a DAW does: X11 windows (libX11 opened at run time, so the host
// tool needs no display to build or to run the other checks), or Win32
// windows on Windows.

#include <cstdint>
#include <memory>
#include <string>

namespace kiv {

class TParentWindows {
 public:
  TParentWindows();
  ~TParentWindows();
  TParentWindows(const TParentWindows&) = delete;
  TParentWindows& operator=(const TParentWindows&) = delete;

  // Empty when the window system can be used, else why not.
  std::string Open();
  // A shown window of that size; its handle as effEditOpen takes it.
  std::uintptr_t CreateParent(int Width, int Height);
  void DestroyParent(std::uintptr_t Parent);
  // Handles every pending event of the host's windows.
  void Pump();
  // Empty, or a note on the window-system errors seen.
  std::string ErrorNote() const;

  // A user's pointer over the screen (XTest on X11): empty when it can be
  // used, else why not. Positions are relative to Parent's top-left corner;
  // buttons count as X numbers them (1 left, 3 right, 4 and 5 the wheel).
  std::string OpenPointer();
  void MovePointer(std::uintptr_t Parent, int X, int Y);
  void PointerButton(int Button, bool Press);

 private:
  struct TSystem;
  std::unique_ptr<TSystem> FSystem;
};

}  // namespace kiv
