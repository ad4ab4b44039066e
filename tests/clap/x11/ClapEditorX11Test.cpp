// The CLAP editor on a private X server: embedded in a host's window, idled
// by the host's timers, watched descriptors or both, and a drag on a dial
// reaching the host as a gesture (begin, values, end) from the next process
// call, which it requested; its scales; kiv-host edit's picture of it.
// The fixture's header first: it brings X11 after the toolkit's names.
#include "X11TestFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "PrivateConfig.h"
#include "XvfbServer.h"
#include "kiv-host/hostlib/Kiv_HostClap.h"
#include "kiv-host/hostlib/Kiv_HostX11WindowPosix.h"

namespace kiv {
namespace {

using namespace std::chrono_literals;

constexpr const char* kStereo = "com.kiv-project.sorvel-lite.stereo";

// The private display; the process's private config folder has no remembered
// or system scale, so the editor opens at 1x.
std::string PrivateDisplay() {
  const std::string name = test::TXvfbServer::Shared();
  if (name.empty()) return name;
  ::setenv("DISPLAY", name.c_str(), 1);
  return name;
}

struct TIdleCase {
  const char* Name;
  TClapHostOffer Offer;
  std::size_t Timers, Fds;  // what the editor registers: its timer, or a tick descriptor, and the display's
};

class ClapEditorIdle : public ::testing::TestWithParam<TIdleCase> {};

TEST_P(ClapEditorIdle, EmbedsIdlesAndSendsGesturesAsEvents) {
  const std::string name = PrivateDisplay();
  if (name.empty()) GTEST_SKIP() << "No X display: install Xvfb (scripts/install-deps.sh)";
  TX11HostWindow window(854, 357, "Sorvel Lite Stereo");
  TClapPlugin plugin(std::make_shared<TClapLibrary>(KIV_CLAP_LIBRARY), kStereo, GetParam().Offer);
  plugin.Activate(48000.0, 256);
  plugin.OpenEditor(window.Handle());
  EXPECT_EQ(plugin.TimerCount(), GetParam().Timers);
  EXPECT_EQ(plugin.WatchedFdCount(), GetParam().Fds);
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
  EXPECT_EQ(plugin.TimerCount() + plugin.WatchedFdCount(), 0u);
  plugin.OpenEditor(window.Handle());
  idle(5);
  plugin.CloseEditor();
  EXPECT_EQ(plugin.WrongThreadRequests(), 0);
}

INSTANTIATE_TEST_SUITE_P(Hosts, ClapEditorIdle,
                         ::testing::Values(TIdleCase{"Timers", {true, false, true}, 1, 0},
                                           TIdleCase{"Descriptors", {false, true, true}, 0, 2},
                                           TIdleCase{"Both", {true, true, true}, 1, 1}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A host with neither timers nor descriptors gets no editor.
TEST(ClapEditorX11, RefusedWithoutTimersOrDescriptors) {
  if (PrivateDisplay().empty()) GTEST_SKIP() << "No X display: install Xvfb (scripts/install-deps.sh)";
  TClapPlugin plugin(std::make_shared<TClapLibrary>(KIV_CLAP_LIBRARY), kStereo, {false, false, true});
  EXPECT_THROW(plugin.CreateEditor(), EHostError);
}

// set_scale picks the nearest scale the editor draws at, the smaller of two
// as near (true only when it draws at the factor exactly), get_size follows,
// and the form embeds at that size; the same editor scales again once embedded.
TEST(ClapEditorX11, SizeFollowsTheHostsScale) {
  const std::string name = PrivateDisplay();
  if (name.empty()) GTEST_SKIP() << "No X display: install Xvfb (scripts/install-deps.sh)";
  TClapPlugin plugin(std::make_shared<TClapLibrary>(KIV_CLAP_LIBRARY), kStereo);
  plugin.CreateEditor();
  struct TCase {
    double Factor;
    bool Exact;
    std::uint32_t Width, Height;
  };
  for (const TCase& c : {TCase{1.0, true, 854, 357}, TCase{1.25, true, 1068, 446}, TCase{1.5, true, 1281, 536},
                         TCase{1.75, true, 1495, 625}, TCase{2.5, true, 2135, 893}, TCase{3.0, true, 2562, 1071},
                         TCase{1.125, false, 854, 357}, TCase{1.4, false, 1281, 536}, TCase{2.2, false, 1708, 714},
                         TCase{8.0, false, 2562, 1071}, TCase{0.5, false, 854, 357}, TCase{2.0, true, 1708, 714}}) {
    SCOPED_TRACE(c.Factor);
    EXPECT_EQ(plugin.SetEditorScale(c.Factor), c.Exact);
    std::uint32_t width = 0, height = 0;
    ASSERT_TRUE(plugin.EditorSize(width, height));
    EXPECT_EQ(width, c.Width);
    EXPECT_EQ(height, c.Height);
  }
  TX11HostWindow window(1708, 714, "Sorvel Lite Stereo");
  plugin.EmbedEditor(window.Handle());
  plugin.RunTimers();
  Display* user = XOpenDisplay(name.c_str());
  ASSERT_NE(user, nullptr);
  const auto childSize = [&] {
    const std::vector<Window> children = test::ChildWindows(user, static_cast<Window>(window.Handle()));
    XWindowAttributes attributes{};
    if (children.size() == 1) XGetWindowAttributes(user, children[0], &attributes);
    return std::pair{attributes.width, attributes.height};
  };
  EXPECT_EQ(childSize(), std::pair(1708, 714));
  EXPECT_TRUE(plugin.SetEditorScale(1.0));
  plugin.RunTimers();
  EXPECT_EQ(childSize(), std::pair(854, 357));
  XCloseDisplay(user);
}

// The size menu's 200% makes the form anew at twice the size and asks the
// host to follow; the choice is remembered for the next editor.
TEST(ClapEditorX11, SizeMenuAsksTheHostToFollow) {
  const std::string name = PrivateDisplay();
  if (name.empty()) GTEST_SKIP() << "No X display: install Xvfb (scripts/install-deps.sh)";
  const test::TPrivateConfig config;
  const std::string settings = config.EditorSettings();
  TX11HostWindow window(854, 357, "Sorvel Lite Stereo");
  TClapPlugin plugin(std::make_shared<TClapLibrary>(KIV_CLAP_LIBRARY), kStereo);
  plugin.OpenEditor(window.Handle());
  const auto idle = [&](int Rounds) {
    for (int i = 0; i < Rounds; ++i) {
      window.ProcessEvents([](const THostKey&) {});
      plugin.RunTimers();
      std::this_thread::sleep_for(10ms);
    }
  };
  idle(10);
  const std::string pointer = window.OpenPointer();
  if (!pointer.empty()) GTEST_SKIP() << pointer;
  const auto click = [&](int X, int Y, int Button) {
    window.MovePointer(X, Y);
    idle(3);
    window.PointerButton(Button, true);
    idle(2);
    window.PointerButton(Button, false);
    idle(10);
  };
  click(700, 20, 3);  // the logo
  Display* user = XOpenDisplay(name.c_str());
  ASSERT_NE(user, nullptr);
  Window root = 0, parent = 0, *children = nullptr, menu = 0;
  unsigned count = 0;
  XQueryTree(user, DefaultRootWindow(user), &root, &parent, &children, &count);
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a{};
    XGetWindowAttributes(user, children[i], &a);
    if (a.override_redirect && a.map_state == XIsViewable) menu = children[i];
  }
  if (children) XFree(children);
  ASSERT_NE(menu, 0u) << "no size menu";
  XWindowAttributes menuSize{};
  XGetWindowAttributes(user, menu, &menuSize);
  int mx = 0, my = 0;
  Window child = 0;
  XTranslateCoordinates(user, menu, static_cast<Window>(window.Handle()), 0, 0, &mx, &my, &child);
  XCloseDisplay(user);
  click(mx + 20, my + menuSize.height * 9 / 14, 1);  // 200%, the fifth of seven items
  const auto request = plugin.TakeResizeRequest();
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(*request, std::pair(1708u, 714u));
  std::uint32_t width = 0, height = 0;
  ASSERT_TRUE(plugin.EditorSize(width, height));
  EXPECT_EQ(std::pair(width, height), std::pair(1708u, 714u));
  plugin.CloseEditor();
  plugin.CreateEditor();
  ASSERT_TRUE(plugin.EditorSize(width, height));
  EXPECT_EQ(width, 1708u);
  plugin.CloseEditor();
}

// kiv-host edit shows the CLAP editor as the VST 2.x build's, pixel for pixel.
TEST(ClapEditorX11, EditCommandShowsTheVstBuildsPicture) {
  const std::string name = PrivateDisplay();
  if (name.empty()) GTEST_SKIP() << "No X display: install Xvfb (scripts/install-deps.sh)";
  const std::string folder = ::testing::TempDir();
  for (const auto& [plugin, picture] : {std::pair{KIV_CLAP_LIBRARY, "clap.png"}, {KIV_VST_STEREO, "vst.png"}}) {
    const std::string command = std::string(KIV_HOST_EXE) + " edit " + plugin +
                                " --signal silence --clap-idle both --after 400 --screenshot " + folder + picture +
                                " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  const std::string compare = std::string(KIV_HOST_EXE) + " compare " + folder + "clap.png " + folder + "vst.png";
  EXPECT_EQ(std::system(compare.c_str()), 0);
}

}  // namespace
}  // namespace kiv
