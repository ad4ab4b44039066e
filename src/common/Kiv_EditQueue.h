#pragma once
// Parameter edits (begin, value, end) handed from one producer thread, the
// editor's, to one consumer thread, the audio thread, which passes them to
// the host in the order they were made. Neither side locks or allocates
// once Reset has sized the queue.
//
// When the ring is full the producer keeps further edits in a waiting list
// of its own, where a value replaces the waiting value of its parameter
// (the host needs only the latest one of a gesture); begins and ends are
// always kept. Only if the waiting list fills as well (the consumer has
// not run for a long time, e.g. while processing is suspended) does a
// parameter's gesture that starts right after its previous one ended join
// that one: the end and begin between them go together, so every begin the
// consumer sees still has its end. Waiting edits move into the ring on the
// producer's next push or Flush.
//
// Threads: Reset and DrainAll while neither side runs; Push and Flush on
// the producer's thread; Drain on the consumer's.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kiv {

enum class TEditKind : std::uint8_t { Begin, Value, End };

struct TEdit {
  TEditKind Kind = TEditKind::Value;
  std::int32_t Index = 0;
  float Value = 0.0f;
};

class TEditQueue {
 public:
  // Room for at least Capacity edits in the ring, for parameters 0 ..
  // Parameters - 1. Drops whatever was queued.
  void Reset(int Parameters, std::size_t Capacity);

  // Producer. An index outside the parameters is ignored.
  void Push(const TEdit& Edit);
  void Flush();
  // Edits waiting for room in the ring.
  std::size_t Waiting() const { return FWaiting.size(); }

  // Consumer: every edit in the ring, oldest first, to Send(const TEdit&).
  template <typename F>
  void Drain(F&& Send) {
    std::size_t head = FHead.load(std::memory_order_relaxed);
    const std::size_t tail = FTail.load(std::memory_order_acquire);
    for (; head != tail; ++head) Send(FRing[head & FMask]);
    FHead.store(head, std::memory_order_release);
  }
  // Both sides at rest: the ring, then the waiting list.
  template <typename F>
  void DrainAll(F&& Send) {
    Drain(Send);
    for (const TEdit& edit : FWaiting) Send(edit);
    FWaiting.clear();
  }

 private:
  bool TryPushRing(const TEdit& Edit);
  void Wait(const TEdit& Edit);
  // Joins back-to-back gestures and their values in the waiting list.
  void Compact();

  std::vector<TEdit> FRing;
  std::size_t FMask = 0;
  alignas(64) std::atomic<std::size_t> FHead{0};  // next to read; the consumer's
  alignas(64) std::atomic<std::size_t> FTail{0};  // next to write; the producer's
  // The producer's alone: edits that found the ring full, and Compact's scratch.
  std::vector<TEdit> FWaiting;
  std::size_t FWaitingCapacity = 0;
  std::vector<int> FLast, FPrevious;
  int FParameters = 0;
};

}  // namespace kiv
