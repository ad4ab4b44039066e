/*
 * Holds the component setters that react only to real changes, and the list that passes settings,
 * note-offs and MIDI events on to its components. A list setter calls the same setter on each
 * entry, which by default stores a differing value and then runs its change hook. The list keeps
 * bare pointers and deletes none, so a component must be removed before it is destroyed.
 */
#include "framework/Kiv_ProcessingComponent.h"

#include <algorithm>

#include "common/Kiv_Exception.h"

namespace kiv {

void TKivProcessingComponent::SetBypass(bool Value) {
  if (FBypass == Value) return;
  // Stored before the hook runs, so an override of BypassChanged already reads the new value.
  FBypass = Value;
  BypassChanged();
}

void TKivProcessingComponent::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  EnabledChanged();
}

void TKivProcessingComponent::SetSampleRate(double Value) {
  // A fresh component holds 44100.0, so setting that rate first runs no hook; derived stages must
  // start out prepared for the defaults.
  if (FSampleRate == Value) return;
  FSampleRate = Value;
  SampleRateChanged();
}

void TKivProcessingComponent::SetChannels(int Value) {
  if (FChannels == Value) return;
  FChannels = Value;
  ChannelsChanged();
}

void TKivProcessingComponent::SetTrailingSamples(int Value) {
  if (FTrailingSamples == Value) return;
  FTrailingSamples = Value;
  TrailingSamplesChanged();
}

TKivProcessingComponent* TKivProcessingComponentList::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw Exception(Format("Index out of bounds (%d)", Index));
  return FItems[static_cast<std::size_t>(Index)];
}

// Item must not be null, because broadcasts dereference every entry.
int TKivProcessingComponentList::Add(TKivProcessingComponent* Item) {
  FItems.push_back(Item);
  return Count() - 1;
}

void TKivProcessingComponentList::Insert(int Index, TKivProcessingComponent* Item) {
  // An index equal to Count() is valid and appends.
  if (Index < 0 || Index > Count()) throw Exception(Format("Index out of bounds (%d)", Index));
  FItems.insert(FItems.begin() + Index, Item);
}

TKivProcessingComponent* TKivProcessingComponentList::Extract(TKivProcessingComponent* Item) {
  return Remove(Item) < 0 ? nullptr : Item;
}

TKivProcessingComponent* TKivProcessingComponentList::First() const {
  return FItems.empty() ? nullptr : FItems.front();
}

TKivProcessingComponent* TKivProcessingComponentList::Last() const { return FItems.empty() ? nullptr : FItems.back(); }

int TKivProcessingComponentList::IndexOf(const TKivProcessingComponent* Item) const {
  auto found = std::find(FItems.begin(), FItems.end(), Item);
  return found == FItems.end() ? -1 : static_cast<int>(found - FItems.begin());
}

int TKivProcessingComponentList::Remove(TKivProcessingComponent* Item) {
  int index = IndexOf(Item);
  // Erases the first match only; later entries move down one index.
  if (index >= 0) FItems.erase(FItems.begin() + index);
  return index;
}

void TKivProcessingComponentList::SetSampleRate(double Value) {
  VisitBackwards([Value](TKivProcessingComponent& Item) { Item.SetSampleRate(Value); });
}

void TKivProcessingComponentList::SetChannels(int Value) {
  VisitBackwards([Value](TKivProcessingComponent& Item) { Item.SetChannels(Value); });
}

void TKivProcessingComponentList::SetEnabled(bool Value) {
  VisitBackwards([Value](TKivProcessingComponent& Item) { Item.SetEnabled(Value); });
}

void TKivProcessingComponentList::SetBypass(bool Value) {
  VisitBackwards([Value](TKivProcessingComponent& Item) { Item.SetBypass(Value); });
}

bool TKivProcessingComponentList::ProcessMidiEventQueue(const TKivMidiEvent& MidiEvent) {
  for (auto item = FItems.rbegin(); item != FItems.rend(); ++item) {
    // Reset for each component. With A, B, C listed and B filtering, C and B see the event but A
    // does not.
    bool filterEvent = false;
    (*item)->ProcessMidiEventQueue(MidiEvent, filterEvent);
    if (filterEvent) return true;
  }
  return false;
}

void TKivProcessingComponentList::NoteOffQueue() {
  VisitBackwards([](TKivProcessingComponent& Item) { Item.NoteOffQueue(); });
}

int TKivProcessingComponentList::TrailingSamplesQueue() const {
  int largest = 0;
  // Takes the longest tail, not the sum: 100, 400 and 250 give 400, and an empty list gives 0.
  for (const TKivProcessingComponent* item : FItems) largest = std::max(largest, item->GetTrailingSamplesQueue());
  return largest;
}

}  // namespace kiv
