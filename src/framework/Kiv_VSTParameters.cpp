/*
 * Converts parameter values between the host's normalised 0..1 and the parameter's own units, and
 * keeps the lists of descriptions and categories. A host value passes through the curve, then the
 * range, then the smoothing state; the way back neither smooths nor changes that state.
 * Descriptions refer to their category by text, so its position is looked up by name when asked
 * for, while each category stores a count of its users. Both lists own their items through
 * pointers, and the module is told once a description has been inserted or deleted.
 */
#include "framework/Kiv_VSTParameters.h"

#include <cmath>

#include "common/Kiv_Exception.h"
#include "framework/Kiv_VSTHostText.h"
#include "framework/Kiv_VSTModuleWithPrograms.h"

namespace kiv {

// ---- One description ----

TCustomVstParameterProperty::TCustomVstParameterProperty(TVSTModuleWithPrograms* Module, std::size_t Position)
    : FDisplayName("Parameter " + std::to_string(Position + 1)), FModule(Module) {}

// Each call advances the smoothing state, so with a nonzero smoothing factor a call made merely to
// show a value can change what the next call returns.
float TCustomVstParameterProperty::VSTParameter2Parameter(float Value) {
  double v = Value;
  double cf = FCurveFactor;
  double x = v;
  switch (FCurve) {
    case ctLinear: break;
    // Maps 0 to 0 and 1 to 1 and bends the middle down. With a range of 20 to 20000 and factor
    // 1000, 0.5 gives (sqrt(1001) - 1) / 1000 = 0.0306, which lands near 632.
    case ctLogarithmic: x = (std::exp(std::log(cf + 1.0) * v) - 1.0) * static_cast<double>(FCurveFactorInverse); break;
    // Bends the other way: with factor 1, 0.5 becomes log2(1.5) = 0.585, where the logarithmic
    // case gives 0.414.
    case ctExponential: x = std::log2(cf * v + 1.0) / std::log2(cf + 1.0); break;
    // The ratio is taken from the range at each call, so later changes of minimum or maximum take
    // effect here without touching the curve factor.
    case ctFrequencyScale: {
      double r = static_cast<double>(FMax) / static_cast<double>(FMin);
      x = (std::pow(r + 1.0, v) - 1.0) / r;
      break;
    }
  }
  return Smooth(static_cast<float>(FMin + (static_cast<double>(FMax) - FMin) * x));
}

float TCustomVstParameterProperty::Parameter2VSTParameter(float Value) const {
  double a = static_cast<float>((static_cast<double>(Value) - FMin) / (static_cast<double>(FMax) - FMin));
  double cf = FCurveFactor;
  double result = a;
  switch (FCurve) {
    case ctLinear: break;
    // Undoes the logarithmic mapping: with factor 1000, the fraction 0.0306 gives log2(31.6) /
    // log2(1001), about 0.5.
    case ctLogarithmic: result = std::log2(a * cf + 1.0) / std::log2(cf + 1.0); break;
    case ctExponential: result = std::exp(a * std::log(cf + 1.0)) - 1.0; break;
    case ctFrequencyScale:
      if (FMin != 0.0f) {
        double r = static_cast<double>(FMax) / static_cast<double>(FMin);
        result = std::log2(a * r + 1.0) / std::log2(r);
      } else {
        result = std::log2(static_cast<double>(FMax) * a + 1.0) / std::log2(static_cast<double>(FMax));
      }
      break;
  }
  // NaN (an empty range, a degenerate curve) reports the bottom of the range.
  if (!(result > 0.0)) return 0.0f;
  if (result > 1.0) return 1.0f;
  return static_cast<float>(result);
}

float TCustomVstParameterProperty::Smooth(float Value) {
  const float smoothed = Value + FSmoothingFactor * (FSmoothState.Load() - Value);
  // A non-finite state would stay for good and swallow every later value.
  if (!std::isfinite(smoothed)) return Value;
  FSmoothState.Store(smoothed);
  return smoothed;
}

// The factor is derived from the range only at the moment the curve changes to logarithmic, so set
// minimum and maximum first. With a minimum of 0 the ratio does not exist and the present factor
// stays.
void TCustomVstParameterProperty::SetCurve(TCurveType Value) {
  if (FCurve == Value) return;
  FCurve = Value;
  if (FCurve == ctLogarithmic && FMin != 0.0f) SetCurveFactor(FMax / FMin);
}

void TCustomVstParameterProperty::SetCurveFactor(float Value) {
  if (FCurveFactor == Value) return;
  FCurveFactor = Value;
  // Kept beside the factor so that the logarithmic conversion multiplies instead of dividing; the
  // two must change together.
  FCurveFactorInverse = 1.0f / Value;
}

void TCustomVstParameterProperty::SetDisplayName(const std::string& Value) {
  std::string name = Truncated(Value, 64);
  if (name == FDisplayName) return;
  // The short label follows the display name until it differs from it. This has to run before
  // FDisplayName is overwritten, because the test compares against the old name.
  if (FShortLabel.empty() || FShortLabel == FDisplayName) SetShortLabel(name);
  FDisplayName = name;
}

void TCustomVstParameterProperty::SetShortLabel(const std::string& Value) {
  std::string label = Truncated(Value, 7);
  if (label != FShortLabel) FShortLabel = label;
}

void TCustomVstParameterProperty::SetSmoothingFactor(float Value) {
  // Out-of-range factors switch smoothing off rather than making it unstable.
  if (!(Value >= 0.0f) || Value >= 1.0f) {
    FSmoothingFactor = 0.0f;
    return;
  }
  FSmoothingFactor = Value;
}

void TCustomVstParameterProperty::SetCategory(const std::string& Value) {
  std::string category = Truncated(Value, 23);
  // Setting the same category again must not count the description twice.
  if (category == FCategory) return;
  TCustomVstParameterCategories* categories = FModule ? &FModule->ParameterCategories() : nullptr;
  // Without a module there is no category list, and only the text is stored.
  if (categories) {
    if (category.empty()) {
      std::int32_t old = categories->CategoryIndex(FCategory);
      if (old >= 0 && (*categories)[old].FParametersInCategory > 0) --(*categories)[old].FParametersInCategory;
    } else {
      std::int32_t index = categories->CategoryIndex(category);
      // An unknown name creates its category on the spot, with this description as its first user.
      if (index < 0) {
        TCustomVstParameterCategory& added = categories->Add();
        added.SetDisplayName(category);
        added.FParametersInCategory = 1;
      } else {
        ++(*categories)[index].FParametersInCategory;
      }
    }
  }
  FCategory = category;
}

std::int32_t TCustomVstParameterProperty::GetCategoryIndex() const {
  if (!FModule || FCategory.empty()) return 0;
  // A text that matches no category gives -1 + 1 = 0, the same answer as no category at all.
  return FModule->ParameterCategories().CategoryIndex(FCategory) + 1;
}

void TCustomVstParameterProperty::SetCategoryIndex(std::int32_t Value) {
  if (!FModule) return;
  TCustomVstParameterCategories& categories = FModule->ParameterCategories();
  // Positions count from 1, so 1 selects element 0; 0, negative and too large values clear the
  // category.
  if (Value >= 1 && Value <= categories.Count())
    SetCategory(categories[static_cast<std::size_t>(Value - 1)].GetDisplayName());
  else
    SetCategory("");
}

// ---- Categories ----

TCustomVstParameterCategory::TCustomVstParameterCategory(TVSTModuleWithPrograms* Module, std::size_t Position)
    : FDisplayName("Category " + std::to_string(Position + 1)), FModule(Module) {}

void TCustomVstParameterCategory::SetDisplayName(const std::string& Value) { FDisplayName = Truncated(Value, 24); }

TCustomVstParameterCategory& TCustomVstParameterCategories::Add() { return Insert(FItems.size()); }

TCustomVstParameterCategory& TCustomVstParameterCategories::Insert(std::size_t Index) {
  if (Index > FItems.size()) throw Exception(Format("Index out of bounds (%d)", static_cast<int>(Index)));
  // The default name uses the list's size, not the insertion place: inserting at 0 into a list of
  // two yields "Category 3".
  auto item = std::make_unique<TCustomVstParameterCategory>(FModule, FItems.size());
  TCustomVstParameterCategory& result = *item;
  FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(Index), std::move(item));
  return result;
}

