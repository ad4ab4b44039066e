// The UI binary as a host loads it: through lv2ui_descriptor, in a host's
// window on a private X server, idled by the host, its gestures reaching
// the host's write function bracketed by touch. And the bundle's Turtle
// saying what the binary is.
// The fixture's header first: it brings X11 after the toolkit's names.
#include "X11TestFixture.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "PrivateConfig.h"
#include "XvfbServer.h"
#include "kiv-host/hostlib/Kiv_HostX11WindowPosix.h"
#include "lv2/SorvelLv2Ports.h"

namespace kiv {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kBand2Gain = 9;

class TUiLibrary {
 public:
  TUiLibrary() : FHandle(dlopen(KIV_LV2_UI_LIBRARY, RTLD_NOW | RTLD_LOCAL)) {
    if (FHandle) FEntry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(FHandle, "lv2ui_descriptor"));
  }
  ~TUiLibrary() {
    if (FHandle) dlclose(FHandle);
  }
  const LV2UI_Descriptor* Find(std::string_view Uri) const {
    for (std::uint32_t i = 0; FEntry && FEntry(i); ++i)
      if (Uri == FEntry(i)->URI) return FEntry(i);
    return nullptr;
  }
  std::vector<std::string> Uris() const {
    std::vector<std::string> uris;
    for (std::uint32_t i = 0; FEntry && FEntry(i); ++i) uris.emplace_back(FEntry(i)->URI);
    return uris;
  }

 private:
  void* FHandle;
  LV2UI_DescriptorFunction FEntry = nullptr;
};

// The host's side: writes, touches and size requests as it heard them.
struct THost {
  std::vector<std::pair<std::uint32_t, float>> Writes;
  std::vector<std::pair<std::uint32_t, bool>> Touches;
  std::vector<std::pair<int, int>> Sizes;
  LV2UI_Touch Touch{this, [](LV2UI_Feature_Handle Handle, uint32_t Port, bool Grabbed) {
                      static_cast<THost*>(Handle)->Touches.emplace_back(Port, Grabbed);
                    }};
  LV2UI_Resize Resize{this, [](LV2UI_Feature_Handle Handle, int Width, int Height) {
                        static_cast<THost*>(Handle)->Sizes.emplace_back(Width, Height);
                        return 0;
                      }};
  static void Write(LV2UI_Controller Controller, uint32_t Port, uint32_t Size, uint32_t Format, const void* Buffer) {
    if (Size == sizeof(float) && Format == 0)
      static_cast<THost*>(Controller)->Writes.emplace_back(Port, *static_cast<const float*>(Buffer));
  }
};

// The pixels of a box of a window's picture.
std::vector<std::uint32_t> Box(TX11HostWindow& Window, int X, int Y, int Size) {
  std::unique_ptr<TGuiPixelMapMemory> picture = Window.Capture();
  std::vector<std::uint32_t> pixels;
  for (int y = Y - Size; y < Y + Size; ++y)
    for (int x = X - Size; x < X + Size; ++x) pixels.push_back(picture->PixelPointer(x, y)->ARGB);
  return pixels;
}

