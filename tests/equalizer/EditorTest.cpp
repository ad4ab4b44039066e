// Sorvel Lite's editor on a headless screen, opened through the record as a
// host opens it: what it shows on opening, its gestures and the parameters
// they write, the menu, the hover label, the curve and the meter's needle,
// following host automation and program switches, updates from another
// thread, and hosts that misbehave.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "controls/Kiv_GuiEQGraph.h"
#include "controls/Kiv_GuiLabel.h"
#include "controls/Kiv_GuiStitchedButton.h"
#include "controls/Kiv_GuiStitchedDial.h"
#include "controls/Kiv_GuiStitchedSwitch.h"
#include "controls/Kiv_GuiValueEntry.h"
#include "equalizer/QuennetEqualizerDM.h"
#include "equalizer/QuennetEqualizerEditorScale.h"
#include "equalizer/QuennetEqualizerEditorSettings.h"
#include "equalizer/QuennetEqualizerGUI.h"
#include "equalizer/artwork/QuennetEqualizerArtwork.h"
#include "framework/Kiv_VSTEffect.h"
#include "platform/headless/Kiv_HeadlessWindowSystem.h"
#include "png/Kiv_GuiPng.h"
#include "PrivateConfig.h"
#include "rendering/Kiv_GuiScaling.h"
#include "toolkit/Kiv_Menus.h"
#include "toolkit/Kiv_VirtualKeys.h"

namespace kiv {
namespace {

// One amAutomate call as the host receives it. Value is the normalised 0 to 1 form, not decibels
// or hertz: a gain of -6 dB in a range of -15 to +15 arrives as 0.3.
struct TAutomation {
  int Index;
  float Value;
};
// HostCallback is a plain function with no user data, so it reaches the running test through these
// pointers. While one is null, that kind of call goes unrecorded.
std::vector<TAutomation>* gAutomation = nullptr;
// Begin, automate and end as the host receives them: "B4", "A4", "E4".
std::vector<std::string>* gGestures = nullptr;
// The sizes the plug-in asked the host's window for.
std::vector<std::pair<int, int>>* gSizeWindow = nullptr;
// The host's vendor text; empty answers nothing.
const char* gVendor = "";

// Stands in for the host. One amAutomate lands both in the value list and in the gesture list, so
// a test can check the numbers or the bracketing. Apart from the version and a non-empty vendor
// text, each opcode is answered with 0.
TVstIntPtr KIV_VSTCALL HostCallback(PVSTEffect, std::int32_t Opcode, std::int32_t Index, TVstIntPtr Value, void* Ptr,
                                    float Opt) {
  if (Opcode == amAutomate && gAutomation) gAutomation->push_back({Index, Opt});
  if (Opcode == amSizeWindow && gSizeWindow) gSizeWindow->emplace_back(Index, static_cast<int>(Value));
  if (gGestures && (Opcode == amAutomate || Opcode == amBeginEdit || Opcode == amEndEdit))
    gGestures->push_back((Opcode == amAutomate ? "A" : Opcode == amBeginEdit ? "B" : "E") + std::to_string(Index));
  // An empty vendor text falls through to the 0 below, which is how a host that does not name
  // itself answers. The copy is unbounded, so the texts used here must stay short.
  if (Opcode == amGetVendorString && *gVendor && Ptr) {
    std::strcpy(static_cast<char*>(Ptr), gVendor);
    return 1;
  }
  return Opcode == amVersion ? 2400 : 0;
}

// Plays the host for one effect on one headless screen. SetUp creates and opens the effect but not
// its editor, so a test can set parameters first and then call OpenEditor. Gestures are driven
// through the screen, and results are read from the module, the form or the recorded host calls.
class EqEditor : public ::testing::Test {
 protected:
  // The host's window is deliberately away from the screen's origin, so mixing up screen and form
  // coordinates shows as a miss. MoveTo adds this offset.
  static constexpr int kHostLeft = 100, kHostTop = 50;

  // The factory and the recording pointers are in place before the effect exists, since creating
  // and opening it may already use them. A test that has closed the effect can call this again for
  // a fresh one with a new host window; the recorded lists are not cleared by that.
  void SetUp() override {
    SetWindowSystemFactory([this] { return std::make_unique<THeadlessWindowSystem>(Screen); });
    gAutomation = &Automation;
    gGestures = &Gestures;
    Host = Screen.CreateHostWindow(kHostLeft, kHostTop, 854, 357);
    Effect = CreateSorvelLiteEffect(HostCallback, 1);
    ASSERT_NE(Effect, nullptr);
    // Module and Form are borrowed pointers. After effClose, or once the editor is made anew at
    // another scale, they are stale and must be fetched again before use.
    Module = dynamic_cast<TQuennetEqualizerDataModule*>(TBasicVSTModule::FromEffect(Effect));
    Dispatch(effOpen);
  }
  // A test that closes the effect without making another sets Effect to null, which skips the
  // close here. The close comes before the pointers are cleared, so calls made while closing are
  // still recorded. The factory goes last because it refers to this fixture.
  void TearDown() override {
    if (Effect) Dispatch(effClose);
    gAutomation = nullptr;
    gGestures = nullptr;
    gVendor = "";
    SetWindowSystemFactory({});
  }

  TVstIntPtr Dispatch(std::int32_t Opcode, std::int32_t Index = 0, TVstIntPtr Value = 0, void* Ptr = nullptr,
                      float Opt = 0.0f) {
    return Effect->Dispatcher(Effect, Opcode, Index, Value, Ptr, Opt);
  }
  // An ASSERT here leaves only this helper, not the calling test. The closing idle call can
  // already replace the form when the window has a scale of its own, so such tests fetch Form
  // again afterwards.
  void OpenEditor() {
    ASSERT_EQ(Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(Host)), 1);
    Form = dynamic_cast<TFmQuennetEqualizer*>(Module->GetEditorForm());
    ASSERT_NE(Form, nullptr);
    Idle();
  }
  void Idle() { Dispatch(effEditIdle); }
  // Takes the parameter's own units (Hz, dB, a type number) and reports the write to the host, so
  // each call adds to Automation. Effect->SetParameter, used for host automation, takes 0 to 1
  // instead.
  void Set(int Index, float Value) { Module->SetParameterAutomated(Index, Value); }
  float Get(int Index) const { return Module->GetParameter(Index); }

  // The pointer at form coordinates; each step ends with an idle call.
  void MoveTo(int X, int Y) {
    // Takes form coordinates: the form's (118, 80) is the screen's (218, 130).
    Screen.MovePointer(kHostLeft + X, kHostTop + Y);
    Idle();
  }
  // The modifiers are set before the button goes down and stay held until Release clears them, so
  // a drag between the two keeps them.
  void Press(int Button, TShiftState Modifiers = 0) {
    Screen.SetModifiers(Modifiers);
    Screen.PressButton(Button);
    Idle();
  }
  void Release(int Button) {
    Screen.ReleaseButton(Button);
    Screen.SetModifiers(0);
    Idle();
  }
  void ClickOn(const TControl& Control, int Button = 1, TShiftState Modifiers = 0) {
    MoveTo(Control.GetLeft() + Control.GetWidth() / 2, Control.GetTop() + Control.GetHeight() / 2);
    Press(Button, Modifiers);
    Release(Button);
  }
  // The second press carries the double-click flag. The pointer does not move between the presses,
  // and the first click is a complete one with its own release and idle call, as a window system
  // delivers it.
  void DoubleClickOn(const TControl& Control) {
    MoveTo(Control.GetLeft() + Control.GetWidth() / 2, Control.GetTop() + Control.GetHeight() / 2);
    Press(1);
    Release(1);
    Screen.PressButton(1, true);
    Idle();
    Release(1);
  }
  void Key(std::uint16_t Key, char32_t Character = 0) {
    Screen.KeyDown(Key, Character);
    Screen.KeyUp(Key);
    Idle();
  }
  // Letters and digits have virtual key codes equal to their upper-case ASCII, so 'k' is sent as
  // key 'K' with the character 'k'. Dots, spaces and minus signs share one key code, and only the
  // character tells them apart.
  void Type(const std::string& Text) {
    for (char c : Text) {
      const auto u = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
      Key(std::isalnum(u) ? u : 0xBE, static_cast<char32_t>(c));  // punctuation: any key of its own
    }
  }
  // Matches the caption with its accelerator mark, so callers pass "&Peak*" and not "Peak*". Gives
  // null when no item has that caption.
  TMenuItem* MenuItem(const char* Caption) {
    TMenuItem* items = Form->PopupFilter()->GetItems();
    for (int i = 0; i < items->Count(); ++i)
      if (items->GetItem(i)->GetCaption() == Caption) return items->GetItem(i);
    return nullptr;
  }
  std::vector<std::string> CheckedItems() {
    std::vector<std::string> checked;
    TMenuItem* items = Form->PopupFilter()->GetItems();
    for (int i = 0; i < items->Count(); ++i)
      if (items->GetItem(i)->GetChecked()) checked.push_back(items->GetItem(i)->GetCaption());
    return checked;
  }

