#pragma once
// Message-driven timers: a timer fires from its form's ProcessMessages, never
// from a thread, at most once per event processing however late it is (no
// catch-up bursts). The form is found through the timer's owners; a timer
// without a form never fires.
//
//   auto* timer = new TTimer(&form);
//   timer->SetInterval(30);
//   timer->OnTimer = [&](TComponent*) { meter->BufferChanged(); };
//
// User-interface thread only.

#include <cstdint>
#include <functional>

#include "toolkit/Kiv_Components.h"

namespace kiv {

class TCustomForm;

// The timers' clock in milliseconds; tests install their own (empty: the
// steady clock of MonotonicMilliseconds).
using TTimerClock = std::function<std::uint64_t()>;
void SetTimerClock(TTimerClock Clock);
std::uint64_t TimerNow();

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;

  unsigned GetInterval() const { return FInterval; }
  // 0 stops the timer; a change restarts the interval.
  void SetInterval(unsigned Value);
  bool GetEnabled() const { return FEnabled; }
  // Enabling starts a new interval.
  void SetEnabled(bool Value);

  TNotifyEvent OnTimer;

  // Called by the form's event processing: fires when the interval has
  // passed since the last firing (or the start).
  void CheckDue(std::uint64_t Now);
  // The form goes before the timer.
  void FormGone() { FForm = nullptr; }

 protected:
  virtual void Timer();

 private:
  void Restart() { FStart = TimerNow(); }

  unsigned FInterval = 1000;
  bool FEnabled = true;
  std::uint64_t FStart = 0;
  TCustomForm* FForm = nullptr;
};

}  // namespace kiv
