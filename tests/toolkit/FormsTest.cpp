// Composition, invalidation, parent images and the native window of forms.
#include "FormTestSupport.h"
#include "framework/Kiv_VSTEditor.h"
#include "toolkit/Kiv_EditorForm.h"

namespace kiv::test {
namespace {

// Red sits in the lowest byte and blue in the third, so 0x000000FF is pure red and kForm has red
// 0x30, green 0x20, blue 0x10.
constexpr TColor kForm = 0x00102030, kRed = 0x000000FF, kGreen = 0x0000FF00, kBlue = 0x00FF0000;

// Gives each test a form of 40 by 30 that is not shown yet, so controls can be placed before
// desk.Open paints the first picture.
class Forms : public ::testing::Test {
 protected:
  void SetUp() override {
    form.SetClientSize(40, 30);
    form.SetColor(kForm);
  }
  // The desk comes first so that it is destroyed last: the form goes while its screen still
  // exists.
  THeadlessDesk desk;
  TForm form{nullptr};
};

TEST_F(Forms, ComposesGraphicControlsBelowWindowedOnesInListOrder) {
  // The windowed control comes first in the list but is painted above.
  auto* win = Place<TWinProbe>(form, "W", Rect(10, 0, 20, 10), kBlue);
  auto* a = Place<TGraphicProbe>(form, "A", Rect(0, 0, 15, 10), kRed);
  auto* b = Place<TGraphicProbe>(form, "B", Rect(5, 5, 25, 15), kGreen);
  // In form coordinates the child would span (5, 5) to (30, 20); W cuts it down to (10, 5) to (20,
  // 10).
  auto* child = Place<TGraphicProbe>(form, "C", Rect(-5, 5, 20, 20), kRed, win);  // clipped by its parent
  desk.Open(form);
  const auto& picture = form.GetPicture();
  EXPECT_EQ(PixelOf(picture, 2, 2), Argb(kRed));     // A alone
  EXPECT_EQ(PixelOf(picture, 7, 7), Argb(kGreen));   // B above A
  EXPECT_EQ(PixelOf(picture, 12, 2), Argb(kBlue));   // W above A
  EXPECT_EQ(PixelOf(picture, 12, 7), Argb(kRed));    // W's child above B
  EXPECT_EQ(PixelOf(picture, 22, 7), Argb(kGreen));  // right of W
  EXPECT_EQ(PixelOf(picture, 30, 20), Argb(kForm));
  // Inside the child's uncut rectangle but left of W, so B shows here.
  EXPECT_EQ(PixelOf(picture, 9, 12), Argb(kGreen));  // the child stays inside W
  // The window shows the same picture, at the host's origin.
  THeadlessWindow* window = desk.WindowOf(form);
  ASSERT_NE(window, nullptr);
  // The host stands at (100, 50) and the form is 40 by 30, which gives the right and bottom edges
  // 140 and 80.
  EXPECT_EQ(window->ScreenBounds(), Rect(100, 50, 140, 80));
  EXPECT_EQ(window->Pixel(12, 7).ARGB, Argb(kRed));
  // Overlapping does not cost extra paints: one pass over the list is enough.
  EXPECT_EQ(a->Paints, 1);
  EXPECT_EQ(b->Paints, 1);
  EXPECT_EQ(child->Paints, 1);
}

TEST_F(Forms, InvalidationsCollapseIntoOnePaintAndOnePresent) {
  auto* a = Place<TGraphicProbe>(form, "A", Rect(0, 0, 5, 5), kRed);
  auto* b = Place<TGraphicProbe>(form, "B", Rect(20, 20, 30, 25), kGreen);
  auto* far = Place<TGraphicProbe>(form, "F", Rect(35, 0, 40, 5), kBlue);
  desk.Open(form);
  THeadlessWindow* window = desk.WindowOf(form);
  // Opening has already presented, so only the difference from this count matters.
  const int presents = window->PresentCount();
  a->Invalidate();
  a->Invalidate();
  b->Invalidate();
  form.ProcessMessages();
  // Nothing is pending any more, so this second round must neither paint nor present.
  form.ProcessMessages();
  // One paint came from opening and one from the two invalidations together.
  EXPECT_EQ(a->Paints, 2);
  EXPECT_EQ(b->Paints, 2);
  EXPECT_EQ(far->Paints, 1);  // outside the collapsed area
  EXPECT_EQ(window->PresentCount(), presents + 1);
  // The smallest rectangle around (0, 0, 5, 5) and (20, 20, 30, 25). F starts at x = 35 and stays
  // out of it.
  EXPECT_EQ(window->LastPresentArea(), Rect(0, 0, 30, 25));
  // A moved control repaints where it was and where it is.
  a->SetLeft(10);
  form.ProcessMessages();
  // (2, 2) lies in the place A left and (12, 2) in its new one, which runs from x = 10 to 15.
  EXPECT_EQ(PixelOf(form.GetPicture(), 2, 2), Argb(kForm));
  EXPECT_EQ(PixelOf(form.GetPicture(), 12, 2), Argb(kRed));
}

TEST_F(Forms, AnOpaqueControlHidesWhatLiesBeneathIt) {
  int formPaints = 0;
  form.OnPaint = [&](TComponent*) { ++formPaints; };
  auto* below = Place<TGraphicProbe>(form, "Below", Rect(0, 0, 20, 20), kRed);
  auto* cover = Place<TGraphicProbe>(form, "Cover", Rect(0, 0, 20, 20), kGreen);
  // Opaque promises that Paint fills the whole rectangle, which the probe does. A control that
  // left gaps would show stale pixels there.
  cover->SetOpaque(true);
  desk.Open(form);
  cover->Invalidate();
  form.ProcessMessages();
  // The first paint covers the whole form, more than Cover can hide, so everything paints once.
  // The second covers just Cover's own rectangle, so the form and Below are skipped.
  EXPECT_EQ(formPaints, 1);
  EXPECT_EQ(below->Paints, 1);
  EXPECT_EQ(cover->Paints, 2);
  EXPECT_EQ(PixelOf(form.GetPicture(), 5, 5), Argb(kGreen));
}

// Records what CopyParentImage gives it.
class TCopier : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  TGuiPixelMapMemory Copy;
  bool SawCopyMark = false;