  // No user's remembered size and no system scale unless a test sets them.
  test::TPrivateConfig Config;
  // Every window system the factory makes draws on this one screen. It outlives the effect, so a
  // test can look at the windows left after closing, or open a second instance on it.
  THeadlessScreen Screen;
  std::uintptr_t Host = 0;
  // Null means that the test has closed the effect itself and TearDown has nothing to close.
  PVSTEffect Effect = nullptr;
  TQuennetEqualizerDataModule* Module = nullptr;
  TFmQuennetEqualizer* Form = nullptr;
  std::vector<TAutomation> Automation;
  std::vector<std::string> Gestures;
};

// The same gestures with the host that takes them from its process call.
class EqEditorGestures : public EqEditor, public ::testing::WithParamInterface<bool> {
 protected:
  // The vendor text has to be in place before the base class creates and opens the effect, so that
  // the answer is the same whenever the plug-in asks. Turning the mains on puts the effect in the
  // running state that the process calls need.
  void SetUp() override {
    if (GetParam()) gVendor = "Linux Audio Systems";
    EqEditor::SetUp();
    Dispatch(effMainsChanged, 0, 1);
  }
  bool Queued() const { return GetParam(); }
  // One block of 64 samples in one channel. The signal does not matter to the gesture tests; the
  // call itself is what hands queued gestures to the host.
  void Process() {
    std::vector<float> in(64, 0.1f), out(64);
    float* ins[] = {in.data()};
    float* outs[] = {out.data()};
    Effect->Process32Replacing(Effect, ins, outs, 64);
  }
  // What the host has received once a process call has run.
  std::vector<std::string> Received() {
    // On the queued route nothing may have arrived before the block runs, so that is checked
    // first. Afterwards the list is swapped out, which leaves Gestures empty and makes each call
    // return only what is new since the last one.
    if (Queued()) {
      EXPECT_TRUE(Gestures.empty()) << "nothing from the editor's thread";
      Process();
    }
    std::vector<std::string> seen;
    seen.swap(Gestures);
    return seen;
  }
};

// "B4 A4 ... E4": one gesture on Index with at least one value.
::testing::AssertionResult OneGesture(const std::vector<std::string>& Seen, int Index) {
  // "B4 A4 A4 E4" passes. "B4 E4" fails for having no value, and "B4 A4 E4 B4 A4 E4" fails at its
  // inner "E4", so two gestures never pass for one.
  const std::string i = std::to_string(Index);
  std::string text;
  for (const std::string& s : Seen) text += s + " ";
  if (Seen.size() < 3 || Seen.front() != "B" + i || Seen.back() != "E" + i)
    return ::testing::AssertionFailure() << "expected one gesture on " << Index << ", saw " << text;
  for (std::size_t k = 1; k + 1 < Seen.size(); ++k)
    if (Seen[k] != "A" + i) return ::testing::AssertionFailure() << "saw " << text;
  return ::testing::AssertionSuccess();
}

TEST_F(EqEditor, OpensOnTheProgramWithItsSizeFramesAndLabels) {
  // Parameter 0 is the input gain and 26 the output gain. Band b has five between them: enable at
  // 5b-4, frequency at 5b-3, bandwidth at 5b-2, gain at 5b-1 and type at 5b. Band 2 therefore has
  // 6 to 10. All bands are switched off so that the curve checked below comes from band 2 alone.
  for (int band = 1; band <= 5; ++band) Set(5 * band - 4, 0.0f);
  // Drops the five writes just made, so the six that follow are the whole count expected after
  // opening. Any control that wrote its value back while being filled would raise it.
  Automation.clear();
  Set(0, -3.0f);
  Set(6, 1.0f);    // band 2 on
  Set(7, 250.0f);  // at 250 Hz
  Set(9, 6.0f);    // +6 dB
  Set(10, 5.0f);   // a peak
  Set(26, 2.0f);
  ERect* rect = nullptr;
  // A host sizes its window from this answer before it opens the editor, so the size must not
  // depend on a form being there.
  for (bool open : {false, true}) {  // the same size before opening as after
    if (open) OpenEditor();
    ASSERT_EQ(Dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->Top, 0);
    EXPECT_EQ(rect->Left, 0);
    EXPECT_EQ(rect->Bottom, 357);
    EXPECT_EQ(rect->Right, 854);
  }

  EXPECT_EQ(Form->SwitchEnabled(2)->GetGlyphIndex(), 1);
  EXPECT_EQ(Form->SwitchEnabled(1)->GetGlyphIndex(), 0);
  EXPECT_EQ(Form->LbTypeValue(2)->GetCaption(), "Peak");
  // The 230 in the formula below is 250 Hz less the range's lower end of 20 Hz, over a range of
  // 19980 Hz. The power turns that into about 0.353 of the dial's sweep, which is frame 22.
  EXPECT_EQ(Form->DialFreq(2)->GetValue(), 250.0f);
  // (230 / 19980) ^ (2 ^ -2.1) of 63 frames.
  EXPECT_EQ(Form->DialFreq(2)->GetGlyphIndex(), 22);
  EXPECT_EQ(Form->DialInput()->GetValue(), -3.0f);
  EXPECT_EQ(Form->DialOutput()->GetValue(), 2.0f);
  // At the peak's centre the curve shows the full band gain. 5000 Hz is more than four octaves
  // higher, where the peak has faded to nearly nothing.
  EXPECT_NEAR(Form->GetFilterGain(nullptr, 250.0f), 6.0f, 0.01f);
  EXPECT_NEAR(Form->GetFilterGain(nullptr, 5000.0f), 0.0f, 0.05f);
  EXPECT_EQ(Automation.size(), 6u) << "the writes above only";
  EXPECT_FALSE(Form->LbValueDisplay()->GetVisible());
}

TEST_F(EqEditor, HoverLabelShowsTheValueUnderTheDial) {
  Set(2, 1000.0f);
  Set(14, -3.0f);
  OpenEditor();
  TGuiLabel* label = Form->LbValueDisplay();
  // Band 1's dials start at x = 98, so this is 20 pixels in. The label is wider than the dial and
  // begins 10 pixels to its left, at 88.
  MoveTo(118, 80);  // DialFreq1
  EXPECT_TRUE(label->GetVisible());
  EXPECT_EQ(label->GetLeft(), 88);
  EXPECT_EQ(label->GetTop(), 107);
  EXPECT_EQ(label->GetCaption(), "1 kHz");
  MoveTo(278, 255);  // DialGain3
  EXPECT_TRUE(label->GetVisible());
  EXPECT_EQ(label->GetLeft(), 248);
  EXPECT_EQ(label->GetTop(), 278);
  EXPECT_EQ(label->GetCaption(), "-3 dB");
  // A spot between the controls: leaving the dial is enough to hide the label.
  MoveTo(200, 200);
  EXPECT_FALSE(label->GetVisible());
}

TEST_F(EqEditor, InversionOnReleaseAndByTheXKey) {
  Set(14, 4.5f);
  Set(9, 6.0f);
  OpenEditor();
  // The button acts on release, so the press alone must leave the gain at 4.5. The pointer goes 11
  // pixels in from the corner so that both events fall on the button.
  TGuiStitchedButton* button = Form->BtInvertGain(3);
  MoveTo(button->GetLeft() + 11, button->GetTop() + 11);
  Press(1);
  EXPECT_EQ(Get(14), 4.5f);
  Release(1);
  EXPECT_EQ(Get(14), -4.5f);
  EXPECT_EQ(Form->DialGain(3)->GetValue(), -4.5f);

  ClickOn(*Form->DialFreq(2));  // the focus
  EXPECT_EQ(Get(9), 6.0f);
  // The host passes the character in the index argument. Upper-case 'X' must do nothing; only
  // lower-case 'x' inverts the gain of the band whose dial has the focus, here band 2 through its
  // frequency dial.
  Dispatch(effEditKeyDown, 'X', 0, nullptr, 0);
  Dispatch(effEditKeyUp, 'X', 0, nullptr, 0);
  EXPECT_EQ(Get(9), 6.0f);
  Dispatch(effEditKeyDown, 'x', 0, nullptr, 0);
  Dispatch(effEditKeyUp, 'x', 0, nullptr, 0);
  EXPECT_EQ(Get(9), -6.0f);
  EXPECT_EQ(Form->DialGain(2)->GetValue(), -6.0f);
  ASSERT_FALSE(Automation.empty());
  EXPECT_EQ(Automation.back().Index, 9);
  // The host is told the normalised value: (-6 + 15) / 30 = 0.3.
  EXPECT_FLOAT_EQ(Automation.back().Value, (-6.0f + 15.0f) / 30.0f);
}

TEST_F(EqEditor, TypeMenuMarksTheTypeAndWritesTheChoice) {
  // Types 14 and 0 both read "Bypass" on the label, but only 0 has a menu item to mark. With 14
  // the menu opens with nothing checked.
  Set(5, 14.0f);
  Set(10, 0.0f);
  OpenEditor();
  EXPECT_EQ(Form->LbTypeValue(1)->GetCaption(), "Bypass");
  ClickOn(*Form->LbTypeValue(1));
  EXPECT_TRUE(Form->PopupFilter()->IsShowing());
  EXPECT_TRUE(CheckedItems().empty());
  Form->PopupFilter()->CloseMenu();
  Idle();

  ClickOn(*Form->LbTypeValue(2));
  EXPECT_EQ(CheckedItems(), std::vector<std::string>{"B&ypass"});
  Form->PopupFilter()->CloseMenu();
  Idle();

  ClickOn(*Form->LbTypeValue(4));
  ASSERT_TRUE(Form->PopupFilter()->IsShowing());
  // One menu serves all five bands, so the choice must go to the band whose label opened it: band
  // 4, parameter 20. "Peak*" is type 6, next to the plain "Peak" at 5.
  Form->PopupFilter()->Choose(MenuItem("&Peak*"));
  Idle();
  EXPECT_EQ(Get(20), 6.0f);
  EXPECT_EQ(Form->LbTypeValue(4)->GetCaption(), "Peak*");
  // A context click on a label shows nothing.
  ClickOn(*Form->LbTypeValue(3), 3);
  EXPECT_FALSE(Form->PopupFilter()->IsShowing());
}

TEST_F(EqEditor, CtrlRightClickRestoresDefaults) {
  Set(2, 1000.0f);
  Set(3, 2.0f);
  Set(4, 5.0f);
  Set(0, 3.0f);
  Set(26, -3.0f);
  OpenEditor();
  struct TCase {
    TGuiStitchedDial* Dial;
    int Parameter;
    float Default;
  };
  // Each parameter was first moved off its default, so the first click has something to restore.
  // The second click finds the default already there and must not trouble the host with a write
  // that changes nothing.
  for (const TCase& c :
       {TCase{Form->DialFreq(1), 2, 20.0f}, TCase{Form->DialBW(1), 3, 0.1f}, TCase{Form->DialGain(1), 4, 0.0f},
        TCase{Form->DialInput(), 0, 0.0f}, TCase{Form->DialOutput(), 26, 0.0f}}) {
    ClickOn(*c.Dial, 3, ssCtrl);
    EXPECT_FLOAT_EQ(Get(c.Parameter), c.Default) << c.Parameter;
    const std::size_t writes = Automation.size();
    ClickOn(*c.Dial, 3, ssCtrl);
    EXPECT_EQ(Automation.size(), writes) << "nothing written at the default " << c.Parameter;
  }
}

TEST_F(EqEditor, DragAndWheelWriteTheGain) {
  OpenEditor();
  TGuiStitchedDial* dial = Form->DialGain(1);
  MoveTo(dial->GetLeft() + 20, dial->GetTop() + 20);
  Press(1);
  MoveTo(dial->GetLeft() + 20, dial->GetTop() - 20);
  Release(1);
  EXPECT_GT(Get(4), 0.0f);
  EXPECT_EQ(dial->GetValue(), Get(4));
  const float dragged = Get(4);
  // The drag ended above the dial. The wheel acts on the control under the pointer, so the pointer
  // goes back first. -120 is one notch downwards.
  MoveTo(dial->GetLeft() + 20, dial->GetTop() + 20);
  Screen.Wheel(-120);
  Idle();
  EXPECT_LT(Get(4), dragged);
  EXPECT_EQ(Form->LbValueDisplay()->GetCaption(), Module->GetParameterDisplayText(4) + " dB");
}

TEST_F(EqEditor, ShiftDragMovesATenthAsFar) {
  OpenEditor();
  TGuiStitchedDial* dial = Form->DialGain(1);
  const int x = dial->GetLeft() + 20, y = dial->GetTop() + 20;
  float moved[2];
  for (int fine = 0; fine < 2; ++fine) {
    // Both runs start from 0 dB, so the distances can be compared: 40 / 400 * 30 = 3 dB plain, and
    // 0.3 dB with Shift held.
    Set(4, 0.0f);
    Idle();
    MoveTo(x, y);
    Press(1, fine ? ssShift : 0);
    Screen.SetModifiers(fine ? ssShift : 0);
    MoveTo(x, y - 40);
    Release(1);
    moved[fine] = Get(4);
  }
  EXPECT_NEAR(moved[0], 3.0f, 1e-4f) << "40 of 400 pixels over 30 dB";
  EXPECT_NEAR(moved[1], moved[0] / 10, 1e-4f);
}

TEST_F(EqEditor, DraggedDialShowsItsValueWhereverThePointerGoes) {
  Set(3, 1.0f);
  OpenEditor();
  TGuiLabel* label = Form->LbValueDisplay();
  struct TCase {
    TGuiStitchedDial* Dial;
    int Parameter, LabelTop;
  };
  // One dial from each row and the output dial, because each row has its own height for the label.
  // The left edge follows the dial by the same 10 pixels everywhere.
  for (const TCase& c : {TCase{Form->DialBW(1), 3, 193}, TCase{Form->DialFreq(2), 7, 107},
                         TCase{Form->DialGain(3), 14, 278}, TCase{Form->DialOutput(), 26, 253}}) {
    const int x = c.Dial->GetLeft() + 20, y = c.Dial->GetTop() + 20;
    MoveTo(x, y);
    Press(1);
    // The dial is 40 pixels wide, so 60 to the right of its middle is well outside. Going 30 up
    // changes the value as well, so the caption compared below must be the new one and not the one
    // from before the drag.
    MoveTo(x + 60, y - 30);  // off the dial, still dragging
    ASSERT_TRUE(label->GetVisible()) << c.Parameter;
    EXPECT_EQ(label->GetLeft(), c.Dial->GetLeft() - 10);
    EXPECT_EQ(label->GetTop(), c.LabelTop);
    const std::string units = Module->GetParameterLabelText(c.Parameter);
    EXPECT_EQ(label->GetCaption(), Module->GetParameterDisplayText(c.Parameter) + " " + units) << c.Parameter;
    Release(1);
    EXPECT_FALSE(label->GetVisible()) << "released away from the dial";
  }
  // Automation of another parameter leaves a shown value alone.
  MoveTo(Form->DialGain(2)->GetLeft() + 20, Form->DialGain(2)->GetTop() + 20);
  // The pointer rests on band 2's gain, parameter 9, while its frequency, parameter 7, changes.
  // Only a change of the parameter on show may redraw the label.
  const std::string shown = label->GetCaption();
  Set(7, 5000.0f);
  Idle();
  EXPECT_EQ(label->GetCaption(), shown);
}

TEST_F(EqEditor, ValueEntryTakesTypedValuesHeldToTheRange) {
  struct TCase {
    int Band;
    char Dial;  // f, b, g
    const char* Text;
    int Parameter;
    float Expected;
  };
  // Covers bare numbers, a "k" suffix and units with or without a prefix. The last row tests the
  // limits: 40 dB is held to 15, and 5 Hz is raised to 20.
  const TCase cases[] = {
      {1, 'f', "2.5k", 2, 2500.0f}, {2, 'f', "2500 Hz", 7, 2500.0f}, {3, 'f', "1.2 kHz", 12, 1200.0f},
      {1, 'g', "-3", 4, -3.0f},     {2, 'g', "-3 dB", 9, -3.0f},     {4, 'b', "0.7", 18, 0.7f},
      {3, 'g', "40 dB", 14, 15.0f}, {5, 'f', "5", 22, 20.0f},
  };
  OpenEditor();
  for (const TCase& c : cases) {
    TGuiStitchedDial* dial = c.Dial == 'f'   ? Form->DialFreq(c.Band)
                             : c.Dial == 'b' ? Form->DialBW(c.Band)
                                             : Form->DialGain(c.Band);
    DoubleClickOn(*dial);
    ASSERT_TRUE(Form->ValueEntry()->IsOpen()) << c.Text;
    // The double-click that opened the entry also pressed the dial, so anything recorded by it is
    // dropped. What remains must be the single gesture of the typed value.
    Gestures.clear();
    Type(c.Text);
    Key(VK_RETURN, U'\r');
    EXPECT_FALSE(Form->ValueEntry()->IsOpen());
    EXPECT_NEAR(Get(c.Parameter), c.Expected, 1e-4f) << c.Text;
    EXPECT_TRUE(OneGesture(Gestures, c.Parameter)) << c.Text;
    EXPECT_EQ(dial->GetValue(), Get(c.Parameter));
  }
}

TEST_F(EqEditor, ValueEntryOpensOnTheValueAndCancels) {
  Set(14, -3.0f);
  OpenEditor();
  TGuiStitchedDial* dial = Form->DialGain(3);
  TGuiValueEntry* entry = Form->ValueEntry();
  // Opens the entry and leaves "12" typed in it, so that each way of closing below has an
  // uncommitted value to lose. The "7" replaces the selected "-3 dB", the backspace empties the
  // field, and "12" then stands alone.
  auto open = [&] {
    DoubleClickOn(*dial);
    ASSERT_TRUE(entry->IsOpen());
    EXPECT_EQ(entry->GetText(), "-3 dB");
    EXPECT_EQ(entry->GetLeft(), dial->GetLeft() - 8);
    EXPECT_EQ(entry->GetTop(), dial->GetTop() + 12);
    Type("7");
    Key(VK_BACK);
    Type("12");
    EXPECT_EQ(entry->GetText(), "12") << "the first key replaces the selected text";
  };
  Automation.clear();
  open();
  Key(VK_ESCAPE);
  EXPECT_FALSE(entry->IsOpen());
  open();
  MoveTo(700, 20);  // the logo
  Press(1);
  Release(1);
  EXPECT_FALSE(entry->IsOpen()) << "a click elsewhere";
  open();
  ClickOn(*Form->DialFreq(1));
  EXPECT_FALSE(entry->IsOpen()) << "another control takes the focus";
  open();
  // The text is now "12dB". Four backspaces empty it, and "abc" is left for Return, which closes
  // the entry without a write because it holds no number.
  Type("dB");
  Key(VK_BACK);
  Key(VK_BACK);
  Key(VK_BACK);
  Key(VK_BACK);
  Type("abc");
  Key(VK_RETURN, U'\r');
  EXPECT_FALSE(entry->IsOpen()) << "no number";
  // Covers all four ways out together: Escape, a click on the panel, the focus going to another
  // control, and Return on text that is no number.
  EXPECT_TRUE(Automation.empty());
  EXPECT_EQ(Get(14), -3.0f);
  // The dial has the keys again.
  ClickOn(*dial);
  // Shows that the closed entry no longer takes the keys: the character reaches the dial and turns
  // -3 dB into 3 dB.
  Dispatch(effEditKeyDown, 'x', 0, nullptr, 0);
  Dispatch(effEditKeyUp, 'x', 0, nullptr, 0);
  EXPECT_EQ(Get(14), 3.0f);
}

// A (drawn at a larger scale) box-resampled to B's size against B: the mean
// absolute difference per channel. Each pixel of B is the mean of the part of
// A it covers, A's pixels weighed by how much of them lies in it.
double ResampledDifference(const TGuiPixelMapMemory& A, const TGuiPixelMapMemory& B) {
  // How many of A's pixels lie along one of B's. For 1068 columns against 854 this is about 1.25,
  // so B's pixel 0 takes all of A's column 0 and a quarter of column 1.
  const double sx = static_cast<double>(A.Width()) / B.Width(), sy = static_cast<double>(A.Height()) / B.Height();
  // Pixel u's share of the span i covers at ratio s.
  auto weight = [](int U, int I, double S) {
    // The length of the overlap between pixel U, from U to U + 1, and the span from I * S to (I +
    // 1) * S. The outer max gives 0 when they do not touch.
    return std::max(0.0, std::min(U + 1.0, (I + 1) * S) - std::max(U * 1.0, I * S));
  };
  double sum = 0;
  for (int y = 0; y < B.Height(); ++y) {
    // The upper bound is rounded up to take in a partly covered last row, then held to A's height
    // so that rounding in the product cannot step past the last row.
    const int v0 = static_cast<int>(y * sy), v1 = std::min(A.Height(), static_cast<int>(std::ceil((y + 1) * sy)));
    for (int x = 0; x < B.Width(); ++x) {
      const int u0 = static_cast<int>(x * sx), u1 = std::min(A.Width(), static_cast<int>(std::ceil((x + 1) * sx)));
      double r = 0, g = 0, b = 0, n = 0;
      for (int v = v0; v < v1; ++v)
        for (int u = u0; u < u1; ++u) {
          const double w = weight(u, x, sx) * weight(v, y, sy);
          const TPixel32 p = A.ScanLine(v)[u];
          r += w * p.R, g += w * p.G, b += w * p.B, n += w;
        }
      const TPixel32 q = B.ScanLine(y)[x];
      // n is the total weight, so r / n and the others are true means even where the edge clamp
      // cut a span short. Dividing by 3 averages the channels, which keeps the result on the 0 to
      // 255 scale.
      sum += (std::abs(r / n - q.R) + std::abs(g / n - q.G) + std::abs(b / n - q.B)) / 3;
    }
  }
  return sum / (static_cast<double>(B.Width()) * B.Height());
}

// An embedded picture, decoded.
class TDecodedPng {
 public:
  // Decodes once into rows of four bytes per pixel in blue, green, red, alpha order, which is why
  // IsWell reads red from byte 2. The buffer must be sized before DrawToBuffer fills it.
  explicit TDecodedPng(TResourceBytes Png) {
    TPortableNetworkGraphicPixel32 image;
    image.LoadFromMemory(Png.data(), Png.size());
    FWidth = image.GetWidth();
    FHeight = image.GetHeight();
    FBgra.resize(static_cast<std::size_t>(FWidth) * FHeight * 4);
    image.DrawToBuffer(FBgra.data());
  }
  int Width() const { return FWidth; }
  // Every pixel of R has the colour of the holes the opaque controls sit in.
  bool IsWell(const TRect& R) const {
    // One differing pixel is enough for false, with a tolerance of 2 per channel. An empty
    // rectangle gives true, and the bounds are not checked, so R must lie within the picture.
    for (int y = R.Top; y < R.Bottom; ++y)
      for (int x = R.Left; x < R.Right; ++x) {
        const std::uint8_t* p = &FBgra[(static_cast<std::size_t>(y) * FWidth + x) * 4];
        if (std::abs(p[2] - 52) > 2 || std::abs(p[1] - 54) > 2 || std::abs(p[0] - 58) > 2) return false;
      }
    return true;
  }

