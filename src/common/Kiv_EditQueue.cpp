#include "common/Kiv_EditQueue.h"

#include <algorithm>
#include <bit>

namespace kiv {

void TEditQueue::Reset(int Parameters, std::size_t Capacity) {
  FParameters = std::max(Parameters, 0);
  const std::size_t size = std::bit_ceil(std::max<std::size_t>(Capacity, 2));
  FRing.assign(size, TEdit{});
  FMask = size - 1;
  FHead.store(0, std::memory_order_relaxed);
  FTail.store(0, std::memory_order_relaxed);
  // After Compact a parameter keeps at most a value, a begin, a value and an
  // end: room for that and one more always remains.
  FWaitingCapacity = 4 * static_cast<std::size_t>(FParameters) + 1;
  FWaiting.clear();
  FWaiting.reserve(FWaitingCapacity);
  FLast.assign(static_cast<std::size_t>(FParameters), -1);
  FPrevious.assign(FWaitingCapacity, -1);
}

bool TEditQueue::TryPushRing(const TEdit& Edit) {
  const std::size_t tail = FTail.load(std::memory_order_relaxed);
  if (tail - FHead.load(std::memory_order_acquire) > FMask) return false;
  FRing[tail & FMask] = Edit;
  FTail.store(tail + 1, std::memory_order_release);
  return true;
}

void TEditQueue::Push(const TEdit& Edit) {
  if (Edit.Index < 0 || Edit.Index >= FParameters) return;
  Flush();
  if (FWaiting.empty() && TryPushRing(Edit)) return;
  Wait(Edit);
}

void TEditQueue::Flush() {
  std::size_t moved = 0;
  while (moved < FWaiting.size() && TryPushRing(FWaiting[moved])) ++moved;
  if (moved) FWaiting.erase(FWaiting.begin(), FWaiting.begin() + static_cast<std::ptrdiff_t>(moved));
}

void TEditQueue::Wait(const TEdit& Edit) {
  if (Edit.Kind == TEditKind::Value) {
    // The latest value of a gesture is the one the host needs.
    for (auto it = FWaiting.rbegin(); it != FWaiting.rend(); ++it) {
      if (it->Index != Edit.Index) continue;
      if (it->Kind == TEditKind::Value) {
        it->Value = Edit.Value;
        return;
      }
      break;
    }
  }
  if (FWaiting.size() >= FWaitingCapacity) Compact();
  FWaiting.push_back(Edit);
}

void TEditQueue::Compact() {
  // One pass keeps, per parameter, a chain of its kept edits (FPrevious):
  // a begin right after that parameter's end removes both, and a value right
  // after its value replaces it.
  std::fill(FLast.begin(), FLast.end(), -1);
  std::size_t kept = 0;
  for (const TEdit& edit : FWaiting) {
    int& last = FLast[static_cast<std::size_t>(edit.Index)];
    if (last >= 0) {
      TEdit& previous = FWaiting[static_cast<std::size_t>(last)];
      if (edit.Kind == TEditKind::Begin && previous.Kind == TEditKind::End) {
        previous.Index = -1;  // removed below
        last = FPrevious[static_cast<std::size_t>(last)];
        continue;
      }
      if (edit.Kind == TEditKind::Value && previous.Kind == TEditKind::Value) {
        previous.Value = edit.Value;
        continue;
      }
    }
    FWaiting[kept] = edit;
    FPrevious[kept] = last;
    last = static_cast<int>(kept);
    ++kept;
  }
  FWaiting.resize(kept);
  std::erase_if(FWaiting, [](const TEdit& Edit) { return Edit.Index < 0; });
}

}  // namespace kiv
