// The editor check: the editor opened into a window of ours as a DAW does,
// again and again, with idle calls and parameter writes while it is open,
// and the effect closed with the editor still open.

#include "kiv-host/hostlib/Kiv_HostValidate.h"
#include "kiv-host/hostlib/Kiv_HostWindow.h"

namespace kiv {

namespace {

// The editor's rectangle; empty text when it is sound.
std::string RectFault(TPlugin& plugin, int& width, int& height) {
  ERect* rect = nullptr;
  plugin.Dispatch(effEditGetRect, 0, 0, &rect);
  if (!rect) return "no rectangle";
  width = rect->Right - rect->Left;
  height = rect->Bottom - rect->Top;
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
    return Format("a rectangle of %d by %d pixels", width, height);
  return {};
}

void IdleAndWrite(TCheckContext& context, TPlugin& plugin, THostWindow& window, int writes) {
  for (int i = 0; i < writes; ++i) {
    if (plugin.NumParams() > 0)
      plugin.SetParameter(context.UniformInt(0, plugin.NumParams() - 1), static_cast<float>(context.Uniform()));
    plugin.Dispatch(effEditIdle);
    window.ProcessEvents();
  }
}

}  // namespace

std::string WhyNoEditor(TPlugin& plugin) {
  if (!plugin.HasFlag(effFlagsHasEditor)) return "the plug-in has no editor (effFlagsHasEditor is not set)";
  return HostWindowsUnavailable();
}

void CheckEditor(TCheckContext& context) {
  TCheckReport& report = context.Report();
  auto plugin = context.Open();
  if (const std::string why = WhyNoEditor(*plugin); !why.empty()) return report.Skip(why);

  int width = 0, height = 0;
  report.Step("effEditGetRect before opening");
  if (const std::string fault = RectFault(*plugin, width, height); !fault.empty())
    report.Note("before opening the editor gives " + fault);
  std::unique_ptr<THostWindow> window = OpenHostWindow(1200, 900, "kiv-host");
  const std::uintptr_t parent = window->Handle();
  const int cycles = context.Scaled(20);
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
    IdleAndWrite(context, *plugin, *window, 8);
    report.Step(Format("editor cycle %d of %d: effEditClose", cycle, cycles));
    plugin->Dispatch(effEditClose);
    window->ProcessEvents();
  }
  report.Step("closing the effect with its editor open");
  plugin->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent));
  IdleAndWrite(context, *plugin, *window, 2);
  plugin.reset();
  window->ProcessEvents();
  window.reset();
  if (const std::string note = HostWindowErrorNote(); !note.empty()) report.Note(note);
}

}  // namespace kiv