 private:
  int FWidth = 0, FHeight = 0;
  std::vector<std::uint8_t> FBgra;
};

void Copy(const TGuiPixelMapMemory& Picture, TGuiPixelMapMemory& Into) {
  Into.SetSize(Picture.Width(), Picture.Height());
  Into.Draw(Picture, 0, 0);
}

TEST(EqEditorScale, TheHostsFactorPicksTheNearestDrawnScale) {
  // A factor halfway between two scales goes to the smaller one: 1.125 gives 1.0 and 2.75 gives
  // 2.5. Factors past the ends are held to 1 and 3, so infinity gives 3, and NaN gives 1.
  const struct {
    double Factor, Scale;
  } cases[] = {{1.0, 1.0},   {1.1, 1.0},  {1.125, 1.0}, {1.2, 1.25},         {1.4, 1.5},
               {1.75, 1.75}, {2.2, 2.0},  {2.3, 2.5},   {2.75, 2.5},         {3.5, 3.0},
               {0.5, 1.0},   {-2.0, 1.0}, {0.0, 1.0},   {std::nan(""), 1.0}, {HUGE_VAL, 3.0}};
  for (const auto& c : cases) EXPECT_EQ(EditorScaleFor(c.Factor), c.Scale) << c.Factor;
  // Unlike EditorScaleFor, this does not round: a scale counts only if it is one of the drawn
  // ones.
  EXPECT_FALSE(TFmQuennetEqualizer::SupportedScale(1.1));
  EXPECT_TRUE(TFmQuennetEqualizer::SupportedScale(2.5));
}

TEST_F(EqEditor, AtEveryScaleTheSameLayoutOnWholePixels) {
  Set(7, 250.0f);
  Set(9, 6.0f);
  Set(6, 1.0f);
  OpenEditor();
  Form->PaintNow();
  TGuiPixelMapMemory one, shifted;
  Copy(Form->GetPicture(), one);
  Copy(one, shifted);
  // The reference drawn over itself two pixels to the right. How far it differs from a scaled
  // picture tells how much a small misplacement costs, which gives the comparison below a
  // yardstick from the picture itself.
  shifted.Draw(one, 2, 0);
  Dispatch(effEditClose);
  // The index is right but the value is not the one that marks a content scale, so the effect must
  // answer 0 and ignore the factor of 2.
  EXPECT_EQ(Dispatch(effVendorSpecific, kVendorContentScaleIndex, 0, nullptr, 2.0f), 0) << "another message";

  for (const double scale : kQuennetEqualizerScales) {
    if (scale == 1.0) continue;
    SCOPED_TRACE(scale);
    // Positions and sizes are rounded separately, halves upwards. At 1.5 the meter switch's left
    // edge 531 becomes 797 and its width 23 becomes 35, so it ends at 832, where scaling 554
    // directly would give 831. The expected rectangles must be built the same way.
    auto px = [scale](int Length) { return ScaledPixels(Length, scale); };
    const int width = px(854), height = px(357);
    Host = Screen.CreateHostWindow(kHostLeft, kHostTop, width, height);
    // The factor comes before the size is asked.
    EXPECT_EQ(Dispatch(effVendorSpecific, kVendorContentScaleIndex, kVendorContentScaleValue, nullptr,
                       static_cast<float>(scale)),
              1);
    ERect* rect = nullptr;
    ASSERT_EQ(Dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->Right, width);
    EXPECT_EQ(rect->Bottom, height);
    OpenEditor();
    ASSERT_EQ(Form->Scale(), scale);
    EXPECT_EQ(Form->GetClientWidth(), width);
    EXPECT_EQ(Form->GetClientHeight(), height);
    ASSERT_NE(Screen.Window(Form->WindowHandle()), nullptr);
    EXPECT_EQ(Screen.Window(Form->WindowHandle())->Bounds(), (TRect{0, 0, width, height})) << "the child window";

    // Every stitched control on its pixels by the one rule, its frame as large as it.
    const TDecodedPng background(QuennetEqualizerPng("Background", scale));
    ASSERT_EQ(background.Width(), width);
    for (int b = 1; b <= 5; ++b) {
      const TGuiStitchedDial* dial = Form->DialGain(b);
      const int left = 18 + 80 * b;
      EXPECT_EQ(dial->GetBoundsRect(), (TRect{px(left), px(235), px(left) + px(40), px(235) + px(40)}));
      // The opaque switches and buttons cover their holes in the panel to the
      // pixel: no hole's colour around them, none of the chamfer under them.
      for (const TControl* c : {static_cast<const TControl*>(Form->SwitchEnabled(b)),
                                static_cast<const TControl*>(Form->BtInvertGain(b))}) {
        // The rectangle itself must be all hole, and each one-pixel strip along its four sides
        // must hold at least one pixel of another colour. Together these catch a control that is
        // too small, too large or a pixel aside.
        const TRect r = c->GetBoundsRect();
        EXPECT_TRUE(background.IsWell(r)) << c->GetName();
        EXPECT_FALSE(background.IsWell({r.Left - 1, r.Top, r.Left, r.Bottom})) << c->GetName();
        EXPECT_FALSE(background.IsWell({r.Right, r.Top, r.Right + 1, r.Bottom})) << c->GetName();
        EXPECT_FALSE(background.IsWell({r.Left, r.Top - 1, r.Right, r.Top})) << c->GetName();
        EXPECT_FALSE(background.IsWell({r.Left, r.Bottom, r.Right, r.Bottom + 1})) << c->GetName();
      }
    }
    const TRect meterSwitch = Form->Switch()->GetBoundsRect();
    EXPECT_EQ(meterSwitch, (TRect{px(531), px(208), px(531) + px(23), px(208) + px(57)}));
    EXPECT_TRUE(background.IsWell(meterSwitch));
    EXPECT_FALSE(background.IsWell({meterSwitch.Right, meterSwitch.Top, meterSwitch.Right + 1, meterSwitch.Bottom}));
    // Walks the form's components rather than a fixed list, so a stitched control added later is
    // checked too. A frame of another size than its control would point to artwork of the wrong
    // scale.
    for (int i = 0; i < Form->ComponentCount(); ++i) {
      if (const auto* c = dynamic_cast<const TGuiCustomStitchedControl*>(Form->Components(i))) {
        EXPECT_EQ(c->GetStitchedItem()->GlyphSize(), (TPoint{c->GetWidth(), c->GetHeight()})) << c->GetName();
      }
    }
    EXPECT_EQ(Form->LbTypeValue(1)->GetFont().Height(), -px(11));
    Form->PaintNow();
    ASSERT_EQ(Form->GetPicture().Width(), width);
    // The same layout: nearer to 1x than 1x is to itself two pixels aside.
    const double difference = ResampledDifference(Form->GetPicture(), one);
    EXPECT_LT(difference, 5.5);
    // An absolute limit alone could pass a layout that is slightly aside. Being clearly closer to
    // the true reference than to the shifted one rules that out.
    EXPECT_LT(difference, 0.65 * ResampledDifference(Form->GetPicture(), shifted));

    // Hit areas and drags follow: 40 pixels of 1x up are 3 dB.
    const TGuiStitchedDial* dial = Form->DialGain(2);
    // The gain starts at 6 dB, and a drag of 40 unscaled pixels adds 3 dB at every scale. Were the
    // distance counted in screen pixels, a 2x editor would move by 6 dB instead.
    const int x = dial->GetLeft() + px(20), y = dial->GetTop() + px(20);
    MoveTo(x, y);
    Press(1);
    MoveTo(x, y - px(40));
    Release(1);
    EXPECT_NEAR(Get(9), 9.0f, 0.05f);
    DoubleClickOn(*dial);
    ASSERT_TRUE(Form->ValueEntry()->IsOpen());
    EXPECT_EQ(Form->ValueEntry()->GetBoundsRect(),
              (TRect{dial->GetLeft() - px(8), dial->GetTop() + px(12), dial->GetLeft() - px(8) + px(56),
                     dial->GetTop() + px(12) + px(16)}));
    EXPECT_EQ(Form->ValueEntry()->GetFont().Height(), -px(11));
    // Besides testing the entry at this scale, this puts the gain back to 6 dB. The next round
    // compares its picture with a reference drawn at 6 dB and expects its drag to end at 9.
    Type("6");
    Key(VK_RETURN, U'\r');
    EXPECT_EQ(Get(9), 6.0f);
    Dispatch(effEditClose);
  }

  // A change while open: the form anew in the same window at the new size, the host asked to follow.
  OpenEditor();
  // The last factor sent still holds after the editor has been closed and opened again.
  ASSERT_EQ(Form->Scale(), 3.0);
  // A value differing from the one the form was opened with, so the check after the change shows
  // that the new form takes its values from the parameters.
  Set(9, -2.0f);
  std::vector<std::pair<int, int>> sizes;
  // The vector is local and TearDown does not clear this pointer, so a test that sets it must null
  // it again before the vector goes out of scope.
  gSizeWindow = &sizes;
  EXPECT_EQ(Dispatch(effVendorSpecific, kVendorContentScaleIndex, kVendorContentScaleValue, nullptr, 1.5f), 1);
  gSizeWindow = nullptr;
  // The change of scale replaced the form, so the old pointer must not be used again. 854 * 1.5 is
  // 1281, and 357 * 1.5 = 535.5 rounds up to 536.
  Form = dynamic_cast<TFmQuennetEqualizer*>(Module->GetEditorForm());
  ASSERT_NE(Form, nullptr);
  EXPECT_EQ(Form->Scale(), 1.5);
  EXPECT_EQ(Form->GetParentWindow(), Host);
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{1281, 536}}));
  ERect* rect = nullptr;
  ASSERT_EQ(Dispatch(effEditGetRect, 0, 0, &rect), 1);
  EXPECT_EQ(rect->Right, 1281);
  Idle();
  EXPECT_EQ(Form->DialGain(2)->GetValue(), -2.0f);
  // Counts the live windows inside the host's. Exactly one means that the old form's window went
  // away with it and the new one took its place at the new size.
  int children = 0;
  for (const THeadlessWindow* window : Screen.Windows())
    if (!window->IsDestroyed() && window->Parent() == Host) {
      ++children;
      EXPECT_EQ(window->Bounds(), (TRect{0, 0, 1281, 536}));
    }
  EXPECT_EQ(children, 1);
}

