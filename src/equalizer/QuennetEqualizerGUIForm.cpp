// The editor form's stored description: the form's settings and every
// component with its place, settings and handlers, in stored order (the
// image list last, after the controls that use it).

#include <array>
#include <string>
#include <vector>

#include "controls/Kiv_GuiEQGraph.h"
#include "controls/Kiv_GuiLabel.h"
#include "controls/Kiv_GuiPaintBox.h"
#include "controls/Kiv_GuiStitchedButton.h"
#include "controls/Kiv_GuiStitchedDial.h"
#include "controls/Kiv_GuiStitchedPngList.h"
#include "controls/Kiv_GuiStitchedSwitch.h"
#include "equalizer/QuennetEqualizerGUI.h"
#include "equalizer/artwork/QuennetEqualizerArtwork.h"
#include "rendering/Kiv_GuiPlatformFont.h"
#include "toolkit/Kiv_ComponentLoader.h"
#include "toolkit/Kiv_Menus.h"
#include "toolkit/Kiv_Timers.h"

namespace kiv {

namespace {

using TForm = TFmQuennetEqualizer;

// Red sits in the lowest byte: RGB(5, 165, 250) gives 0xFAA505. Nothing is masked, so each part
// must be 0 to 255; a larger one would spill into the next colour's byte.
constexpr TColor RGB(int R, int G, int B) { return static_cast<TColor>(R | (G << 8) | (B << 16)); }
constexpr TColor clGray = RGB(128, 128, 128);
constexpr TColor clSilver = RGB(192, 192, 192);
constexpr TColor clWhite = RGB(255, 255, 255);

// A negative Height is the character height. The control's whole font is replaced by one built
// from scratch, so any style it had is gone unless Bold asks for it here.
void SetControlFont(TControl& Control, const char* Name, int Height, TColor Color, bool Bold = false) {
  TFont font;
  font.SetName(Name);
  font.SetHeight(Height);
  font.SetColor(Color);
  if (Bold) font.SetStyle(TFontStyles{TFontStyle::fsBold});
  Control.SetFont(font);
}

// T has to be named by the caller, while F is deduced, so a plain lambda can be passed and is
// turned into the loader's function type here. Without Events the entry gets a null binding
// instead of a wrapper around an empty function, which would throw when called.
template <typename T, typename F>
TComponentEntry Entry(std::string Name, F Set, std::function<void(T&, TForm&)> Events = {}) {
  return Component<T>(std::move(Name), "", std::function<void(T&, TComponentLoader&)>(Set),
                      Events ? Bind<T, TForm>(std::move(Events)) : nullptr);
}

// The list's own entry is the last of the table, yet the controls ask for it from earlier entries.
// This relies on the loader finding a component by name before that component's settings have been
// applied.
TGuiStitchedPNGList* ImageList(TComponentLoader& Loader) {
  return Loader.Find<TGuiStitchedPNGList>("GuiStitchedPNGList");
}

// A control showing image Image of the list.
void Place(TGuiCustomStitchedControl& Control, TComponentLoader& Loader, int Left, int Top, int Width, int Height,
           int Image) {
  // Places are stored at 1x; the form multiplies them by its scale after loading, so no scaled
  // number belongs in this table.
  Control.SetBounds(Left, Top, Width, Height);
  Control.SetStitchedImageList(ImageList(Loader));
  Control.SetStitchedImageIndex(Image);
}

// Inside the body the parameter Switch hides this function's name. Current and default glyph are
// both 0, so a loaded switch stands at its default until its parameter is read.
void Switch(TGuiStitchedSwitch& Switch, TComponentLoader& Loader, int Left, int Top, int Width, int Height, int Image) {
  Place(Switch, Loader, Left, Top, Width, Height, Image);
  Switch.SetGlyphIndex(0);
  Switch.SetDefaultGlyphIndex(0);
}

// Range and curve mapping go in before Value, so the value meets its final range: a frequency dial
// has 20 to 20000 in place when it receives 1000. The handlers are bound separately from these
// settings.
void Dial(TGuiStitchedDial& Dial, TComponentLoader& Loader, int Left, int Top, int Image, float Min, float Max,
          float CurveMapping, float Value) {
  Place(Dial, Loader, Left, Top, 40, 40, Image);
  Dial.SetMax(Max);
  Dial.SetMin(Min);
  Dial.SetCurveMapping(CurveMapping);
  Dial.SetValue(Value);
  Dial.SetDefaultValue(0);
  Dial.SetScrollRange(400);
  Dial.SetWheelStep(1);
  Dial.SetTransparent(true);
}

// Builds the table in the order it is to be loaded. The setters capture band numbers and places by
// value and get the form through the loader, never by capture, because one table serves every form
// that is opened.
std::vector<TComponentEntry> Description() {
  std::vector<TComponentEntry> table;
  // This entry configures the form itself rather than a child, so component and form are the same
  // object in its handlers.
  table.push_back(RootEntry<TForm>(
      [](TForm& F, TComponentLoader&) {
        F.SetBorderStyle(TFormBorderStyle::bsNone);
        F.SetCaption("Quennet RB-3");
        F.SetClientSize(TForm::kWidth, TForm::kHeight);
        F.SetColor(RGB(223, 223, 223));
        SetControlFont(F, "Arial", -13, RGB(196, 198, 197), true);
      },
      Bind<TForm, TForm>([](TForm& C, TForm& F) {
        C.OnCreate = [&F](TComponent* S) { F.FormCreate(S); };
        C.OnDestroy = [&F](TComponent* S) { F.FormDestroy(S); };
        C.OnPaint = [&F](TComponent* S) { F.FormPaint(S); };
        C.OnShow = [&F](TComponent* S) { F.FormShow(S); };
      })));

  // Bands count from 1, as in the component names and the form's accessors. Label 1 starts at 90
  // and is 56 wide, so its centre is 118, the same as that of the 40 wide dials starting at 98.
  for (int b = 1; b <= kEqBandCount; ++b)
    table.push_back(Entry<TGuiLabel>(
        "LbTypeValue" + std::to_string(b),
        [b](TGuiLabel& C, TComponentLoader&) {
          // The five labels share one handler that receives just the sender; the tag carries the
          // band number along with it.
          C.SetTag(b);
          C.SetBounds(10 + 80 * b, 320, 56, 14);
          C.SetAlignment(TAlignment::taCenter);
          C.SetCaption("BYPASS");
          SetControlFont(C, "Trebuchet MS", -11, RGB(91, 91, 91));
          TGuiShadow& shadow = C.GetShadow();
          shadow.SetBlur(1.0f);
          shadow.SetColor(clGray);
          shadow.SetOffsetX(0);
          shadow.SetOffsetY(0);
          shadow.SetVisible(true);
          C.SetTransparent(true);
        },
        [](TGuiLabel& C, TForm& F) { C.OnClick = [&F](TComponent* S) { F.LbTypeClick(S); }; }));

  table.push_back(Entry<TGuiPaintBox>(
      "PB",
      [](TGuiPaintBox& C, TComponentLoader&) {
        // The needle's left column runs from 12 to 148, so a width of 170 leaves 22 columns from
        // the last position to the right edge.
        C.SetBounds(570, 219, 170, 26);
        C.SetTransparent(true);
      },
      [](TGuiPaintBox& C, TForm& F) { C.OnPaint = [&F](TComponent* S) { F.PBPaint(S); }; }));

  // No handlers are passed, so nothing is bound. Place and caption are only starting values, here
  // below band 1's frequency dial, and the label stays hidden until a value is to be shown.
  table.push_back(Entry<TGuiLabel>("LbValueDisplay", [](TGuiLabel& C, TComponentLoader&) {
    C.SetBounds(88, 107, 61, 12);
    C.SetAlignment(TAlignment::taCenter);
    C.SetCaption("Value");
    SetControlFont(C, "Trebuchet MS", -9, RGB(146, 146, 146));
    C.SetFontOversampling(TFontOversampling::fo4x);
    TGuiShadow& shadow = C.GetShadow();
    shadow.SetBlur(3.0f);
    shadow.SetColor(clWhite);
    shadow.SetOffsetX(0);
    shadow.SetOffsetY(0);
    shadow.SetSaturation(2.0f);
    shadow.SetVisible(true);
    C.SetVisible(false);
  }));

  table.push_back(Entry<TGuiEQGraph>("GuiEQGraph", [](TGuiEQGraph& C, TComponentLoader& L) {
    C.SetBounds(523, 58, 260, 120);
    C.SetAntiAlias(TGuiAntiAlias::gaaLinear4x);
    C.SetTransparent(true);
    C.SetBorderColor(clSilver);
    C.SetBorderRadius(1);
    C.SetBorderWidth(0);
    C.SetColorChart(RGB(222, 222, 222));
    C.SetColor(RGB(222, 222, 222));
    C.SetGraphColorDark(RGB(41, 61, 95));
    C.SetGraphColorLight(RGB(41, 61, 95));
    C.SetShowGrid(false);
    // The axis spans the same 20 to 20000 as the frequency dials, so every centre frequency they
    // can set lies on the graph.
    C.GetXAxis().SetLowerFrequency(20);
    C.GetXAxis().SetUpperFrequency(20000);
    // The level axis goes 3 dB past the gain dials' limits of -15 and 15. Enabled bands add up in
    // dB, so overlapping ones can still leave it: two at 15 dB reach 30.
    C.GetYAxis().SetLowerLevel(-18);
    C.GetYAxis().SetUpperLevel(18);
    C.GetYAxis().SetAutoGranularity(false);
    C.GetYAxis().SetGranularity(10);
    C.GetYAxis().SetMaximumGridLines(4);
    SetControlFont(C, "Tahoma", -5, clWindowText);
    auto& series = *C.GetFilterSeries().Add();
    series.SetDisplayName("TGuiEQGraphSeriesCollectionItem");
    series.SetColor(RGB(5, 165, 250));
    series.SetLineWidth(2);
    // The callback belongs to a series item created here, not to the graph component that an event
    // binding would receive, so it is set during setup. It keeps a bare pointer, and the form must
    // outlive every drawing of the curve.
    auto* form = &L.RootAs<TForm>();
    series.OnGetFilterGain = [form](TComponent* S, float Frequency) { return form->GetFilterGain(S, Frequency); };
  }));

  for (int b = 1; b <= kEqBandCount; ++b) {
    // Columns are 80 apart: 98, 178, 258, 338 and 418. The bandwidth and gain rows repeat this
    // formula, so a change here must be made there too.
    const int left = 18 + 80 * b;
    table.push_back(Entry<TGuiStitchedDial>(
        "DialFreq" + std::to_string(b),
        [b, left](TGuiStitchedDial& C, TComponentLoader& L) {
          C.SetTag(b);
          Dial(C, L, left, 60, 1, 20, 20000, -2.1f, 1000);
        },
        [](TGuiStitchedDial& C, TForm& F) {
          C.OnChange = [&F](TComponent* S) { F.DialFreqChange(S); };
          // Despite its name, this key handler serves the frequency dials as well as the gain
          // dials, so it must tell the two rows apart by more than the tag, which is the same in
          // both.
          C.OnKeyPress = [&F](TComponent* S, char& Key) { F.DialGainKeyPress(S, Key); };
          C.OnMouseEnter = [&F](TComponent* S) { F.DialFreqMouseEnter(S); };
          C.OnMouseLeave = [&F](TComponent* S) { F.DialFreqMouseLeave(S); };
        }));
  }
  for (int b = 1; b <= kEqBandCount; ++b) {
    const int left = 18 + 80 * b;
    table.push_back(Entry<TGuiStitchedDial>(
        "DialBW" + std::to_string(b),
        [b, left](TGuiStitchedDial& C, TComponentLoader& L) {
          C.SetTag(b);
          // The range 0.1 to 10 is symmetric around the starting value 1 as a ratio, ten times
          // down and ten times up.
          Dial(C, L, left, 146, 1, 0.1f, 10, -1, 1);
        },
        [](TGuiStitchedDial& C, TForm& F) { C.OnChange = [&F](TComponent* S) { F.DialBWChange(S); }; }));
  }
  for (int b = 1; b <= kEqBandCount; ++b) {
    const int left = 18 + 80 * b;
    table.push_back(Entry<TGuiStitchedDial>(
        "DialGain" + std::to_string(b),
        [b, left](TGuiStitchedDial& C, TComponentLoader& L) {
          C.SetTag(b);
          Dial(C, L, left, 235, 0, -15, 15, 0, 0);
        },
        [](TGuiStitchedDial& C, TForm& F) {
          C.OnChange = [&F](TComponent* S) { F.DialGainChange(S); };
          C.OnKeyPress = [&F](TComponent* S, char& Key) { F.DialGainKeyPress(S, Key); };
          C.OnMouseEnter = [&F](TComponent* S) { F.DialGainMouseEnter(S); };
          C.OnMouseLeave = [&F](TComponent* S) { F.DialGainMouseLeave(S); };
        }));
  }
  // Input and output dials have a handler each, so they need no tag.
  table.push_back(Entry<TGuiStitchedDial>(
      "DialInput", [](TGuiStitchedDial& C, TComponentLoader& L) { Dial(C, L, 578, 272, 0, -15, 15, 0, 0); },
      [](TGuiStitchedDial& C, TForm& F) { C.OnChange = [&F](TComponent* S) { F.DialInputChange(S); }; }));
  table.push_back(Entry<TGuiStitchedDial>(
      "DialOutput", [](TGuiStitchedDial& C, TComponentLoader& L) { Dial(C, L, 690, 272, 0, -15, 15, 0, 0); },
      [](TGuiStitchedDial& C, TForm& F) { C.OnChange = [&F](TComponent* S) { F.DialOutputChange(S); }; }));

  // The meter source: no handler, the meter reads it.
  table.push_back(Entry<TGuiStitchedSwitch>(
      "Switch", [](TGuiStitchedSwitch& C, TComponentLoader& L) { Switch(C, L, 531, 208, 23, 57, 2); }));
  // The steps are 78, 80, 78 and 82 pixels, so no single formula gives these places.
  constexpr std::array<int, kEqBandCount> switchLeft = {88, 166, 246, 324, 406};
  for (int b = 1; b <= kEqBandCount; ++b)
    table.push_back(Entry<TGuiStitchedSwitch>(
        "SwitchEnabled" + std::to_string(b),
        [b, left = switchLeft[b - 1]](TGuiStitchedSwitch& C, TComponentLoader& L) {
          C.SetTag(b);
          Switch(C, L, left, 15, 61, 26, 3);
        },
        [](TGuiStitchedSwitch& C, TForm& F) { C.OnChange = [&F](TComponent* S) { F.SwitchEnabledChange(S); }; }));
  // The first four follow 26 + 80 * b, but the fifth stands at 428 instead of 426.
  constexpr std::array<int, kEqBandCount> buttonLeft = {106, 186, 266, 346, 428};
  for (int b = 1; b <= kEqBandCount; ++b)
    table.push_back(Entry<TGuiStitchedButton>(
        "BtInvertGain" + std::to_string(b),
        [b, left = buttonLeft[b - 1]](TGuiStitchedButton& C, TComponentLoader& L) {
          C.SetTag(b);
          Place(C, L, left, 289, 23, 23, 4);
        },
        [](TGuiStitchedButton& C, TForm& F) { C.OnChange = [&F](TComponent* S) { F.BtInvertGainChange(S); }; }));

  // One menu serves all five bands. Its items' tags hold a filter type, so the band has to come
  // from elsewhere.
  table.push_back(Entry<TPopupMenu>(
      "PopupFilter", [](TPopupMenu& C, TComponentLoader&) { C.SetAutoPopup(false); },
      [](TPopupMenu& C, TForm& F) { C.OnPopup = [&F](TComponent* S) { F.PopupFilterPopup(S); }; }));
  struct TItem {
    const char* Name;
    const char* Caption;
    int Type;  // -1: the separator
  };
  // The array is static because the lambdas below keep references to its elements, and they live
  // on in the table after this function returns. Array order is menu order, while Type is
  // independent of it: bypass is 0 but comes last.
  static constexpr TItem kItems[] = {
      {"MiLowpass", "L&owpass", 1},
      {"MiHighpass", "Hi&ghpass", 2},
      {"MiLowshelf", "&Lowshelf", 3},
      {"MiHighshelf", "&Highshelf", 4},
      {"MiPeak", "&Peak", 5},
      {"MiPeakA", "&Peak*", 6},
      {"MiLowShelfA", "Lowshelf &A", 7},
      {"MiLowshelfB", "&Lowshelf &B", 8},
      {"MiHighshelfA", "&Highshelf &C", 9},
      {"MiHighshelfB", "&Highshelf &D", 10},
      {"MiBandpass", "&Bandpass", 11},
      {"MiNotch", "&Notch", 12},
      {"MiAllpass", "&Allpass", 13},
      {"N1", "-", -1},
      {"MiBypass", "B&ypass", 0},
  };
  for (const TItem& item : kItems)
    table.push_back(Entry<TMenuItem>(
        item.Name,
        [&item](TMenuItem& C, TComponentLoader& L) {
          C.SetCaption(item.Caption);
          C.SetRadioItem(true);
          C.SetTag(item.Type);
          // Each item appends itself, so the menu must be findable by now and the entries must run
          // in table order.
          L.Find<TPopupMenu>("PopupFilter")->GetItems()->Add(&C);
        },
        [&item](TMenuItem& C, TForm& F) {
          // The test lets type 0, bypass, through and leaves only the separator without a handler.
          if (item.Type >= 0) C.OnClick = [&F](TComponent* S) { F.MiFilterTypeClick(S); };
        }));

  table.push_back(Entry<TTimer>(
      "Timer",
      [](TTimer& C, TComponentLoader&) {
        // An interval of 30 ms means about 33 calls a second at most.
        C.SetInterval(30);
        C.SetEnabled(true);
      },
      [](TTimer& C, TForm& F) { C.OnTimer = [&F](TComponent* S) { F.TimerTimer(S); }; }));

  table.push_back(Entry<TGuiStitchedPNGList>("GuiStitchedPNGList", [](TGuiStitchedPNGList& C, TComponentLoader& L) {
    // The scale is read at each load, since forms sharing this table may differ in it; the form
    // must have set it before loading starts.
    for (const TQuennetEqualizerStrip& strip : QuennetEqualizerStrips(L.RootAs<TForm>().Scale())) {
      // The position of a strip becomes its image index, starting at 0 in an empty list. The
      // controls above use 0 to 4: gain dials, the other band dials, the meter switch, the enable
      // switches and the invert buttons. Reordering the strips would swap their pictures.
      auto& item = C.PngItems(C.GetStitchedPNGs().Add().GetIndex());
      item.SetDisplayName(std::string(strip.DisplayName));
      item.SetStitchKind(TGuiStitchKind::skHorizontal);
      item.SetGlyphCount(strip.GlyphCount);
      item.ReadPortableNetworkGraphicData(strip.Png);
    }
  }));
  return table;
}

}  // namespace

// The table is built once, at the first call, and the language guards that construction against
// concurrent callers. It is reused for later forms, so it must not hold anything belonging to one
// of them.
void LoadQuennetEqualizerForm(TFmQuennetEqualizer& Form) {
  static const std::vector<TComponentEntry> kTable = Description();
  LoadComponents(Form, kTable);
}

}  // namespace kiv