class Lv2UiX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    Display = test::TXvfbServer::Shared();
    if (Display.empty()) GTEST_SKIP() << "No X display: install Xvfb (scripts/install-deps.sh)";
    ::setenv("DISPLAY", Display.c_str(), 1);
    Descriptor = Library.Find(kLv2Stereo.UiUri);
    ASSERT_NE(Descriptor, nullptr);
  }

  LV2UI_Handle Open(TX11HostWindow& Window, LV2UI_Widget& Widget, bool Resize = true) {
    const LV2_Feature parent{LV2_UI__parent, reinterpret_cast<void*>(Window.Handle())};
    const LV2_Feature touch{LV2_UI__touch, &Host.Touch}, resize{LV2_UI__resize, &Host.Resize};
    const LV2_Feature* features[] = {&parent, &touch, Resize ? &resize : nullptr, nullptr};
    return Descriptor->instantiate(Descriptor, kLv2Stereo.Uri.data(), KIV_LV2_BUNDLE, &THost::Write, &Host, &Widget,
                                   features);
  }

  void Idle(TX11HostWindow& Window, LV2UI_Handle Ui, int Rounds) {
    const auto* idle = static_cast<const LV2UI_Idle_Interface*>(Descriptor->extension_data(LV2_UI__idleInterface));
    ASSERT_NE(idle, nullptr);
    for (int i = 0; i < Rounds; ++i) {
      Window.ProcessEvents([](const THostKey&) {});
      ASSERT_EQ(idle->idle(Ui), 0);
      std::this_thread::sleep_for(10ms);
    }
  }

  // A right-click on the logo of a form at Scale, then the size menu's
  // item Item (of 100%, 125%, 150%, 175%, 200%, 250% and 300%).
  void ChooseSize(TX11HostWindow& Window, LV2UI_Handle Ui, ::Display* User, double Scale, int Item) {
    Window.MovePointer(static_cast<int>(700 * Scale), static_cast<int>(20 * Scale));
    Idle(Window, Ui, 2);
    Window.PointerButton(3, true);
    Window.PointerButton(3, false);
    ::Window menu = 0;
    for (int i = 0; i < 40 && !menu; ++i) {
      Idle(Window, Ui, 1);
      for (::Window w : test::ChildWindows(User, DefaultRootWindow(User))) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(User, w, &a) && a.map_state == XIsViewable && a.override_redirect) menu = w;
      }
    }
    ASSERT_NE(menu, 0u) << "no size menu";
    XWindowAttributes menuSize{};
    XGetWindowAttributes(User, menu, &menuSize);
    int mx = 0, my = 0, wx = 0, wy = 0;
    ::Window child;
    XTranslateCoordinates(User, menu, DefaultRootWindow(User), 0, 0, &mx, &my, &child);
    XTranslateCoordinates(User, static_cast<::Window>(Window.Handle()), DefaultRootWindow(User), 0, 0, &wx, &wy,
                          &child);
    Window.MovePointer(mx - wx + static_cast<int>(20 * Scale), my - wy + menuSize.height * (2 * Item + 1) / 14);
    Idle(Window, Ui, 2);
    Window.PointerButton(1, true);
    Window.PointerButton(1, false);
    Idle(Window, Ui, 5);
  }

  // A drag with the left button from (X, From) up to To, Step pixels a move.
  void DragUp(TX11HostWindow& Window, LV2UI_Handle Ui, int X, int From, int To, int Step) {
    Window.MovePointer(X, From);
    Idle(Window, Ui, 3);
    Window.PointerButton(1, true);
    for (int y = From - Step; y >= To; y -= Step) {
      Window.MovePointer(X, y);
      Idle(Window, Ui, 2);
    }
    Window.PointerButton(1, false);
    Idle(Window, Ui, 5);
  }

  // The user's settings file as the UI left it (the UI's own copy of the
  // settings code lives in the binary it loads).
  std::string Remembered() const {
    std::stringstream text;
    text << std::ifstream(Config.EditorSettings()).rdbuf();
    return text.str();
  }
  void Remember(const std::string& Text) const {
    std::filesystem::create_directories(Config.Folder() + "/sorvel-lite");
    std::ofstream(Config.EditorSettings()) << Text;
  }

  // Window's size and whether it is on screen.
  static std::tuple<int, int, bool> Geometry(::Display* User, ::Window W) {
    XWindowAttributes a{};
    XGetWindowAttributes(User, W, &a);
    return {a.width, a.height, a.map_state == XIsViewable};
  }

  std::string Display;
  // The remembered size of this test alone; the system's is 1x.
  test::TPrivateConfig Config;
  TUiLibrary Library;
  const LV2UI_Descriptor* Descriptor = nullptr;
  THost Host;
};