TEST_F(EqEditor, SizeMenuOnThePanelIsRememberedForTheUser) {
  OpenEditor();
  MoveTo(700, 20);  // the logo
  Press(3);
  Release(3);
  TPopupMenu* menu = Form->PopupSize();
  ASSERT_TRUE(menu->IsShowing());
  TMenuItem* items = menu->GetItems();
  std::vector<std::string> captions;
  for (int i = 0; i < items->Count(); ++i) captions.push_back(items->GetItem(i)->GetCaption());
  EXPECT_EQ(captions, (std::vector<std::string>{"Size: 100%", "Size: 125%", "Size: 150%", "Size: 175%", "Size: 200%",
                                                "Size: 250%", "Size: 300%"}));
  EXPECT_TRUE(items->GetItem(0)->GetChecked());
  // Kept for the comparison at 2x. It has to be read now, as the menu belongs to the form that the
  // next choice replaces.
  const TRect item150 = menu->ItemRect(2);
  std::vector<std::pair<int, int>> sizes;
  gSizeWindow = &sizes;
  menu->Choose(items->GetItem(4));
  // The choice takes effect by this idle call, after which the form is another object and has to
  // be fetched again.
  Idle();
  Form = dynamic_cast<TFmQuennetEqualizer*>(Module->GetEditorForm());
  ASSERT_NE(Form, nullptr);
  EXPECT_EQ(Form->Scale(), 2);
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{1708, 714}}));
  // Reads only the file's first line, which is enough because the size is the only setting in this
  // private folder.
  auto remembered = [this] {
    std::ifstream file(Config.EditorSettings());
    std::string line;
    std::getline(file, line);
    return line;
  };
  EXPECT_EQ(remembered(), "scale=200");

  // At 2x the menu is drawn at 2x, and the pointer chooses in its pixels.
  MoveTo(1400, 40);
  Press(3);
  Release(3);
  menu = Form->PopupSize();
  ASSERT_TRUE(menu->IsShowing());
  EXPECT_EQ(menu->GetScale(), 2.0);
  const TRect doubled = menu->ItemRect(2);
  EXPECT_EQ(doubled, (TRect{2 * item150.Left, 2 * item150.Top, 2 * item150.Right, 2 * item150.Bottom}));
  const TPoint at = menu->GetPopupPoint();
  // Four pixels inside the third row's lower left corner, at doubled size. If the menu measured
  // its rows at 1x, this point would lie past the third row and the highlight would not be 2.
  Screen.MovePointer(at.X + doubled.Left + 4, at.Y + doubled.Bottom - 4);
  Idle();
  EXPECT_EQ(menu->GetHighlighted(), 2);
  Screen.PressButton(1);
  Screen.ReleaseButton(1);
  Idle();
  Idle();
  gSizeWindow = nullptr;
  Form = dynamic_cast<TFmQuennetEqualizer*>(Module->GetEditorForm());
  ASSERT_NE(Form, nullptr);
  EXPECT_EQ(Form->Scale(), 1.5);
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{1708, 714}, {1281, 536}}));
  EXPECT_EQ(remembered(), "scale=150");

  // The next instance opens at the remembered size; the host's factor still wins.
  Dispatch(effClose);
  // A second instance shares nothing with the first but the settings file, so its size of 1281 by
  // 536 can only come from the remembered 150%. The host's factor of 1.0 then brings it back to
  // 854.
  Effect = CreateSorvelLiteEffect(HostCallback, 1);
  Module = dynamic_cast<TQuennetEqualizerDataModule*>(TBasicVSTModule::FromEffect(Effect));
  Dispatch(effOpen);
  ERect* rect = nullptr;
  ASSERT_EQ(Dispatch(effEditGetRect, 0, 0, &rect), 1);
  EXPECT_EQ(rect->Right, 1281);
  EXPECT_EQ(rect->Bottom, 536);
  Dispatch(effVendorSpecific, kVendorContentScaleIndex, kVendorContentScaleValue, nullptr, 1.0f);
  ASSERT_EQ(Dispatch(effEditGetRect, 0, 0, &rect), 1);
  EXPECT_EQ(rect->Right, 854);
}

