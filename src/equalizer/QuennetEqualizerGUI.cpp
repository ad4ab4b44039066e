/*
 * Runs the equalizer's editor window: it turns mouse, key and menu input into parameter edits and
 * shows the controller's values on dials, switches, labels, a response graph and a level meter.
 * Edits leave through FGestures, while values come back through the Update methods, which hold
 * FFollowing so that a control set from a value does not send it out again as an edit. Parameter
 * changes mark the band copy stale, and the graph's next redraw fetches a new one. Construction
 * has a fixed order: load the form, find its components, scale them, create the pictures, and only
 * then attach to the controller.
 */
#include "equalizer/QuennetEqualizerGUI.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "common/Kiv_Exception.h"
#include "common/Kiv_NumberText.h"
#include "common/Kiv_Resources.h"
#include "controls/Kiv_GuiEQGraph.h"
#include "controls/Kiv_GuiLabel.h"
#include "controls/Kiv_GuiPaintBox.h"
#include "controls/Kiv_GuiStitchedButton.h"
#include "controls/Kiv_GuiStitchedDial.h"
#include "controls/Kiv_GuiStitchedPngList.h"
#include "controls/Kiv_GuiStitchedSwitch.h"
#include "controls/Kiv_GuiValueEntry.h"
#include "equalizer/artwork/QuennetEqualizerArtwork.h"
#include "png/Kiv_GuiPng.h"
#include "rendering/Kiv_GuiPixelMap.h"
#include "rendering/Kiv_Streams.h"
#include "toolkit/Kiv_Menus.h"
#include "toolkit/Kiv_Timers.h"

