/*
 * Routes Xlib's process-wide error callbacks to the innermost trap of the calling thread that
 * watches the failing display, and to the handlers found at installation when there is none. A
 * thread's traps form a stack linked through FOuter, while the count of traps and the saved
 * handlers are shared by all threads. The count changes under the mutex, but the callbacks read
 * the saved handlers without it, hence the atomics.
 */
#include "platform/x11/Kiv_X11ErrorTrap.h"

#include <X11/Xlib.h>

#include <atomic>
#include <mutex>

namespace kiv {

namespace {

thread_local TX11ErrorTrap* CurrentTrap = nullptr;
std::mutex HandlerMutex;
int HandlerUsers = 0;  // traps in existence, on all threads
std::atomic<XErrorHandler> PreviousErrorHandler{nullptr};
std::atomic<XIOErrorHandler> PreviousIOErrorHandler{nullptr};

int TrapError(Display* Dpy, XErrorEvent* Error);
int TrapIOError(Display* Dpy);

}  // namespace

TX11ErrorTrap::TX11ErrorTrap(_XDisplay* Display, bool& Lost) : FDisplay(Display), FLost(Lost), FOuter(CurrentTrap) {
  std::lock_guard<std::mutex> lock(HandlerMutex);
  if (HandlerUsers++ == 0) {
    PreviousErrorHandler = XSetErrorHandler(TrapError);
    PreviousIOErrorHandler = XSetIOErrorHandler(TrapIOError);
  }
  CurrentTrap = this;
}

TX11ErrorTrap::~TX11ErrorTrap() {
  // Traps of one thread must end in reverse order of their making, or this would restore the wrong
  // one.
  CurrentTrap = FOuter;
  std::lock_guard<std::mutex> lock(HandlerMutex);
  if (--HandlerUsers == 0) {
    // A handler the host installed meanwhile stays.
    XErrorHandler current = XSetErrorHandler(PreviousErrorHandler);
    if (current != TrapError) XSetErrorHandler(current);
    XIOErrorHandler currentIO = XSetIOErrorHandler(PreviousIOErrorHandler);
    if (currentIO != TrapIOError) XSetIOErrorHandler(currentIO);
  }
}

void TX11ErrorTrap::Reset() {
  // The round trip delivers outstanding errors through HandleError before the count is cleared.
  if (!FLost) XSync(FDisplay, False);
  FErrors = 0;
}

void TX11ErrorTrap::LoseConnection(_XDisplay*, void* Lost) { *static_cast<bool*>(Lost) = true; }

TX11ErrorTrap* TX11ErrorTrap::For(_XDisplay* Display) {
  // Innermost first: with two nested traps on one display, the outer one does not see the inner
  // one's errors.
  for (TX11ErrorTrap* trap = CurrentTrap; trap; trap = trap->FOuter)
    if (trap->FDisplay == Display) return trap;
  return nullptr;
}

int TX11ErrorTrap::HandleError(_XDisplay* Display, void* Error) {
  if (TX11ErrorTrap* trap = For(Display)) {
    ++trap->FErrors;
    return 0;
  }
  XErrorHandler previous = PreviousErrorHandler;
  return previous ? previous(Display, static_cast<XErrorEvent*>(Error)) : 0;
}

int TX11ErrorTrap::HandleIOError(_XDisplay* Display) {
  if (TX11ErrorTrap* trap = For(Display)) {
    trap->FLost = true;
    return 0;
  }
  XIOErrorHandler previous = PreviousIOErrorHandler;
  return previous ? previous(Display) : 0;
}

namespace {

int TrapError(Display* Dpy, XErrorEvent* Error) { return TX11ErrorTrap::HandleError(Dpy, Error); }
int TrapIOError(Display* Dpy) { return TX11ErrorTrap::HandleIOError(Dpy); }

}  // namespace

}  // namespace kiv