void TCustomVstParameterCategories::Delete(std::size_t Index) {
  if (Index >= FItems.size()) throw Exception(Format("Index out of bounds (%d)", static_cast<int>(Index)));
  if (FModule) {
    // The name is needed to find the descriptions, so it is read before the item is erased.
    const std::string name = FItems[Index]->GetDisplayName();
    TCustomVstParameterProperties& properties = FModule->ParameterProperties();
    for (std::int32_t i = 0; i < properties.Count(); ++i)
      if (properties[static_cast<std::size_t>(i)].GetCategory() == name)
        properties[static_cast<std::size_t>(i)].FCategory.clear();
  }
  FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(Index));
}

std::int32_t TCustomVstParameterCategories::CategoryIndex(const std::string& Value) const {
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->GetDisplayName() == Value) return static_cast<std::int32_t>(i);
  return -1;
}

// Counts from scratch by comparing names, so two categories with the same name both receive the
// full count. Without a module the counts end at 0.
void TCustomVstParameterCategories::CheckParametersInUse() {
  for (auto& category : FItems) {
    category->FParametersInCategory = 0;
    if (!FModule) continue;
    const TCustomVstParameterProperties& properties = FModule->ParameterProperties();
    for (std::int32_t i = 0; i < properties.Count(); ++i)
      if (properties[static_cast<std::size_t>(i)].GetCategory() == category->GetDisplayName())
        ++category->FParametersInCategory;
  }
}

// ---- Descriptions ----

TCustomVstParameterProperty& TCustomVstParameterProperties::Add() { return Insert(FItems.size()); }

TCustomVstParameterProperty& TCustomVstParameterProperties::Insert(std::size_t Index) {
  if (Index > FItems.size()) throw Exception(Format("Index out of bounds (%d)", static_cast<int>(Index)));
  auto item = std::make_unique<TCustomVstParameterProperty>(FModule, FItems.size());
  // The reference stays valid when the vector grows or shifts, since the vector moves only the
  // owning pointers.
  TCustomVstParameterProperty& result = *item;
  FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(Index), std::move(item));
  // Called after the insertion, so the module already sees the new count and finds the new
  // description at Index.
  if (FModule) FModule->ParameterInserted(Index);
  return result;
}

void TCustomVstParameterProperties::Delete(std::size_t Index) {
  if (Index >= FItems.size()) throw Exception(Format("Index out of bounds (%d)", static_cast<int>(Index)));
  FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(Index));
  if (FModule) FModule->ParameterDeleted(Index);
}

TCustomVstParameterProperty* TCustomVstParameterProperties::Find(std::int32_t Index) const {
  // The unsigned cast turns a negative index into a huge one, so a single comparison rejects both
  // ends: -1 becomes 4294967295.
  if (static_cast<std::uint32_t>(Index) >= FItems.size()) return nullptr;
  return FItems[static_cast<std::size_t>(Index)].get();
}

}  // namespace kiv
