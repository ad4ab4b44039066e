// The editor of every format follows its window's own scale (Windows' DPI,
// faked by the headless screen) at opening and on a move to another
// monitor, unless the host gave a factor or the user a size; the host is
// asked to follow each change as the format asks (VST 2.x: audioMasterSizeWindow,
// CLAP: request_resize, LV2: ui:resize).
#include <gtest/gtest.h>

#include <clap/ext/gui.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "clap/SorvelLiteClap.h"
#include "equalizer/QuennetEqualizerDM.h"
#include "equalizer/QuennetEqualizerEditorSettings.h"
#include "equalizer/QuennetEqualizerGUI.h"
#include "framework/Kiv_VSTEffect.h"
#include "lv2ui/SorvelLv2Ui.h"
#include "platform/headless/Kiv_HeadlessWindowSystem.h"

namespace kiv {
namespace {

using TSizes = std::vector<std::pair<int, int>>;
// The sizes the open editor asked its host for, whichever the format.
TSizes* gSizes = nullptr;

// Gives the three plug-in formats one face, so that the test body below is written once.
// Constructing a subclass opens the editor in the given parent and destroying it closes the editor
// again, so an editor lives exactly as long as its object.
class TOpenEditor {
 public:
  virtual ~TOpenEditor() = default;
  virtual void Idle() = 0;
  virtual int Width() = 0;
};

// ---- VST 2.x

TVstIntPtr KIV_VSTCALL VstHost(PVSTEffect, std::int32_t Opcode, std::int32_t Index, TVstIntPtr Value, void*, float) {
  // The VST 2.x host callback carries the wanted width in Index and the height in Value. gSizes is
  // dereferenced unchecked, so an editor may only be open between SetUp, which points it at the
  // fixture's list, and TearDown, which clears it.
  if (Opcode == amSizeWindow) gSizes->emplace_back(Index, static_cast<int>(Value));
  return Opcode == amVersion ? 2400 : 0;
}

class TVstEditor final : public TOpenEditor {
 public:
  // The order matters: the effect is opened first, then told the host's factor, and only then is
  // the editor opened, so the factor is already known when the window gets its first size. With a
  // HostFactor of 0 no message goes out at all, which is the case of a host that says nothing
  // about scale.
  TVstEditor(std::uintptr_t Parent, double HostFactor) : FEffect(CreateSorvelLiteEffect(VstHost, 2)) {
    Dispatch(effOpen);
    if (HostFactor > 0)
      Dispatch(effVendorSpecific, kVendorContentScaleIndex, kVendorContentScaleValue, nullptr,
               static_cast<float>(HostFactor));
    Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(Parent));
  }
  ~TVstEditor() override {
    // Closes in the reverse order of opening: the editor first, while its effect is still open,
    // then the effect. FEffect must not be used after effClose.
    Dispatch(effEditClose);
    Dispatch(effClose);
  }
  void Idle() override { Dispatch(effEditIdle); }
  int Width() override {
    // Stays null when the plug-in hands back no rectangle. The width is then 0, which matches none
    // of the expected sizes.
    ERect* rect = nullptr;
    Dispatch(effEditGetRect, 0, 0, &rect);
    return rect ? rect->Right - rect->Left : 0;
  }

