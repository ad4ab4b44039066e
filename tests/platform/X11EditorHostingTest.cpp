// The editor opcodes of a plug-in whose editor is a form, on the default
// window system of $DISPLAY (a private Xvfb), driven as a host drives them.

#include <chrono>
#include <cstdlib>
#include <thread>

#include "X11BoxEditor.h"
#include "framework/Kiv_VSTModule.h"
#include "X11TestFixture.h"

namespace kiv::test {
namespace {

class TBoxEditorModule : public TVSTModule {
 public:
  TBoxEditorModule() {
    SetFlags({effFlagsHasEditor, effFlagsCanReplacing});
    SetEditorFormClass(BoxEditorClass());
  }
};

TVstIntPtr KIV_VSTCALL QuietHost(PVSTEffect, std::int32_t Opcode, std::int32_t, TVstIntPtr, void*, float) {
  return Opcode == amVersion ? 2400 : 0;
}

class X11EditorHostingTest : public X11WindowSystemTest {
 protected:
  void SetUp() override {
    X11WindowSystemTest::SetUp();
    if (IsSkipped()) return;
    const char* display = std::getenv("DISPLAY");
    SavedDisplay = display ? display : "";
    HadDisplay = display != nullptr;
    setenv("DISPLAY", TXvfbServer::Shared().c_str(), 1);
    Effect = CreateVstPluginEffect<TBoxEditorModule>(QuietHost);
    ASSERT_NE(Effect, nullptr);
    Dispatch(effOpen);
  }
  void TearDown() override {
    if (Effect) Dispatch(effClose);
    if (HadDisplay)
      setenv("DISPLAY", SavedDisplay.c_str(), 1);
    else
      unsetenv("DISPLAY");
    X11WindowSystemTest::TearDown();
  }
  TVstIntPtr Dispatch(std::int32_t Opcode, void* Ptr = nullptr) {
    return Effect->Dispatcher(Effect, Opcode, 0, 0, Ptr, 0.0f);
  }
  // Idle calls, as a host's timer makes them, until Done() or a second.
  template <typename TDone>
  bool IdleUntil(TDone Done) {
    for (int i = 0; i < 200; ++i) {
      Dispatch(effEditIdle);
      if (Done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  PVSTEffect Effect = nullptr;
  std::string SavedDisplay;
  bool HadDisplay = false;
};

TEST_F(X11EditorHostingTest, OpensOneChildIdlesItAndClosesBeforeTheHostDestroysTheParent) {
  Window parent = MakeParent(100, 100, 400, 300, false);  // mapped later, as Ardour does
  void* handle = reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent));
  ASSERT_EQ(Dispatch(effEditOpen, handle), 1);
  // Mapped and synced before the call returned: the host sees it at once.
  std::vector<Window> children = Children(parent);
  ASSERT_EQ(children.size(), 1u);
  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(Host, children[0], &attributes));
  EXPECT_EQ(attributes.map_state, IsUnviewable);  // mapped, under an unmapped parent
  EXPECT_EQ((TPoint{attributes.width, attributes.height}), (TPoint{320, 160}));
  EXPECT_EQ(Dispatch(effEditOpen, handle), 1);  // again without a close: still one window
  EXPECT_EQ(Children(parent), children);

  XMapWindow(Host, parent);
  XSync(Host, False);
  auto pixel = [&](int X, int Y) {
    XImage* image = XGetImage(Host, children[0], X, Y, 1, 1, AllPlanes, ZPixmap);
    const unsigned long value = image ? XGetPixel(image, 0, 0) & 0xFFFFFF : 0;
    if (image) XDestroyImage(image);
    return value;
  };
  EXPECT_TRUE(IdleUntil([&] { return pixel(30, 30) == 0xFF0000; })) << "the box never reached the screen";
  BoxEditorClicks() = 0;
  MovePointer(100 + 30, 100 + 30);
  Click(1);
  EXPECT_TRUE(IdleUntil([] { return BoxEditorClicks() == 1; }));

  Dispatch(effEditClose);
  XSync(Host, False);
  EXPECT_TRUE(Children(parent).empty());
  XDestroyWindow(Host, parent);
  XSync(Host, False);
  Dispatch(effEditIdle);  // without an editor: nothing
  Dispatch(effEditClose);
}

}  // namespace
}  // namespace kiv::test
