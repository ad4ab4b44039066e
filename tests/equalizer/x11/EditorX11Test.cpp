// Sorvel Lite's editor on a private X server: kiv-host edit driven by XTest
// as a user would (drag, Shift-drag, wheel, Ctrl+right-click, hover, the
// type menu, value entry, the x key, the size menu) with the gestures it
// prints, each bracketed, as itself, posing as Ardour and at 2x; its screenshot against the headless
// picture of the same state, and the editor opened in this process on
// parents of our own: 100 openings and closings, two instances at once.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "equalizer/QuennetEqualizerDM.h"
#include "equalizer/QuennetEqualizerGUI.h"
#include "framework/Kiv_VSTEffect.h"
#include "kiv-host/hostlib/Kiv_HostX11WindowPosix.h"
#include "platform/headless/Kiv_HeadlessWindowSystem.h"
#include "png/Kiv_GuiPng.h"

// Last: Xlib's macros would change the names above.
#include "../../platform/X11TestFixture.h"

// Tests the editor from two sides. THostProcess runs the host tool as a child and collects its
// output, while the EqEditorX11 fixture sends pointer and key events over its own X connection and
// waits for the automation lines they cause. The screenshot test compares the child's picture with
// one drawn headlessly in this process. EqEditorInProcess instead opens effects here on real X
// windows, to check that child windows come and go and that no X errors are counted.
extern char** environ;

namespace kiv {
namespace {

using namespace std::chrono_literals;

TVstIntPtr KIV_VSTCALL HostCallback(PVSTEffect, std::int32_t Opcode, std::int32_t, TVstIntPtr, void*, float) {
  return Opcode == amVersion ? 2400 : 0;
}

// kiv-host edit as a child process, its output collected.
class THostProcess {
 public:
  THostProcess(const std::string& Display, std::vector<std::string> Arguments) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    Arguments.insert(Arguments.begin(), {KIV_HOST_TOOL, "edit", KIV_PLUGIN});
    std::vector<char*> argv;
    for (auto& a : Arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"DISPLAY=" + Display};
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawn(&FPid, KIV_HOST_TOOL, &actions, nullptr, argv.data(), envp.data()) != 0) FPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    FOutput = pipeFds[0];
  }
  ~THostProcess() {
    if (FPid > 0) {
      kill(FPid, SIGTERM);
      Wait();
    }
    if (FOutput >= 0) close(FOutput);
  }
  bool Running() const { return FPid > 0; }
  // What was printed so far is old: the next WaitFor looks only at what follows.
  void Mark() {
    pollfd fd{FOutput, POLLIN, 0};
    char buffer[4096];
    while (poll(&fd, 1, 0) > 0) {
      const ssize_t got = read(FOutput, buffer, sizeof buffer);
      if (got <= 0) break;
      FText.append(buffer, static_cast<std::size_t>(got));
    }
    FSeen = FText.size();
  }
  // Reads until Text appears after what was seen before; false on timeout.
  bool WaitFor(const std::string& Text, std::chrono::milliseconds Timeout = 5000ms) {
    const auto end = std::chrono::steady_clock::now() + Timeout;
    while (FText.find(Text, FSeen) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd fd{FOutput, POLLIN, 0};
      if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) return false;
      char buffer[4096];
      const ssize_t got = read(FOutput, buffer, sizeof buffer);
      if (got <= 0) return false;
      FText.append(buffer, static_cast<std::size_t>(got));
    }
    FSeen = FText.find(Text, FSeen) + Text.size();
    return true;
  }
  int Wait() {
    int status = 0;
    if (FPid > 0) waitpid(FPid, &status, 0);
    FPid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::string& Text() const { return FText; }
  // The value of the last line that starts with Prefix; NaN when none.
  double LastValue(const std::string& Prefix) const {
    const std::size_t at = FText.rfind(Prefix);
    return at == std::string::npos ? std::nan("") : std::atof(FText.c_str() + at + Prefix.size());
  }

 private:
  pid_t FPid = -1;
  int FOutput = -1;
  std::string FText;
  // Offset into FText where the next WaitFor starts to search.
  std::size_t FSeen = 0;
};

