#pragma once
// Sorvel Lite's editor form: an 854 x 357 picture with 22 dials, 6 switches,
// 5 buttons, type labels and a hover value label, the response graph of the
// five bands and a needle meter, all from the stored description in
// QuennetEqualizerGUIForm.cpp. The form keeps no parameter state: it reads
// values, texts, band snapshots and peaks from its controller and writes
// every gesture through it, bracketed (TEditorGestures); the controller then
// calls the update operations, so gestures and host automation reach the
// screen by one path.
//
// Threads: the form lives on the thread that opened it (the editor's
// thread). Updates the controller receives on other threads wait there and
// are applied at the form's next idle call.

#include <functional>
#include <memory>

#include "equalizer/core/QuennetEqualizerController.h"
#include "equalizer/QuennetEqualizerGestures.h"
#include "rendering/Kiv_GuiScaling.h"
#include "toolkit/Kiv_EditorForm.h"

namespace kiv {

class TGuiLabel;
class TGuiPaintBox;
class TGuiEQGraph;
class TGuiStitchedDial;
class TGuiStitchedSwitch;
class TGuiStitchedButton;
class TGuiStitchedPNGList;
class TGuiValueEntry;
class TPopupMenu;
class TTimer;
class TGuiPixelMapMemory;

// The curve's gain in dB at real Frequency: the enabled bands' squared
// magnitudes multiplied in singles, through the fast logarithm. Every band
// off gives about 0.00026 dB.
float EqualizerCurveGain(const TBandSnapshots& Bands, float Frequency);
// The fast base-2 logarithm of a positive Value (a polynomial of the
// mantissa plus the exponent), as the curve uses it.
float FastLog2(float Value);
// The needle's left column in the meter for Level dB: 12 at -25 dB or below
// (NaN included), 148 at 0 dB or above, 5.44 pixels per dB.
int MeterNeedleX(float Level);

class TFmQuennetEqualizer : public TEditorForm, public IQuennetEqualizerView {
 public:
  static constexpr int kWidth = 854;
  static constexpr int kHeight = 357;

  // The scales the form draws at (its pictures are embedded at these:
  // kQuennetEqualizerScales, 1 to 3 in quarter and half steps).
  static bool SupportedScale(double Scale);
  // The form's width and height in pixels at a supported Scale.
  static int ScaledWidth(double Scale) { return ScaledPixels(kWidth, Scale); }
  static int ScaledHeight(double Scale) { return ScaledPixels(kHeight, Scale); }

  // Loads the stored description and the images; throws when an image is
  // missing or damaged (the hosting then answers effEditOpen with 0). At a
  // Scale above 1 every place, size, font and picture is the stored 1x one
  // times Scale, each rounded by ScaledPixels (so the pictures drawn at that
  // scale fit their controls to the pixel); an unsupported Scale is 1.
  explicit TFmQuennetEqualizer(IQuennetEqualizerController& Controller, double Scale = 1.0);
  ~TFmQuennetEqualizer() override;

  // IQuennetEqualizerView: the controls follow their parameters.
  void UpdateInputGain() override;
  void UpdateOutputGain() override;
  void UpdateEnabled(int Index) override;
  void UpdateFrequency(int Index) override;
  void UpdateBandwidth(int Index) override;
  void UpdateGain(int Index) override;
  void UpdateFilterType(int Index) override;