 private:
  TVstIntPtr Dispatch(std::int32_t Opcode, std::int32_t Index = 0, TVstIntPtr Value = 0, void* Ptr = nullptr,
                      float Opt = 0) {
    return FEffect->Dispatcher(FEffect, Opcode, Index, Value, Ptr, Opt);
  }
  PVSTEffect FEffect;
};

// ---- CLAP

constexpr clap_id kTimer = 7;

const void* ClapHostExtension(const clap_host*, const char* Id) {
  // No real timer runs. Registration only hands out the fixed id, and Idle later fires on_timer
  // with the same id, so the test decides when the editor gets its turn.
  static const clap_host_timer_support kTimers{[](const clap_host*, std::uint32_t, clap_id* Timer) {
                                                 *Timer = kTimer;
                                                 return true;
                                               },
                                               [](const clap_host*, clap_id) { return true; }};
  // The slots are positional: resize hints changed, request_resize, request_show, request_hide,
  // closed. Only request_resize records something; its true tells the plug-in that the host
  // accepted the size.
  static const clap_host_gui kGui{[](const clap_host*) {},
                                  [](const clap_host*, std::uint32_t Width, std::uint32_t Height) {
                                    gSizes->emplace_back(static_cast<int>(Width), static_cast<int>(Height));
                                    return true;
                                  },
                                  [](const clap_host*) { return true; }, [](const clap_host*) { return true; },
                                  [](const clap_host*, bool) {}};
  // Extension ids are strings, so they are compared by content and not by address. Null for any
  // other id is CLAP's way of saying that the host lacks the extension.
  if (std::strcmp(Id, CLAP_EXT_TIMER_SUPPORT) == 0) return &kTimers;
  if (std::strcmp(Id, CLAP_EXT_GUI) == 0) return &kGui;
  return nullptr;
}

const clap_host kClapHost{CLAP_VERSION_INIT,
                          nullptr,
                          "scale test",
                          "",
                          "",
                          "1",
                          &ClapHostExtension,
                          [](const clap_host*) {},
                          [](const clap_host*) {},
                          [](const clap_host*) {}};
const clap_plugin_descriptor kClapDescriptor{
    CLAP_VERSION_INIT, "test.sorvel-lite", "Sorvel Lite", "", "", "", "", "1.0", "", nullptr};
const TSorvelLiteClapKind kClapKind{&kClapDescriptor, 2, 0x5A6D6274};

class TClapEditor final : public TOpenEditor {
 public:
  // Only the C interface of the new object is kept. It is released through FPlugin->destroy in the
  // destructor, so nothing here may delete it as well.
  TClapEditor(std::uintptr_t Parent, double HostFactor)
      : FPlugin((new TSorvelLiteClap(&kClapHost, kClapKind))->Plugin()) {
    FPlugin->init(FPlugin);
    FGui = static_cast<const clap_plugin_gui*>(FPlugin->get_extension(FPlugin, CLAP_EXT_GUI));
    FTimers = static_cast<const clap_plugin_timer_support*>(FPlugin->get_extension(FPlugin, CLAP_EXT_TIMER_SUPPORT));
    FGui->create(FPlugin, CLAP_WINDOW_API_X11, false);
    // The scale is set after create and before set_parent and show, so the editor knows it before
    // it is embedded. A factor of 0 skips the call, leaving the plug-in without a host scale.
    if (HostFactor > 0) FGui->set_scale(FPlugin, HostFactor);
    clap_window window{};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = Parent;
    FGui->set_parent(FPlugin, &window);
    FGui->show(FPlugin);
  }
  ~TClapEditor() override {
    // The GUI belongs to the plug-in instance, so it has to go first; FGui and FTimers are of no
    // use once the plug-in is destroyed.
    FGui->destroy(FPlugin);
    FPlugin->destroy(FPlugin);
  }
  void Idle() override { FTimers->on_timer(FPlugin, kTimer); }
  int Width() override {
    std::uint32_t width = 0, height = 0;
    FGui->get_size(FPlugin, &width, &height);
    return static_cast<int>(width);
  }

 private:
  const clap_plugin* FPlugin;
  const clap_plugin_gui* FGui = nullptr;
  const clap_plugin_timer_support* FTimers = nullptr;
};

// ---- LV2

const LV2UI_Resize kLv2Resize{nullptr, [](LV2UI_Feature_Handle, int Width, int Height) {
                                // Records the request as the other two hosts do; 0 is success for
                                // ui:resize.
                                gSizes->emplace_back(Width, Height);
                                return 0;
                              }};

class TLv2Editor final : public TOpenEditor {
 public:
  // The UI opens in the member initializer and closes with FUi's destructor, so no explicit calls
  // are needed. The write function ignores its data, as the test changes no parameters.
  TLv2Editor(std::uintptr_t Parent, double HostFactor)
      : FUi([](LV2UI_Controller, std::uint32_t, std::uint32_t, std::uint32_t, const void*) {}, nullptr,
            Features(Parent, HostFactor)) {}
  void Idle() override { FUi.Idle(); }
  int Width() override { return FUi.Width(); }

