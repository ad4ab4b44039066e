/*
 * Runs the equalizer form inside a window the host provides. The host's feature list is reduced to
 * a few plain fields, from which the constructor makes a container window, and OpenForm then puts
 * the form in it. Port values pass through to the controller, while each idle call pumps window
 * events and may replace the form at another scale. The container outlives such a replacement, so
 * the handle given to the host stays the same.
 */
#include "lv2ui/SorvelLv2Ui.h"

#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "common/Kiv_Exception.h"
#include "equalizer/QuennetEqualizerGUI.h"
#include "equalizer/artwork/QuennetEqualizerArtwork.h"

namespace kiv {
namespace {

// The list ends at a null pointer, and a null list counts as empty. Null comes back both for a
// missing feature and for one whose data is null, so callers need to test only the result.
const void* FeatureData(const LV2_Feature* const* Features, const char* Uri) {
  for (; Features && *Features; ++Features)
    if ((*Features)->URI && std::strcmp((*Features)->URI, Uri) == 0) return (*Features)->data;
  return nullptr;
}

}  // namespace

TLv2UiFeatures ReadLv2UiFeatures(const LV2_Feature* const* Features) {
  TLv2UiFeatures features;
  features.Parent = reinterpret_cast<TPlatformWindow>(FeatureData(Features, LV2_UI__parent));
  features.Resize = static_cast<const LV2UI_Resize*>(FeatureData(Features, LV2_UI__resize));
  features.Touch = static_cast<const LV2UI_Touch*>(FeatureData(Features, LV2_UI__touch));
  const auto* map = static_cast<const LV2_URID_Map*>(FeatureData(Features, LV2_URID__map));
  const auto* options = static_cast<const LV2_Options_Option*>(FeatureData(Features, LV2_OPTIONS__options));
  // Option keys and types are numbers the host's map assigns, so without it no option can be
  // recognised and the defaults stay.
  if (!map || !map->map || !options) return features;
  const LV2_URID scaleFactor = map->map(map->handle, LV2_UI__scaleFactor);
  const LV2_URID sampleRate = map->map(map->handle, LV2_PARAMETERS__sampleRate);
  const LV2_URID floatType = map->map(map->handle, LV2_ATOM__Float);
  const LV2_URID doubleType = map->map(map->handle, LV2_ATOM__Double);
  for (const LV2_Options_Option* option = options; option->key || option->value; ++option) {
    if (!option->value) continue;
    double value = 0.0;
    // Type and size must both match before the pointer is read: a float option that claims 8 bytes
    // is skipped.
    if (option->type == floatType && option->size == sizeof(float))
      value = *static_cast<const float*>(option->value);
    else if (option->type == doubleType && option->size == sizeof(double))
      value = *static_cast<const double*>(option->value);
    else
      continue;
    // A rejected value leaves the default, so a ScaleFactor of 0 keeps meaning that none was
    // given.
    if (!std::isfinite(value) || value <= 0.0) continue;
    if (option->key == scaleFactor) features.ScaleFactor = static_cast<float>(value);
    if (option->key == sampleRate) features.SampleRate = value;
  }
  return features;
}

TSorvelLv2Ui::TSorvelLv2Ui(LV2UI_Write_Function Write, LV2UI_Controller Controller, const TLv2UiFeatures& Features)
    : FResize(Features.Resize && Features.Resize->ui_resize ? Features.Resize : nullptr),
      FController({Write, Controller, Features.Touch}, Features.SampleRate) {
  if (!Features.Parent) throw Exception("The host gave the editor no parent window");
  const double scale = FScales.Opening(Features.ScaleFactor);
  FWindows = CreateWindowSystem();
  if (FWindows)
    FContainer = FWindows->CreateChildWindow(Features.Parent, TFmQuennetEqualizer::ScaledWidth(scale),
                                             TFmQuennetEqualizer::ScaledHeight(scale), FIgnored);
  if (!FContainer || !FContainer->Handle()) throw Exception("The editor's window cannot open");
  OpenForm(scale);
  if (FResize) FResize->ui_resize(FResize->handle, Width(), Height());
}

// FScales is declared after FForm and would be destroyed before it; the reset lets the form go
// while the scale source watching it still exists.
TSorvelLv2Ui::~TSorvelLv2Ui() { FForm.reset(); }

void TSorvelLv2Ui::OpenForm(double Scale) {
  // Assignment alone would construct the new form while the old one was still on the controller
  // and in the container.
  FForm.reset();
  FForm = std::make_unique<TFmQuennetEqualizer>(FController, Scale);
  FScales.Watch(*FForm);
  FForm->SetParentWindow(FContainer->Handle());
  FForm->SetBorderStyle(TFormBorderStyle::bsNone);
  FForm->SetBounds(0, 0, FForm->GetWidth(), FForm->GetHeight());
  FForm->SetVisible(true);
  if (!FForm->WindowHandle()) throw Exception("The editor's window cannot open");
}

TPlatformWindow TSorvelLv2Ui::Widget() const { return FContainer->Handle(); }
int TSorvelLv2Ui::Width() const { return FForm->GetWidth(); }
int TSorvelLv2Ui::Height() const { return FForm->GetHeight(); }

void TSorvelLv2Ui::PortEvent(std::uint32_t Port, std::uint32_t Size, std::uint32_t Format, const void* Buffer) {
  if (Format != 0 || Size != sizeof(float) || !Buffer) return;
  float value;
  std::memcpy(&value, Buffer, sizeof value);
  FController.PortEvent(Port, value);
}

void TSorvelLv2Ui::Idle() {
  // FForm is null here when an earlier rebuild threw while constructing the form; later idle calls
  // then keep failing.
  if (!FForm) throw Exception("The editor's window cannot open");
  FWindows->ProcessEvents();
  FForm->Idle();
  // The menu's choice or the window's new DPI. A host that cannot be asked
  // would cut the larger form off or leave a margin around the smaller one:
  // a choice waits for the next opening.
  const double scale = FScales.TakeChange();
  if (scale <= 0 || scale == FForm->Scale() || !FResize) return;
  const int width = TFmQuennetEqualizer::ScaledWidth(scale), height = TFmQuennetEqualizer::ScaledHeight(scale);
  // The form's own Idle has returned by now, so the form is not destroyed from inside one of its
  // calls.
  FForm.reset();
  FContainer->SetBounds(0, 0, width, height);
  OpenForm(scale);
  FResize->ui_resize(FResize->handle, width, height);
}

}  // namespace kiv