class EqEditorX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    Name = test::TXvfbServer::Shared();
    // The skip returns before the connection is opened, which is why TearDown has to test User for
    // null.
    if (Name.empty()) GTEST_SKIP() << "No X display: install Xvfb (scripts/install-deps.sh)";
    User = XOpenDisplay(Name.c_str());
    ASSERT_NE(User, nullptr);
  }
  void TearDown() override {
    if (User) XCloseDisplay(User);
  }

  std::vector<Window> Children(Window W) { return test::ChildWindows(User, W); }
  // The mapped top-level window of Width x Height, or 0.
  Window TopLevel(int Width, int Height, bool OverrideRedirect = false) {
    for (Window w : Children(DefaultRootWindow(User))) {
      XWindowAttributes a{};
      if (XGetWindowAttributes(User, w, &a) && a.map_state == XIsViewable && (Width == 0 || a.width == Width) &&
          (Height == 0 || a.height == Height) && (a.override_redirect != 0) == OverrideRedirect)
        return w;
    }
    return 0;
  }
  // What the screen shows of Window's rectangle.
  std::vector<unsigned long> Pixels(Window AWindow, int X, int Y, int W, int H) {
    std::vector<unsigned long> pixels;
    XImage* image =
        XGetImage(User, AWindow, X, Y, static_cast<unsigned>(W), static_cast<unsigned>(H), AllPlanes, ZPixmap);
    if (!image) return pixels;
    for (int j = 0; j < H; ++j)
      for (int i = 0; i < W; ++i) pixels.push_back(XGetPixel(image, i, j));
    XDestroyImage(image);
    return pixels;
  }
  void Move(int X, int Y) {
    XTestFakeMotionEvent(User, -1, X, Y, CurrentTime);
    XSync(User, False);
    std::this_thread::sleep_for(60ms);
  }
  void Button(unsigned Number, bool Press) {
    XTestFakeButtonEvent(User, Number, Press, CurrentTime);
    XSync(User, False);
    std::this_thread::sleep_for(60ms);
  }
  void Click(unsigned Number) {
    Button(Number, true);
    Button(Number, false);
  }
  void Key(KeySym Sym, bool Press) {
    XTestFakeKeyEvent(User, XKeysymToKeycode(User, Sym), Press, CurrentTime);
    XSync(User, False);
    std::this_thread::sleep_for(60ms);
  }

  std::string Name;
  Display* User = nullptr;
};

// Empty when every "begin edit N" of the host's log has its "end edit N",
// none nests and every "automate N" lies inside its gesture; else the fault.
std::string Unbracketed(const std::string& Log) {
  std::map<int, bool> open;
  std::istringstream lines(Log);
  for (std::string line; std::getline(lines, line);) {
    int index = -1;
    if (std::sscanf(line.c_str(), "begin edit %d", &index) == 1) {
      if (open[index]) return "nested: " + line;
      open[index] = true;
    } else if (std::sscanf(line.c_str(), "end edit %d", &index) == 1) {
      if (!open[index]) return "an end without its begin: " + line;
      open[index] = false;
    } else if (std::sscanf(line.c_str(), "automate %d", &index) == 1 && !open[index]) {
      return "outside a gesture: " + line;
    }
  }
  for (const auto& [index, isOpen] : open)
    if (isOpen) return "never ended: " + std::to_string(index);
  return {};
}

// The host as itself, posing as Ardour (the calls then come from its process
// calls), and at twice the size (the host's content scale): every place and
// drag of the gestures twice the 1x one, the values they write the same.
struct THostRun {
  bool Ardour;
  int Scale;
  const char* Name;
};

void PrintTo(const THostRun& Run, std::ostream* Out) { *Out << Run.Name; }

class EqEditorX11Routes : public EqEditorX11, public ::testing::WithParamInterface<THostRun> {};