// A desk whose resource database says Xft.dpi.
class TDpiWindowSystem : public THeadlessWindowSystem {
 public:
  TDpiWindowSystem(THeadlessScreen& Screen, double Factor) : THeadlessWindowSystem(Screen), FFactor(Factor) {}
  // Only the desktop's factor is replaced; windows and input still go to the shared headless
  // screen.
  double GetContentScale() const override { return FFactor; }

 private:
  double FFactor;
};

TEST_F(EqEditor, WithoutTheHostsFactorTheUsersThenTheSystemsNearestScale) {
  // The order of precedence is the remembered size, then GDK_SCALE, then the desktop's factor. In
  // the seventh row 175% beats both others and gives 1495 by 625. Values between or beyond the
  // drawn scales go to the nearest one: 1.4 to 1.5, 4 to 3 and 260% to 250%.
  const struct {
    const char* File;  // the remembered size, nullptr for none
    const char* GdkScale;
    double Desktop;  // Xft.dpi / 96
    int Width, Height;
  } cases[] = {{nullptr, nullptr, 1.0, 854, 357},         {nullptr, nullptr, 1.25, 1068, 446},
               {nullptr, nullptr, 144 / 96.0, 1281, 536}, {nullptr, nullptr, 1.4, 1281, 536},
               {nullptr, "2", 1.25, 1708, 714},           {nullptr, "4", 1.0, 2562, 1071},
               {"scale=175\n", "2", 1.25, 1495, 625},     {"scale=260\n", nullptr, 1.0, 2135, 893}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Width);
    Dispatch(effClose);
    // Each row starts without a settings file, so a size remembered by an earlier row cannot
    // decide a later one.
    std::filesystem::remove_all(Config.Folder());
    if (c.File) {
      std::filesystem::create_directories(Config.Folder() + "/sorvel-lite");
      std::ofstream(Config.EditorSettings()) << c.File;
    }
    if (c.GdkScale)
      ::setenv("GDK_SCALE", c.GdkScale, 1);
    else
      ::unsetenv("GDK_SCALE");
    // The new factory must be set before the effect is created. It holds a reference to this row
    // of the table, so it is replaced in the next round and once more after the loop, before
    // TearDown runs.
    SetWindowSystemFactory([this, &c] { return std::make_unique<TDpiWindowSystem>(Screen, c.Desktop); });
    Effect = CreateSorvelLiteEffect(HostCallback, 1);
    Module = dynamic_cast<TQuennetEqualizerDataModule*>(TBasicVSTModule::FromEffect(Effect));
    Dispatch(effOpen);
    ERect* rect = nullptr;
    ASSERT_EQ(Dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->Right, c.Width);
    EXPECT_EQ(rect->Bottom, c.Height);
  }
  ::unsetenv("GDK_SCALE");
  SetWindowSystemFactory([this] { return std::make_unique<THeadlessWindowSystem>(Screen); });
}

