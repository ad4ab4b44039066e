// The CLAP editor on a private X server: embedded in a host's window, idled
// by the host's timer, and a drag on a dial reaching the host as a gesture
// (begin, values, end) from the next process call, which it requested.
// The fixture's header first: it brings X11 after the toolkit's names.
#include "X11TestFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "XvfbServer.h"
#include "kiv-host/hostlib/Kiv_HostClap.h"
#include "kiv-host/hostlib/Kiv_HostX11WindowPosix.h"

namespace kiv {
namespace {

using namespace std::chrono_literals;

TEST(ClapEditorX11, EmbedsIdlesAndSendsGesturesAsEvents) {
  const std::string name = test::TXvfbServer::Shared();
  if (name.empty()) GTEST_SKIP() << "No X display: install Xvfb (scripts/install-deps.sh)";
  ::setenv("DISPLAY", name.c_str(), 1);
  TX11HostWindow window(854, 357, "Sorvel Lite Stereo");
  TClapPlugin plugin(std::make_shared<TClapLibrary>(KIV_CLAP_LIBRARY), "com.kiv-project.sorvel-lite.stereo");
  plugin.Activate(48000.0, 256);
  plugin.OpenEditor(window.Handle());
  std::uint32_t width = 0, height = 0;
  ASSERT_TRUE(plugin.EditorSize(width, height));
  EXPECT_EQ(width, 854u);
  EXPECT_EQ(height, 357u);
  const auto idle = [&](int Rounds) {
    for (int i = 0; i < Rounds; ++i) {
      window.ProcessEvents([](const THostKey&) {});
      plugin.RunTimers();
      std::this_thread::sleep_for(10ms);
    }
  };
  idle(20);

  Display* user = XOpenDisplay(name.c_str());
  ASSERT_NE(user, nullptr);
  const std::vector<Window> children = test::ChildWindows(user, static_cast<Window>(window.Handle()));
  ASSERT_EQ(children.size(), 1u);
  XWindowAttributes attributes{};
  XGetWindowAttributes(user, children[0], &attributes);
  EXPECT_EQ(attributes.width, 854);
  EXPECT_EQ(attributes.height, 357);
  EXPECT_EQ(attributes.map_state, XIsViewable);
  XCloseDisplay(user);

  const std::string pointer = window.OpenPointer();
  if (!pointer.empty()) GTEST_SKIP() << pointer;
  plugin.TakeFlushRequest();
  // Drag band 2's gain dial up.
  window.MovePointer(198, 255);
  idle(3);
  window.PointerButton(1, true);
  for (int y = 250; y >= 215; y -= 5) {
    window.MovePointer(198, y);
    idle(2);
  }
  window.PointerButton(1, false);
  idle(5);
  EXPECT_TRUE(plugin.TakeFlushRequest());
  EXPECT_GT(plugin.Value(9), 0.5);  // the engine follows the editor at once

  std::vector<double> left(256), right(256);
  const double* in[2] = {left.data(), right.data()};
  double* out[2] = {left.data(), right.data()};
  plugin.Process(in, out, 256);
  const std::vector<TClapOutputEvent> events = plugin.TakeOutputEvents();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front().Kind, TClapOutputEvent::TKind::Begin);
  EXPECT_EQ(events.back().Kind, TClapOutputEvent::TKind::End);
  for (const TClapOutputEvent& event : events) EXPECT_EQ(event.Id, 9u);
  EXPECT_EQ(events[events.size() - 2].Kind, TClapOutputEvent::TKind::Value);
  EXPECT_DOUBLE_EQ(events[events.size() - 2].Value, plugin.Value(9));

  // Nothing more once sent; the editor closes and opens again.
  plugin.Process(in, out, 256);
  EXPECT_TRUE(plugin.TakeOutputEvents().empty());
  plugin.CloseEditor();
  plugin.OpenEditor(window.Handle());
  idle(5);
  plugin.CloseEditor();
}

}  // namespace
}  // namespace kiv
