// A form loaded from a table, driven through the headless screen: a type
// label that opens a filter menu, a meter paint box ticked by a timer.
#include "../toolkit/FormTestSupport.h"
#include "controls/Kiv_GuiLabel.h"
#include "controls/Kiv_GuiPaintBox.h"
#include "toolkit/Kiv_ComponentLoader.h"
#include "toolkit/Kiv_Menus.h"
#include "toolkit/Kiv_Timers.h"
#include "toolkit/Kiv_VirtualKeys.h"

namespace kiv::test {
namespace {

// Loads a small editor form from a component table and works it with clicks, keys and a clock that
// the tests set. The table gives the components their stored properties and ties their events to
// the form's methods. A click on the type label opens the menu, whose popup handler checks the
// item matching the current type; choosing an item stores its tag as the type and puts its caption
// on the label. Separately, the timer marks the paint box as changed, and the box's paint handler
// counts the repaints.
class TMiniEditor : public TForm {
 public:
  TMiniEditor();
  void LbTypeClick(TComponent* Sender) {
    auto* label = dynamic_cast<TGuiLabel*>(Sender);
    ASSERT_NE(label, nullptr);
    // The label's stored tag is 1, so the menu gets 0, which the first test reads back.
    PopupFilter->SetTag(label->GetTag() - 1);
    const TPoint at = CursorPos();
    PopupFilter->Popup(at.X, at.Y);
  }
  void PopupFilterPopup(TComponent*) {
    for (int i = 0; i < PopupFilter->GetItems()->Count(); ++i) {
      TMenuItem* item = PopupFilter->GetItems()->GetItem(i);
      // Runs at each opening and sets each item afresh, so the check of an earlier type goes away.
      // Type starts at 0, the tag of Bypass.
      item->SetChecked(item->GetTag() == Type);
    }
  }
  void MiClick(TComponent* Sender) {
    // The casts are unchecked, so bind this handler to menu items only. DisplayCaption leaves out
    // the access key mark: "B&ypass" becomes "Bypass" on the label.
    Type = static_cast<int>(static_cast<TMenuItem*>(Sender)->GetTag());
    LbType->SetCaption(static_cast<TMenuItem*>(Sender)->DisplayCaption());
  }
  void PBPaint(TComponent*) { ++MeterPaints; }

  // These three pointers stay null until the table's bindings fill them during loading; the
  // handlers use them without a check.
  TGuiLabel* LbType = nullptr;
  TGuiPaintBox* PB = nullptr;
  TPopupMenu* PopupFilter = nullptr;
  int Type = 0;
  int MeterPaints = 0;
  std::vector<std::string> Created;
};

const TComponentEntry kMiniEditor[] = {
    RootEntry<TMiniEditor>(
        [](TMiniEditor& F, TComponentLoader&) {
          F.SetClientSize(200, 100);
          F.SetColor(0x00DFDFDF);
        },
        Bind<TMiniEditor, TMiniEditor>(
            [](TMiniEditor& F, TMiniEditor&) { F.OnCreate = [&F](TComponent*) { F.Created.push_back("create"); }; })),
    Component<TGuiLabel>(
        "LbTypeValue1", "",
        [](TGuiLabel& C, TComponentLoader&) {
          C.SetTag(1);
          C.SetBounds(10, 70, 56, 14);
          C.SetAlignment(TAlignment::taCenter);
          C.SetCaption("BYPASS");
          C.GetFont().SetName("Trebuchet MS");
          C.SetTransparent(true);
          // Properties are set while the component still counts as loading.
          EXPECT_TRUE(C.IsLoading());
        },
        Bind<TGuiLabel, TMiniEditor>([](TGuiLabel& C, TMiniEditor& F) {
          F.LbType = &C;
          C.OnClick = [&F](TComponent* S) { F.LbTypeClick(S); };
        })),
    Component<TGuiPaintBox>(
        "PB", "", [](TGuiPaintBox& C, TComponentLoader&) { C.SetBounds(100, 10, 80, 26); },
        Bind<TGuiPaintBox, TMiniEditor>([](TGuiPaintBox& C, TMiniEditor& F) {
          F.PB = &C;
          C.OnPaint = [&F](TComponent* S) { F.PBPaint(S); };
        })),
    Component<TPopupMenu>(
        "PopupFilter", "", [](TPopupMenu& C, TComponentLoader&) { C.SetAutoPopup(false); },
        Bind<TPopupMenu, TMiniEditor>([](TPopupMenu& C, TMiniEditor& F) {
          F.PopupFilter = &C;
          C.OnPopup = [&F](TComponent* S) { F.PopupFilterPopup(S); };
        })),
    Component<TMenuItem>(
        "MiPeak", "",
        [](TMenuItem& C, TComponentLoader& L) {
          C.SetCaption("&Peak");
          C.SetTag(5);
          C.SetRadioItem(true);
          L.Find<TPopupMenu>("PopupFilter")->GetItems()->Add(&C);
        },
        Bind<TMenuItem, TMiniEditor>(
            [](TMenuItem& C, TMiniEditor& F) { C.OnClick = [&F](TComponent* S) { F.MiClick(S); }; })),
    Component<TMenuItem>("N1", "",
                         [](TMenuItem& C, TComponentLoader& L) {
                           C.SetCaption("-");
                           L.Find<TPopupMenu>("PopupFilter")->GetItems()->Add(&C);
                         }),
    Component<TMenuItem>(
        "MiBypass", "",
        [](TMenuItem& C, TComponentLoader& L) {
          C.SetCaption("B&ypass");
          C.SetTag(0);
          C.SetRadioItem(true);
          L.Find<TPopupMenu>("PopupFilter")->GetItems()->Add(&C);
        },
        Bind<TMenuItem, TMiniEditor>(
            [](TMenuItem& C, TMiniEditor& F) { C.OnClick = [&F](TComponent* S) { F.MiClick(S); }; })),
    Component<TTimer>(
        "Timer", "", [](TTimer& C, TComponentLoader&) { C.SetInterval(30); },
        Bind<TTimer, TMiniEditor>(
            [](TTimer& C, TMiniEditor& F) { C.OnTimer = [&F](TComponent*) { F.PB->BufferChanged(); }; })),
};

TMiniEditor::TMiniEditor() : TForm(nullptr) {
  LoadComponents(*this, kMiniEditor);
  // Must follow the loading, since OnCreate is bound by the table's root entry; called earlier, it
  // would find no handler and Created would stay empty.
  DoCreate();
}

class LoadedForm : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTimerClock([this] { return now; });
  }
  // The clock function refers to this fixture, so it must be taken out before the fixture is gone.
  void TearDown() override { SetTimerClock({}); }
  std::uint64_t now = 0;
  THeadlessDesk desk;
};

