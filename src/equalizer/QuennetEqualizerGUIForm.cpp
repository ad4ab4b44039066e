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

constexpr TColor RGB(int R, int G, int B) { return static_cast<TColor>(R | (G << 8) | (B << 16)); }
constexpr TColor clGray = RGB(128, 128, 128);
constexpr TColor clSilver = RGB(192, 192, 192);
constexpr TColor clWhite = RGB(255, 255, 255);

void SetControlFont(TControl& Control, const char* Name, int Height, TColor Color, bool Bold = false) {
  TFont font;
  font.SetName(Name);
  font.SetHeight(Height);
  font.SetColor(Color);
  if (Bold) font.SetStyle(TFontStyles{TFontStyle::fsBold});
  Control.SetFont(font);
}

template <typename T, typename F>
TComponentEntry Entry(std::string Name, F Set, std::function<void(T&, TForm&)> Events = {}) {
  return Component<T>(std::move(Name), "", std::function<void(T&, TComponentLoader&)>(Set),
                      Events ? Bind<T, TForm>(std::move(Events)) : nullptr);
}

TGuiStitchedPNGList* ImageList(TComponentLoader& Loader) {
  return Loader.Find<TGuiStitchedPNGList>("GuiStitchedPNGList");
}

// A control showing image Image of the list.
void Place(TGuiCustomStitchedControl& Control, TComponentLoader& Loader, int Left, int Top, int Width, int Height,
           int Image) {
  Control.SetBounds(Left, Top, Width, Height);
  Control.SetStitchedImageList(ImageList(Loader));
  Control.SetStitchedImageIndex(Image);
}

void Switch(TGuiStitchedSwitch& Switch, TComponentLoader& Loader, int Left, int Top, int Width, int Height, int Image) {
  Place(Switch, Loader, Left, Top, Width, Height, Image);
  Switch.SetGlyphIndex(0);
  Switch.SetDefaultGlyphIndex(0);
}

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

