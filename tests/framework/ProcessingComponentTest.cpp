/*
 * Checks a processing component's settings and the list that broadcasts to its components. Journal
 * components write what reaches them into one shared vector, so comparing that vector shows both
 * who was called and in which order. The list walks from last to first, reports the longest
 * trailing time among its members and stops a MIDI event at the first component that filters it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Kiv_Exception.h"
#include "framework/Kiv_ProcessingComponent.h"

namespace kiv {
namespace {

// Records what reaches it, in one journal shared by the list's components.
class TJournalComponent : public TKivProcessingComponent {
 public:
  // The journal is kept by reference and must outlive the component.
  TJournalComponent(std::string Name, std::vector<std::string>& Journal, int Trailing = 0, bool Filters = false)
      : FName(std::move(Name)), FJournal(Journal), FTrailing(Trailing), FFilters(Filters) {}
  int GetTrailingSamplesQueue() const override { return FTrailing; }
  void Init() override {}
  void Reset() override {}
  void ResetQueue() override {}
  void NoteOff() override {}
  void NoteOffQueue() override { FJournal.push_back(FName + " noteoff"); }
  void ProcessMidiEvent(const TKivMidiEvent&, bool&) override {}
  void ProcessMidiEventQueue(const TKivMidiEvent& Event, bool& FilterEvent) override {
    FJournal.push_back(FName + " midi " + std::to_string(Event.MidiData[0]));
    // The flag is only ever raised; a component that does not filter leaves it as it came in.
    if (FFilters) FilterEvent = true;
  }

 protected:
  void SampleRateChanged() override { FJournal.push_back(FName + " rate"); }
  void ChannelsChanged() override { FJournal.push_back(FName + " channels"); }

 private:
  std::string FName;
  std::vector<std::string>& FJournal;
  int FTrailing;
  bool FFilters;
};

TEST(ProcessingComponent, DefaultsAndSettersThatCompareFirst) {
  std::vector<std::string> journal;
  TJournalComponent a("a", journal);
  EXPECT_TRUE(a.GetBypass());
  EXPECT_TRUE(a.GetEnabled());
  EXPECT_EQ(a.GetChannels(), 2);
  EXPECT_EQ(a.GetTrailingSamples(), 0);
  a.SetChannels(2);
  a.SetSampleRate(48000.0);
  a.SetSampleRate(48000.0);
  // Two channels are the default and the second rate repeats the first, so one real change leaves
  // one entry.
  EXPECT_EQ(journal, (std::vector<std::string>{"a rate"}));
}

TEST(ProcessingComponentList, BroadcastsRunFromLastToFirst) {
  std::vector<std::string> journal;
  TJournalComponent a("a", journal, 10), b("b", journal, 30), c("c", journal, 20);
  TKivProcessingComponentList list;
  EXPECT_EQ(list.TrailingSamplesQueue(), 0);
  EXPECT_EQ(list.First(), nullptr);
  list.Add(&a);
  list.Add(&c);
  // Index 1 puts b before c, which gives the order a, b, c.
  list.Insert(1, &b);
  EXPECT_EQ(list.IndexOf(&b), 1);
  EXPECT_EQ(list.First(), &a);
  EXPECT_EQ(list.Last(), &c);
  list.SetSampleRate(96000.0);
  list.SetChannels(1);
  list.NoteOffQueue();
  EXPECT_EQ(journal, (std::vector<std::string>{"c rate", "b rate", "a rate", "c channels", "b channels", "a channels",
                                               "c noteoff", "b noteoff", "a noteoff"}));
  // The longest of 10, 30 and 20, not their sum; once b is gone it drops to 20.
  EXPECT_EQ(list.TrailingSamplesQueue(), 30);
  EXPECT_EQ(list.Extract(&b), &b);
  // A component that is no longer in the list is not an error: Extract answers null and Remove -1.
  EXPECT_EQ(list.Extract(&b), nullptr);
  EXPECT_EQ(list.Remove(&b), -1);
  EXPECT_EQ(list.TrailingSamplesQueue(), 20);
  // Two components remain, so 2 is the first index past the end.
  EXPECT_THROW(list.Items(2), Exception);
  EXPECT_THROW(list.Insert(-1, &b), Exception);
}

TEST(ProcessingComponentList, FilteringComponentStopsTheEvent) {
  std::vector<std::string> journal;
  TJournalComponent a("a", journal), b("b", journal, 0, true), c("c", journal);
  TKivProcessingComponentList list;
  list.Add(&a);
  list.Add(&b);
  list.Add(&c);
  TKivMidiEvent event;
  event.MidiData[0] = 0x90;
  EXPECT_TRUE(list.ProcessMidiEventQueue(event));
  // 0x90 is 144. The event reaches c first, then b, which filters it, so a never sees it.
  EXPECT_EQ(journal, (std::vector<std::string>{"c midi 144", "b midi 144"}));
  list.Remove(&b);
  EXPECT_FALSE(list.ProcessMidiEventQueue(event));
}

}  // namespace
}  // namespace kiv
