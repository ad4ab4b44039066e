/*
 * Implements change notification, the sample rate setting and the two class catalogues. A changed
 * sample rate passes through SampleRateChanged to Changed, which calls the callback only while no
 * update is open. Registration objects add their classes to the catalogues on construction and
 * take the same classes out on destruction, so entries live as long as the object that registered
 * them.
 */
#include "dsp/Kiv_Classes.h"

#include <algorithm>

#include "common/Kiv_Exception.h"
#include "dsp/Kiv_DspAssert.h"

namespace kiv {

void TNotifiablePersistent::AssignTo(TNotifiablePersistent& Dest) const {
  // The update count is copied along with the callback: a copy taken between BeginUpdate and
  // EndUpdate leaves Dest silent until EndUpdate is called on Dest too.
  Dest.FUpdateCount = FUpdateCount;
  Dest.FOnChange = FOnChange;
}

void TNotifiablePersistent::Changed() {
  if (FUpdateCount == 0 && FOnChange) FOnChange(this);
}

void TNotifiablePersistent::BeginUpdate() { ++FUpdateCount; }

void TNotifiablePersistent::EndUpdate() {
  // The count stays at zero: a negative count would silence OnChange for good.
  KIV_DSP_ASSERT(FUpdateCount > 0, "Unpaired TThreadPersistent.EndUpdate");
  --FUpdateCount;
}

void TDspSampleRatePersistent::SetSampleRate(double Value) {
  if (Value == 0.0) throw Exception("Invalid Samplerate!");
  // The magnitude is taken before the comparison, so -44100 on an object already at 44100 changes
  // nothing and notifies nobody.
  Value = Value < 0.0 ? -Value : Value;
  if (Value != FSampleRate) {
    FSampleRate = Value;
    SampleRateChanged();
  }
}

void TDspSampleRatePersistent::SampleRateChanged() { Changed(); }

void TDspSampleRatePersistent::AssignTo(TNotifiablePersistent& Dest) const {
  // Writes the field directly, so SampleRateChanged does not run on Dest. A destination without a
  // sample rate just receives the base settings.
  if (auto* dest = dynamic_cast<TDspSampleRatePersistent*>(&Dest)) dest->FSampleRate = FSampleRate;
  TDspPersistent::AssignTo(Dest);
}

namespace {

// Function-local statics: built on first use, so a registration running in
// another unit's static initialiser never meets an unconstructed list.
std::vector<TDspPersistentClass>& Registry32() {
  static std::vector<TDspPersistentClass> list;
  return list;
}

std::vector<TDspPersistentClass>& Registry64() {
  static std::vector<TDspPersistentClass> list;
  return list;
}

void RegisterInto(std::vector<TDspPersistentClass>& List, std::span<const TDspPersistentClass> Classes) {
  for (TDspPersistentClass cls : Classes) {
    KIV_DSP_ASSERT(cls != nullptr, "DSP Processor class missing");
    // Compared by address, which works because each class has a single TDspClassInfo. Since
    // classes are appended one at a time, a duplicate inside the same span is found as well.
    const bool present = std::find(List.begin(), List.end(), cls) != List.end();
    // The macro evaluates the message only on failure, so no text is formatted for a normal
    // registration.
    KIV_DSP_ASSERT(!present, Format("DSP Processor registered twice! (%s)", cls->Name).c_str());
    List.push_back(cls);
  }
}

void RemoveFrom(std::vector<TDspPersistentClass>& List, TDspPersistentClass Cls) {
  List.erase(std::remove(List.begin(), List.end(), Cls), List.end());
}

}  // namespace

const std::vector<TDspPersistentClass>& DspProcessors32() { return Registry32(); }
const std::vector<TDspPersistentClass>& DspProcessors64() { return Registry64(); }

void RegisterDspProcessor32(std::span<const TDspPersistentClass> Classes) { RegisterInto(Registry32(), Classes); }

void RegisterDspProcessor64(std::span<const TDspPersistentClass> Classes) { RegisterInto(Registry64(), Classes); }

// The span covers the by-value parameter, which lives until the call returns; the catalogue stores
// the pointer, not the span.
void RegisterDspProcessor32(TDspPersistentClass Class) { RegisterInto(Registry32(), {&Class, 1}); }

void RegisterDspProcessor64(TDspPersistentClass Class) { RegisterInto(Registry64(), {&Class, 1}); }

TDspClassRegistration::TDspClassRegistration(std::span<const TDspPersistentClass> Processors32,
                                             std::span<const TDspPersistentClass> Processors64) {
  // For a static registration object, this first use builds the catalogues before the constructor
  // finishes, so they are destroyed after the object and its destructor can still use them.
  RegisterDspProcessor32(Processors32);
  RegisterDspProcessor64(Processors64);
  FClasses.insert(FClasses.end(), Processors32.begin(), Processors32.end());
  FClasses.insert(FClasses.end(), Processors64.begin(), Processors64.end());
}

TDspClassRegistration::~TDspClassRegistration() {
  for (TDspPersistentClass cls : FClasses) {
    // Each class is removed from both lists, since FClasses does not record which one it came
    // from; removing an absent class does nothing.
    RemoveFrom(Registry32(), cls);
    RemoveFrom(Registry64(), cls);
  }
}

}  // namespace kiv
