#include "framework/Kiv_VSTEditRoute.h"

#include <algorithm>

#include "framework/Kiv_BasicVSTModule.h"
#include "framework/Kiv_VSTHostKinds.h"

namespace kiv {

namespace {

// Edits a ring holds per parameter before the waiting list takes over: a
// drag of several seconds between two process calls.
constexpr std::size_t kEditsPerParameter = 64;

// The host's view of one parameter's gesture at close.
enum THostGesture : std::uint8_t { kClosed, kSeenOpen, kDropped };

}  // namespace

bool HostTakesEditsInProcess(std::string_view Vendor, std::string_view Product) {
  return IsArdourHost(Vendor, Product);
}

void TVSTEditRoute::Prepare(int Parameters, bool Queued) {
  FQueued = Queued;
  const int count = std::max(Parameters, 0);
  FQueue.Reset(count, kEditsPerParameter * static_cast<std::size_t>(std::max(count, 1)));
  FHostOpen.assign(static_cast<std::size_t>(count), kClosed);
}

void TVSTEditRoute::Begin(std::int32_t Index) {
  if (FQueued)
    FQueue.Push({TEditKind::Begin, Index, 0.0f});
  else
    FModule.BeginEdit(Index);
}

void TVSTEditRoute::Automate(std::int32_t Index, float Value) {
  if (FQueued)
    FQueue.Push({TEditKind::Value, Index, Value});
  else
    FModule.Automate(Index, Value);
}

void TVSTEditRoute::End(std::int32_t Index) {
  if (FQueued)
    FQueue.Push({TEditKind::End, Index, 0.0f});
  else
    FModule.EndEdit(Index);
}

void TVSTEditRoute::Flush() {
  if (FQueued) FQueue.Flush();
}

void TVSTEditRoute::Send(const TEdit& Edit) {
  // The queue holds only indices below the parameter count.
  std::uint8_t& open = FHostOpen[static_cast<std::size_t>(Edit.Index)];
  switch (Edit.Kind) {
    case TEditKind::Begin:
      open = kSeenOpen;
      FModule.BeginEdit(Edit.Index);
      break;
    case TEditKind::Value: FModule.Automate(Edit.Index, Edit.Value); break;
    case TEditKind::End:
      open = kClosed;
      FModule.EndEdit(Edit.Index);
      break;
  }
}

void TVSTEditRoute::SendQueued() {
  if (FQueued) FQueue.Drain([this](const TEdit& Edit) { Send(Edit); });
}

void TVSTEditRoute::Close() {
  if (!FQueued) return;
  FQueue.DrainAll([this](const TEdit& Edit) {
    std::uint8_t& open = FHostOpen[static_cast<std::size_t>(Edit.Index)];
    if (Edit.Kind == TEditKind::Begin) {
      if (open == kClosed) open = kDropped;
    } else if (Edit.Kind == TEditKind::End) {
      if (open == kSeenOpen) FModule.EndEdit(Edit.Index);
      open = kClosed;
    }
  });
  // Gestures the editor never ended (it always does; a host may not let it).
  for (std::size_t index = 0; index < FHostOpen.size(); ++index) {
    if (FHostOpen[index] == kSeenOpen) FModule.EndEdit(static_cast<std::int32_t>(index));
    FHostOpen[index] = kClosed;
  }
}

}  // namespace kiv
