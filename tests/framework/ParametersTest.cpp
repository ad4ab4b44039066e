// Parameter descriptions: mappings, texts and the properties record.
#include <cmath>

#include "ModuleFixture.h"

namespace kiv::test {
namespace {

// Builds a property that belongs to no module. The range is set before the curve because SetCurve
// may derive the curve factor from it, as the logarithmic test below shows.
TCustomVstParameterProperty Described(float Min, float Max, TCurveType Curve, float Factor) {
  TCustomVstParameterProperty p(nullptr, 0);
  p.SetMin(Min);
  p.SetMax(Max);
  p.SetCurveFactor(Factor);
  p.SetCurve(Curve);
  return p;
}

// Linear maps 0.6 to -15 + 0.6 * 30 = 3. With a factor of 1, the logarithmic curve maps 0.5 to 10
// * (2^0.5 - 1), about 4.14, and the exponential curve maps it to 10 * log2(1.5), about 5.85. The
// two are inverses of each other.
TEST(ParameterMapping, CurvesMapBothWays) {
  struct Case {
    float Min, Max;
    TCurveType Curve;
    float Factor, Normalised, Units;
  };
  const Case cases[] = {
      {-15, 15, ctLinear, 1, 0.0f, -15.0f},
      {-15, 15, ctLinear, 1, 0.5f, 0.0f},
      {-15, 15, ctLinear, 1, 1.0f, 15.0f},
      {-15, 15, ctLinear, 1, 0.6f, 3.0f},
      {0, 10, ctLogarithmic, 1, 0.5f, 10.0f * (std::sqrt(2.0f) - 1.0f)},
      {0, 10, ctExponential, 1, 0.5f, 10.0f * std::log2(1.5f)},
      {20, 20000, ctFrequencyScale, 1, 0.0f, 20.0f},
      {20, 20000, ctFrequencyScale, 1, 1.0f, 20000.0f},
  };
  for (const Case& c : cases) {
    TCustomVstParameterProperty p = Described(c.Min, c.Max, c.Curve, c.Factor);
    // The tolerance grows with the range: 0.01 for a maximum of 10, but 20 for a maximum of 20000.
    EXPECT_NEAR(p.VSTParameter2Parameter(c.Normalised), c.Units, 1e-3 * std::fabs(c.Max))
        << c.Curve << " " << c.Normalised;
    // The way back is not checked for the frequency scale.
    if (c.Curve != ctFrequencyScale) {
      EXPECT_NEAR(p.Parameter2VSTParameter(c.Units), c.Normalised, 1e-5) << c.Curve << " " << c.Units;
    }
  }
}

TEST(ParameterMapping, HostValuesAreNotClampedButNormalisedOnesAre) {
  TCustomVstParameterProperty p = Described(-15, 15, ctLinear, 1);
  // Going to units, 1.2 gives -15 + 1.2 * 30 = 21, beyond the maximum. Going back, 21 would give
  // 1.2 and is limited to 1, while -40 falls below 0 and is limited to 0.
  EXPECT_FLOAT_EQ(p.VSTParameter2Parameter(1.2f), 21.0f);
  EXPECT_FLOAT_EQ(p.Parameter2VSTParameter(21.0f), 1.0f);
  EXPECT_FLOAT_EQ(p.Parameter2VSTParameter(-40.0f), 0.0f);
  TCustomVstParameterProperty empty = Described(5, 5, ctLinear, 1);
  EXPECT_FLOAT_EQ(empty.Parameter2VSTParameter(5.0f), 0.0f);  // 0/0 reports the bottom
}

TEST(ParameterMapping, LogarithmicCurveTakesItsFactorFromTheRange) {
  TCustomVstParameterProperty p = Described(20, 20000, ctLinear, 1);
  // The factor becomes maximum over minimum, 20000 / 20 = 1000, replacing the 1 set before.
  p.SetCurve(ctLogarithmic);
  EXPECT_FLOAT_EQ(p.GetCurveFactor(), 1000.0f);
  EXPECT_NEAR(p.VSTParameter2Parameter(p.Parameter2VSTParameter(440.0f)), 440.0f, 1e-2);
}

TEST(ParameterMapping, SmoothingFollowsTheValueAndRejectsBadFactors) {
  TCustomVstParameterProperty p(nullptr, 0);
  p.SetSmoothingFactor(0.5f);
  // The state starts at 0 and moves half of the remaining way on each call: 0.5, then 0.75.
  EXPECT_FLOAT_EQ(p.Smooth(1.0f), 0.5f);
  EXPECT_FLOAT_EQ(p.Smooth(1.0f), 0.75f);
  for (float bad : {1.0f, 2.0f, -0.1f, NAN}) {
    // A good factor is set first, so reading 0 afterwards shows that a bad one switches smoothing
    // off rather than leaving the old factor in place.
    p.SetSmoothingFactor(0.5f);
    p.SetSmoothingFactor(bad);
    EXPECT_EQ(p.GetSmoothingFactor(), 0.0f) << bad;
  }
  // With a factor of 0 the value comes through at once, whatever the state was.
  EXPECT_FLOAT_EQ(p.Smooth(7.0f), 7.0f);
}

// A value that overflows the conversion (3e38 normalised is infinite in dB)
// passes through, but the state stays finite and later values are followed.
TEST(ParameterMapping, SmoothingNeverKeepsANonFiniteState) {
  for (float factor : {0.0f, 0.5f}) {
    TCustomVstParameterProperty p = Described(-15, 15, ctLinear, 1);
    p.SetSmoothingFactor(factor);
    EXPECT_FALSE(std::isfinite(p.VSTParameter2Parameter(3e38f))) << factor;
    // Had the infinity entered the state, this result could not be finite. Starting from a state
    // of 0, the value 15 gives 15 without smoothing and 7.5 with a factor of 0.5.
    EXPECT_FLOAT_EQ(p.VSTParameter2Parameter(1.0f), 15.0f * (1.0f - factor)) << factor;
  }
}

TEST(ParameterNames, DisplayNameCarriesTheShortLabelAlong) {
  TCustomVstParameterProperty p(nullptr, 4);
  // The default name counts from one, so index 4 is "Parameter 5".
  EXPECT_EQ(p.GetDisplayName(), "Parameter 5");
  p.SetDisplayName("Frequency");
  // The short label is the display name cut to seven characters, until one is set explicitly. From
  // then on it keeps its own text.
  EXPECT_EQ(p.GetShortLabel(), "Frequen");
  p.SetShortLabel("Freq");
  p.SetDisplayName("Cutoff");
  EXPECT_EQ(p.GetShortLabel(), "Freq");
  p.SetDisplayName(std::string(80, 'n'));
  // Display names are limited to 64 characters.
  EXPECT_EQ(p.GetDisplayName().size(), 64u);
}

using ParameterOpcodes = ModuleFixture;

TEST_F(ParameterOpcodes, TextsOfEachParameter) {
  Module->SetParameterDirect(TTestModule::kGain, -6.0f);
  Module->SetParameterDirect(TTestModule::kFrequency, 1500.0f);
  // Text fills its buffer with 'x' beforehand, so a missing terminator would show up as a longer
  // string.
  EXPECT_EQ(Text(effGetParamName, TTestModule::kGain), "Gain");
  EXPECT_EQ(Text(effGetParamLabel, TTestModule::kGain), "dB");
  EXPECT_EQ(Text(effGetParamDisplay, TTestModule::kGain), "-6");
  EXPECT_EQ(Text(effGetParamDisplay, TTestModule::kFrequency), "1.5k");
  EXPECT_EQ(Module->GetParameterDisplayText(TTestModule::kFrequency), "1.5k");
  // An index just past the end, a negative one and a huge one all get the same placeholder text
  // instead of reading outside the list.
  for (std::int32_t index : {3, -1, 1 << 30}) {
    EXPECT_EQ(Text(effGetParamName, index), "undefined");
    EXPECT_EQ(Text(effGetParamDisplay, index), "undefined");
  }
  EXPECT_EQ(Dispatch(effGetParamName, 0, 0, nullptr), 0);

  Module->ParameterProperties()[0].SetDisplayName("A very long parameter name indeed, really");
  // The name is cut to leave room for the terminator within the limit. With SetTruncateStrings on,
  // a tighter limit of eight characters applies.
  EXPECT_EQ(Text(effGetParamName, 0).size(), kHostParamTextBytes - 1);
  Module->SetTruncateStrings(true);
  EXPECT_EQ(Text(effGetParamName, 0), "A very l");
}

TEST_F(ParameterOpcodes, StringToParameterParsesAndAutomates) {
  EXPECT_EQ(Dispatch(effString2Parameter, TTestModule::kGain, 0, const_cast<char*>("  -6 dB")), 1);
  EXPECT_FLOAT_EQ(Module->GetParameter(TTestModule::kGain), -6.0f);
  ASSERT_EQ(Host.Count(amAutomate), 1);
  // The host is told the normalised value: (-6 + 15) / 30 = 0.3.
  EXPECT_NEAR(Host.Calls.back().Opt, 0.3f, 1e-6);

  // Text without a number still answers 1 and leaves the value alone.
  EXPECT_EQ(Dispatch(effString2Parameter, TTestModule::kGain, 0, const_cast<char*>("x")), 1);
  EXPECT_FLOAT_EQ(Module->GetParameter(TTestModule::kGain), -6.0f);
  EXPECT_EQ(Host.Count(amAutomate), 2);  // the current value is written back

  EXPECT_EQ(Dispatch(effString2Parameter, TTestModule::kFrequency, 0, const_cast<char*>("2.5k")), 1);
  // The suffix k multiplies by 1000.
  EXPECT_FLOAT_EQ(Module->GetParameter(TTestModule::kFrequency), 2500.0f);

  Module->SetParameterDirect(TTestModule::kMix, 0.25f);
  // This parameter refuses the text with 0 and keeps its value, as do an unknown index and a null
  // text.
  EXPECT_EQ(Dispatch(effString2Parameter, TTestModule::kMix, 0, const_cast<char*>("0.75")), 0);
  EXPECT_FLOAT_EQ(Module->GetParameter(TTestModule::kMix), 0.25f);
  EXPECT_EQ(Dispatch(effString2Parameter, 7, 0, const_cast<char*>("1")), 0);
  EXPECT_EQ(Dispatch(effString2Parameter, TTestModule::kGain, 0, nullptr), 0);
}

TEST_F(ParameterOpcodes, AutomatabilityPerDescription) {
  EXPECT_EQ(Dispatch(effCanBeAutomated, TTestModule::kGain), 1);
  EXPECT_EQ(Dispatch(effCanBeAutomated, TTestModule::kMix), 0);
  // An index without a description counts as automatable.
  EXPECT_EQ(Dispatch(effCanBeAutomated, 99), 1);
}

TEST_F(ParameterOpcodes, PropertiesRecordOnlyWhenReported) {
  TVstParameterPropertiesRecord record;
  // A fill pattern rather than zeros, so that fields left alone can be told from fields set to 0.
  std::memset(&record, 0x33, sizeof(record));
  TVstParameterPropertiesRecord untouched = record;
  // Neither a parameter that does not report its properties nor an unknown index may touch the
  // record.
  EXPECT_EQ(Dispatch(effGetParameterProperties, TTestModule::kGain, 0, &record), 0);
  EXPECT_EQ(Dispatch(effGetParameterProperties, 9, 0, &record), 0);
  EXPECT_EQ(std::memcmp(&record, &untouched, sizeof(record)), 0);
  // A null record is accepted and still answers 1, so a caller can ask whether properties are
  // reported without receiving them.
  EXPECT_EQ(Dispatch(effGetParameterProperties, TTestModule::kFrequency, 0, nullptr), 1);

  EXPECT_EQ(Dispatch(effGetParameterProperties, TTestModule::kFrequency, 0, &record), 1);
  EXPECT_STREQ(record.Caption, "Frequency");
  EXPECT_STREQ(record.ShortLabel, "Freq");
  EXPECT_FLOAT_EQ(record.StepFloat, 1.0f);
  EXPECT_FLOAT_EQ(record.LargeStepFloat, 2.0f);
  EXPECT_EQ(record.Flags & 0xFF, 0x34);  // float step, display index, display category
  EXPECT_EQ(record.DisplayIndex, TTestModule::kFrequency);
  EXPECT_EQ(record.Category, 1);
  EXPECT_EQ(record.NumParametersInCategory, 2);
  EXPECT_STREQ(record.CategoryLabel, "Main");
  EXPECT_EQ(record.MinInteger, untouched.MinInteger);  // its flag is off
  EXPECT_EQ(record.Reserved, untouched.Reserved);
  // The tail is cleared even though Reserved just above is left as it was.
  for (char c : record.Future) EXPECT_EQ(c, 0);
}

// A parameter's category index counts from one, with 0 for none, while the category list itself
// counts from zero. Index 2 on the mix parameter is therefore categories[1].
TEST_F(ParameterOpcodes, CategoriesFollowTheDescriptions) {
  TCustomVstParameterCategories& categories = Module->ParameterCategories();
  ASSERT_EQ(categories.Count(), 2);
  EXPECT_EQ(categories[0].GetParametersInCategory(), 2);
  EXPECT_EQ(categories[1].GetParametersInCategory(), 1);
  TCustomVstParameterProperty& mix = Module->ParameterProperties()[TTestModule::kMix];
  EXPECT_EQ(mix.GetCategoryIndex(), 2);
  // An unknown name is added as a new category and the parameter moves into it.
  mix.SetCategory("Extra");
  EXPECT_EQ(categories.Count(), 3);
  EXPECT_EQ(categories[2].GetParametersInCategory(), 1);
  // There are three categories, so 7 leaves the parameter without one.
  mix.SetCategoryIndex(7);
  EXPECT_EQ(mix.GetCategory(), "");
  mix.SetCategoryIndex(1);
  EXPECT_EQ(mix.GetCategory(), "Main");
  // Deleting a category detaches the parameters that were in it, here both mix and gain.
  categories.Delete(0);
  EXPECT_EQ(mix.GetCategory(), "");
  EXPECT_EQ(Module->ParameterProperties()[TTestModule::kGain].GetCategoryIndex(), 0);
}

TEST_F(ParameterOpcodes, VendorExtensionFormatsAnyValueWhenEnabled) {
  char buffer[64] = {};
  // Without the matching can-do the opcode is not handled and answers 0.
  EXPECT_EQ(Dispatch(effVendorSpecific, effGetParamDisplay, TTestModule::kGain, buffer, 0.5f), 0);
  Module->SetCanDos(Module->GetCanDos() + TVstCanDos{vcdCockosExtension});
  // The value to format comes from the caller in units, not from the parameter's current setting,
  // so -3.25 appears unchanged with its label.
  EXPECT_EQ(Dispatch(effVendorSpecific, effGetParamDisplay, TTestModule::kGain, buffer, -3.25f), 0xBEEF);
  EXPECT_STREQ(buffer, "-3.25dB");
  float range[2] = {7, 7};
  // The opcode constant does not fit a signed 32-bit integer, hence the cast. The answer replaces
  // both 7s with the range 0 to 1.
  EXPECT_EQ(Dispatch(effVendorSpecific, static_cast<std::int32_t>(0xDEADBEF0u), TTestModule::kGain, range), 0xBEEF);
  EXPECT_EQ(range[0], 0.0f);
  EXPECT_EQ(range[1], 1.0f);
  EXPECT_EQ(Dispatch(effVendorSpecific, effGetParamDisplay, 3, buffer, 1.0f), 0);
  Module->OnVendorSpecific = [](TCustomVSTModule*, std::int32_t, TVstIntPtr, void*, float) -> TVstIntPtr { return 42; };
  // An index the extension does not handle goes to the module's own handler, and its answer is
  // returned to the host.
  EXPECT_EQ(Dispatch(effVendorSpecific, 1, 0, nullptr), 42);
}

}  // namespace
}  // namespace kiv::test