// Windows' DPI per window: the editor follows its window's scale, at opening
// and on a move to another monitor, unless the host or the user chose one.
TEST_F(EqEditor, FollowsItsWindowsScaleUnlessTheHostOrTheUserChose) {
  std::vector<std::pair<int, int>> sizes;
  gSizeWindow = &sizes;
  Screen.SetWindowScale(2.0);
  OpenEditor();  // its first idle call makes it anew at 2x
  Form = dynamic_cast<TFmQuennetEqualizer*>(Module->GetEditorForm());
  ASSERT_NE(Form, nullptr);
  EXPECT_EQ(Form->Scale(), 2);
  EXPECT_EQ(Screen.Window(Form->WindowHandle())->Bounds(), (TRect{0, 0, 1708, 714}));
  // Every scale differs from the one before it, so each idle call has to make the form anew and
  // ask the host for a size. With the opening at 2x that makes five requests, listed in order
  // below.
  for (const double scale : {1.0, 3.0, 1.5, 2.5}) {
    Screen.SetWindowScale(scale);
    Idle();
    Form = dynamic_cast<TFmQuennetEqualizer*>(Module->GetEditorForm());
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(Form->Scale(), scale);
  }
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{1708, 714}, {854, 357}, {2562, 1071}, {1281, 536}, {2135, 893}}));

  // The host's factor wins.
  Dispatch(effVendorSpecific, kVendorContentScaleIndex, kVendorContentScaleValue, nullptr, 1.0f);
  // The host chose 1.0, so the window's move to 3x must leave the editor as it is.
  Screen.SetWindowScale(3.0);
  Idle();
  Form = dynamic_cast<TFmQuennetEqualizer*>(Module->GetEditorForm());
  EXPECT_EQ(Form->Scale(), 1);

  // So does the user's remembered size, in a new instance.
  Dispatch(effClose);
  // A stored 100% counts as the user's choice and is not the same as having no file, so the editor
  // stays at 1x although its window is at 3x on opening and 2x afterwards. The empty list shows
  // that no other size was tried in between.
  ASSERT_TRUE(WriteEditorScalePercent(EditorSettingsPath(), 100));
  Effect = CreateSorvelLiteEffect(HostCallback, 1);
  Module = dynamic_cast<TQuennetEqualizerDataModule*>(TBasicVSTModule::FromEffect(Effect));
  Dispatch(effOpen);
  sizes.clear();
  OpenEditor();
  Screen.SetWindowScale(2.0);
  Idle();
  gSizeWindow = nullptr;
  EXPECT_EQ(dynamic_cast<TFmQuennetEqualizer*>(Module->GetEditorForm())->Scale(), 1);
  EXPECT_TRUE(sizes.empty());
}