TEST_F(LoadedForm, ALabelClickOpensTheMenuWhoseChoiceRenamesTheLabel) {
  TMiniEditor form;
  EXPECT_EQ(form.Created, (std::vector<std::string>{"create"}));
  desk.Open(form);
  // The loaded label draws its stored caption.
  const TRect label = form.LbType->GetBoundsRect();
  // The form's corner is at 100, 50 on the screen and the label at 10, 70 in the form, so the
  // click lands at 130, 125.
  desk.Screen.Click(100 + label.Left + 20, 50 + label.Top + 5);
  form.ProcessMessages();
  ASSERT_TRUE(form.PopupFilter->IsShowing());
  EXPECT_EQ(form.PopupFilter->GetTag(), 0);
  EXPECT_EQ(form.PopupFilter->GetPopupPoint(), (TPoint{100 + label.Left + 20, 50 + label.Top + 5}));
  EXPECT_TRUE(form.PopupFilter->GetItems()->GetItem(2)->GetChecked());  // Bypass, from OnPopup
  ASSERT_NE(form.PopupFilter->GetWindow(), nullptr);
  // Down to Peak, Enter.
  desk.Screen.KeyDown(VK_DOWN);
  // The first Down goes to Peak at the top, although the check is on Bypass.
  desk.Screen.KeyDown(VK_RETURN);
  form.ProcessMessages();
  EXPECT_FALSE(form.PopupFilter->IsShowing());
  EXPECT_EQ(form.Type, 5);
  EXPECT_EQ(form.LbType->GetCaption(), "Peak");
  // Opened again, the check follows the type; access keys choose.
  desk.Screen.Click(100 + label.Left + 20, 50 + label.Top + 5);
  form.ProcessMessages();
  EXPECT_TRUE(form.PopupFilter->GetItems()->GetItem(0)->GetChecked());
  // The access key of "B&ypass" chooses the item at once, with no Enter.
  desk.Screen.KeyDown('Y', U'y');
  form.ProcessMessages();
  EXPECT_EQ(form.LbType->GetCaption(), "Bypass");
}

TEST_F(LoadedForm, TheTimerTicksTheMeterOncePerInterval) {
  TMiniEditor form;
  desk.Open(form);
  const int shown = form.MeterPaints;
  // Opening the form paints the meter once, before the clock has moved.
  EXPECT_EQ(shown, 1);
  for (int tick = 0; tick < 10; ++tick) {
    now += 15;  // a host idling every 15 ms
    form.ProcessMessages();
  }
  // Ten steps of 15 ms make 150 ms, which is five intervals of 30 ms, so a tick falls on every
  // second pass and each brings one repaint.
  EXPECT_EQ(form.MeterPaints, shown + 5);
}

}  // namespace
}  // namespace kiv::test
