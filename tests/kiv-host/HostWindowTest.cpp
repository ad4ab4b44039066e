// The host window follows a plug-in's size requests: taken from any thread,
// applied in its next event processing, out-of-range sizes ignored.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

#include "kiv-host/hostlib/Kiv_HostWindow.h"

#include "XvfbServer.h"

// Last: Xlib's macros would change the names above.
#include <X11/Xlib.h>

namespace kiv {
namespace {

TEST(HostWindow, FollowsSizeRequestsFromAnyThread) {
  const std::string& name = test::TXvfbServer::Shared();
  if (name.empty()) GTEST_SKIP() << "Xvfb is not installed";
  ::setenv("DISPLAY", name.c_str(), 1);
  std::unique_ptr<THostWindow> window = OpenHostWindow(854, 357, "resize");
  std::vector<std::pair<int, int>> heard;
  window->OnResized = [&](int Width, int Height) { heard.emplace_back(Width, Height); };
  Display* display = XOpenDisplay(name.c_str());
  ASSERT_NE(display, nullptr);
  const auto size = [&] {
    XSync(display, False);
    XWindowAttributes a{};
    XGetWindowAttributes(display, static_cast<Window>(window->Handle()), &a);
    return std::pair{a.width, a.height};
  };

  for (const auto& [width, height] : {std::pair{0, 714}, {1708, -1}, {THostWindow::kMaxRequestedSize + 1, 714}}) {
    window->RequestResize(width, height);
    window->ProcessEvents();
  }
  EXPECT_TRUE(heard.empty()) << "out-of-range sizes are ignored";
  EXPECT_EQ(size(), (std::pair{854, 357}));

  // From another thread (the audio thread may ask); the last one counts.
  std::thread([&] {
    window->RequestResize(1000, 500);
    window->RequestResize(1708, 714);
  }).join();
  EXPECT_EQ(size(), (std::pair{854, 357})) << "not before the window's own thread takes it";
  window->ProcessEvents();
  // The window's own connection asked; the server may answer ours first.
  for (int i = 0; i < 100 && size() != std::pair{1708, 714}; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(size(), (std::pair{1708, 714}));
  EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{1708, 714}}));
  window->ProcessEvents();
  EXPECT_EQ(heard.size(), 1u) << "applied once";
  XCloseDisplay(display);
}

}  // namespace
}  // namespace kiv
