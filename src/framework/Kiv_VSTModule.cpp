/*
 * Carries out the parts of loading a description that do not depend on the derived class, so the
 * LoadDescription template only adds the typed handlers. LoadDescription calls these helpers in a
 * fixed order: module settings, programs, parameter rows, program values, categories. The values
 * come after both programs and parameters because they need both to exist. The two creation orders
 * share FCreateDone, which keeps OnCreate from running twice.
 */
#include "framework/Kiv_VSTModule.h"

namespace kiv {

TVSTModule::TVSTModule() = default;
TVSTModule::~TVSTModule() = default;

void TVSTModule::AfterConstruction() {
  if (FCreateDone) return;
  FCreateDone = true;
  if (OnCreate) OnCreate(this);
}

void TVSTModule::CreateInOldOrder() {
  // Set before the call, so that a later AfterConstruction skips OnCreate even when it threw here.
  FCreateDone = true;
  // There is no application to report to: the module goes on without what
  // OnCreate would have done.
  try {
    if (OnCreate) OnCreate(this);
  } catch (...) {
  }
}

void TVSTModule::ApplyModuleSettings(bool TruncateStrings, TEffFlags Flags, const char* Version, std::int32_t Major,
                                     std::int32_t Minor, std::int32_t Release, const char* EffectName,
                                     const char* ProductName, const char* VendorName, const char* UniqueID) {
  SetTruncateStrings(TruncateStrings);
  SetFlags(Flags);
  if (Version) SetVersion(Version);
  SetVersionMajor(Major);
  SetVersionMinor(Minor);
  SetVersionRelease(Release);
  if (EffectName) SetEffectName(EffectName);
  if (ProductName) SetProductName(ProductName);
  if (VendorName) SetVendorName(VendorName);
  if (UniqueID) SetUniqueID(UniqueID);
}

void TVSTModule::ApplyPrograms(const std::vector<TVstProgramDescription>& Programs, const char* CurrentProgramName) {
  for (const TVstProgramDescription& description : Programs) {
    TCustomVstProgram& program = this->Programs().Add();
    if (description.DisplayName) program.SetDisplayName(description.DisplayName);
  }
  if (CurrentProgramName) SetCurrentProgramName(CurrentProgramName);
}

void TVSTModule::ApplyProgramValues(const std::vector<TVstProgramDescription>& Programs) {
  // List i goes to program i, so the table's programs must be the first in the collection. A list
  // longer than the parameter count makes SetProgramParameters throw, which fails the loading.
  for (std::size_t i = 0; i < Programs.size(); ++i)
    if (!Programs[i].Parameters.empty()) SetProgramParameters(static_cast<std::int32_t>(i), Programs[i].Parameters);
}

void TVSTModule::ApplyCategories(const std::vector<const char*>& Categories) {
  // Without this return, a table that lists no categories would wipe out those the parameter rows
  // brought in.
  if (Categories.empty()) return;
  ParameterCategories().Clear();
  for (const char* name : Categories) ParameterCategories().Add().SetDisplayName(name ? name : "");
}

TCustomVstParameterProperty& TVSTModule::AddParameter(const char* DisplayName, const char* ShortLabel,
                                                      const char* Units, const char* Category) {
  TCustomVstParameterProperty& property = ParameterProperties().Add();
  if (DisplayName) property.SetDisplayName(DisplayName);
  if (ShortLabel) property.SetShortLabel(ShortLabel);
  if (Units) property.SetUnits(Units);
  if (Category) property.SetCategory(Category);
  return property;
}

void TVSTModule::WritePlainSettings(TCustomVstParameterProperty& Property, float Min, float Max, TCurveType Curve,
                                    float CurveFactor, float StepFloat, float SmallStepFloat, float LargeStepFloat) {
  // FCurveFactorInverse is not updated here; EndLoading derives it from the factor written below.
  Property.FMin = Min;
  Property.FMax = Max;
  Property.FCurve = Curve;
  Property.FCurveFactor = CurveFactor;
  Property.FStepFloat = StepFloat;
  Property.FSmallStepFloat = SmallStepFloat;
  Property.FLargeStepFloat = LargeStepFloat;
}

}  // namespace kiv