std::vector<TComponentEntry> Description() {
  std::vector<TComponentEntry> table;
  table.push_back(RootEntry<TForm>(
      [](TForm& f, TComponentLoader&) {
        f.SetBorderStyle(TFormBorderStyle::bsNone);
        f.SetCaption("Quennet RB-3");
        f.SetClientSize(TForm::kWidth, TForm::kHeight);
        f.SetColor(RGB(223, 223, 223));
        SetControlFont(f, "Arial", -13, RGB(196, 198, 197), true);
      },
      Bind<TForm, TForm>([](TForm& c, TForm& f) {
        c.OnCreate = [&f](TComponent* s) { f.FormCreate(s); };
        c.OnDestroy = [&f](TComponent* s) { f.FormDestroy(s); };
        c.OnPaint = [&f](TComponent* s) { f.FormPaint(s); };
        c.OnShow = [&f](TComponent* s) { f.FormShow(s); };
      })));

  for (int b = 1; b <= kEqBandCount; ++b)
    table.push_back(Entry<TGuiLabel>(
        "LbTypeValue" + std::to_string(b),
        [b](TGuiLabel& c, TComponentLoader&) {
          c.SetTag(b);
          c.SetBounds(10 + 80 * b, 320, 56, 14);
          c.SetAlignment(TAlignment::taCenter);
          c.SetCaption("BYPASS");
          SetControlFont(c, "Trebuchet MS", -11, RGB(91, 91, 91));
          TGuiShadow& shadow = c.GetShadow();
          shadow.SetBlur(1.0f);
          shadow.SetColor(clGray);
          shadow.SetOffsetX(0);
          shadow.SetOffsetY(0);
          shadow.SetVisible(true);
          c.SetTransparent(true);
        },
        [](TGuiLabel& c, TForm& f) { c.OnClick = [&f](TComponent* s) { f.LbTypeClick(s); }; }));

  table.push_back(Entry<TGuiPaintBox>(
      "PB",
      [](TGuiPaintBox& c, TComponentLoader&) {
        c.SetBounds(570, 219, 170, 26);
        c.SetTransparent(true);
      },
      [](TGuiPaintBox& c, TForm& f) { c.OnPaint = [&f](TComponent* s) { f.PBPaint(s); }; }));

  table.push_back(Entry<TGuiLabel>("LbValueDisplay", [](TGuiLabel& c, TComponentLoader&) {
    c.SetBounds(88, 107, 61, 12);
    c.SetAlignment(TAlignment::taCenter);
    c.SetCaption("Value");
    SetControlFont(c, "Trebuchet MS", -9, RGB(146, 146, 146));
    c.SetFontOversampling(TFontOversampling::fo4x);
    TGuiShadow& shadow = c.GetShadow();
    shadow.SetBlur(3.0f);
    shadow.SetColor(clWhite);
    shadow.SetOffsetX(0);
    shadow.SetOffsetY(0);
    shadow.SetSaturation(2.0f);
    shadow.SetVisible(true);
    c.SetVisible(false);
  }));

  table.push_back(Entry<TGuiEQGraph>("GuiEQGraph", [](TGuiEQGraph& c, TComponentLoader& l) {
    c.SetBounds(523, 58, 260, 120);
    c.SetAntiAlias(TGuiAntiAlias::gaaLinear4x);
    c.SetTransparent(true);
    c.SetBorderColor(clSilver);
    c.SetBorderRadius(1);
    c.SetBorderWidth(0);
    c.SetColorChart(RGB(222, 222, 222));
    c.SetColor(RGB(222, 222, 222));
    c.SetGraphColorDark(RGB(41, 61, 95));
    c.SetGraphColorLight(RGB(41, 61, 95));
    c.SetShowGrid(false);
    c.GetXAxis().SetLowerFrequency(20);
    c.GetXAxis().SetUpperFrequency(20000);
    c.GetYAxis().SetLowerLevel(-18);
    c.GetYAxis().SetUpperLevel(18);
    c.GetYAxis().SetAutoGranularity(false);
    c.GetYAxis().SetGranularity(10);
    c.GetYAxis().SetMaximumGridLines(4);
    SetControlFont(c, "Tahoma", -5, clWindowText);
    auto& series = *c.GetFilterSeries().Add();
    series.SetDisplayName("TGuiEQGraphSeriesCollectionItem");
    series.SetColor(RGB(5, 165, 250));
    series.SetLineWidth(2);
    auto* form = &l.RootAs<TForm>();
    series.OnGetFilterGain = [form](TComponent* s, float frequency) { return form->GetFilterGain(s, frequency); };
  }));

  for (int b = 1; b <= kEqBandCount; ++b) {
    const int left = 18 + 80 * b;
    table.push_back(Entry<TGuiStitchedDial>(
        "DialFreq" + std::to_string(b),
        [b, left](TGuiStitchedDial& c, TComponentLoader& l) {
          c.SetTag(b);
          Dial(c, l, left, 60, 1, 20, 20000, -2.1f, 1000);
        },
        [](TGuiStitchedDial& c, TForm& f) {
          c.OnChange = [&f](TComponent* s) { f.DialFreqChange(s); };
          c.OnKeyPress = [&f](TComponent* s, char& key) { f.DialGainKeyPress(s, key); };
          c.OnMouseEnter = [&f](TComponent* s) { f.DialFreqMouseEnter(s); };
          c.OnMouseLeave = [&f](TComponent* s) { f.DialFreqMouseLeave(s); };
        }));
  }
  for (int b = 1; b <= kEqBandCount; ++b) {
    const int left = 18 + 80 * b;
    table.push_back(Entry<TGuiStitchedDial>(
        "DialBW" + std::to_string(b),
        [b, left](TGuiStitchedDial& c, TComponentLoader& l) {
          c.SetTag(b);
          Dial(c, l, left, 146, 1, 0.1f, 10, -1, 1);
        },
        [](TGuiStitchedDial& c, TForm& f) { c.OnChange = [&f](TComponent* s) { f.DialBWChange(s); }; }));
  }
  for (int b = 1; b <= kEqBandCount; ++b) {
    const int left = 18 + 80 * b;
    table.push_back(Entry<TGuiStitchedDial>(
        "DialGain" + std::to_string(b),
        [b, left](TGuiStitchedDial& c, TComponentLoader& l) {
          c.SetTag(b);
          Dial(c, l, left, 235, 0, -15, 15, 0, 0);
        },
        [](TGuiStitchedDial& c, TForm& f) {
          c.OnChange = [&f](TComponent* s) { f.DialGainChange(s); };
          c.OnKeyPress = [&f](TComponent* s, char& key) { f.DialGainKeyPress(s, key); };
          c.OnMouseEnter = [&f](TComponent* s) { f.DialGainMouseEnter(s); };
          c.OnMouseLeave = [&f](TComponent* s) { f.DialGainMouseLeave(s); };
        }));
  }
  table.push_back(Entry<TGuiStitchedDial>(
      "DialInput", [](TGuiStitchedDial& c, TComponentLoader& l) { Dial(c, l, 578, 272, 0, -15, 15, 0, 0); },
      [](TGuiStitchedDial& c, TForm& f) { c.OnChange = [&f](TComponent* s) { f.DialInputChange(s); }; }));
  table.push_back(Entry<TGuiStitchedDial>(
      "DialOutput", [](TGuiStitchedDial& c, TComponentLoader& l) { Dial(c, l, 690, 272, 0, -15, 15, 0, 0); },
      [](TGuiStitchedDial& c, TForm& f) { c.OnChange = [&f](TComponent* s) { f.DialOutputChange(s); }; }));

  // The meter source: no handler, the meter reads it.
  table.push_back(Entry<TGuiStitchedSwitch>(
      "Switch", [](TGuiStitchedSwitch& c, TComponentLoader& l) { Switch(c, l, 531, 208, 23, 57, 2); }));
  constexpr std::array<int, kEqBandCount> switchLeft = {88, 166, 246, 324, 406};
  for (int b = 1; b <= kEqBandCount; ++b)
    table.push_back(Entry<TGuiStitchedSwitch>(
        "SwitchEnabled" + std::to_string(b),
        [b, left = switchLeft[b - 1]](TGuiStitchedSwitch& c, TComponentLoader& l) {
          c.SetTag(b);
          Switch(c, l, left, 15, 61, 26, 3);
        },
        [](TGuiStitchedSwitch& c, TForm& f) { c.OnChange = [&f](TComponent* s) { f.SwitchEnabledChange(s); }; }));
  constexpr std::array<int, kEqBandCount> buttonLeft = {106, 186, 266, 346, 428};
  for (int b = 1; b <= kEqBandCount; ++b)
    table.push_back(Entry<TGuiStitchedButton>(
        "BtInvertGain" + std::to_string(b),
        [b, left = buttonLeft[b - 1]](TGuiStitchedButton& c, TComponentLoader& l) {
          c.SetTag(b);
          Place(c, l, left, 289, 23, 23, 4);
        },
        [](TGuiStitchedButton& c, TForm& f) { c.OnChange = [&f](TComponent* s) { f.BtInvertGainChange(s); }; }));

  table.push_back(Entry<TPopupMenu>(
      "PopupFilter", [](TPopupMenu& c, TComponentLoader&) { c.SetAutoPopup(false); },
      [](TPopupMenu& c, TForm& f) { c.OnPopup = [&f](TComponent* s) { f.PopupFilterPopup(s); }; }));
  struct TItem {
    const char* Name;
    const char* Caption;
    int Type;  // -1: the separator
  };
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
        [&item](TMenuItem& c, TComponentLoader& l) {
          c.SetCaption(item.Caption);
          c.SetRadioItem(true);
          c.SetTag(item.Type);
          l.Find<TPopupMenu>("PopupFilter")->GetItems()->Add(&c);
        },
        [&item](TMenuItem& c, TForm& f) {
          if (item.Type >= 0) c.OnClick = [&f](TComponent* s) { f.MiFilterTypeClick(s); };
        }));

  table.push_back(Entry<TTimer>(
      "Timer",
      [](TTimer& c, TComponentLoader&) {
        c.SetInterval(30);
        c.SetEnabled(true);
      },
      [](TTimer& c, TForm& f) { c.OnTimer = [&f](TComponent* s) { f.TimerTimer(s); }; }));

  table.push_back(Entry<TGuiStitchedPNGList>("GuiStitchedPNGList", [](TGuiStitchedPNGList& c, TComponentLoader& l) {
    for (const TQuennetEqualizerStrip& strip : QuennetEqualizerStrips(l.RootAs<TForm>().Scale())) {
      auto& item = c.PngItems(c.GetStitchedPNGs().Add().GetIndex());
      item.SetDisplayName(std::string(strip.DisplayName));
      item.SetStitchKind(TGuiStitchKind::skHorizontal);
      item.SetGlyphCount(strip.GlyphCount);
      item.ReadPortableNetworkGraphicData(strip.Png);
    }
  }));
  return table;
}

}  // namespace

void LoadQuennetEqualizerForm(TFmQuennetEqualizer& Form) {
  static const std::vector<TComponentEntry> table = Description();
  LoadComponents(Form, table);
}

}  // namespace kiv
