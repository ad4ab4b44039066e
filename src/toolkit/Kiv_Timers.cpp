#include "toolkit/Kiv_Timers.h"

#include "toolkit/Kiv_Controls.h"

namespace kiv {

namespace {

TTimerClock& InstalledClock() {
  static TTimerClock clock;
  return clock;
}

}  // namespace

void SetTimerClock(TTimerClock Clock) { InstalledClock() = std::move(Clock); }

std::uint64_t TimerNow() {
  const TTimerClock& clock = InstalledClock();
  return clock ? clock() : MonotonicMilliseconds();
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), FForm(FindOwnerForm(AOwner)) {
  if (FForm) FForm->RegisterTimer(this);
  Restart();
}

TTimer::~TTimer() {
  if (FForm) FForm->UnregisterTimer(this);
}

void TTimer::SetInterval(unsigned Value) {
  if (Value == FInterval) return;
  FInterval = Value;
  Restart();
}

void TTimer::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  if (Value) Restart();
}

void TTimer::CheckDue(std::uint64_t Now) {
  if (!FEnabled || FInterval == 0 || Now - FStart < FInterval) return;
  // However late: one firing, and the next interval starts now.
  FStart = Now;
  Timer();
}

void TTimer::Timer() {
  if (OnTimer) OnTimer(this);
}

}  // namespace kiv
