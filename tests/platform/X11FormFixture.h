#pragma once
// A form shown in a host window through the X11 window system that the
// default factory opens on the test server, as the editor is shown.

#include <memory>

#include "toolkit/Kiv_Controls.h"
#include "X11TestFixture.h"

namespace kiv::test {

class X11FormFixture : public X11WindowSystemTest {
 protected:
  void SetUp() override {
    X11WindowSystemTest::SetUp();
    if (IsSkipped()) return;
    SetWindowSystemFactory(
        [] { return std::unique_ptr<TWindowSystem>(TX11WindowSystem::Open(TXvfbServer::Shared().c_str())); });
    Form = std::make_unique<TForm>(nullptr);
  }
  void TearDown() override {
    Form.reset();
    SetWindowSystemFactory({});
    if (Host && Parent) {
      XSync(Host, False);
      EXPECT_TRUE(Children(Parent).empty()) << "the form's window outlived the form";
    }
    X11WindowSystemTest::TearDown();
  }

  // Shows the form in a new host window at Left, Top of the form's size.
  void ShowForm(int Left, int Top) {
    Parent = MakeParent(Left, Top, Form->GetWidth(), Form->GetHeight());
    Form->SetParentWindow(Parent);
    Form->Show();
    FormSystem = dynamic_cast<TX11WindowSystem*>(Form->WindowSystem());
    ASSERT_NE(FormSystem, nullptr);
    Pump();
  }
  // The host's requests delivered, the form's event processing run and its
  // picture on screen.
  void Pump() {
    XSync(Host, False);
    FormSystem->Sync();
    Form->ProcessMessages();
    FormSystem->Sync();
  }
  std::uint32_t ScreenPixel(Window W, int X, int Y) {
    XImage* image = XGetImage(Host, W, X, Y, 1, 1, AllPlanes, ZPixmap);
    const std::uint32_t pixel = image ? static_cast<std::uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF) : 0;
    if (image) XDestroyImage(image);
    return pixel;
  }

  Window Parent = 0;
  std::unique_ptr<TForm> Form;
  TX11WindowSystem* FormSystem = nullptr;
};

}  // namespace kiv::test