 protected:
  void Paint() override {
    // The copy is sized to the control before it is filled, so pixel (0, 0) is the control's own
    // top left corner.
    Copy.SetSize(GetWidth(), GetHeight());
    Copy.CopyParentImage(*this);
  }
};

TEST_F(Forms, ParentImageHoldsTheParentAndTheGraphicSiblingsBeneath) {
  // A background picture whose pixels tell where they are.
  TGuiPixelMapMemory background;
  background.SetSize(40, 30);
  // Green holds x and blue holds y, so (12, 2) becomes 0xFF000C02. Both sizes fit in a byte, so
  // the two never mix.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) *background.PixelPointer(x, y) = TPixel32(0xFF000000u | (x << 8) | y);
  bool formCopying = false;
  form.OnPaint = [&](TComponent*) {
    // The handler runs for the ordinary paint as well as for the copy, so the flag is kept once it
    // has been seen.
    formCopying = formCopying || form.IsPaintingCopy();
    background.PaintTo(form.GetCanvas());
  };
  auto* below = Place<TGraphicProbe>(form, "Below", Rect(0, 0, 12, 12), kRed);
  Place<TWinProbe>(form, "Windowed", Rect(0, 0, 40, 4), kBlue);  // windowed: not part of the image
  auto* copier = new TCopier(&form);
  copier->SetParent(&form);
  copier->SetBounds(8, 2, 10, 10);
  Place<TGraphicProbe>(form, "Above", Rect(0, 0, 40, 30), kGreen);  // later: not part of it
  desk.Open(form);
  const auto& copy = copier->Copy;
  // Stops the test here if the copier never painted, before pixels of an empty picture are read.
  ASSERT_EQ(copy.Width(), 10);
  // Copy pixel (x, y) shows form point (8 + x, 2 + y). Windowed also covers (8, 2), yet the copy
  // holds Below's red. Below ends at 12, so (11, 11) is its last pixel and (12, 2) already shows
  // the background.
  EXPECT_EQ(PixelOf(copy, 0, 0), Argb(kRed));                   // (8, 2) lies on Below
  EXPECT_EQ(PixelOf(copy, 3, 9), Argb(kRed));                   // (11, 11)
  EXPECT_EQ(PixelOf(copy, 4, 0), 0xFF000000u | (12 << 8) | 2);  // the background at (12, 2)
  EXPECT_EQ(PixelOf(copy, 9, 9), 0xFF000000u | (17 << 8) | 11);
  EXPECT_TRUE(formCopying);
  // The mark must not outlast the copy, or later ordinary paints would pass for copies.
  EXPECT_FALSE(copier->IsPaintingCopy());
  EXPECT_FALSE(below->IsPaintingCopy());
}

TEST_F(Forms, APaintThatFailsLeavesTheRestOfThePicture) {
  struct TFailing : TGraphicControl {
    using TGraphicControl::TGraphicControl;
    // Leaves the paint pass by an exception. This control comes before B in the list, so B is
    // painted only if the pass goes on afterwards.
    void Paint() override { throw Exception("broken"); }
  };
  auto* failing = new TFailing(&form);
  failing->SetParent(&form);
  failing->SetBounds(0, 0, 5, 5);
  Place<TGraphicProbe>(form, "B", Rect(10, 10, 15, 15), kRed);
  desk.Open(form);
  EXPECT_EQ(PixelOf(form.GetPicture(), 12, 12), Argb(kRed));
}

TEST_F(Forms, HiddenControlsAndFormsPaintNothing) {
  auto* a = Place<TGraphicProbe>(form, "A", Rect(0, 0, 5, 5), kRed);
  a->SetVisible(false);
  desk.Open(form);
  EXPECT_EQ(a->Paints, 0);
  EXPECT_EQ(PixelOf(form.GetPicture(), 2, 2), Argb(kForm));
  // Shown again and then hidden with the form before any messages run, so the pending paint finds
  // nothing visible.
  a->SetVisible(true);
  form.Hide();
  form.ProcessMessages();
  EXPECT_EQ(a->Paints, 0);
  // Hiding keeps the native window and only takes it off the screen.
  EXPECT_FALSE(desk.WindowOf(form)->IsViewable());
  form.Show();
  form.ProcessMessages();
  EXPECT_EQ(a->Paints, 1);
}

TEST_F(Forms, ChildrenFollowTheirParentsColourUntilGivenTheirOwn) {
  auto* win = Place<TWinProbe>(form, "W", Rect(0, 0, 10, 10), 0);
  auto* child = Place<TGraphicProbe>(form, "C", Rect(0, 0, 5, 5), 0, win);
  // The zero given to Place is the probe's Fill, not its colour, so the colour still comes from
  // the form.
  EXPECT_EQ(win->GetColor(), kForm);
  form.SetColor(kRed);
  EXPECT_EQ(child->GetColor(), kRed);
  child->SetColor(kGreen);
  // Setting a colour of its own ends the following, so the next change of the form reaches W but
  // stops before the child.
  EXPECT_FALSE(child->GetParentColor());
  form.SetColor(kBlue);
  EXPECT_EQ(win->GetColor(), kBlue);
  EXPECT_EQ(child->GetColor(), kGreen);
}

TEST_F(Forms, CoordinatesAndTheScreenCursor) {
  auto* win = Place<TWinProbe>(form, "W", Rect(10, 5, 30, 25), 0);
  auto* child = Place<TGraphicProbe>(form, "C", Rect(2, 3, 5, 5), 0, win);
  // Without a window the form's own origin counts.
  EXPECT_EQ(child->ClientToScreen(TPoint{1, 1}), (TPoint{13, 9}));
  desk.Open(form);
  // The offsets add up: 10 + 2 + 1 and 5 + 3 + 1 give (13, 9) within the form, and the host's
  // (100, 50) makes that (113, 59).
  EXPECT_EQ(child->ClientToScreen(TPoint{1, 1}), (TPoint{113, 59}));
  EXPECT_EQ(child->ScreenToClient(TPoint{113, 59}), (TPoint{1, 1}));
  child->SetScreenCursorHidden(true);
  desk.Screen.MovePointer(120, 60);
  // The pointer is at (20, 10) in the form, outside the child, and the cursor is hidden there too.
  EXPECT_TRUE(desk.Screen.IsCursorHidden());
  child->SetScreenCursorPos(TPoint{125, 65});
  EXPECT_EQ(desk.Screen.CursorPos(), (TPoint{125, 65}));
  child->SetScreenCursorHidden(false);
  EXPECT_FALSE(desk.Screen.IsCursorHidden());
  // The host moves its window: screen positions follow.
  desk.Screen.MoveHostWindow(desk.Host, 300, 200);
  form.ProcessMessages();
  // The same (13, 9) in the form, now counted from the host's new origin (300, 200).
  EXPECT_EQ(child->ClientToScreen(TPoint{1, 1}), (TPoint{313, 209}));
}

TEST_F(Forms, AnExposedAreaIsPaintedAgain) {
  auto* a = Place<TGraphicProbe>(form, "A", Rect(0, 0, 5, 5), kRed);
  auto* b = Place<TGraphicProbe>(form, "B", Rect(30, 20, 40, 30), kRed);
  desk.Open(form);
  // Goes straight to the native window, so the form itself still counts as visible and gets only
  // the expose.
  desk.WindowOf(form)->SetVisible(false);
  desk.WindowOf(form)->SetVisible(true);  // mapped again with an Expose of the whole window
  form.ProcessMessages();
  EXPECT_EQ(a->Paints, 2);
  EXPECT_EQ(b->Paints, 2);
  EXPECT_EQ(desk.WindowOf(form)->LastPresentArea(), Rect(0, 0, 40, 30));
}

TEST_F(Forms, SurvivesTheHostWindowAndTheDisplayGoing) {
  auto* a = Place<TGraphicProbe>(form, "A", Rect(0, 0, 5, 5), kRed);
  desk.Open(form);
  desk.Screen.DestroyHostWindow(desk.Host);
  form.ProcessMessages();
  EXPECT_EQ(form.NativeWindow(), nullptr);
  a->Invalidate();
  // The form outlives its window and keeps its picture, so invalidating still leads to a paint.
  form.ProcessMessages();  // paints into the picture only
  EXPECT_EQ(a->Paints, 2);

  TForm other(nullptr);
  other.SetClientSize(10, 10);
  desk.Open(other);
  ASSERT_NE(other.NativeWindow(), nullptr);
  // Losing the display takes the window system as well as the window. The calls at the end have no
  // check: getting through them is the test.
  desk.Screen.Disconnect();
  other.ProcessMessages();
  EXPECT_EQ(other.NativeWindow(), nullptr);
  EXPECT_EQ(other.WindowSystem(), nullptr);
  other.Invalidate();
  other.ProcessMessages();
}

TEST_F(Forms, AWindowSystemThatFailsLeavesTheFormRunningWithoutAWindow) {
  // Replaces the desk's factory for this test; the desk's destructor resets it afterwards.
  SetWindowSystemFactory([]() -> std::unique_ptr<TWindowSystem> { throw Exception("no display"); });
  bool shown = false;
  form.OnShow = [&](TComponent*) { shown = true; };
  form.SetParentWindow(desk.Host);
  form.Show();
  // The failure is caught within Show, which still goes on to call OnShow.
  EXPECT_TRUE(shown);
  EXPECT_EQ(form.NativeWindow(), nullptr);
  form.ProcessMessages();
  EXPECT_EQ(PixelOf(form.GetPicture(), 1, 1), Argb(kForm));
}

TEST_F(Forms, TwoFormsHaveTheirOwnWindowsAndWindowSystems) {
  TForm other(nullptr);
  other.SetClientSize(10, 10);
  other.SetColor(kRed);
  desk.Open(form);
  desk.Open(other);
  EXPECT_NE(form.WindowSystem(), other.WindowSystem());
  EXPECT_NE(form.WindowHandle(), other.WindowHandle());
  EXPECT_EQ(desk.WindowOf(other)->Pixel(1, 1).ARGB, Argb(kRed));
  EXPECT_EQ(desk.WindowOf(form)->Pixel(1, 1).ARGB, Argb(kForm));
  // Read beforehand, since the form gives up its window when the parent is set to zero.
  const auto handle = other.WindowHandle();
  other.SetParentWindow(0);
  EXPECT_EQ(desk.Screen.Window(handle), nullptr);
}

class TTestEditor : public TEditorForm {
 public:
  TTestEditor() {
    SetClientSize(60, 40);
    SetColor(kGreen);
    Dial = new TWinProbe(this, kRed);
    Dial->SetParent(this);
    Dial->SetBounds(10, 10, 20, 20);
    // Collects the characters that reach the dial, so the test can tell whether a key arrived
    // once, twice or not at all.
    Dial->OnKeyPress = [this](TComponent*, char& Key) { Typed += Key; };
  }
  TWinProbe* Dial;
  std::string Typed;
};

TEST_F(Forms, AnEditorFormIsHostedAsABorderlessChildAndIdlesWithTheHost) {
  TVSTEditorHost host;
  ASSERT_TRUE(host.Open(nullptr, EditorFormClassOf<TTestEditor>(), nullptr, desk.Host));
  auto* editor = dynamic_cast<TTestEditor*>(host.GetEditorForm());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetBorderStyle(), TFormBorderStyle::bsNone);
  EXPECT_TRUE(host.UpdateRect());
  EXPECT_EQ(host.GetRect().Right, 64);    // at least 64 wide
  EXPECT_EQ(host.GetRect().Bottom, 128);  // and 128 high
  THeadlessWindow* window = desk.WindowOf(*editor);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Parent(), desk.Host);
  // Opening creates the window but presents nothing; the first picture waits for Idle.
  EXPECT_EQ(window->PresentCount(), 0);
  host.GetEditorForm()->Idle();
  EXPECT_EQ(window->PresentCount(), 1);
  // The dial spans (10, 10) to (30, 30), so x = 15 falls on it and x = 45 on the editor's own
  // green.
  EXPECT_EQ(window->Pixel(15, 15).ARGB, Argb(kRed));
  EXPECT_EQ(window->Pixel(45, 15).ARGB, Argb(kGreen));
  // The hosting's keys reach the active control.
  editor->Dial->SetFocus();
  TVstKeyCode key{};
  key.Character = 'x';
  host.SendKey(key, true);
  host.SendKey(key, false);
  EXPECT_EQ(editor->Typed, "x");
  host.Close(nullptr, nullptr);
  // The list does not count the host window, so empty means that the editor's window is gone.
  EXPECT_TRUE(desk.Screen.Windows().empty());
}

}  // namespace
}  // namespace kiv::test