TEST(EqEditorSettings, ScaleFileAndSystemScale) {
  const test::TPrivateConfig config;
  // The process id keeps test runs at the same time out of each other's folder.
  const std::string dir = ::testing::TempDir() + "sorvel-settings-" + std::to_string(::getpid());
  std::filesystem::remove_all(dir);
  const std::string path = dir + "/sub/editor.conf";
  EXPECT_EQ(ReadEditorScalePercent(path), std::nullopt) << "no file";
  // Line ends may be of either kind, and the setting may follow others. A value with trailing text
  // such as "2x" or below the smallest size, such as 50, counts as no setting at all and is not
  // rounded to a valid one.
  struct TCase {
    const char* Text;
    std::optional<int> Percent;
  } cases[] = {{"scale=150\n", 150},
               {"other=1\r\nscale=200\r\n", 200},
               {"scale=2x\n", std::nullopt},
               {"scale=50\n", std::nullopt},
               {"", std::nullopt}};
  std::filesystem::create_directories(dir + "/sub");
  for (const TCase& c : cases) {
    std::ofstream(path, std::ios::trunc) << c.Text;
    EXPECT_EQ(ReadEditorScalePercent(path), c.Percent) << c.Text;
  }
  std::ofstream(path, std::ios::trunc) << "theme=dark\nscale=100\n";
  ASSERT_TRUE(WriteEditorScalePercent(path, 200));
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(text.str(), "theme=dark\nscale=200\n") << "other settings kept";
  EXPECT_TRUE(WriteEditorScalePercent(dir + "/new/editor.conf", 300)) << "folders made";
  std::filesystem::remove_all(dir);

  const char* oldHome = std::getenv("HOME");
  // A copy, because the text getenv returned may no longer be valid once setenv has changed HOME.
  const std::string home = oldHome ? oldHome : "";
  ::setenv("XDG_CONFIG_HOME", "/x", 1);
  EXPECT_EQ(EditorSettingsPath(), "/x/sorvel-lite/editor.conf");
  ::setenv("XDG_CONFIG_HOME", "relative", 1);
  ::setenv("HOME", "/home/u", 1);
  // A relative XDG_CONFIG_HOME is ignored, and the path falls back to .config in the home folder.
  EXPECT_EQ(EditorSettingsPath(), "/home/u/.config/sorvel-lite/editor.conf");
  // Only whole numbers from 1 upwards count. "0" and "1.5" give no scale, which leaves the
  // decision to the next source.
  for (const auto& [value, scale] :
       {std::pair<const char*, std::optional<int>>{"2", 2}, {"1", 1}, {"0", {}}, {"1.5", {}}}) {
    ::setenv("GDK_SCALE", value, 1);
    EXPECT_EQ(EnvironmentScale(), scale) << value;
  }
  if (oldHome) ::setenv("HOME", home.c_str(), 1);
}

TEST_F(EqEditor, FollowsHostAutomationAndProgramSwitches) {
  OpenEditor();
  Automation.clear();
  // The host sends 0 to 1: 0.7 * 30 - 15 = 6 dB. There is no idle call before the checks, because
  // a write on the editor's own thread reaches the controls at once.
  Effect->SetParameter(Effect, 9, 0.7f);  // +6 dB
  EXPECT_FLOAT_EQ(Form->DialGain(2)->GetValue(), 6.0f);
  Effect->SetParameter(Effect, 6, 1.0f);
  EXPECT_EQ(Form->SwitchEnabled(2)->GetGlyphIndex(), 1);
  // Types run from 0 to 14, so 5 / 14 is type 5, the plain peak.
  Effect->SetParameter(Effect, 10, 5.0f / 14.0f);
  EXPECT_EQ(Form->LbTypeValue(2)->GetCaption(), "Peak");
  for (int program = 1; program < 4; ++program) {
    Dispatch(effSetProgram, 0, program);
    Idle();
    for (int band = 1; band <= 5; ++band) {
      EXPECT_EQ(Form->DialFreq(band)->GetValue(), Get(5 * band - 3));
      EXPECT_EQ(Form->DialGain(band)->GetValue(), Get(5 * band - 1));
      EXPECT_EQ(Form->SwitchEnabled(band)->GetGlyphIndex(), std::lrint(Get(5 * band - 4)));
      EXPECT_EQ(Form->LbTypeValue(band)->GetCaption(), Module->GetParameterDisplayText(5 * band));
    }
  }
  // A control that reported the values it was given would send the host's own automation back to
  // it. The list was cleared after opening, so it must still be empty.
  EXPECT_TRUE(Automation.empty()) << "controls that follow the host write nothing back";
}

TEST_F(EqEditor, WritesFromAnotherThreadWaitForTheNextIdle) {
  Set(6, 0.0f);
  Set(9, 0.0f);
  OpenEditor();
  std::thread automation([this] {
    // Many writes to one parameter and one to another, all before the next idle call. Only the
    // last value of each matters then: 1.0 is +15 dB.
    for (int i = 0; i <= 100; ++i) Effect->SetParameter(Effect, 9, i / 100.0f);
    Effect->SetParameter(Effect, 6, 1.0f);
  });
  // Joined before anything is read, so the checks run with no other writer. The controls still
  // show the old values, and the idle call on this thread brings them up to date.
  automation.join();
  EXPECT_EQ(Form->DialGain(2)->GetValue(), 0.0f) << "no control touched off the editor's thread";
  EXPECT_EQ(Form->SwitchEnabled(2)->GetGlyphIndex(), 0);
  Idle();
  EXPECT_EQ(Form->DialGain(2)->GetValue(), 15.0f);
  EXPECT_EQ(Form->SwitchEnabled(2)->GetGlyphIndex(), 1);
}

TEST(EqEditorCurve, FastLogarithmGivesTheCurvesValues) {
  // All bands are off, so the exact answer is 0 dB. The small rest of 0.00026 comes from the
  // approximated logarithm, and the tight tolerance holds the curve to that very approximation.
  TBandSnapshots bands{};
  EXPECT_NEAR(EqualizerCurveGain(bands, 1000.0f), 0.00026f, 0.000005f);
  bands[2].Enabled = true;
  bands[2].Response = [](const TCustomBiquadIIRFilter::TCoefficients&, const TCustomBiquadIIRFilter::TCoefficients&,
                         double, double) { return 3.98107; };
  EXPECT_NEAR(EqualizerCurveGain(bands, 1000.0f), 5.99982f, 0.000005f);
  bands[2].Response = [](const TCustomBiquadIIRFilter::TCoefficients&, const TCustomBiquadIIRFilter::TCoefficients&,
                         double, double) { return 0.0; };
  // An exact logarithm of 0 would be minus infinity. The fast one stays finite at about 2 to the
  // power -127, and 10 * log10(2) * -127 is -382.3 dB.
  EXPECT_NEAR(EqualizerCurveGain(bands, 1000.0f), -382.3f, 0.1f);
  for (float value : {0.5f, 1.0f, 3.0f, 1000.0f}) EXPECT_NEAR(FastLog2(value), std::log2(value), 0.001f) << value;
}

TEST(EqEditorMeter, NeedleColumns) {
  struct TCase {
    float Level;
    int X;
  };
  // The scale is linear from -25 dB at column 12 to 0 dB at column 148: -20 gives 12 + 136 * 5 /
  // 25 = 39.2, drawn at 39. Levels beyond either end are held there, and NaN rests at the left.
  for (const TCase& c : {TCase{-30.0f, 12}, TCase{std::numeric_limits<float>::quiet_NaN(), 12}, TCase{-25.0f, 12},
                         TCase{0.0f, 148}, TCase{3.0f, 148}, TCase{-12.5f, 80}, TCase{-20.0f, 39}})
    EXPECT_EQ(MeterNeedleX(c.Level), c.X) << c.Level;
}

TEST_F(EqEditor, MeterFollowsTheSwitchedLevel) {
  OpenEditor();
  // Lowers only the output, so the two levels the switch chooses between are far enough apart to
  // see.
  Set(26, -15.0f);
  std::vector<float> in(512, 0.5f), out(512);
  float* ins[] = {in.data()};
  float* outs[] = {out.data()};
  Effect->Process32Replacing(Effect, ins, outs, 512);
  // If both needles fell on the same column, the pictures would agree whatever the switch did and
  // the test would show nothing.
  ASSERT_NE(MeterNeedleX(Module->Controller().InputPeakLevel()), MeterNeedleX(Module->Controller().OutputPeakLevel()));
  auto meterAfterTick = [this] {
    // Gives the meter's timer time to come due, so that the idle call redraws the needle before
    // the pixels are read. No audio runs between the readings, so returning to the first position
    // must give exactly the first picture.
    std::this_thread::sleep_for(std::chrono::milliseconds(35));
    Idle();
    std::vector<std::uint32_t> pixels;
    for (int y = 219; y < 245; ++y)
      for (int x = 570; x < 740; ++x) pixels.push_back(Form->GetPicture().PixelPointer(x, y)->ARGB);
    return pixels;
  };
  const auto input = meterAfterTick();
  Form->Switch()->SetGlyphIndex(1);
  const auto output = meterAfterTick();
  EXPECT_NE(input, output);
  Form->Switch()->SetGlyphIndex(0);
  EXPECT_EQ(meterAfterTick(), input);
}