namespace kiv {

namespace {

// Round to nearest, ties to even (the default rounding mode).
long RoundEven(long double Value) { return std::lrint(static_cast<double>(Value)); }

int Rounded(float Value) { return static_cast<int>(std::nearbyint(Value)); }

// The band (1..5) a band control belongs to.
int BandOf(TComponent* Sender) { return static_cast<int>(Sender->GetTag()); }

// At scale 1 the picture comes from the stored resource, at the other scales from the PNG made for
// that scale. An empty picture throws, so callers need no size check of their own.
void LoadImage(TGuiPixelMapMemory& Map, std::string_view Name, double Scale) {
  if (Scale == 1) {
    TResourceStream resource(kQuennetEqualizerResourceType, std::string(Name));
    TBytesStream stream(resource.Bytes());
    Map.LoadFromStream(stream);
  } else {
    TBytesStream stream(QuennetEqualizerPng(Name, Scale));
    Map.LoadFromStream(stream);
  }
  if (Map.Width() <= 0 || Map.Height() <= 0) throw Exception("Image \"" + std::string(Name) + "\" is empty");
}

}  // namespace

// Splits the float into exponent and mantissa and adds a quartic fit for the mantissa's part.
// Expects a positive value. Zero does not give minus infinity but about -127, as its exponent bits
// are 0 and its mantissa reads as 1.
float FastLog2(float Value) {
  constexpr float k0 = -0.081803866f, k1 = 0.64621663f, k2 = -2.1229370f, k3 = 4.0721707f, k4 = -1.5135593f;
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(Value);
  // Masking out the exponent bits and adding those of 1.0 gives the mantissa as a float in [1, 2)
  // for a positive value.
  const long double m = std::bit_cast<float>((bits & 0x807FFFFFu) + 0x3F800000u);
  // Subtracts 128, not the float bias of 127, because the polynomial yields log2(m) + 1. For 8 the
  // exponent field is 130, so e is 2; m is 1, where the polynomial with k4 gives about 1.00009,
  // and the sum is about 3.00009.
  const int e = static_cast<int>((bits >> 23) & 0xFF) - 128;
  return static_cast<float>((((k0 * m + k1) * m + k2) * m + k3) * m + e + k4);
}

// Gain in decibels of the enabled bands in series at one frequency. Their squared magnitudes
// multiply, so a single logarithm serves all bands. With none enabled the product stays 1 and the
// result is about 0.0003, the fit's small error, not exactly 0.
float EqualizerCurveGain(const TBandSnapshots& Bands, float Frequency) {
  // The filters run at twice the host rate with half the frequency.
  const double f = static_cast<double>(Frequency) * 0.5;
  // Starting from 1, the first enabled band's product is its own value.
  float c = 1.0f;
  for (const TBandSnapshot& band : Bands)
    if (band.Enabled) c = static_cast<float>(c * static_cast<long double>(band.MagnitudeSquared(f)));
  const float log2 = FastLog2(c);
  const float log10 = static_cast<float>(static_cast<long double>(log2) * 0.30103001f);
  // The product is already squared, hence 10 and not 20: a product of 4 has log2 2 and log10
  // 0.602, which makes 6.02 dB.
  return static_cast<float>(static_cast<long double>(log10) * 10);
}

// Maps a level to the needle's x at 1x; the caller scales it. Levels are held to -25..0, which
// gives 12..148: for -12.5, 12.5 * 5.44 is 68, plus 12 is 80. The negated comparison also sends
// NaN to the left end.
int MeterNeedleX(float Level) {
  long double level = Level;
  if (!(level >= -25))
    level = -25;
  else if (level > 0)
    level = 0;
  return static_cast<int>(RoundEven((level + 25) * 5.44L)) + 12;
}

// Compares exactly, so a scale must be one of the table's own values. The constructor replaces
// anything else with 1.0.
bool TFmQuennetEqualizer::SupportedScale(double Scale) {
  return std::find(kQuennetEqualizerScales.begin(), kQuennetEqualizerScales.end(), Scale) !=
         kQuennetEqualizerScales.end();
}

// The form has no module owner: it reaches the plug-in only through its controller.
TFmQuennetEqualizer::TFmQuennetEqualizer(IQuennetEqualizerController& Controller, double Scale)
    : FController(Controller), FGestures(Controller), FScale(SupportedScale(Scale) ? Scale : 1.0) {
  try {
    LoadQuennetEqualizerForm(*this);
    // Must come before ApplyScale, which uses the fields found here and also the size menu and
    // value entry created here.
    FindComponents();
    ApplyScale();
    DoCreate();
  } catch (...) {
    // A form whose pictures could not be made is no editor: the host goes on
    // without one. The bases must not call back into this half-made form.
    DoDestroy();
    // A constructor that throws gets no destructor call, which is why the clean-up is done above.
    // AttachView has not run at this point, so there is nothing to detach.
    throw;
  }
  // Last, so that the controller gets to know the form when its fields, sizes and pictures are
  // complete.
  FController.AttachView(*this);
}

TFmQuennetEqualizer::~TFmQuennetEqualizer() {
  // A drag or burst cut short by closing still ends for the host.
  FGestures.EndAll();
  // After EndAll, so that the closing gestures still reach the controller while this view is
  // attached.
  FController.DetachView(*this);
  DoDestroy();
}

// Ties the loaded form's components to the fields by name, then adds the handlers and controls
// made in code. A component that is absent or of another type throws, so the other methods can use
// these fields without null checks.
void TFmQuennetEqualizer::FindComponents() {
  auto find = [this](const std::string& Name, auto*& Field) {
    // The cast's target is the type of the field passed in, so each call checks its component
    // against its own member.
    Field = dynamic_cast<std::remove_reference_t<decltype(Field)>>(FindComponent(Name));
    if (!Field) throw Exception("Component \"" + Name + "\" missing");
  };
  // Names count bands from 1 and arrays from 0: "DialFreq3" goes to FDialFreq[2].
  for (int band = 1; band <= kEqBandCount; ++band) {
    const std::string b = std::to_string(band);
    find("LbTypeValue" + b, FLbTypeValue[band - 1]);
    find("DialFreq" + b, FDialFreq[band - 1]);
    find("DialBW" + b, FDialBW[band - 1]);
    find("DialGain" + b, FDialGain[band - 1]);
    find("SwitchEnabled" + b, FSwitchEnabled[band - 1]);
    find("BtInvertGain" + b, FBtInvertGain[band - 1]);
  }
  find("LbValueDisplay", FLbValueDisplay);
  find("PB", FPB);
  find("GuiEQGraph", FGuiEQGraph);
  find("DialInput", FDialInput);
  find("DialOutput", FDialOutput);
  find("Switch", FSwitch);
  find("PopupFilter", FPopupFilter);
  find("Timer", FTimer);
  find("GuiStitchedPNGList", FGuiStitchedPNGList);
  // Every dial's presses and releases bracket its drags.
  auto bind = [this](TGuiStitchedDial* Dial) {
    Dial->OnMouseDown = [this](TComponent* S, TMouseButton B, TShiftState M, int X, int Y) {
      DialMouseDown(S, B, M, X, Y);
    };
    Dial->OnMouseUp = [this](TComponent* S, TMouseButton B, TShiftState M, int X, int Y) {
      DialMouseUp(S, B, M, X, Y);
    };
  };
  for (int band = 0; band < kEqBandCount; ++band) {
    bind(FDialFreq[band]);
    bind(FDialBW[band]);
    bind(FDialGain[band]);
  }
  bind(FDialInput);
  bind(FDialOutput);
  CreateValueEntry();
  CreateSizeMenu();
}

void TFmQuennetEqualizer::CreateSizeMenu() {
  FPopupSize = new TPopupMenu(this);
  FPopupSize->SetAutoPopup(false);
  for (double scale : kQuennetEqualizerScales) {
    // Rounded because a product such as 1.1 * 100 may land beside the whole number. The percentage
    // is also the item's tag, from which MiSizeClick recovers the scale.
    const int percent = static_cast<int>(std::lround(scale * 100));
    auto* item = new TMenuItem(this);
    item->SetCaption("Size: " + std::to_string(percent) + "%");
    item->SetRadioItem(true);
    item->SetTag(percent);
    item->SetChecked(scale == FScale);
    item->OnClick = [this](TComponent* S) { MiSizeClick(S); };
    FPopupSize->GetItems()->Add(item);
  }
  OnMouseUp = [this](TComponent* S, TMouseButton B, TShiftState M, int X, int Y) { FormMouseUp(S, B, M, X, Y); };
}

void TFmQuennetEqualizer::FormMouseUp(TComponent*, TMouseButton Button, TShiftState, int, int) {
  if (Button != TMouseButton::mbRight) return;
  const TPoint cursor = CursorPos();
  FPopupSize->Popup(cursor.X, cursor.Y);
}

// Dividing the whole percentage by 100 gives the same double as the decimal literal, so the exact
// comparison with FScale holds: 125 gives 1.25. The form does not resize itself here; it passes
// the choice to OnScaleChosen, and choosing the current size does nothing.
void TFmQuennetEqualizer::MiSizeClick(TComponent* Sender) {
  const double scale = static_cast<double>(Sender->GetTag()) / 100;
  if (scale != FScale && OnScaleChosen) OnScaleChosen(scale);
}

// Multiplies the sizes the controls have now, so it may run just once per form; a second call
// would scale them again. At scale 1 the stored sizes already fit and the rest is skipped.
void TFmQuennetEqualizer::ApplyScale() {
  // The menus draw at the form's scale, 1x too.
  FPopupFilter->SetScale(FScale);
  FPopupSize->SetScale(FScale);
  if (FScale == 1) return;
  // Controls with the form's font follow it.
  auto scaleFont = [this](TControl& Control) {
    if (!Control.GetParentFont()) Control.GetFont().SetHeight(ScaledFontHeight(Control.GetFont().Height()));
  };
  for (int i = 0; i < ComponentCount(); ++i) {
    auto* control = dynamic_cast<TControl*>(Components(i));
    // The list also holds components without bounds or font, such as the timer and the menus.
    if (!control) continue;
    control->SetBounds(Scaled(control->GetLeft()), Scaled(control->GetTop()), Scaled(control->GetWidth()),
                       Scaled(control->GetHeight()));
    scaleFont(*control);
    const auto scale = static_cast<float>(FScale);
    // The shadow's blur and the dial's scroll range are not part of the bounds, so they need
    // scaling of their own.
    if (auto* label = dynamic_cast<TGuiLabel*>(control)) label->GetShadow().SetBlur(label->GetShadow().Blur() * scale);
    if (auto* dial = dynamic_cast<TGuiStitchedDial*>(control)) dial->SetScrollRange(dial->GetScrollRange() * scale);
  }
  TGuiEQGraphSeriesCollection& series = FGuiEQGraph->GetFilterSeries();
  // Each half of a curve's width rounded on its own: an even width, so a flat
  // curve on the graph's middle row keeps crisp edges at every scale.
  for (int i = 0; i < series.Count(); ++i)
    series.Items(i)->SetLineWidth(2 * ScaledPixels(series.Items(i)->GetLineWidth() / 2.0, FScale));
  FGuiEQGraph->SetBorderRadius(Scaled(FGuiEQGraph->GetBorderRadius()));
  SetClientSize(Scaled(kWidth), Scaled(kHeight));
  GetFont().SetHeight(ScaledFontHeight(GetFont().Height()));
}

// One entry field serves all dials; FEntryDial tells which one it is open for. It is created
// without bounds, which OpenValueEntry sets each time.
void TFmQuennetEqualizer::CreateValueEntry() {
  FValueEntry = new TGuiValueEntry(this);
  FValueEntry->SetParent(this);
  FValueEntry->SetColor(static_cast<TColor>(0xF4F4F4));
  TFont font;
  font.SetName("Trebuchet MS");
  font.SetHeight(-11);  // the 1x size: ApplyScale scales it with the stored controls
  font.SetColor(static_cast<TColor>(0x3D3D3D));
  FValueEntry->SetFont(font);
  FValueEntry->OnCommit = [this](TComponent* S) { ValueEntryCommit(S); };
  FValueEntry->OnCancel = [this](TComponent* S) { ValueEntryCancel(S); };
  auto bind = [this](TGuiStitchedDial* Dial) { Dial->OnDblClick = [this](TComponent* S) { DialDblClick(S); }; };
  for (int band = 0; band < kEqBandCount; ++band) {
    bind(FDialFreq[band]);
    bind(FDialBW[band]);
    bind(FDialGain[band]);
  }
  bind(FDialInput);
  bind(FDialOutput);
}

void TFmQuennetEqualizer::FormCreate(TComponent*) {
  // Both registrations come before the first LoadImage, which needs the artwork and the PNG
  // format.
  RegisterQuennetEqualizerArtwork();
  RegisterPngFileFormat();
  auto background = std::make_unique<TGuiPixelMapMemory>();
  auto reflection = std::make_unique<TGuiPixelMapMemory>();
  auto glass = std::make_unique<TGuiPixelMapMemory>();
  auto needle = std::make_unique<TGuiPixelMapMemory>();
  // The pictures go into locals first and into the fields when all have loaded. If one fails, no
  // field is set, so PBPaint can test the needle alone and rely on the glass too.
  LoadImage(*background, "Background", FScale);
  LoadImage(*glass, "Glass", FScale);
  LoadImage(*reflection, "Reflection", FScale);
  // Blended into the background once, so FormPaint has a single picture to draw.
  background->DrawTransparent(*reflection, Scaled(611), Scaled(35));
  LoadImage(*needle, "Needle", FScale);
  FBackground = std::move(background);
  FReflection = std::move(reflection);
  FGlass = std::move(glass);
  FNeedle = std::move(needle);
}

void TFmQuennetEqualizer::FormDestroy(TComponent*) {
  FBackground.reset();
  FReflection.reset();
  FGlass.reset();
  FNeedle.reset();
}

void TFmQuennetEqualizer::FormPaint(TComponent*) {
  if (FBackground) FBackground->PaintTo(GetCanvas());
}

// Brings every control up to the controller's current values. Each band update marks the curve as
// changed, yet this costs no repeated band copies, since GetFilterGain fetches them when it is
// next asked.
void TFmQuennetEqualizer::FormShow(TComponent*) {
  for (int index = 0; index < kEqBandCount; ++index) {
    UpdateEnabled(index);
    UpdateGain(index);
    UpdateBandwidth(index);
    UpdateFrequency(index);
    UpdateFilterType(index);
  }
  UpdateInputGain();
  UpdateOutputGain();
  FGuiEQGraph->GetYAxis().SetGranularity(10);
}

void TFmQuennetEqualizer::Idle() {
  // The thread that idles the editor is its thread, even when the host opened it on another.
  FController.ViewIdle();
  ProcessMessages();
}

void TFmQuennetEqualizer::UpdateDial(TGuiStitchedDial& Dial, int Parameter) {
  const float value = FController.ParameterValue(Parameter);
  // An unchanged value returns early and spares the dial a needless set.
  if (value == Dial.GetValue()) return;
  // Covers the SetValue below: as long as FFollowing is set, DialChange returns at once and the
  // controller's own value is not sent back to it.
  TFollowing following(FFollowing);
  Dial.SetValue(value);
}

void TFmQuennetEqualizer::ShowValue(int Parameter) {
  FLbValueDisplay->SetCaption(FController.ParameterDisplay(Parameter) + " " + FController.ParameterLabel(Parameter));
}

// The copy is marked stale before the graph is told to redraw, so that the redraw's first
// GetFilterGain call fetches the new bands.
void TFmQuennetEqualizer::CurveChanged() {
  FBandsStale = true;
  FGuiEQGraph->ChartChanged();
  FGuiEQGraph->Invalidate();
}

// Also writes the caption when no parameter is shown (-1). The label is hidden then, and
// ShowValueAt sets the caption anew before showing it.
void TFmQuennetEqualizer::RefreshValue(int Parameter) {
  if (FShownParameter == -1 || FShownParameter == Parameter) ShowValue(Parameter);
}

void TFmQuennetEqualizer::UpdateInputGain() {
  UpdateDial(*FDialInput, kEqInputIndex);
  if (FShownParameter == kEqInputIndex) ShowValue(kEqInputIndex);
}

void TFmQuennetEqualizer::UpdateOutputGain() {
  UpdateDial(*FDialOutput, kEqOutputIndex);
  if (FShownParameter == kEqOutputIndex) ShowValue(kEqOutputIndex);
}

// Index counts from 0 here and in the other Update methods, unlike the 1..5 of BandOf.
void TFmQuennetEqualizer::UpdateEnabled(int Index) {
  TFollowing following(FFollowing);
  FSwitchEnabled[Index]->SetGlyphIndex(Rounded(FController.ParameterValue(EqEnabledIndex(Index))));
  CurveChanged();
}

void TFmQuennetEqualizer::UpdateFrequency(int Index) {
  UpdateDial(*FDialFreq[Index], EqFrequencyIndex(Index));
  RefreshValue(EqFrequencyIndex(Index));
  CurveChanged();
}

void TFmQuennetEqualizer::UpdateBandwidth(int Index) {
  UpdateDial(*FDialBW[Index], EqBandwidthIndex(Index));
  if (FShownParameter == EqBandwidthIndex(Index)) ShowValue(EqBandwidthIndex(Index));
  CurveChanged();
}

void TFmQuennetEqualizer::UpdateGain(int Index) {
  UpdateDial(*FDialGain[Index], EqGainIndex(Index));
  RefreshValue(EqGainIndex(Index));
  CurveChanged();
}

void TFmQuennetEqualizer::UpdateFilterType(int Index) {
  FLbTypeValue[Index]->SetCaption(FController.ParameterDisplay(EqTypeIndex(Index)));
  CurveChanged();
}

float TFmQuennetEqualizer::GetFilterGain(TComponent*, float Frequency) {
  // One copy of the five bands per redraw: the curve is one state of the engine.
  if (FBandsStale) {
    FBands = FController.BandSnapshots();
    FBandsStale = false;
  }
  return EqualizerCurveGain(FBands, Frequency);
}

// The popup's tag carries the band, counted from 0, to PopupFilterPopup and MiFilterTypeClick, so
// it has to be set before the menu opens.
void TFmQuennetEqualizer::LbTypeClick(TComponent* Sender) {
  KIV_ASSERT(dynamic_cast<TGuiLabel*>(Sender));
  FPopupFilter->SetTag(Sender->GetTag() - 1);
  const TPoint cursor = CursorPos();
  FPopupFilter->Popup(cursor.X, cursor.Y);
}

void TFmQuennetEqualizer::PopupFilterPopup(TComponent*) {
  const int type = Rounded(FController.ParameterValue(EqTypeIndex(static_cast<int>(FPopupFilter->GetTag()))));
  TMenuItem* items = FPopupFilter->GetItems();
  for (int i = 0; i < items->Count(); ++i) {
    TMenuItem* item = items->GetItem(i);
    // An item's tag is the type value it selects. Separator lines are skipped because their tags
    // stand for no type.
    if (!item->IsLine()) item->SetChecked(item->GetTag() == type);
  }
}

void TFmQuennetEqualizer::MiFilterTypeClick(TComponent* Sender) {
  FGestures.Once(EqTypeIndex(static_cast<int>(FPopupFilter->GetTag())), static_cast<float>(Sender->GetTag()));
}

void TFmQuennetEqualizer::TimerTimer(TComponent*) {
  // Takes the same clock as the time stamps DialChange passes to Change, so the gestures can
  // compare the two.
  FGestures.Tick(TEditorGestures::TClock::now());
  FPB->BufferChanged();
}

void TFmQuennetEqualizer::PBPaint(TComponent*) {
  if (!FNeedle) return;
  const float level = FSwitch->GetGlyphIndex() != 0 ? FController.OutputPeakLevel() : FController.InputPeakLevel();
  // The needle goes first and the glass over it; the other order would put the needle on top of
  // the glass.
  FPB->GetBuffer().DrawTransparent(*FNeedle, Scaled(MeterNeedleX(level)), Scaled(5));
  FPB->GetBuffer().DrawTransparent(*FGlass, 0, Scaled(1));
}

void TFmQuennetEqualizer::SwitchEnabledChange(TComponent* Sender) {
  if (FFollowing) return;
  const int b = BandOf(Sender);
  FGestures.Once(EqEnabledIndex(b - 1), static_cast<float>(FSwitchEnabled[b - 1]->GetGlyphIndex()));
}

// Finds the parameter by comparing pointers. The -1 for a foreign sender is not checked by the
// callers, so the dial handlers must be bound to these dials alone.
int TFmQuennetEqualizer::DialParameter(TComponent* Sender) const {
  if (Sender == FDialInput) return kEqInputIndex;
  if (Sender == FDialOutput) return kEqOutputIndex;
  for (int band = 0; band < kEqBandCount; ++band) {
    if (Sender == FDialFreq[band]) return EqFrequencyIndex(band);
    if (Sender == FDialBW[band]) return EqBandwidthIndex(band);
    if (Sender == FDialGain[band]) return EqGainIndex(band);
  }
  return -1;
}

void TFmQuennetEqualizer::DialChange(TComponent* Sender) {
  if (FFollowing) return;
  auto* dial = static_cast<TGuiStitchedDial*>(Sender);
  FGestures.Change(DialParameter(Sender), dial->GetValue(), TEditorGestures::TClock::now());
}

void TFmQuennetEqualizer::DialFreqChange(TComponent* Sender) { DialChange(Sender); }
void TFmQuennetEqualizer::DialBWChange(TComponent* Sender) { DialChange(Sender); }
void TFmQuennetEqualizer::DialGainChange(TComponent* Sender) { DialChange(Sender); }
void TFmQuennetEqualizer::DialInputChange(TComponent* Sender) { DialChange(Sender); }
void TFmQuennetEqualizer::DialOutputChange(TComponent* Sender) { DialChange(Sender); }

// A left press opens a gesture that lasts until DialMouseUp releases it; the changes in between
// come through DialChange.
void TFmQuennetEqualizer::DialMouseDown(TComponent* Sender, TMouseButton Button, TShiftState Shift, int, int) {
  if (Button == TMouseButton::mbLeft) {
    FGestures.Press(DialParameter(Sender));
    // While dragged, the dial's value shows wherever the pointer goes.
    FDragged = static_cast<TGuiStitchedDial*>(Sender);
    ShowValueAt(*FDragged);
  } else if (Button == TMouseButton::mbRight && (Shift & ssCtrl))
    FGestures.Finish(DialParameter(Sender));  // the default came as a change just before
}

void TFmQuennetEqualizer::DialMouseUp(TComponent* Sender, TMouseButton Button, TShiftState, int, int) {
  if (Button != TMouseButton::mbLeft) return;
  FGestures.Release(DialParameter(Sender));
  FDragged = nullptr;
  // The hover label stays for the dial still under the pointer.
  if (FHovered && !FValueEntry->IsOpen())
    ShowValueAt(*FHovered);
  else
    HideValue();
  // Comes after the label's update, since OpenValueEntry hides the label again. A double-click
  // thus sets FEntryPending first, and the release that ends it opens the entry.
  if (FEntryPending == Sender) {
    FEntryPending = nullptr;
    OpenValueEntry(static_cast<TGuiStitchedDial*>(Sender));
  }
}

void TFmQuennetEqualizer::ShowValueAt(TGuiStitchedDial& Dial) {
  const int parameter = DialParameter(&Dial);
  // Offsets are in 1x pixels and scaled below; the dial's own position is already scaled by
  // ApplyScale.
  int offset = 47;  // under the frequency and bandwidth dials
  if (&Dial == FDialInput || &Dial == FDialOutput)
    offset = -19;  // their captions lie below
  else if (parameter == EqGainIndex(BandOf(&Dial) - 1))
    offset = 43;
  FLbValueDisplay->SetLeft(Dial.GetLeft() - Scaled(10));
  FLbValueDisplay->SetTop(Dial.GetTop() + Scaled(offset));
  // From here on the Update method for this parameter rewrites the caption whenever the value
  // changes, until HideValue sets it back to -1.
  FShownParameter = parameter;
  ShowValue(parameter);
  FLbValueDisplay->SetVisible(true);
}

void TFmQuennetEqualizer::HideValue() {
  FShownParameter = -1;
  FLbValueDisplay->SetVisible(false);
}

void TFmQuennetEqualizer::DialDblClick(TComponent* Sender) {
  // Opened on the release: the press that follows gives the dial the focus.
  FEntryPending = static_cast<TGuiStitchedDial*>(Sender);
}

void TFmQuennetEqualizer::OpenValueEntry(TGuiStitchedDial* Dial) {
  const int parameter = DialParameter(Dial);
  std::string text = FController.ParameterDisplay(parameter);
  // A parameter without a unit gets no trailing space.
  if (const std::string label = FController.ParameterLabel(parameter); !label.empty()) text += " " + label;
  FEntryDial = Dial;
  HideValue();  // the entry shows the value
  FValueEntry->SetBounds(Dial->GetLeft() - Scaled(8), Dial->GetTop() + Scaled(12), Scaled(56), Scaled(16));
  FValueEntry->Open(text);
}

void TFmQuennetEqualizer::ValueEntryCommit(TComponent*) {
  // Copied first because CloseValueEntry clears FEntryDial. The text, however, is read after the
  // close, so closing the entry must leave its text in place.
  TGuiStitchedDial* dial = FEntryDial;
  CloseValueEntry();
  if (!dial) return;
  const int parameter = DialParameter(dial);
  // The units the host's texts are read with: "2.5 kHz" keeps its k.
  const std::optional<float> value =
      ParseParameterText(FValueEntry->GetText(), EqParameterRows()[static_cast<std::size_t>(parameter)].Units);
  // Text that does not parse leaves the parameter as it was. Infinity is refused too; the clamp
  // below would turn it into the end of the dial's range, and would let NaN through.
  if (!value || !std::isfinite(*value)) return;
  FGestures.Once(parameter, std::clamp(*value, dial->GetMin(), dial->GetMax()));
}

void TFmQuennetEqualizer::ValueEntryCancel(TComponent*) { CloseValueEntry(); }

void TFmQuennetEqualizer::CloseValueEntry() {
  FValueEntry->Close();
  // The focus goes back to the dial only if the entry still holds it, so a control that has taken
  // it meanwhile keeps it.
  if (FEntryDial && FEntryDial->CanFocus() && FValueEntry->Focused()) FEntryDial->SetFocus();
  FEntryDial = nullptr;
}

void TFmQuennetEqualizer::HandleWindowEvent(const TWindowEvent& Event) {
  // A press outside the open entry closes it without committing. The event still goes on to the
  // base class, so the same click also reaches what was pressed. Right and bottom edges count as
  // outside.
  if (Event.Kind == TWindowEventKind::ButtonDown && FValueEntry && FValueEntry->IsOpen()) {
    const TRect r = FValueEntry->GetBoundsRect();
    if (Event.X < r.Left || Event.X >= r.Right || Event.Y < r.Top || Event.Y >= r.Bottom) CloseValueEntry();
  }
  TEditorForm::HandleWindowEvent(Event);
}

// Band counts from 1. The edit goes out as one complete gesture, turning a gain of -6 into 6; the
// dial itself is not set here.
void TFmQuennetEqualizer::InvertGain(int Band) {
  const int index = EqGainIndex(Band - 1);
  FGestures.Once(index, -FController.ParameterValue(index));
}

void TFmQuennetEqualizer::BtInvertGainChange(TComponent* Sender) {
  const int b = BandOf(Sender);
  // Acts on the change back to glyph 0 alone, so a button that goes down and up again inverts once
  // and not twice.
  if (FBtInvertGain[b - 1]->GetGlyphIndex() == 0) InvertGain(b);
}

void TFmQuennetEqualizer::DialGainKeyPress(TComponent* Sender, char& Key) {
  if (Key == 'x') InvertGain(BandOf(Sender));
}

void TFmQuennetEqualizer::DialFreqMouseEnter(TComponent* Sender) {
  auto* dial = dynamic_cast<TGuiStitchedDial*>(Sender);
  if (!dial) return;
  // Recorded even during a drag, when the label stays with the dragged dial; DialMouseUp then
  // shows the dial now under the pointer.
  FHovered = dial;
  if (!FDragged) ShowValueAt(*dial);
}

void TFmQuennetEqualizer::DialGainMouseEnter(TComponent* Sender) { DialFreqMouseEnter(Sender); }

void TFmQuennetEqualizer::DialFreqMouseLeave(TComponent* Sender) {
  // Compared first, so that a leave arriving after the next dial's enter does not erase that
  // dial's record.
  if (Sender == FHovered) FHovered = nullptr;
  if (!FDragged) HideValue();
}

void TFmQuennetEqualizer::DialGainMouseLeave(TComponent* Sender) { DialFreqMouseLeave(Sender); }

}  // namespace kiv
