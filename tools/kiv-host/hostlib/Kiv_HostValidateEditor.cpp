// The editor check: the editor opened into a window of ours as a DAW does,
// again and again, with idle calls and parameter writes while it is open,
// and the effect closed with the editor still open.

#include "kiv-host/hostlib/Kiv_HostValidate.h"
#include "kiv-host/hostlib/Kiv_HostWindow.h"

namespace kiv {

namespace {

// The editor's rectangle; empty text when it is sound.
std::string RectFault(TPlugin& Plugin, int& Width, int& Height) {
  // Starts null, so a plug-in that leaves the pointer unwritten is told apart from one that
  // answers with a bad rectangle.
  ERect* rect = nullptr;
  Plugin.Dispatch(effEditGetRect, 0, 0, &rect);
  if (!rect) return "no rectangle";
  // Both sizes go to the caller before they are judged, so they are set even when a fault text
  // comes back; only the null case leaves them untouched.
  Width = rect->Right - rect->Left;
  Height = rect->Bottom - rect->Top;
  if (Width <= 0 || Height <= 0 || Width > 16384 || Height > 16384)
    return Format("a rectangle of %d by %d pixels", Width, Height);
  return {};
}

// Each round writes one random parameter before the idle call and the window events, so the open
// editor has a change to handle. With no parameters the write is left out, as the index range
// would run from 0 to -1.
void IdleAndWrite(TCheckContext& Context, TPlugin& Plugin, THostWindow& Window, int Writes) {
  for (int i = 0; i < Writes; ++i) {
    if (Plugin.NumParams() > 0)
      Plugin.SetParameter(Context.UniformInt(0, Plugin.NumParams() - 1), static_cast<float>(Context.Uniform()));
    Plugin.Dispatch(effEditIdle);
    Window.ProcessEvents();
  }
}

}  // namespace

// An empty text means the editor can be tested; otherwise it is the reason to skip. The plug-in's
// flag is asked first, so a missing editor is named even where windows are unavailable too. The
// gestures check relies on this as well.
std::string WhyNoEditor(TPlugin& Plugin) {
  if (!Plugin.HasFlag(effFlagsHasEditor)) return "the plug-in has no editor (effFlagsHasEditor is not set)";
  return HostWindowsUnavailable();
}

void CheckEditor(TCheckContext& Context) {
  TCheckReport& report = Context.Report();
  auto plugin = Context.Open();
  if (const std::string why = WhyNoEditor(*plugin); !why.empty()) return report.Skip(why);

  int width = 0, height = 0;
  report.Step("effEditGetRect before opening");
  // Only a note at this point: the same fault fails the check once the editor is open.
  if (const std::string fault = RectFault(*plugin, width, height); !fault.empty())
    report.Note("before opening the editor gives " + fault);
  std::unique_ptr<THostWindow> window = OpenHostWindow(1200, 900, "kiv-host");
  const std::uintptr_t parent = window->Handle();
  const int cycles = Context.Scaled(20);
  for (int cycle = 1; cycle <= cycles; ++cycle) {
    report.Step(Format("editor cycle %d of %d: effEditOpen", cycle, cycles));
    plugin->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent));
    window->ProcessEvents();
    report.Step(Format("editor cycle %d of %d: effEditGetRect after opening", cycle, cycles));
    if (const std::string fault = RectFault(*plugin, width, height); !fault.empty()) {
      report.Fail(Format("editor cycle %d: expected a rectangle of the open editor, saw %s", cycle, fault.c_str()));
      break;
    }
    report.Step(Format("editor cycle %d of %d: idle calls and parameter writes", cycle, cycles));
    IdleAndWrite(Context, *plugin, *window, 8);
    report.Step(Format("editor cycle %d of %d: effEditClose", cycle, cycles));
    plugin->Dispatch(effEditClose);
    window->ProcessEvents();
  }
  report.Step("closing the effect with its editor open");
  // Opened once more with no effEditClose after it, so that the reset below destroys the effect
  // while its editor is still up.
  plugin->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent));
  IdleAndWrite(Context, *plugin, *window, 2);
  // The effect must go before the window, since its editor still lives inside that parent. The
  // events left over from the teardown are then handled while the window exists.
  plugin.reset();
  window->ProcessEvents();
  window.reset();
  if (const std::string note = HostWindowErrorNote(); !note.empty()) report.Note(note);
}

}  // namespace kiv