TEST_F(Lv2UiX11, OpensFollowsPortEventsAndWritesDragsBracketedByTouch) {
  TX11HostWindow window(854, 357, "Sorvel Lite Stereo");
  LV2UI_Widget widget = nullptr;
  LV2UI_Handle ui = Open(window, widget);
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(Host.Sizes, (std::vector<std::pair<int, int>>{{854, 357}}));
  Idle(window, ui, 20);

  ::Display* user = XOpenDisplay(Display.c_str());
  ASSERT_NE(user, nullptr);
  std::vector<Window> children = test::ChildWindows(user, static_cast<Window>(window.Handle()));
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(widget), children[0]);
  XWindowAttributes attributes{};
  XGetWindowAttributes(user, children[0], &attributes);
  EXPECT_EQ(attributes.width, 854);
  EXPECT_EQ(attributes.height, 357);
  EXPECT_EQ(attributes.map_state, XIsViewable);

  // Idle paints: the picture is the editor's, not an empty window.
  const std::vector<std::uint32_t> dial = Box(window, 198, 240, 16);
  EXPECT_NE(std::count(dial.begin(), dial.end(), dial.front()), static_cast<std::ptrdiff_t>(dial.size()));
  // A port event turns band 2's gain dial; the meter's ports and odd events change nothing else.
  const float gain = 12.0f, level = -6.0f, wrongFormat = -12.0f;
  Descriptor->port_event(ui, kBand2Gain, sizeof gain, 0, &gain);
  Descriptor->port_event(ui, kLv2OutputLevelPort, sizeof level, 0, &level);
  Descriptor->port_event(ui, kBand2Gain, sizeof wrongFormat, 1, &wrongFormat);
  Descriptor->port_event(ui, kBand2Gain, 2, 0, &wrongFormat);
  Descriptor->port_event(ui, 999, sizeof gain, 0, &gain);
  Idle(window, ui, 5);
  EXPECT_NE(Box(window, 198, 240, 16), dial);
  EXPECT_TRUE(Host.Writes.empty()) << "port events are not written back";
  const float back = 0.0f;
  Descriptor->port_event(ui, kBand2Gain, sizeof back, 0, &back);
  Idle(window, ui, 5);
  EXPECT_EQ(Box(window, 198, 240, 16), dial);

  const std::string pointer = window.OpenPointer();
  if (pointer.empty()) {
    // Drag band 2's gain dial up.
    DragUp(window, ui, 198, 255, 215, 5);
    ASSERT_FALSE(Host.Writes.empty());
    for (const auto& [port, value] : Host.Writes) EXPECT_EQ(port, kBand2Gain);
    EXPECT_GT(Host.Writes.back().second, 0.5f);
    EXPECT_EQ(Host.Touches, (std::vector<std::pair<std::uint32_t, bool>>{{kBand2Gain, true}, {kBand2Gain, false}}));
  }

  // Cleanup leaves the host's window as it was; the UI opens again.
  Descriptor->cleanup(ui);
  window.ProcessEvents([](const THostKey&) {});
  EXPECT_TRUE(test::ChildWindows(user, static_cast<Window>(window.Handle())).empty());
  ui = Open(window, widget);
  ASSERT_NE(ui, nullptr);
  Idle(window, ui, 3);
  Descriptor->cleanup(ui);
  EXPECT_TRUE(test::ChildWindows(user, static_cast<Window>(window.Handle())).empty());
  XCloseDisplay(user);
  if (!pointer.empty()) GTEST_SKIP() << pointer;
}

