// The editor opcodes with the headless form.
#include "DspFixture.h"
#include "framework/Kiv_HeadlessEditorForm.h"

namespace kiv::test {
namespace {

using EditorHosting = DspFixture;

// Makes a window handle out of a plain number. The tests only compare the number, so no real
// window is needed.
void* Window(std::uintptr_t Id) { return reinterpret_cast<void*>(Id); }

// Gives null both when no form is open and when the form is of another class.
THeadlessEditorForm* Form(TDspTestModule* Module) {
  return dynamic_cast<THeadlessEditorForm*>(Module->GetEditorForm());
}

TEST_F(EditorHosting, RectangleBeforeAndAfterOpening) {
  ERect* rect = nullptr;
  // Before opening the answer is 0, yet the pointer is still set, so a host that ignores the
  // answer has a rectangle to read.
  EXPECT_EQ(Dispatch(effEditGetRect, 0, 0, &rect), 0);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->Top, 0);
  EXPECT_EQ(rect->Left, 0);
  // A null Ptr must be tolerated as well.
  EXPECT_EQ(Dispatch(effEditGetRect), 0);
  EXPECT_EQ(Dispatch(effEditOpen, 0, 0, Window(0x5A)), 1);
  EXPECT_EQ(Dispatch(effEditGetRect, 0, 0, &rect), 1);
  EXPECT_EQ(rect->Bottom, 357);
  EXPECT_EQ(rect->Right, 854);
  ASSERT_NE(Form(Module), nullptr);
  EXPECT_EQ(Form(Module)->GetOwner(), Module);
  EXPECT_EQ(Form(Module)->GetParentWindow(), 0x5Au);
  EXPECT_EQ(Form(Module)->GetBorderStyle(), TFormBorderStyle::bsNone);
}

TEST_F(EditorHosting, OpeningNeedsTheFlagAndAParent) {
  EXPECT_EQ(Dispatch(effEditOpen, 0, 0, nullptr), 0);
  // The new set leaves out effFlagsHasEditor, so a valid parent alone is no longer enough to open.
  Module->SetFlags({effFlagsCanReplacing});
  EXPECT_EQ(Dispatch(effEditOpen, 0, 0, Window(1)), 0);
  EXPECT_EQ(Module->GetEditorForm(), nullptr);
  // A refused opening must not leave a form behind that the module does not know of.
  EXPECT_EQ(THeadlessEditorForm::LiveCount(), 0);
  EXPECT_EQ(Dispatch(effEditClose), 0);
}

TEST_F(EditorHosting, OpeningTwiceKeepsOneWindowAndClosingFreesIt) {
  EXPECT_EQ(Dispatch(effEditOpen, 0, 0, Window(1)), 1);
  // The second parent is accepted with the same answer 1, but the count of live forms has to stay
  // at 1.
  EXPECT_EQ(Dispatch(effEditOpen, 0, 0, Window(2)), 1);
  EXPECT_EQ(THeadlessEditorForm::LiveCount(), 1);
  EXPECT_EQ(Dispatch(effEditClose), 0);
  EXPECT_EQ(Module->GetEditorForm(), nullptr);
  EXPECT_EQ(THeadlessEditorForm::LiveCount(), 0);
  // A form kept by the close handler is freed with the module.
  Module->OnEditClose = [](TCustomVSTModule*, bool& Destroy) { Destroy = false; };
  Dispatch(effEditOpen, 0, 0, Window(3));
  Dispatch(effEditClose);
  EXPECT_NE(Module->GetEditorForm(), nullptr);
  Dispatch(effClose);
  // TearDown closes only a non-null Effect; without this it would dispatch through a record that
  // has already been closed.
  Effect = nullptr;
  EXPECT_EQ(THeadlessEditorForm::LiveCount(), 0);
}

TEST_F(EditorHosting, IdleRaisesOnceForAnyNumberOfChanges) {
  // No form is open yet, so this call must not count towards the single idle event expected below.
  Dispatch(effEditIdle);
  Dispatch(effEditOpen, 0, 0, Window(1));
  Module->EditorPostUpdate();
  Module->EditorPostUpdate();
  // The first call reports both posted changes together and clears the request; the second finds
  // nothing to report.
  Dispatch(effEditIdle);
  Dispatch(effEditIdle);
  EXPECT_EQ(Module->IdleCount, 1);
  EXPECT_FALSE(Module->GetEditorNeedUpdate());
  // The form's own event processing runs on every idle call.
  const auto idles = std::count(Form(Module)->Log.begin(), Form(Module)->Log.end(), THeadlessFormEvent{"idle"});
  EXPECT_EQ(idles, 2);
}

TEST_F(EditorHosting, KeysReachTheActiveControl) {
  EXPECT_EQ(Dispatch(effEditKeyDown, 97, 0, nullptr, 0.0f), 0);  // no form yet
  Dispatch(effEditOpen, 0, 0, Window(1));
  THeadlessEditorForm* form = Form(Module);
  form->Log.clear();
  TVstKeyCode seen{};
  Module->OnEditorKeyDown = [&](TCustomVSTModule*, TVstKeyCode& Key) { seen = Key; };
  // Opt carries the modifiers, here 2. With no active control the form itself gets the messages, a
  // key down followed by a character.
  EXPECT_EQ(Dispatch(effEditKeyDown, 97, 0, nullptr, 2.0f), 1);  // OnCheckKey takes 'a'
  EXPECT_EQ(form->Log, (THeadlessFormLog{{"message", kmSysKeyDown, 97, 0x2000}, {"message", kmChar, 97, 0}}));
  EXPECT_EQ(seen.Character, 97);
  EXPECT_EQ(seen.Modifier, 2);
  form->SetActiveControl(&Module->Control);
  // The key comes as virtual key 15 in Value, with no character, and arrives as code 38. Releasing
  // it sends one message, without a character message, and -1 says that nobody took the key.
  EXPECT_EQ(Dispatch(effEditKeyUp, 0, 15, nullptr, 0.0f), -1);
  EXPECT_EQ(Module->Control.Log, (THeadlessFormLog{{"message", kmKeyUp, 38, 256}}));
  form->SetActiveControl(nullptr);
  form->SetFailing(true);  // a failing target answers -1
  EXPECT_EQ(Dispatch(effEditKeyDown, 97, 0, nullptr, 0.0f), -1);
  Module->SetKeysRequired(false);
  EXPECT_EQ(Dispatch(effEditKeyDown, 97, 0, nullptr, 0.0f), -1);
  // The answer 1 belongs to the property being false, so it must not be read as a request for
  // keys.
  EXPECT_EQ(Dispatch(effKeysRequired), 1);
}

}  // namespace
}  // namespace kiv::test
