// The editor check: the editor opened into a window of ours as a DAW does,
// again and again, with idle calls and parameter writes while it is open,
// and the effect closed with the editor still open.

#include "kiv-host/hostlib/Kiv_HostParentWindows.h"
#include "kiv-host/hostlib/Kiv_HostValidate.h"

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

void IdleAndWrite(TCheckContext& context, TPlugin& plugin, TParentWindows& windows, int writes) {
  for (int i = 0; i < writes; ++i) {
    if (plugin.NumParams() > 0)
      plugin.SetParameter(context.UniformInt(0, plugin.NumParams() - 1), static_cast<float>(context.Uniform()));
    plugin.Dispatch(effEditIdle);
    windows.Pump();
  }
}

}  // namespace

std::string WhyNoEditor(TPlugin& plugin, TParentWindows& windows) {
  if (!plugin.HasFlag(effFlagsHasEditor)) return "the plug-in has no editor (effFlagsHasEditor is not set)";
  return windows.Open();
}

void CheckEditor(TCheckContext& context) {
  TCheckReport& report = context.Report();
  auto plugin = context.Open();
  TParentWindows windows;
  if (const std::string why = WhyNoEditor(*plugin, windows); !why.empty()) return report.Skip(why);

  int width = 0, height = 0;
  report.Step("effEditGetRect before opening");
  if (const std::string fault = RectFault(*plugin, width, height); !fault.empty())
    report.Note("before opening the editor gives " + fault);
  const std::uintptr_t parent = windows.CreateParent(1200, 900);
  const int cycles = context.Scaled(20);
  for (int cycle = 1; cycle <= cycles; ++cycle) {
    report.Step(Format("editor cycle %d of %d: effEditOpen", cycle, cycles));
    plugin->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent));
    windows.Pump();
    report.Step(Format("editor cycle %d of %d: effEditGetRect after opening", cycle, cycles));
    if (const std::string fault = RectFault(*plugin, width, height); !fault.empty()) {
      report.Fail(Format("editor cycle %d: expected a rectangle of the open editor, saw %s", cycle, fault.c_str()));
      break;
    }
    report.Step(Format("editor cycle %d of %d: idle calls and parameter writes", cycle, cycles));
    IdleAndWrite(context, *plugin, windows, 8);
    report.Step(Format("editor cycle %d of %d: effEditClose", cycle, cycles));
    plugin->Dispatch(effEditClose);
    windows.Pump();
  }
  report.Step("closing the effect with its editor open");
  plugin->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent));
  IdleAndWrite(context, *plugin, windows, 2);
  plugin.reset();
  windows.Pump();
  windows.DestroyParent(parent);
  if (const std::string note = windows.ErrorNote(); !note.empty()) report.Note(note);
}

}  // namespace kiv