TEST_F(EqEditor, BadHostsAndBadImages) {
  // Close and idle without an open editor.
  EXPECT_EQ(Dispatch(effEditClose), 0);
  EXPECT_EQ(Dispatch(effEditIdle), 0);
  // A damaged picture: no editor, the host goes on.
  RegisterQuennetEqualizerArtwork();
  // The artwork is registered first so that there is an entry to keep and to put back. The damaged
  // bytes go in under the same name, and the good ones return before the rest of the test opens
  // the editor.
  const TResourceBytes original = *FindResource("PNG", "Needle");
  static const std::uint8_t kDamaged[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
  RegisterResource("PNG", "Needle", kDamaged);
  // Opening has to fail as a whole: the answer is 0, no form is kept and no window is left on the
  // screen.
  EXPECT_EQ(Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(Host)), 0);
  EXPECT_EQ(Module->GetEditorForm(), nullptr);
  EXPECT_TRUE(Screen.Windows().empty());
  RegisterResource("PNG", "Needle", original);
  // Opening twice keeps one window.
  OpenEditor();
  // The second call answers 1 like the first, but the form is the same object and no second window
  // appears.
  EXPECT_EQ(Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(Host)), 1);
  EXPECT_EQ(Module->GetEditorForm(), Form);
  EXPECT_EQ(Screen.Windows().size(), 1u);
  // The host destroys its window before closing the editor.
  Screen.DestroyHostWindow(Host);
  Idle();
  EXPECT_EQ(Dispatch(effEditClose), 0);
  EXPECT_TRUE(Screen.Windows().empty());
  // Closing the effect with the editor open.
  Host = Screen.CreateHostWindow(kHostLeft, kHostTop, 854, 357);
  OpenEditor();
  Dispatch(effClose);
  // Keeps TearDown from closing the effect a second time.
  Effect = nullptr;
  EXPECT_TRUE(Screen.Windows().empty());
}

TEST_P(EqEditorGestures, EveryGestureReachesTheHostBracketed) {
  Set(14, 4.5f);
  Set(9, 6.0f);
  Set(3, 2.0f);
  OpenEditor();
  // The Set calls above and the opening are not gestures under test, so whatever they recorded is
  // dropped.
  Gestures.clear();
  TGuiStitchedDial* gain = Form->DialGain(1);
  const int gx = gain->GetLeft() + 20, gy = gain->GetTop() + 20;

  // A drag: the value follows at once, the host hears of it bracketed.
  MoveTo(gx, gy);
  Press(1);
  // Two moves within one press, so that several values fall inside a single pair of begin and end.
  MoveTo(gx, gy - 20);
  MoveTo(gx, gy - 40);
  EXPECT_GT(Get(4), 0.0f) << "the store follows the editor at once";
  Release(1);
  EXPECT_TRUE(OneGesture(Received(), 4)) << "drag";

  // A wheel burst: one gesture, ended by the timer after a pause.
  MoveTo(gx, gy);
  // Called only to discard what is waiting, so the wheel is judged on its own record.
  Received();
  Screen.Wheel(-120);
  Idle();
  Screen.Wheel(-120);
  Idle();
  // A wheel has no release to end the gesture, so a pause does. The two notches come close
  // together and share one gesture; the wait exceeds the pause with 60 ms to spare, and the idle
  // call after it lets the end be sent.
  std::this_thread::sleep_for(TEditorGestures::kBurstPause + std::chrono::milliseconds(60));
  Idle();
  EXPECT_TRUE(OneGesture(Received(), 4)) << "wheel";

  ClickOn(*Form->DialBW(1), 3, ssCtrl);
  EXPECT_FLOAT_EQ(Get(3), 0.1f);
  EXPECT_TRUE(OneGesture(Received(), 3)) << "Ctrl+right-click";

  TGuiStitchedButton* button = Form->BtInvertGain(3);
  MoveTo(button->GetLeft() + 11, button->GetTop() + 11);
  Press(1);
  Release(1);
  EXPECT_EQ(Get(14), -4.5f);
  EXPECT_TRUE(OneGesture(Received(), 14)) << "inversion button";

  // The click gives band 2's dial the focus for the key. The Received call after it drops anything
  // the click itself recorded.
  ClickOn(*Form->DialFreq(2));
  Received();
  Dispatch(effEditKeyDown, 'x', 0, nullptr, 0);
  Dispatch(effEditKeyUp, 'x', 0, nullptr, 0);
  EXPECT_EQ(Get(9), -6.0f);
  EXPECT_TRUE(OneGesture(Received(), 9)) << "x";

  ClickOn(*Form->LbTypeValue(4));
  ASSERT_TRUE(Form->PopupFilter()->IsShowing());
  Form->PopupFilter()->Choose(MenuItem("&Peak*"));
  Idle();
  EXPECT_EQ(Get(20), 6.0f);
  EXPECT_TRUE(OneGesture(Received(), 20)) << "type menu";

  ClickOn(*Form->SwitchEnabled(2));
  EXPECT_TRUE(OneGesture(Received(), 6)) << "enable switch";

  DoubleClickOn(*Form->DialBW(2));
  Received();
  Type("2.5");
  Key(VK_RETURN, U'\r');
  EXPECT_FLOAT_EQ(Get(8), 2.5f);
  EXPECT_TRUE(OneGesture(Received(), 8)) << "value entry";
}

TEST_P(EqEditorGestures, ClosingMidDragStillEndsTheGesture) {
  struct TCase {
    const char* What;
    bool ProcessBeforeClosing;  // the host has seen the begin
    bool CloseEffect;           // the plug-in is removed, not just its editor
  };
  // Four cases on each of the two routes. What the host has already seen decides what it is still
  // owed, so each way of closing is tried both before and after a block.
  for (const TCase& c : {TCase{"editor closed", false, false}, TCase{"editor closed after a block", true, false},
                         TCase{"plug-in removed", false, true}, TCase{"plug-in removed after a block", true, true}}) {
    OpenEditor();
    Gestures.clear();
    TGuiStitchedDial* dial = Form->DialFreq(3);
    MoveTo(dial->GetLeft() + 20, dial->GetTop() + 20);
    Press(1);
    // The button is still down here: the gesture has begun and carried a value, but nothing has
    // ended it when the editor or the effect goes.
    MoveTo(dial->GetLeft() + 20, dial->GetTop() - 20);
    std::vector<std::string> seen;
    if (c.ProcessBeforeClosing) {
      if (Queued()) Process();
      seen = Gestures;
      Gestures.clear();
      ASSERT_FALSE(seen.empty());
    }
    if (c.CloseEffect) {
      Dispatch(effMainsChanged, 0, 0);
      Dispatch(effClose);
      Effect = nullptr;
    } else {
      Dispatch(effEditClose);
      // The effect lives on without its editor, so on the queued route the end arrives with the
      // next block.
      if (Queued()) Process();
    }
    // Lets the button go on the screen, so that the next case starts with it up.
    Screen.ReleaseButton(1);
    seen.insert(seen.end(), Gestures.begin(), Gestures.end());
    Gestures.clear();
    // No block runs after the effect is removed. A begin that the host has not seen can be dropped
    // together with its end, but one that it has seen must still be ended during the removal.
    if (Queued() && c.CloseEffect && !c.ProcessBeforeClosing)
      EXPECT_TRUE(seen.empty()) << c.What << ": a gesture the host never saw begin is dropped whole";
    else
      EXPECT_TRUE(OneGesture(seen, 12)) << c.What;
    // The removed effect has to be replaced before the next case. SetUp is virtual, so this also
    // sets the vendor text and turns the mains on again.
    if (!Effect) SetUp();
  }
}

TEST_P(EqEditorGestures, WhileSuspendedTheyWaitForTheNextBlock) {
  OpenEditor();
  Gestures.clear();
  Dispatch(effMainsChanged, 0, 0);
  const float before = Get(1);
  ClickOn(*Form->SwitchEnabled(1));
  EXPECT_NE(Get(1), before) << "the store follows while suspended too";
  // A second click puts the switch back. Both gestures must be kept even though the parameter ends
  // where it began.
  ClickOn(*Form->SwitchEnabled(1));
  if (Queued()) {
    EXPECT_TRUE(Gestures.empty());
  }
  Dispatch(effMainsChanged, 0, 1);
  const std::vector<std::string> seen = Received();
  // Two gestures of begin, value and end. Each half is checked on its own, which shows that the
  // two were neither merged nor mixed.
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_TRUE(OneGesture({seen.begin(), seen.begin() + 3}, 1));
  EXPECT_TRUE(OneGesture({seen.begin() + 3, seen.end()}, 1));
}

// Runs each gesture test once with the host hearing directly from the editor and once with the
// vendor text that makes the plug-in queue its gestures for the process call.
INSTANTIATE_TEST_SUITE_P(Routes, EqEditorGestures, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "QueuedForArdour" : "FromTheEditor"; });

}  // namespace
}  // namespace kiv
