#include "framework/Kiv_ProcessingComponent.h"

#include <algorithm>

#include "common/Kiv_Exception.h"

namespace kiv {

void TKivProcessingComponent::SetBypass(bool value) {
  if (FBypass == value) return;
  FBypass = value;
  BypassChanged();
}

void TKivProcessingComponent::SetEnabled(bool value) {
  if (FEnabled == value) return;
  FEnabled = value;
  EnabledChanged();
}

void TKivProcessingComponent::SetSampleRate(double value) {
  if (FSampleRate == value) return;
  FSampleRate = value;
  SampleRateChanged();
}

void TKivProcessingComponent::SetChannels(int value) {
  if (FChannels == value) return;
  FChannels = value;
  ChannelsChanged();
}

void TKivProcessingComponent::SetTrailingSamples(int value) {
  if (FTrailingSamples == value) return;
  FTrailingSamples = value;
  TrailingSamplesChanged();
}

TKivProcessingComponent* TKivProcessingComponentList::Items(int index) const {
  if (index < 0 || index >= Count()) throw Exception(Format("Index out of bounds (%d)", index));
  return FItems[static_cast<std::size_t>(index)];
}

int TKivProcessingComponentList::Add(TKivProcessingComponent* item) {
  FItems.push_back(item);
  return Count() - 1;
}

void TKivProcessingComponentList::Insert(int index, TKivProcessingComponent* item) {
  if (index < 0 || index > Count()) throw Exception(Format("Index out of bounds (%d)", index));
  FItems.insert(FItems.begin() + index, item);
}

TKivProcessingComponent* TKivProcessingComponentList::Extract(TKivProcessingComponent* item) {
  return Remove(item) < 0 ? nullptr : item;
}

TKivProcessingComponent* TKivProcessingComponentList::First() const {
  return FItems.empty() ? nullptr : FItems.front();
}

TKivProcessingComponent* TKivProcessingComponentList::Last() const { return FItems.empty() ? nullptr : FItems.back(); }

int TKivProcessingComponentList::IndexOf(const TKivProcessingComponent* item) const {
  auto found = std::find(FItems.begin(), FItems.end(), item);
  return found == FItems.end() ? -1 : static_cast<int>(found - FItems.begin());
}

int TKivProcessingComponentList::Remove(TKivProcessingComponent* item) {
  int index = IndexOf(item);
  if (index >= 0) FItems.erase(FItems.begin() + index);
  return index;
}

void TKivProcessingComponentList::SetSampleRate(double value) {
  VisitBackwards([value](TKivProcessingComponent& item) { item.SetSampleRate(value); });
}

void TKivProcessingComponentList::SetChannels(int value) {
  VisitBackwards([value](TKivProcessingComponent& item) { item.SetChannels(value); });
}

void TKivProcessingComponentList::SetEnabled(bool value) {
  VisitBackwards([value](TKivProcessingComponent& item) { item.SetEnabled(value); });
}

void TKivProcessingComponentList::SetBypass(bool value) {
  VisitBackwards([value](TKivProcessingComponent& item) { item.SetBypass(value); });
}

bool TKivProcessingComponentList::ProcessMidiEventQueue(const TKivMidiEvent& midiEvent) {
  for (auto item = FItems.rbegin(); item != FItems.rend(); ++item) {
    bool filterEvent = false;
    (*item)->ProcessMidiEventQueue(midiEvent, filterEvent);
    if (filterEvent) return true;
  }
  return false;
}

void TKivProcessingComponentList::NoteOffQueue() {
  VisitBackwards([](TKivProcessingComponent& item) { item.NoteOffQueue(); });
}

int TKivProcessingComponentList::TrailingSamplesQueue() const {
  int largest = 0;
  for (const TKivProcessingComponent* item : FItems) largest = std::max(largest, item->GetTrailingSamplesQueue());
  return largest;
}

}  // namespace kiv