TEST_F(Lv2UiX11, ScaleFactorSizesTheEditor) {
  // The host's factor wins over the user's remembered size.
  Remember("scale=150\n");
  TX11HostWindow window(854 * 2, 357 * 2, "Sorvel Lite Stereo");
  std::vector<std::string> uris;
  LV2_URID_Map map{&uris, [](LV2_URID_Map_Handle Handle, const char* Uri) -> LV2_URID {
                     auto& list = *static_cast<std::vector<std::string>*>(Handle);
                     for (std::size_t i = 0; i < list.size(); ++i)
                       if (list[i] == Uri) return static_cast<LV2_URID>(i + 1);
                     list.emplace_back(Uri);
                     return static_cast<LV2_URID>(list.size());
                   }};
  const float scale = 2.0f;
  const LV2_Options_Option options[] = {{LV2_OPTIONS_INSTANCE, 0, map.map(map.handle, LV2_UI__scaleFactor),
                                         sizeof scale, map.map(map.handle, LV2_ATOM__Float), &scale},
                                        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
  const LV2_Feature parent{LV2_UI__parent, reinterpret_cast<void*>(window.Handle())};
  const LV2_Feature resize{LV2_UI__resize, &Host.Resize}, mapFeature{LV2_URID__map, &map};
  const LV2_Feature optionsFeature{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
  const LV2_Feature* features[] = {&parent, &resize, &mapFeature, &optionsFeature, nullptr};
  LV2UI_Widget widget = nullptr;
  LV2UI_Handle ui = Descriptor->instantiate(Descriptor, kLv2Stereo.Uri.data(), KIV_LV2_BUNDLE, &THost::Write, &Host,
                                            &widget, features);
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(Host.Sizes, (std::vector<std::pair<int, int>>{{854 * 2, 357 * 2}}));
  Idle(window, ui, 3);
  Descriptor->cleanup(ui);
}

// The size menu makes the form anew inside the widget the host keeps, the
// host asked to follow; a host without ui:resize keeps the choice for the
// next opening.
TEST_F(Lv2UiX11, SizeMenuResizesTheFormInsideTheSameWidget) {
  TX11HostWindow window(854 * 2, 357 * 2, "Sorvel Lite Stereo");
  const std::string pointer = window.OpenPointer();
  if (!pointer.empty()) GTEST_SKIP() << pointer;
  ::Display* user = XOpenDisplay(Display.c_str());
  ASSERT_NE(user, nullptr);
  const auto parent = static_cast<::Window>(window.Handle());
  LV2UI_Widget widget = nullptr;
  LV2UI_Handle ui = Open(window, widget);
  ASSERT_NE(ui, nullptr);
  Idle(window, ui, 10);
  const auto container = reinterpret_cast<::Window>(widget);
  ASSERT_EQ(test::ChildWindows(user, container).size(), 1u) << "the form inside the widget";

  ChooseSize(window, ui, user, 1.0, 2);
  EXPECT_EQ(Host.Sizes, (std::vector<std::pair<int, int>>{{854, 357}, {1281, 536}}));
  EXPECT_EQ(test::ChildWindows(user, parent), std::vector<::Window>{container}) << "the same widget";
  EXPECT_EQ(Geometry(user, container), std::make_tuple(1281, 536, true));
  std::vector<::Window> form = test::ChildWindows(user, container);
  ASSERT_EQ(form.size(), 1u);
  EXPECT_EQ(Geometry(user, form[0]), std::make_tuple(1281, 536, true));
  EXPECT_EQ(Remembered(), "scale=150\n");

  // Dragging band 2's gain at 1.5x still writes the port, bracketed by touch.
  DragUp(window, ui, 297, 382, 322, 7);
  ASSERT_FALSE(Host.Writes.empty());
  for (const auto& [port, value] : Host.Writes) EXPECT_EQ(port, kBand2Gain);
  EXPECT_GT(Host.Writes.back().second, 0.5f);
  EXPECT_EQ(Host.Touches, (std::vector<std::pair<std::uint32_t, bool>>{{kBand2Gain, true}, {kBand2Gain, false}}));
  Descriptor->cleanup(ui);
  EXPECT_TRUE(test::ChildWindows(user, parent).empty());

  // Without ui:resize: the remembered 150% at opening; 100% is kept for the
  // next opening, the form left as it is.
  Host.Sizes.clear();
  ui = Open(window, widget, false);
  ASSERT_NE(ui, nullptr);
  Idle(window, ui, 10);
  const auto second = reinterpret_cast<::Window>(widget);
  EXPECT_EQ(Geometry(user, second), std::make_tuple(1281, 536, true));
  ChooseSize(window, ui, user, 1.5, 0);
  EXPECT_EQ(Remembered(), "scale=100\n");
  EXPECT_EQ(Geometry(user, second), std::make_tuple(1281, 536, true));
  form = test::ChildWindows(user, second);
  ASSERT_EQ(form.size(), 1u);
  EXPECT_EQ(Geometry(user, form[0]), std::make_tuple(1281, 536, true));
  EXPECT_TRUE(Host.Sizes.empty());
  Descriptor->cleanup(ui);
  XCloseDisplay(user);
}

TEST_F(Lv2UiX11, RefusesToOpenWithoutWhatItNeeds) {
  LV2UI_Widget widget = nullptr;
  // No parent; no write function; a parent that is no window.
  const LV2_Feature* none[] = {nullptr};
  EXPECT_EQ(
      Descriptor->instantiate(Descriptor, kLv2Stereo.Uri.data(), KIV_LV2_BUNDLE, &THost::Write, &Host, &widget, none),
      nullptr);
  TX11HostWindow window(854, 357, "Sorvel Lite Stereo");
  const LV2_Feature parent{LV2_UI__parent, reinterpret_cast<void*>(window.Handle())};
  const LV2_Feature* withParent[] = {&parent, nullptr};
  EXPECT_EQ(
      Descriptor->instantiate(Descriptor, kLv2Stereo.Uri.data(), KIV_LV2_BUNDLE, nullptr, &Host, &widget, withParent),
      nullptr);
  const LV2_Feature stale{LV2_UI__parent, reinterpret_cast<void*>(std::uintptr_t{0x3fffff})};
  const LV2_Feature* withStale[] = {&stale, nullptr};
  LV2UI_Handle ui = Descriptor->instantiate(Descriptor, kLv2Stereo.Uri.data(), KIV_LV2_BUNDLE, &THost::Write, &Host,
                                            &widget, withStale);
  // Whether X reports the bad parent at once or later, the host lives on.
  if (ui) {
    Idle(window, ui, 3);
    Descriptor->cleanup(ui);
  }
  EXPECT_EQ(Descriptor->extension_data("urn:unknown"), nullptr);
}

// The bundle's Turtle and the UI binary agree: each plug-in names its UI,
// an X11 UI in the UI binary, whose descriptors are those UIs; the ports
// it asks to hear of are the plug-in's.
TEST(Lv2UiTurtle, SaysWhatTheBinaryIs) {
  LilvWorld* world = lilv_world_new();
  LilvNode* bundle = lilv_new_file_uri(world, nullptr, KIV_LV2_BUNDLE);
  lilv_world_load_bundle(world, bundle);
  lilv_world_load_resource(world, bundle);
  const LilvPlugins* plugins = lilv_world_get_all_plugins(world);
  LilvNode* x11 = lilv_new_uri(world, LV2_UI__X11UI);
  LilvNode* notification = lilv_new_uri(world, LV2_UI__portNotification);
  LilvNode* symbol = lilv_new_uri(world, LV2_CORE__symbol);
  TUiLibrary library;
  std::vector<std::string> named;
  for (const TLv2Variant* variant : kLv2Variants) {
    LilvNode* uri = lilv_new_uri(world, variant->Uri.data());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(plugins, uri);
    ASSERT_NE(plugin, nullptr) << variant->Uri;
    LilvUIs* uis = lilv_plugin_get_uis(plugin);
    ASSERT_EQ(lilv_uis_size(uis), 1u);
    const LilvUI* ui = lilv_uis_get(uis, lilv_uis_begin(uis));
    const std::string uiUri = lilv_node_as_uri(lilv_ui_get_uri(ui));
    EXPECT_EQ(uiUri, variant->UiUri);
    EXPECT_TRUE(lilv_ui_is_a(ui, x11));
    char* binary = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
    EXPECT_EQ(std::string(binary), KIV_LV2_UI_LIBRARY);
    lilv_free(binary);
    EXPECT_NE(library.Find(uiUri), nullptr);
    named.push_back(uiUri);
    // Every port notification names a port of this plug-in, an output.
    LilvNode* uiNode = lilv_new_uri(world, uiUri.c_str());
    lilv_world_load_resource(world, uiNode);
    LilvNodes* notifications = lilv_world_find_nodes(world, uiNode, notification, nullptr);
    EXPECT_EQ(lilv_nodes_size(notifications), 2u);
    LILV_FOREACH(nodes, i, notifications) {
      LilvNode* name = lilv_world_get(world, lilv_nodes_get(notifications, i), symbol, nullptr);
      ASSERT_NE(name, nullptr);
      const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin, name);
      ASSERT_NE(port, nullptr) << lilv_node_as_string(name);
      const std::uint32_t index = lilv_port_get_index(plugin, port);
      EXPECT_TRUE(index == kLv2InputLevelPort || index == kLv2OutputLevelPort) << index;
      lilv_node_free(name);
    }
    lilv_nodes_free(notifications);
    lilv_node_free(uiNode);
    lilv_uis_free(uis);
    lilv_node_free(uri);
  }
  EXPECT_EQ(library.Uris(), named);
  for (LilvNode* node : {bundle, x11, notification, symbol}) lilv_node_free(node);
  lilv_world_free(world);
}

}  // namespace
}  // namespace kiv