// The normalised value of Value (in the parameter's units) at Index.
float Normalised(int Index, float Value) {
  PVSTEffect effect = CreateSorvelLiteEffect(HostCallback, 1);
  effect->Dispatcher(effect, effOpen, 0, 0, nullptr, 0);
  dynamic_cast<TQuennetEqualizerDataModule*>(TBasicVSTModule::FromEffect(effect))->SetParameterAutomated(Index, Value);
  const float normalised = effect->GetParameter(effect, Index);
  effect->Dispatcher(effect, effClose, 0, 0, nullptr, 0);
  return normalised;
}

TEST_P(EqEditorX11Routes, GesturesReachTheHostBracketed) {
  const int s = GetParam().Scale;
  const int width = 854 * s, height = 357 * s;
  std::vector<std::string> arguments = {"--signal", "noise", "--seconds", "60"};
  if (GetParam().Ardour) arguments.insert(arguments.end(), {"--host-product", "Ardour"});
  if (s != 1) arguments.insert(arguments.end(), {"--scale", std::to_string(s)});
  THostProcess host(Name, arguments);
  ASSERT_TRUE(host.Running());
  ASSERT_TRUE(host.WaitFor("editor open: " + std::to_string(width) + " x " + std::to_string(height))) << host.Text();
  Window top = 0;
  for (int i = 0; i < 50 && !top; ++i, std::this_thread::sleep_for(50ms)) top = TopLevel(width, height);
  ASSERT_NE(top, 0u);
  bool sized = false;  // the editor's window fills the host's
  for (int i = 0; i < 50 && !sized; ++i, std::this_thread::sleep_for(50ms))
    for (Window w : Children(top)) {
      XWindowAttributes a{};
      sized = sized || (XGetWindowAttributes(User, w, &a) && a.width == width && a.height == height);
    }
  EXPECT_TRUE(sized) << "the editor's window at " << width << " x " << height;
  int left = 0, topY = 0;
  Window child;
  XTranslateCoordinates(User, top, DefaultRootWindow(User), 0, 0, &left, &topY, &child);
  // The pointer at the editor's 1x coordinates.
  const auto at = [&](int X, int Y) { Move(left + s * X, topY + s * Y); };

  // Drag band 2's gain dial up.
  host.Mark();
  at(198, 255);
  Button(1, true);
  for (int y = 250; y >= 215; y -= 5) at(198, y);
  Button(1, false);
  EXPECT_TRUE(host.WaitFor("begin edit 9 ")) << host.Text();
  EXPECT_TRUE(host.WaitFor("automate 9 ")) << host.Text();
  EXPECT_TRUE(host.WaitFor("end edit 9 ")) << host.Text();
  // The wheel on band 3's bandwidth: its gesture ends after a pause.
  host.Mark();
  at(278, 166);
  Click(4);
  EXPECT_TRUE(host.WaitFor("automate 13 ")) << host.Text();
  EXPECT_TRUE(host.WaitFor("end edit 13 ")) << host.Text();
  // Ctrl+right-click on band 2's gain: back to 0 dB (0.5).
  host.Mark();
  at(198, 255);
  Key(XK_Control_L, true);
  Click(3);
  Key(XK_Control_L, false);
  EXPECT_TRUE(host.WaitFor("automate 9 2 Gain 0.5\n")) << host.Text();
  // x inverts band 2's gain after a click on its frequency dial; set +6 dB first by the wheel.
  host.Mark();
  at(198, 255);
  for (int i = 0; i < 3; ++i) Click(4);
  EXPECT_TRUE(host.WaitFor("automate 9 ")) << host.Text();
  std::this_thread::sleep_for(100ms);
  at(198, 80);
  Click(1);
  host.Mark();
  const double raised = host.LastValue("automate 9 2 Gain ");
  EXPECT_GT(raised, 0.5);
  Key(XK_x, true);
  Key(XK_x, false);
  EXPECT_TRUE(host.WaitFor("automate 9 2 Gain ")) << host.Text();
  std::this_thread::sleep_for(100ms);
  host.Mark();
  EXPECT_NEAR(host.LastValue("automate 9 2 Gain "), 1.0 - raised, 1e-4) << host.Text();
  // Hover shows the value label under the dial.
  at(400, 200);
  const std::vector<unsigned long> hidden = Pixels(top, 88 * s, 107 * s, 61 * s, 12 * s);
  at(118, 80);
  std::this_thread::sleep_for(100ms);
  EXPECT_NE(Pixels(top, 88 * s, 107 * s, 61 * s, 12 * s), hidden);
  // The type menu of band 4: the first item, Lowpass (1 of 14).
  host.Mark();
  at(358, 327);
  Click(1);
  Window menu = 0;
  for (int i = 0; i < 40 && !menu; ++i, std::this_thread::sleep_for(50ms)) menu = TopLevel(0, 0, true);
  ASSERT_NE(menu, 0u) << "no menu window";
  int mx = 0, my = 0;
  XTranslateCoordinates(User, menu, DefaultRootWindow(User), 0, 0, &mx, &my, &child);
  Move(mx + 20 * s, my + 10 * s);
  Click(1);
  EXPECT_TRUE(host.WaitFor("automate 20 4 Type 0.0714")) << host.Text();
  EXPECT_TRUE(host.WaitFor("end edit 20 ")) << host.Text();
  // A double-click on a dial opens the value entry; typed and entered, one
  // gesture: band 1's bandwidth, then its frequency in kHz.
  const auto enter = [&](int X, int Y, std::initializer_list<KeySym> Keys) {
    at(X, Y);
    std::this_thread::sleep_for(600ms);  // no double click with the previous press
    host.Mark();
    Click(1);
    Click(1);
    for (KeySym k : Keys) {
      Key(k, true);
      Key(k, false);
    }
  };
  enter(118, 166, {XK_BackSpace, XK_2, XK_period, XK_5, XK_Return});
  EXPECT_TRUE(host.WaitFor("begin edit 3 ")) << host.Text();
  EXPECT_TRUE(host.WaitFor("automate 3 1 Bandwidth 0.242424\n")) << host.Text();
  EXPECT_TRUE(host.WaitFor("end edit 3 ")) << host.Text();
  enter(118, 80, {XK_BackSpace, XK_2, XK_period, XK_5, XK_k, XK_Return});
  EXPECT_TRUE(host.WaitFor("begin edit 2 ")) << host.Text();
  EXPECT_TRUE(host.WaitFor("automate 2 ")) << host.Text();
  EXPECT_TRUE(host.WaitFor("end edit 2 ")) << host.Text();
  EXPECT_NEAR(host.LastValue("automate 2 1 Frequency "), Normalised(2, 2500.0f), 1e-5) << host.Text();
  // Shift while dragging band 5's gain: 20 pixels (at 1x) move 0.15 dB, not 1.5.
  at(438, 255);
  host.Mark();
  Key(XK_Shift_L, true);
  Button(1, true);
  for (int y = 250; y >= 235; y -= 5) at(438, y);
  Button(1, false);
  Key(XK_Shift_L, false);
  EXPECT_TRUE(host.WaitFor("end edit 24 ")) << host.Text();
  EXPECT_NEAR(host.LastValue("automate 24 5 Gain "), 0.5 + 0.15 / 30, 1e-4) << host.Text();
  std::this_thread::sleep_for(TEditorGestures::kBurstPause + 200ms);  // the last wheel turn ends
  host.Mark();
  EXPECT_EQ(Unbracketed(host.Text()), "") << host.Text();
  if (GetParam().Ardour) return;
  // A right-click on the logo: the size menu; the other of 100% and 200%
  // makes the editor anew at that size in its window, and the host's window
  // follows.
  const int chosen = s == 1 ? 2 : 1;
  at(700, 20);
  Click(3);
  menu = 0;
  for (int i = 0; i < 40 && !menu; ++i, std::this_thread::sleep_for(50ms)) menu = TopLevel(0, 0, true);
  ASSERT_NE(menu, 0u) << "no size menu";
  XWindowAttributes menuSize{};
  XGetWindowAttributes(User, menu, &menuSize);
  XTranslateCoordinates(User, menu, DefaultRootWindow(User), 0, 0, &mx, &my, &child);
  const int item = chosen == 2 ? 4 : 0;  // of 100%, 125%, 150%, 175%, 200%, 250% and 300%
  Move(mx + 20 * s, my + menuSize.height * (2 * item + 1) / 14);
  Click(1);
  const std::string size = std::to_string(854 * chosen) + " x " + std::to_string(357 * chosen);
  EXPECT_TRUE(host.WaitFor("editor resized: " + size)) << host.Text();
  bool resized = false;
  for (int i = 0; i < 60 && !resized; ++i, std::this_thread::sleep_for(50ms)) {
    XWindowAttributes a{};
    resized = XGetWindowAttributes(User, top, &a) && a.width == 854 * chosen && a.height == 357 * chosen;
    for (Window w : Children(top))
      resized = resized && XGetWindowAttributes(User, w, &a) && a.width == 854 * chosen && a.height == 357 * chosen;
  }
  EXPECT_TRUE(resized) << "the host's window and the editor's at " << size;
  EXPECT_EQ(Children(top).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Hosts, EqEditorX11Routes,
                         ::testing::Values(THostRun{false, 1, "AsItself"}, THostRun{true, 1, "PosingAsArdour"},
                                           THostRun{false, 2, "AtTwiceTheSize"}),
                         [](const auto& info) { return info.param.Name; });

TEST_F(EqEditorX11, ScreenshotEqualsTheHeadlessPicture) {
  const std::string path = ::testing::TempDir() + "editor-x11.png";
  THostProcess host(Name, {"--signal", "silence", "--screenshot", path, "--after", "400"});
  ASSERT_TRUE(host.Running());
  ASSERT_EQ(host.Wait(), 0) << host.Text();
  TPortableNetworkGraphicPixel32 shot;
  shot.LoadFromFile(path);
  std::remove(path.c_str());
  ASSERT_EQ(shot.GetWidth(), 854);
  ASSERT_EQ(shot.GetHeight(), 357);
  std::vector<std::uint8_t> x11(854 * 357 * 4);
  shot.DrawToBuffer(x11.data());

  THeadlessScreen screen;
  SetWindowSystemFactory([&] { return std::make_unique<THeadlessWindowSystem>(screen); });
  PVSTEffect effect = CreateSorvelLiteEffect(HostCallback, 1);
  effect->Dispatcher(effect, effOpen, 0, 0, nullptr, 0);
  const std::uintptr_t parent = screen.CreateHostWindow(0, 0, 854, 357);
  ASSERT_EQ(effect->Dispatcher(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(parent), 0), 1);
  effect->Dispatcher(effect, effEditIdle, 0, 0, nullptr, 0);
  auto* module = dynamic_cast<TCustomVSTModule*>(TBasicVSTModule::FromEffect(effect));
  const auto& picture = dynamic_cast<TFmQuennetEqualizer*>(module->GetEditorForm())->GetPicture();
  int differing = 0;
  for (int y = 0; y < 357; ++y)
    for (int x = 0; x < 854; ++x) {
      const std::uint8_t* p = &x11[(static_cast<std::size_t>(y) * 854 + x) * 4];
      const TPixel32 h = *picture.PixelPointer(x, y);
      if (p[0] != h.B || p[1] != h.G || p[2] != h.R) ++differing;
    }
  effect->Dispatcher(effect, effClose, 0, 0, nullptr, 0);
  SetWindowSystemFactory({});
  EXPECT_EQ(differing, 0);
}

// In this process on the X server: the form's window system is the X11 one.
class EqEditorInProcess : public EqEditorX11 {
 protected:
  void SetUp() override {
    EqEditorX11::SetUp();
    // A skip in the base SetUp returns only from that function, so it has to be checked again
    // here.
    if (IsSkipped()) return;
    // Has to come before a test opens windows, as the calls that do so are given no display name.
    setenv("DISPLAY", Name.c_str(), 1);
  }
  PVSTEffect Open() {
    PVSTEffect effect = CreateSorvelLiteEffect(HostCallback, 1);
    effect->Dispatcher(effect, effOpen, 0, 0, nullptr, 0);
    return effect;
  }
};

TEST_F(EqEditorInProcess, OpensAndClosesAHundredTimesAndTwoAtOnce) {
  PVSTEffect effect = Open();
  TX11HostWindow parent(854, 357, "parent");
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(effect->Dispatcher(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(parent.Handle()), 0), 1) << i;
    effect->Dispatcher(effect, effEditIdle, 0, 0, nullptr, 0);
    // Exactly one child is expected under the parent while the editor is open and none after
    // closing, so a window left behind shows in the very round that leaks it.
    EXPECT_EQ(Children(static_cast<Window>(parent.Handle())).size(), 1u) << i;
    effect->Dispatcher(effect, effEditClose, 0, 0, nullptr, 0);
    XSync(User, False);
    EXPECT_TRUE(Children(static_cast<Window>(parent.Handle())).empty()) << i;
  }
  PVSTEffect second = Open();
  TX11HostWindow other(854, 357, "other");
  ASSERT_EQ(effect->Dispatcher(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(parent.Handle()), 0), 1);
  ASSERT_EQ(second->Dispatcher(second, effEditOpen, 0, 0, reinterpret_cast<void*>(other.Handle()), 0), 1);
  for (int i = 0; i < 5; ++i) {
    effect->Dispatcher(effect, effEditIdle, 0, 0, nullptr, 0);
    second->Dispatcher(second, effEditIdle, 0, 0, nullptr, 0);
  }
  // Writes to the first instance while both editors are open, then idles the other one before it.
  effect->SetParameter(effect, 9, 1.0f);
  second->Dispatcher(second, effEditIdle, 0, 0, nullptr, 0);
  effect->Dispatcher(effect, effEditIdle, 0, 0, nullptr, 0);
  effect->Dispatcher(effect, effClose, 0, 0, nullptr, 0);  // with its editor open
  second->Dispatcher(second, effEditClose, 0, 0, nullptr, 0);
  second->Dispatcher(second, effClose, 0, 0, nullptr, 0);
  XSync(User, False);
  // The first effect was closed without closing its editor, so its window must have gone with the
  // effect itself.
  EXPECT_TRUE(Children(static_cast<Window>(parent.Handle())).empty());
  EXPECT_TRUE(Children(static_cast<Window>(other.Handle())).empty());
  EXPECT_EQ(parent.ErrorCount(), 0);
}

TEST_F(EqEditorInProcess, HostDestroysItsWindowBeforeClosing) {
  PVSTEffect effect = Open();
  auto parent = std::make_unique<TX11HostWindow>(854, 357, "parent");
  ASSERT_EQ(effect->Dispatcher(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(parent->Handle()), 0), 1);
  effect->Dispatcher(effect, effEditIdle, 0, 0, nullptr, 0);
  // Read now because the window object is gone after the reset.
  const int errors = parent->ErrorCount();
  // Destroying an X window destroys its children too, so the editor loses its window while it
  // still counts as open. The idle and close calls that follow must cope with that.
  parent.reset();
  for (int i = 0; i < 3; ++i) effect->Dispatcher(effect, effEditIdle, 0, 0, nullptr, 0);
  effect->Dispatcher(effect, effEditClose, 0, 0, nullptr, 0);
  effect->Dispatcher(effect, effEditIdle, 0, 0, nullptr, 0);
  effect->Dispatcher(effect, effClose, 0, 0, nullptr, 0);
  TX11HostWindow probe(10, 10, "probe");
  EXPECT_EQ(probe.ErrorCount(), errors) << "no X error reached the host";
}

}  // namespace
}  // namespace kiv
