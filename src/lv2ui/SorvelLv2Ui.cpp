#include "lv2ui/SorvelLv2Ui.h"

#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/Kiv_Exception.h"
#include "equalizer/QuennetEqualizerGUI.h"

namespace kiv {
namespace {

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
  if (!map || !map->map || !options) return features;
  const LV2_URID scaleFactor = map->map(map->handle, LV2_UI__scaleFactor);
  const LV2_URID sampleRate = map->map(map->handle, LV2_PARAMETERS__sampleRate);
  const LV2_URID floatType = map->map(map->handle, LV2_ATOM__Float);
  const LV2_URID doubleType = map->map(map->handle, LV2_ATOM__Double);
  for (const LV2_Options_Option* option = options; option->key || option->value; ++option) {
    if (!option->value) continue;
    double value = 0.0;
    if (option->type == floatType && option->size == sizeof(float))
      value = *static_cast<const float*>(option->value);
    else if (option->type == doubleType && option->size == sizeof(double))
      value = *static_cast<const double*>(option->value);
    else
      continue;
    if (!std::isfinite(value) || value <= 0.0) continue;
    if (option->key == scaleFactor) features.ScaleFactor = static_cast<float>(value);
    if (option->key == sampleRate) features.SampleRate = value;
  }
  return features;
}

int Lv2UiScale(float ScaleFactor) {
  if (!std::isfinite(ScaleFactor)) return 1;
  // 1.5 and up draws at 2x: a little large beats a little small to read.
  const int scale = static_cast<int>(std::lround(std::clamp(ScaleFactor, 1.0f, 3.0f)));
  return TFmQuennetEqualizer::SupportedScale(scale) ? scale : 1;
}

TSorvelLv2Ui::TSorvelLv2Ui(LV2UI_Write_Function Write, LV2UI_Controller Controller, const TLv2UiFeatures& Features)
    : FController({Write, Controller, Features.Touch}, Features.SampleRate) {
  if (!Features.Parent) throw Exception("The host gave the editor no parent window");
  FForm = std::make_unique<TFmQuennetEqualizer>(FController, Lv2UiScale(Features.ScaleFactor));
  FForm->SetParentWindow(Features.Parent);
  FForm->SetBorderStyle(TFormBorderStyle::bsNone);
  FForm->SetBounds(0, 0, FForm->GetWidth(), FForm->GetHeight());
  FForm->SetVisible(true);
  if (!Widget()) throw Exception("The editor's window cannot open");
  if (Features.Resize && Features.Resize->ui_resize)
    Features.Resize->ui_resize(Features.Resize->handle, Width(), Height());
}

TSorvelLv2Ui::~TSorvelLv2Ui() { FForm.reset(); }

TPlatformWindow TSorvelLv2Ui::Widget() const { return FForm->WindowHandle(); }
int TSorvelLv2Ui::Width() const { return FForm->GetWidth(); }
int TSorvelLv2Ui::Height() const { return FForm->GetHeight(); }

void TSorvelLv2Ui::PortEvent(std::uint32_t Port, std::uint32_t Size, std::uint32_t Format, const void* Buffer) {
  if (Format != 0 || Size != sizeof(float) || !Buffer) return;
  float value;
  std::memcpy(&value, Buffer, sizeof value);
  FController.PortEvent(Port, value);
}

void TSorvelLv2Ui::Idle() { FForm->Idle(); }

}  // namespace kiv