 private:
  static TLv2UiFeatures Features(std::uintptr_t Parent, double HostFactor) {
    TLv2UiFeatures features;
    features.Parent = Parent;
    features.Resize = &kLv2Resize;
    // Passed on even when it is 0, where the other two formats leave out the call; here 0 itself
    // stands for a host that gave no factor.
    features.ScaleFactor = static_cast<float>(HostFactor);
    return features;
  }
  TSorvelLv2Ui FUi;
};

// The test parameter. Open builds a fresh editor on each call, so one format can serve all the
// cases in turn.
struct TFormat {
  const char* Name;
  std::function<std::unique_ptr<TOpenEditor>(std::uintptr_t Parent, double HostFactor)> Open;
};

// T needs a constructor taking the parent window and the host factor, with 0 for no factor.
template <typename T>
TFormat Format(const char* Name) {
  return {Name, [](std::uintptr_t Parent, double HostFactor) { return std::make_unique<T>(Parent, HostFactor); }};
}

class WindowScale : public ::testing::TestWithParam<TFormat> {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's settings.
    // Removing the directory first drops what an earlier process with the same id may have left.
    Settings = ::testing::TempDir() + "sorvel-window-scale-" + std::to_string(::getpid());
    std::filesystem::remove_all(Settings);
    ::setenv("XDG_CONFIG_HOME", Settings.c_str(), 1);
    ::unsetenv("GDK_SCALE");
    // Each window system made here works on the same Screen, so a scale set there by the test
    // reaches the editor that is open. The lambda captures the fixture, which is why TearDown must
    // replace the factory before the fixture goes.
    SetWindowSystemFactory([this] { return std::make_unique<THeadlessWindowSystem>(Screen); });
    gSizes = &Sizes;
  }
  void TearDown() override {
    gSizes = nullptr;
    SetWindowSystemFactory({});
    std::filesystem::remove_all(Settings);
  }

  THeadlessScreen Screen;
  std::string Settings;
  TSizes Sizes;
};

TEST_P(WindowScale, FollowsTheWindowUnlessTheHostOrTheUserChose) {
  const struct {
    const char* Why;
    double HostFactor;  // 0: none
    int Remembered;     // percent; 0: none
    // In the last two cases the choice is a factor of 1, so the editor must stay at 854 although
    // its window says 2.0 and then 1.5. An editor that followed the window anyway would show 1708
    // or 1281.
    bool Follows;
  } cases[] = {{"neither chose", 0, 0, true}, {"the host's factor", 1.0, 0, false}, {"the user's size", 0, 100, false}};
  const std::uintptr_t parent = Screen.CreateHostWindow(0, 0, 854, 357);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    // A size remembered by one case would count as the user's choice in the next, so every case
    // starts without settings and writes its own if it needs them.
    std::filesystem::remove_all(Settings);
    if (c.Remembered) {
      ASSERT_TRUE(WriteEditorScalePercent(EditorSettingsPath(), c.Remembered));
    }
    Screen.SetWindowScale(2.0);
    Sizes.clear();
    const std::unique_ptr<TOpenEditor> editor = GetParam().Open(parent, c.HostFactor);
    // From here on the list holds only what the idles cause, so the first idle has to produce the
    // 1708 by 714 request by itself.
    Sizes.clear();  // what it asked for at opening (LV2 always asks)
    editor->Idle();
    EXPECT_EQ(editor->Width(), c.Follows ? 1708 : 854) << "at opening";
    Screen.SetWindowScale(1.5);  // another monitor
    // Two idles follow the move, yet the list below holds one request for the new size, so asking
    // again on every idle would fail the test.
    editor->Idle();
    editor->Idle();
    EXPECT_EQ(editor->Width(), c.Follows ? 1281 : 854) << "after a move";
    // The base is 854 by 357. At 2.0 that gives 1708 by 714; at 1.5 it gives 1281 by 535.5, whose
    // height is expected as 536. An editor that does not follow must not ask for anything.
    EXPECT_EQ(Sizes, c.Follows ? (TSizes{{1708, 714}, {1281, 536}}) : TSizes{});
    Screen.SetWindowScale(0);
  }
}

// The lambda turns the format's name into the test's suffix; it must be unique and made of
// characters that GoogleTest accepts in names.
INSTANTIATE_TEST_SUITE_P(Formats, WindowScale,
                         ::testing::Values(Format<TVstEditor>("Vst"), Format<TClapEditor>("Clap"),
                                           Format<TLv2Editor>("Lv2")),
                         [](const ::testing::TestParamInfo<TFormat>& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace kiv
