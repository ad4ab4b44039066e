/*
 * Keeps a form inside the host's window and drives it from whichever clock the host offers. Timer
 * and descriptor calls both end in Idle, which runs the form, applies a pending change of scale
 * and checks which display descriptor to watch. MakeForm rebuilds the form whenever the scale
 * changes; the parent and the visibility are kept outside the form, so a new one takes its
 * predecessor's place.
 */
#include "clap/SorvelLiteClapEditor.h"

#include <cstring>
#include <utility>

#if defined(__linux__)
#include <sys/timerfd.h>
#include <unistd.h>
#endif

#include "common/Kiv_Exception.h"
#include "equalizer/QuennetEqualizerGUI.h"
#include "toolkit/Kiv_WindowSystem.h"

namespace kiv {

namespace {

// About 30 frames a second, as VST 2.x hosts idle editors.
constexpr std::uint32_t kTimerMilliseconds = 33;

// A descriptor readable every kTimerMilliseconds; -1 where there is none.
int OpenTickDescriptor() {
#if defined(__linux__)
  const int fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd < 0) return -1;
  itimerspec every{};
  // 33 * 1000000 is 33,000,000 ns, below the 1,000,000,000 that tv_nsec must stay under. The first
  // expiry is set too, since a zero it_value would leave the timer disarmed.
  every.it_interval.tv_nsec = every.it_value.tv_nsec = kTimerMilliseconds * 1000000L;
  if (::timerfd_settime(fd, 0, &every, nullptr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
#else
  return -1;
#endif
}

void CloseTickDescriptor(int Fd) {
#if defined(__linux__)
  if (Fd >= 0) ::close(Fd);
#else
  (void)Fd;
#endif
}

// Takes the expirations, so the descriptor reads as idle until the next tick.
void DrainTickDescriptor(int Fd) {
#if defined(__linux__)
  std::uint64_t expirations = 0;
  [[maybe_unused]] const ssize_t got = ::read(Fd, &expirations, sizeof expirations);
#else
  (void)Fd;
#endif
}

template <typename T>
const T* HostExtension(const clap_host* Host, const char* Id) {
  return static_cast<const T*>(Host->get_extension(Host, Id));
}

}  // namespace

const char* TSorvelLiteClapEditor::Api() {
#if defined(_WIN32)
  return CLAP_WINDOW_API_WIN32;
#else
  return CLAP_WINDOW_API_X11;
#endif
}

TSorvelLiteClapEditor::TSorvelLiteClapEditor(const clap_host* Host, IQuennetEqualizerController& Controller)
    : FHost(Host), FController(Controller) {
  FTimers = HostExtension<clap_host_timer_support>(Host, CLAP_EXT_TIMER_SUPPORT);
  if (FTimers && (!FTimers->register_timer || !FTimers->unregister_timer)) FTimers = nullptr;
  FFds = HostExtension<TClapHostPosixFdSupport>(Host, kClapExtPosixFdSupport);
  if (FFds && (!FFds->register_fd || !FFds->unregister_fd)) FFds = nullptr;
  FHostGui = HostExtension<clap_host_gui>(Host, CLAP_EXT_GUI);
  if (!FTimers && !FFds) throw Exception("The host runs no timers for the editor");
  // The form comes before any registration: if it throws, the destructor does not run, and nothing
  // is left registered with the host.
  MakeForm(FScales.Opening());
  if (FTimers) {
    if (!FTimers->register_timer(Host, kTimerMilliseconds, &FTimer)) throw Exception("The host refused a timer");
  } else {
    FTickFd = OpenTickDescriptor();
    if (FTickFd < 0 || !FFds->register_fd(Host, FTickFd, kClapPosixFdRead)) {
      // A throwing constructor skips the destructor, so the descriptor is closed here; -1 from a
      // failed open is accepted.
      CloseTickDescriptor(FTickFd);
      throw Exception("The host refused a timer");
    }
  }
}

// Descriptors are unregistered before they are closed, and the form goes last because the display
// connection goes with it.
TSorvelLiteClapEditor::~TSorvelLiteClapEditor() {
  if (FTimer != CLAP_INVALID_ID) FTimers->unregister_timer(FHost, FTimer);
  if (FTickFd >= 0) {
    FFds->unregister_fd(FHost, FTickFd);
    CloseTickDescriptor(FTickFd);
  }
  if (FDisplayFd >= 0) FFds->unregister_fd(FHost, FDisplayFd);
  FForm.reset();
}

void TSorvelLiteClapEditor::MakeForm(double Scale) {
  // The old form's gestures end before the new one starts; its connection goes with it.
  if (FDisplayFd >= 0) FFds->unregister_fd(FHost, std::exchange(FDisplayFd, -1));
  FForm.reset();
  try {
    FForm = std::make_unique<TFmQuennetEqualizer>(FController, Scale);
    FScale = Scale;
  } catch (...) {
    // The size it had, which was made once; when even that fails the error goes to the host's call.
    if (Scale == FScale) throw;
    // Going from 1 to 2, a failure at 2 builds the form at 1 again and FScale stays 1. If this
    // throws as well, FForm stays empty, which is why Embed, Show and Idle test it.
    FForm = std::make_unique<TFmQuennetEqualizer>(FController, FScale);
  }
  FScales.Watch(*FForm);
  if (FParent) Embed();
}

void TSorvelLiteClapEditor::Embed() {
  if (!FForm) return;
  FForm->SetParentWindow(static_cast<TPlatformWindow>(FParent));
  FForm->SetBorderStyle(TFormBorderStyle::bsNone);
  FForm->SetBounds(0, 0, FForm->GetWidth(), FForm->GetHeight());
  if (FVisible) {
    FForm->SetVisible(true);
    FForm->Invalidate();
  }
  WatchDisplay();
}

// If FScales answers 2 for a Factor of 2.2, the form is made at 2 and the result is false. A scale
// equal to the current one leaves the form alone.
bool TSorvelLiteClapEditor::SetScale(double Factor) {
  const double scale = FScales.Host(Factor);
  if (scale != FScale) MakeForm(scale);
  return scale == Factor;
}

std::uint32_t TSorvelLiteClapEditor::Width() const {
  return static_cast<std::uint32_t>(TFmQuennetEqualizer::ScaledWidth(FScale));
}

std::uint32_t TSorvelLiteClapEditor::Height() const {
  return static_cast<std::uint32_t>(TFmQuennetEqualizer::ScaledHeight(FScale));
}

bool TSorvelLiteClapEditor::SetParent(const clap_window& Window) {
  // The api string tells which member of the window union is valid, so it is checked before the
  // handle is read.
  if (!Window.api || std::strcmp(Window.api, Api()) != 0) return false;
#if defined(_WIN32)
  const auto parent = reinterpret_cast<std::uintptr_t>(Window.win32);
#else
  const auto parent = static_cast<std::uintptr_t>(Window.x11);
#endif
  if (!parent) return false;
  FParent = parent;
  Embed();
  return true;
}

bool TSorvelLiteClapEditor::Show(bool Visible) {
  if (!FParent) return false;
  // Kept even while there is no form, so that Embed shows the next one made.
  FVisible = Visible;
  if (!FForm) return false;
  FForm->SetVisible(Visible);
  if (Visible) FForm->Invalidate();
  WatchDisplay();
  return true;
}

void TSorvelLiteClapEditor::Timer(clap_id Id) {
  if (Id == FTimer) Idle();
}

void TSorvelLiteClapEditor::Descriptor(int Fd, TClapPosixFdFlags) {
  if (Fd == FTickFd) DrainTickDescriptor(Fd);
  if (Fd == FTickFd || Fd == FDisplayFd) Idle();
}

void TSorvelLiteClapEditor::Idle() {
  if (!FForm) return;
  FForm->Idle();
  // The menu's choice or the window's new DPI. The window must follow: a host
  // that cannot resize it keeps the size it has (a choice then applies to the
  // next editor).
  if (const double scale = FScales.TakeChange(); scale > 0 && scale != FScale && FHostGui && FHostGui->request_resize) {
    const double old = FScale;
    MakeForm(scale);
    // FScale already holds the new scale here, so Width and Height give the host the new size; a
    // refusal rebuilds the form at the old one.
    if (!FHostGui->request_resize(FHost, Width(), Height())) MakeForm(old);
  }
  WatchDisplay();
}

// If 12 is registered and the form now has 14, 12 is released and 14 registered; a refusal leaves
// -1, so the next idle tries again. MakeForm resets the field to -1 beforehand, so a new
// connection that gets the same number is still registered.
void TSorvelLiteClapEditor::WatchDisplay() {
  if (!FFds || !FForm) return;
  const TWindowSystem* windows = FForm->WindowSystem();
  const int fd = windows ? windows->EventDescriptor() : -1;
  if (fd == FDisplayFd) return;
  if (FDisplayFd >= 0) FFds->unregister_fd(FHost, FDisplayFd);
  FDisplayFd = fd >= 0 && FFds->register_fd(FHost, fd, kClapPosixFdRead) ? fd : -1;
}

}  // namespace kiv
