/*
 * Drives a TVSTEditorHost with a headless form that logs what is done to it, so opening, sizing,
 * closing and key routing can be checked without a real window. A test opens the host with a form
 * factory, an open handler or both, then reads the host's rectangle or the form's log. The count
 * of live forms is shared by the whole process, so the ownership checks rely on earlier hosts
 * having released their forms.
 */
#include <gtest/gtest.h>

#include "framework/Kiv_HeadlessEditorForm.h"
#include "framework/Kiv_VSTEditor.h"

namespace kiv {
namespace {

using TEvents = THeadlessFormLog;

THeadlessFormEvent Message(std::uint32_t Message, std::int64_t Key, std::int64_t Data) {
  return {"message", Message, Key, Data};
}

// The cast is unchecked, so the open form must have been created as a THeadlessEditorForm. With no
// form open the result is null.
THeadlessEditorForm* Headless(TVSTEditorHost& Host) { return static_cast<THeadlessEditorForm*>(Host.GetEditorForm()); }

TEST(EditorHost, OpenShowsABorderlessChildAtTheOrigin) {
  TVSTEditorHost host;
  // With neither a form nor an announced size there is nothing to report.
  EXPECT_FALSE(host.UpdateRect());
  EXPECT_TRUE(host.Open(nullptr, EditorFormClassOf<THeadlessEditorForm>(), nullptr, 0x4711));
  THeadlessEditorForm* form = Headless(host);
  ASSERT_NE(form, nullptr);
  // The log is compared whole, so the order counts too: the parent is set before the form is
  // shown, and the bounds come before the repaint.
  EXPECT_EQ(form->Log,
            (TEvents{{"parent", 0x4711}, {"visible", 1}, {"border", 0}, {"bounds", 0, 0, 854, 357}, {"invalidate"}}));
  EXPECT_TRUE(host.UpdateRect());
  EXPECT_EQ(host.GetRect().Bottom, 357);
  EXPECT_EQ(host.GetRect().Right, 854);
}

// An announced size stands in until a form is open. After that the form's own size wins, here 300
// by 200 instead of 854 by 357.
TEST(EditorHost, AnAnnouncedSizeAnswersBeforeAFormExists) {
  TVSTEditorHost host;
  host.SetAnnouncedSize(854, 357);
  EXPECT_TRUE(host.UpdateRect());
  EXPECT_EQ(host.GetRect().Bottom, 357);
  EXPECT_EQ(host.GetRect().Right, 854);
  host.Open(
      nullptr, [](TCustomVSTModule* Owner) { return std::make_unique<THeadlessEditorForm>(Owner, 300, 200); }, nullptr,
      1);
  EXPECT_TRUE(host.UpdateRect());
  EXPECT_EQ(host.GetRect().Bottom, 200);
  EXPECT_EQ(host.GetRect().Right, 300);
}

// A 40 by 20 form is reported as 64 wide and 128 high, since width and height have separate lower
// limits.
TEST(EditorHost, SmallFormsAreReportedAtTheMinimumSize) {
  TVSTEditorHost host;
  host.Open(
      nullptr, [](TCustomVSTModule* Owner) { return std::make_unique<THeadlessEditorForm>(Owner, 40, 20); }, nullptr,
      1);
  // Junk in the rectangle beforehand proves that UpdateRect writes Top and Left as well, not just
  // the size.
  host.GetRect() = ERect{5, 6, 7, 8};
  EXPECT_TRUE(host.UpdateRect());
  EXPECT_EQ(host.GetRect().Top, 0);
  EXPECT_EQ(host.GetRect().Left, 0);
  EXPECT_EQ(host.GetRect().Bottom, 128);
  EXPECT_EQ(host.GetRect().Right, 64);
}

// The handler receives the owning pointer by reference, so it can fill it when no factory was
// given, or empty it after a factory has run. Open's answer follows what is left in the pointer.
TEST(EditorHost, OpenHandlerMayCreateOrDropTheForm) {
  TVSTEditorHost host;
  TPlatformWindow seen = 0;
  auto create = [&](TCustomVSTModule* Owner, std::unique_ptr<TCustomEditorForm>& Gui, TPlatformWindow Parent) {
    seen = Parent;
    Gui = std::make_unique<THeadlessEditorForm>(Owner);
  };
  EXPECT_TRUE(host.Open(nullptr, nullptr, create, 9));
  EXPECT_EQ(seen, 9u);
  host.Close(nullptr, nullptr);
  EXPECT_EQ(host.GetEditorForm(), nullptr);
  auto drop = [](TCustomVSTModule*, std::unique_ptr<TCustomEditorForm>& Gui, TPlatformWindow) { Gui.reset(); };
  EXPECT_FALSE(host.Open(nullptr, EditorFormClassOf<THeadlessEditorForm>(), drop, 9));
  // The dropped form was really destroyed, not just forgotten by the host.
  EXPECT_EQ(THeadlessEditorForm::LiveCount(), 0);
}

// A form that fails while being shown does not make Open fail: the answer stays true and the form
// stays in place.
TEST(EditorHost, ShowingErrorsAreSwallowed) {
  TVSTEditorHost host;
  auto failing = [](TCustomVSTModule* Owner) {
    auto form = std::make_unique<THeadlessEditorForm>(Owner);
    form->SetFailing(true);
    return form;
  };
  EXPECT_TRUE(host.Open(nullptr, failing, nullptr, 3));
  EXPECT_NE(host.GetEditorForm(), nullptr);
}

TEST(EditorHost, SecondOpenReusesTheOpenFormAndKeptFormsAreOwned) {
  {
    TVSTEditorHost host;
    host.Open(nullptr, EditorFormClassOf<THeadlessEditorForm>(), nullptr, 1);
    TCustomEditorForm* first = host.GetEditorForm();
    host.Open(nullptr, EditorFormClassOf<THeadlessEditorForm>(), nullptr, 2);
    EXPECT_EQ(host.GetEditorForm(), first);
    EXPECT_EQ(THeadlessEditorForm::LiveCount(), 1);
    // The second opening moved the existing form to the new parent instead of building another.
    EXPECT_EQ(Headless(host)->GetParentWindow(), 2u);
    // Kept by the close handler, then replaced by a new opening.
    host.Close(nullptr, [](TCustomVSTModule*, bool& Destroy) { Destroy = false; });
    EXPECT_EQ(host.GetEditorForm(), first);
    host.Open(nullptr, EditorFormClassOf<THeadlessEditorForm>(), nullptr, 3);
    // Comparing addresses works here because the first form is still alive. Had it been freed, the
    // new form could have received the same address.
    EXPECT_NE(host.GetEditorForm(), first);
    EXPECT_EQ(THeadlessEditorForm::LiveCount(), 2);
  }
  // The inner scope has destroyed the host, which must release both the current form and the one
  // kept by the close handler.
  EXPECT_EQ(THeadlessEditorForm::LiveCount(), 0);
}

// Index, Value and Opt are the raw arguments for MakeVstKeyCode, and Messages is the expected log
// in order.
struct TKeyCase {
  const char* Name;
  std::int32_t Index;
  std::intptr_t Value;
  float Opt;
  bool Down;
  TEvents Messages;
};

// A press that yields a key gives a key message and then a character message, while a release
// gives one message. For "a shift", 97 becomes 65 through the shift modifier. With alt the system
// variants are used and carry 0x2000 as data. Virtual keys 12 and 15 both arrive as 38.
TEST(EditorHost, KeyMessagesGoToTheActiveControlOrTheForm) {
  const TKeyCase cases[] = {
      {"a shift", 97, 0, 1.0f, true, {Message(kmKeyDown, 65, 0), Message(kmChar, 65, 0)}},
      {"a alt", 97, 0, 2.0f, true, {Message(kmSysKeyDown, 97, 0x2000), Message(kmChar, 97, 0)}},
      {"page up", 0, 15, 0.0f, true, {Message(kmKeyDown, 38, 256), Message(kmChar, 38, 256)}},
      {"up alt", 0, 12, 2.0f, false, {Message(kmSysKeyUp, 38, 0x2000)}},
      {"up", 0, 12, 0.0f, false, {Message(kmKeyUp, 38, 256)}},
  };
  for (bool withControl : {false, true}) {
    for (const TKeyCase& c : cases) {
      TVSTEditorHost host;
      host.Open(nullptr, EditorFormClassOf<THeadlessEditorForm>(), nullptr, 1);
      THeadlessEditorForm* form = Headless(host);
      THeadlessControl control;
      if (withControl) form->SetActiveControl(&control);
      // Opening has already logged its own steps, so they are cleared to leave just the key
      // messages.
      form->Log.clear();
      host.SendKey(MakeVstKeyCode(c.Index, c.Value, c.Opt), c.Down);
      EXPECT_EQ(withControl ? control.Log : form->Log, c.Messages) << c.Name;
      // The message goes to the control instead of the form, not to both.
      if (withControl) {
        EXPECT_TRUE(form->Log.empty()) << c.Name;
      }
    }
  }
}

}  // namespace
}  // namespace kiv