  // Handlers bound by the stored description.
  void FormCreate(TComponent* Sender);
  void FormDestroy(TComponent* Sender);
  void FormPaint(TComponent* Sender);
  void FormShow(TComponent* Sender);
  float GetFilterGain(TComponent* Sender, float Frequency);
  void LbTypeClick(TComponent* Sender);
  void PopupFilterPopup(TComponent* Sender);
  // Every item of the type menu: its Tag is its type value.
  void MiFilterTypeClick(TComponent* Sender);
  void PBPaint(TComponent* Sender);
  void TimerTimer(TComponent* Sender);
  void SwitchEnabledChange(TComponent* Sender);
  void DialFreqChange(TComponent* Sender);
  void DialBWChange(TComponent* Sender);
  void DialGainChange(TComponent* Sender);
  void DialInputChange(TComponent* Sender);
  void DialOutputChange(TComponent* Sender);
  void BtInvertGainChange(TComponent* Sender);
  // A dial's pointer presses and releases: the drags' gestures.
  void DialMouseDown(TComponent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void DialMouseUp(TComponent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void DialGainKeyPress(TComponent* Sender, char& Key);
  void DialFreqMouseEnter(TComponent* Sender);
  void DialFreqMouseLeave(TComponent* Sender);
  void DialGainMouseEnter(TComponent* Sender);
  void DialGainMouseLeave(TComponent* Sender);
  // A double-click on a dial opens the value entry over it.
  void DialDblClick(TComponent* Sender);
  void ValueEntryCommit(TComponent* Sender);
  void ValueEntryCancel(TComponent* Sender);

  // A right-click on the panel: the size menu; its items' Tag is the scale in percent.
  void FormMouseUp(TComponent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void MiSizeClick(TComponent* Sender);
  // The size the user chose in the menu; the owner makes the form anew at it
  // (not from inside this handler: the form is still running it).
  std::function<void(double Scale)> OnScaleChosen;

  // A press outside the open value entry cancels it.
  void HandleWindowEvent(const TWindowEvent& Event) override;

  // Each idle call: the updates that came from other threads, then the
  // form's event processing.
  void Idle() override;

  // The components, found by name after loading.
  TGuiLabel* LbTypeValue(int Band) const { return FLbTypeValue[Band - 1]; }
  TGuiLabel* LbValueDisplay() const { return FLbValueDisplay; }
  TGuiPaintBox* PB() const { return FPB; }
  TGuiEQGraph* GuiEQGraph() const { return FGuiEQGraph; }
  TGuiStitchedDial* DialFreq(int Band) const { return FDialFreq[Band - 1]; }
  TGuiStitchedDial* DialBW(int Band) const { return FDialBW[Band - 1]; }
  TGuiStitchedDial* DialGain(int Band) const { return FDialGain[Band - 1]; }
  TGuiStitchedDial* DialInput() const { return FDialInput; }
  TGuiStitchedDial* DialOutput() const { return FDialOutput; }
  TGuiStitchedSwitch* Switch() const { return FSwitch; }
  TGuiStitchedSwitch* SwitchEnabled(int Band) const { return FSwitchEnabled[Band - 1]; }
  TGuiStitchedButton* BtInvertGain(int Band) const { return FBtInvertGain[Band - 1]; }
  TPopupMenu* PopupFilter() const { return FPopupFilter; }
  TTimer* Timer() const { return FTimer; }
  TGuiStitchedPNGList* GuiStitchedPNGList() const { return FGuiStitchedPNGList; }
  TGuiValueEntry* ValueEntry() const { return FValueEntry; }
  TPopupMenu* PopupSize() const { return FPopupSize; }
  double Scale() const { return FScale; }

 private:
  void UpdateDial(TGuiStitchedDial& Dial, int Parameter);
  // The parameter a dial controls.
  int DialParameter(TComponent* Sender) const;
  void DialChange(TComponent* Sender);
  void ShowValue(int Parameter);
  // A parameter's change reaches the label unless it shows another one.
  void RefreshValue(int Parameter);
  void CurveChanged();
  void InvertGain(int Band);
  void FindComponents();
  void CreateValueEntry();
  void CreateSizeMenu();
  // Every control's place and size, fonts and drag ranges at the scale.
  void ApplyScale();
  int Scaled(int Length) const { return ScaledPixels(Length, FScale); }
  // A font height (negative: the character height) of the same size either way.
  int ScaledFontHeight(int Height) const { return Height < 0 ? -Scaled(-Height) : Scaled(Height); }
  void OpenValueEntry(TGuiStitchedDial* Dial);
  // The value label under (or, for input and output, over) a dial.
  void ShowValueAt(TGuiStitchedDial& Dial);
  void HideValue();
  // Ends the entry (without a value) and gives its dial the keys again.
  void CloseValueEntry();

  // While a control follows its parameter, its change is not written back:
  // the host would receive automation the user never made.
  struct TFollowing {
    explicit TFollowing(bool& Flag) : FFlag(Flag), FOld(Flag) { FFlag = true; }
    ~TFollowing() { FFlag = FOld; }
    bool& FFlag;
    bool FOld;
  };
  bool FFollowing = false;

  IQuennetEqualizerController& FController;
  TEditorGestures FGestures;
  double FScale = 1.0;

  std::unique_ptr<TGuiPixelMapMemory> FBackground, FReflection, FGlass, FNeedle;
  // The bands as the curve was last drawn from; taken again after a change.
  TBandSnapshots FBands{};
  bool FBandsStale = true;

  TGuiLabel* FLbTypeValue[kEqBandCount]{};
  TGuiLabel* FLbValueDisplay = nullptr;
  TGuiPaintBox* FPB = nullptr;
  TGuiEQGraph* FGuiEQGraph = nullptr;
  TGuiStitchedDial* FDialFreq[kEqBandCount]{};
  TGuiStitchedDial* FDialBW[kEqBandCount]{};
  TGuiStitchedDial* FDialGain[kEqBandCount]{};
  TGuiStitchedDial* FDialInput = nullptr;
  TGuiStitchedDial* FDialOutput = nullptr;
  TGuiStitchedSwitch* FSwitch = nullptr;
  TGuiStitchedSwitch* FSwitchEnabled[kEqBandCount]{};
  TGuiStitchedButton* FBtInvertGain[kEqBandCount]{};
  TPopupMenu* FPopupFilter = nullptr;
  TTimer* FTimer = nullptr;
  TGuiStitchedPNGList* FGuiStitchedPNGList = nullptr;
  TGuiValueEntry* FValueEntry = nullptr;
  TPopupMenu* FPopupSize = nullptr;
  // The dial the entry edits; the one being dragged; the one under the pointer.
  TGuiStitchedDial* FEntryDial = nullptr;
  TGuiStitchedDial* FEntryPending = nullptr;
  TGuiStitchedDial* FDragged = nullptr;
  TGuiStitchedDial* FHovered = nullptr;
  // The parameter the visible value label shows; -1 while hidden.
  int FShownParameter = -1;
};

// Loads the form's stored description into Form (QuennetEqualizerGUIForm.cpp).
void LoadQuennetEqualizerForm(TFmQuennetEqualizer& Form);

}  // namespace kiv
