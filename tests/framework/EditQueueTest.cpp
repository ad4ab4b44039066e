// The edit queue: order kept, the waiting list when the ring is full (values
// replaced per parameter, begins and ends kept, back-to-back gestures joined
// only when it fills too), and a producer and a consumer on two threads.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "common/Kiv_EditQueue.h"

namespace kiv {
namespace {

TEdit B(int Index) { return {TEditKind::Begin, Index, 0.0f}; }
TEdit V(int Index, float Value) { return {TEditKind::Value, Index, Value}; }
TEdit E(int Index) { return {TEditKind::End, Index, 0.0f}; }

// "B0 V0=1 E0 ...": what the consumer saw.
std::string Text(const std::vector<TEdit>& Edits) {
  std::string text;
  for (const TEdit& e : Edits) {
    if (!text.empty()) text += ' ';
    text += e.Kind == TEditKind::Begin ? "B" : e.Kind == TEditKind::End ? "E" : "V";
    text += std::to_string(e.Index);
    if (e.Kind == TEditKind::Value) text += "=" + std::to_string(static_cast<int>(e.Value));
  }
  return text;
}

std::vector<TEdit> Drained(TEditQueue& Queue) {
  std::vector<TEdit> seen;
  Queue.Drain([&](const TEdit& E) { seen.push_back(E); });
  return seen;
}

// Flushes and drains until nothing waits.
std::vector<TEdit> DrainedAfterFlushes(TEditQueue& Queue) {
  std::vector<TEdit> seen;
  do {
    Queue.Flush();
    Queue.Drain([&](const TEdit& E) { seen.push_back(E); });
  } while (Queue.Waiting() > 0);
  return seen;
}

// Empty when every begin has its end, nothing nests and every value lies
// inside a gesture, with values rising within each parameter; else the fault.
std::string Unbalanced(const std::vector<TEdit>& Edits, int Parameters) {
  std::vector<int> open(static_cast<std::size_t>(Parameters));
  std::vector<float> last(static_cast<std::size_t>(Parameters), -1.0f);
  for (const TEdit& e : Edits) {
    if (e.Index < 0 || e.Index >= Parameters) return "an index outside the parameters";
    int& o = open[static_cast<std::size_t>(e.Index)];
    if (e.Kind == TEditKind::Begin) {
      if (o) return "a begin inside a gesture";
      o = 1;
    } else if (e.Kind == TEditKind::End) {
      if (!o) return "an end outside a gesture";
      o = 0;
    } else {
      if (!o) return "a value outside a gesture";
      if (!(e.Value > last[static_cast<std::size_t>(e.Index)])) return "a value out of order";
      last[static_cast<std::size_t>(e.Index)] = e.Value;
    }
  }
  for (int o : open)
    if (o) return "a gesture left open";
  return {};
}

TEST(EditQueue, KeepsOrderAndWaitsWhenFull) {
  struct TCase {
    const char* What;
    std::size_t Capacity;
    std::vector<TEdit> Pushed;
    std::string FirstDrain, SecondDrain;  // the second after a Flush
  };
  const TCase cases[] = {
      {"room for all", 8, {B(1), V(1, 1), V(1, 2), E(1), V(3, 7)}, "B1 V1=1 V1=2 E1 V3=7", ""},
      {"the waiting values of a gesture collapse to the latest",
       2,
       {B(1), V(1, 1), V(1, 2), V(1, 3), V(2, 5), V(1, 4), E(1)},
       "B1 V1=1",
       "V1=4 V2=5 E1"},
      {"a value after its end starts anew", 2, {B(0), V(0, 1), E(0), V(0, 2), V(0, 3)}, "B0 V0=1", "E0 V0=3"},
      {"out-of-range indices are ignored", 4, {V(-1, 1), V(9, 1), B(2), E(2)}, "B2 E2", ""},
  };
  for (const TCase& c : cases) {
    TEditQueue queue;
    queue.Reset(4, c.Capacity);
    for (const TEdit& e : c.Pushed) queue.Push(e);
    EXPECT_EQ(Text(Drained(queue)), c.FirstDrain) << c.What;
    EXPECT_EQ(Text(DrainedAfterFlushes(queue)), c.SecondDrain) << c.What;
  }
}

TEST(EditQueue, FullWaitingListJoinsBackToBackGesturesAndStaysBalanced) {
  TEditQueue queue;
  queue.Reset(2, 2);
  queue.Push(B(0));
  queue.Push(E(0));  // the ring is full from here on
  // A hundred clicks on parameter 1 and drags on 0 while nothing drains.
  for (int i = 0; i < 100; ++i) {
    queue.Push(B(1));
    queue.Push(V(1, static_cast<float>(i)));
    queue.Push(E(1));
    queue.Push(B(0));
    queue.Push(V(0, static_cast<float>(i)));
    queue.Push(V(0, static_cast<float>(i + 1000)));
    queue.Push(E(0));
  }
  EXPECT_LE(queue.Waiting(), 9u) << "bounded: at most a value, begin, value and end a parameter, and one more";
  std::vector<TEdit> seen;
  queue.DrainAll([&](const TEdit& E) { seen.push_back(E); });
  EXPECT_EQ(Unbalanced(seen, 2), "");
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(Text({seen.end() - 3, seen.end()}), "B0 V0=1099 E0") << "the last gesture ends on its last value";
  bool lastOfOne = false;
  for (const TEdit& e : seen) lastOfOne = lastOfOne || (e.Index == 1 && e.Kind == TEditKind::Value && e.Value == 99);
  EXPECT_TRUE(lastOfOne);
  EXPECT_LT(seen.size(), 20u) << "the waiting gestures were joined";
}

TEST(EditQueue, ProducerAndConsumerOnTwoThreadsSeeEveryGestureBalancedInOrder) {
  constexpr int kParameters = 3, kGestures = 20000;
  TEditQueue queue;
  queue.Reset(kParameters, 16);
  std::atomic<bool> done{false};
  std::vector<TEdit> seen;
  std::thread consumer([&] {
    while (!done.load()) queue.Drain([&](const TEdit& E) { seen.push_back(E); });
  });
  for (int g = 0; g < kGestures; ++g) {
    const int index = g % kParameters;
    queue.Push(B(index));
    for (int step = 0; step < 5; ++step) queue.Push(V(index, static_cast<float>(g * 10 + step)));
    queue.Push(E(index));
  }
  while (queue.Waiting() > 0) queue.Flush();
  done = true;
  consumer.join();
  queue.Drain([&](const TEdit& E) { seen.push_back(E); });

  EXPECT_EQ(Unbalanced(seen, kParameters), "");
  // Each gesture's last value arrives (earlier ones may have been replaced while waiting).
  for (int g = kGestures - kParameters; g < kGestures; ++g) {
    bool found = false;
    for (const TEdit& e : seen)
      found = found || (e.Kind == TEditKind::Value && e.Value == static_cast<float>(g * 10 + 4));
    EXPECT_TRUE(found) << g;
  }
}

}  // namespace
}  // namespace kiv
