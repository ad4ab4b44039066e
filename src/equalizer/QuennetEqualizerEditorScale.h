#pragma once
// The scale the editor draws at, the same in every plug-in format: a host's
// factor wins, else the user's remembered or chosen size, else the system's
// (QuennetEqualizerEditorSettings; on Windows the window's own DPI, followed
// while the editor is open).
//
// Editor's thread only (the settings file, the window system).

namespace kiv {

// The offered scale (kQuennetEqualizerScales) nearest to Factor, the smaller
// of two as near: 1 for NaN or a factor not above 0, 3 for anything above 3.
double EditorScaleFor(double Factor);

class TFmQuennetEqualizer;

// Where an open editor's scale comes from in every format: the host's factor
// wins from the moment it comes; else the user's (remembered, or chosen in
// the size menu); else the system's, which on Windows is the window's own
// DPI and can change while the editor is open (a move to another monitor).
// The form's choices are noted as they come and taken at the adapter's next
// idle call, where it makes the form anew and asks its host for the size.
class TEditorScaleSource {
 public:
  // The scale to open at: the host's factor where it gives one (above 0),
  // else the user's remembered size (which then wins over the window's),
  // else the system's.
  double Opening(double HostFactor = 0);
  // The host's factor: the scale to draw at; the others no longer count.
  double Host(double Factor);
  bool HostScaled() const { return FHostScaled; }
  // Notes the size menu's choice and the window's own scale of Form.
  void Watch(TFmQuennetEqualizer& Form);
  // After the form's idle: the scale it should draw at now, 0 for no change
  // to make. A choice from the menu is remembered and wins from then on.
  double TakeChange();

 private:
  double FChosen = 0.0;      // the menu's choice since the last take; 0: none
  double FWindow = 0.0;      // the window's own scale since the last take; 0: none
  double FWindowSeen = 0.0;  // the window's last reported scale
  bool FHostScaled = false;
  bool FUserScaled = false;
};

}  // namespace kiv
