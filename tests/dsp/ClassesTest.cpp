/*
 * Exercises change notification, the sample rate rules and the registry of DSP classes, with basic
 * biquad filters as the concrete objects. The notification tests count callbacks around nested
 * updates and rejected values. The registry lists outlive a single test, so the tests search them
 * for their entries instead of assuming a position, and the one entry added here goes away with
 * its scope.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dsp/Kiv_Classes.h"
#include "dsp/Kiv_DspFilterBasics.h"

namespace kiv {
namespace {

TEST(NotifiablePersistent, ChangedNotifiesOnlyOutsideUpdates) {
  TBasicPeakFilter filter;
  int calls = 0;
  filter.SetOnChange([&](TNotifiablePersistent* Sender) {
    EXPECT_EQ(Sender, &filter);
    ++calls;
  });
  filter.Changed();
  EXPECT_EQ(calls, 1);
  filter.BeginUpdate();
  // Updates nest by a count. After one EndUpdate it is still 1, so Changed stays silent until the
  // second.
  filter.BeginUpdate();
  filter.SetGain(3.0);
  filter.EndUpdate();
  filter.Changed();
  EXPECT_EQ(calls, 1);
  filter.EndUpdate();  // delivers nothing deferred
  EXPECT_EQ(calls, 1);
  filter.Changed();
  EXPECT_EQ(calls, 2);
}

TEST(NotifiablePersistent, UnpairedEndUpdateFailsAndKeepsNotifying) {
  TBasicPeakFilter filter;
  int calls = 0;
  filter.SetOnChange([&](TNotifiablePersistent*) { ++calls; });
  try {
    filter.EndUpdate();
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("Unpaired TThreadPersistent.EndUpdate"), std::string::npos);
    EXPECT_NE(text.find("Kiv_Classes.cpp"), std::string::npos);
  }
  // The failed call must leave the count at 0, so that the next Changed still notifies.
  EXPECT_EQ(filter.GetUpdateCount(), 0);
  filter.Changed();
  EXPECT_EQ(calls, 1);
}

TEST(DspSampleRatePersistent, SampleRateSetterRules) {
  TBasicPeakFilter filter;
  int calls = 0;
  filter.SetOnChange([&](TNotifiablePersistent*) { ++calls; });
  EXPECT_EQ(filter.GetSampleRate(), 44100.0);
  filter.SetSampleRate(44100.0);
  EXPECT_EQ(calls, 0);
  // The sign is dropped: -48000 is stored as 48000, and the reciprocal follows.
  filter.SetSampleRate(-48000.0);
  EXPECT_EQ(filter.GetSampleRate(), 48000.0);
  EXPECT_DOUBLE_EQ(filter.GetSampleRateReciprocal(), 1.0 / 48000.0);
  EXPECT_EQ(calls, 1);
  try {
    filter.SetSampleRate(0.0);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Invalid Samplerate!");
  }
  // Zero throws before anything is stored or notified, so the previous rate and the call count
  // stand.
  EXPECT_EQ(filter.GetSampleRate(), 48000.0);
  EXPECT_EQ(calls, 1);
}

TEST(DspClassRegistry, HoldsTheRegisteredDesignsInOrder) {
  const TDspPersistentClass designs[] = {
      TBasicGainFilter::Class(),       TBasicPeakFilter::Class(),       TBasicAllpassFilter::Class(),
      TBasicLowShelfFilter::Class(),   TBasicLowShelfAFilter::Class(),  TBasicLowShelfBFilter::Class(),
      TBasicHighShelfAFilter::Class(), TBasicHighShelfBFilter::Class(), TBasicHighcutFilter::Class(),
      TBasicLowcutFilter::Class(),     TBasicBandpassFilter::Class(),   TBasicNotchFilter::Class()};
  for (const auto* registry : {&DspProcessors32(), &DspProcessors64()}) {
    auto first = std::find(registry->begin(), registry->end(), designs[0]);
    ASSERT_NE(first, registry->end());
    // std::equal below reads 12 entries from first without knowing where the registry ends, so
    // this must be checked before it.
    ASSERT_GE(registry->end() - first, 12);
    EXPECT_TRUE(std::equal(std::begin(designs), std::end(designs), first));
    // These four designs exist as classes but are in neither registry.
    for (TDspPersistentClass absent : {TBasicPeakAFilter::Class(), TBasicHighShelfFilter::Class(),
                                       TBasicLowpassFilter::Class(), TBasicHighpassFilter::Class()})
      EXPECT_EQ(std::find(registry->begin(), registry->end(), absent), registry->end()) << absent->Name;
  }
}

TEST(DspClassRegistry, RegisteringTwiceFailsAnAssertion) {
  try {
    // The class is already registered, so this must throw, with the class name in the message.
    RegisterDspProcessor64(TBasicPeakFilter::Class());
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(std::string(e.what()).find("DSP Processor registered twice! (TBasicPeakFilter)"), std::string::npos);
  }
}

// A class local to this file, so it is in the registries only while the test below registers it.
class TTestProcessor : public TDspPersistent {
  KIV_DSP_CLASS(TTestProcessor)
};

TEST(DspClassRegistry, RegistrationLastsForItsLifetime) {
  auto contains = [](const std::vector<TDspPersistentClass>& List) {
    return std::find(List.begin(), List.end(), TTestProcessor::Class()) != List.end();
  };
  {
    const TDspPersistentClass classes[] = {TTestProcessor::Class()};
    // The first list goes to the 32-bit registry and the empty second one to the 64-bit registry.
    // The destructor at the end of the block takes the entry out again.
    const TDspClassRegistration registration(classes, {});
    EXPECT_TRUE(contains(DspProcessors32()));
    EXPECT_FALSE(contains(DspProcessors64()));
  }
  EXPECT_FALSE(contains(DspProcessors32()));
}

TEST(DspClassRegistry, ClassReferencesCreateTheirClass) {
  // Creates an object of the class named by the reference, returned through its base type; a null
  // reference gives a null pointer instead.
  auto filter = CreateDspObject<TCustomBiquadIIRFilter>(TBasicNotchFilter::Class());
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->ClassType(), TBasicNotchFilter::Class());
  EXPECT_STREQ(filter->ClassName(), "TBasicNotchFilter");
  EXPECT_EQ(TBasicLowpassFilter().ClassType(), TBasicLowpassFilter::Class());
  EXPECT_EQ(CreateDspObject<TCustomBiquadIIRFilter>(nullptr), nullptr);
}

}  // namespace
}  // namespace kiv
