// The LV2 UI binary's entry: the editor's UI for both plug-ins, with the
// idle interface. No exception crosses into the host: a UI that cannot open
// is not instantiated, and one whose idle call fails asks to be closed.

#include <lv2/ui/ui.h>

#include <cstring>
#include <iterator>
#include <memory>

#include "lv2ui/SorvelLv2Ui.h"

namespace kiv {
namespace {

TSorvelLv2Ui* UiOf(LV2UI_Handle Handle) { return static_cast<TSorvelLv2Ui*>(Handle); }

LV2UI_Handle Instantiate(const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function Write,
                         LV2UI_Controller Controller, LV2UI_Widget* Widget, const LV2_Feature* const* Features) {
  if (!Write || !Widget) return nullptr;
  try {
    auto ui = std::make_unique<TSorvelLv2Ui>(Write, Controller, ReadLv2UiFeatures(Features));
    *Widget = reinterpret_cast<LV2UI_Widget>(ui->Widget());
    return ui.release();
  } catch (...) {
    return nullptr;
  }
}

void Cleanup(LV2UI_Handle Handle) {
  try {
    delete UiOf(Handle);
  } catch (...) {
  }
}

void PortEvent(LV2UI_Handle Handle, uint32_t Port, uint32_t Size, uint32_t Format, const void* Buffer) {
  try {
    UiOf(Handle)->PortEvent(Port, Size, Format, Buffer);
  } catch (...) {
  }
}

int Idle(LV2UI_Handle Handle) {
  try {
    UiOf(Handle)->Idle();
    return 0;
  } catch (...) {
    return 1;
  }
}

const LV2UI_Idle_Interface kIdleInterface = {&Idle};

const void* ExtensionData(const char* Uri) {
  return Uri && std::strcmp(Uri, LV2_UI__idleInterface) == 0 ? &kIdleInterface : nullptr;
}

// The URIs are string literals: data() is zero-terminated.
const LV2UI_Descriptor kDescriptors[] = {
    {kLv2Mono.UiUri.data(), &Instantiate, &Cleanup, &PortEvent, &ExtensionData},
    {kLv2Stereo.UiUri.data(), &Instantiate, &Cleanup, &PortEvent, &ExtensionData},
};

}  // namespace
}  // namespace kiv

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t Index) {
  return Index < std::size(kiv::kDescriptors) ? &kiv::kDescriptors[Index] : nullptr;
}
