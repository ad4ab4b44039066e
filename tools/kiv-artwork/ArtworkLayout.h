#pragma once
// Where the editor's controls sit and how large their pictures are. The
// artwork is drawn around these fixed rectangles, so every caption, scale
// and frame lines up with the control that will be placed there.

#include <cmath>

namespace kiv::artwork {

struct TRect {
  int Left, Top, Width, Height;
  double CentreX() const { return Left + Width * 0.5; }
  double CentreY() const { return Top + Height * 0.5; }
  int Right() const { return Left + Width; }
  int Bottom() const { return Top + Height; }
};

inline constexpr int kFormWidth = 854;
inline constexpr int kFormHeight = 357;
inline constexpr int kBandCount = 5;

// Band b (1..5) column: dials at b * 80 + 18.
constexpr int BandDialLeft(int Band) { return Band * 80 + 18; }
inline constexpr int kFrequencyDialTop = 60;
inline constexpr int kBandwidthDialTop = 146;
inline constexpr int kGainDialTop = 235;
inline constexpr int kDialSize = 40;
inline constexpr int kDialFrames = 64;

inline constexpr int kEnableSwitchLeft[kBandCount] = {88, 166, 246, 324, 406};
inline constexpr TRect EnableSwitchRect(int Band) { return {kEnableSwitchLeft[Band - 1], 15, 61, 26}; }
inline constexpr int kInvertButtonLeft[kBandCount] = {106, 186, 266, 346, 428};
inline constexpr TRect InvertButtonRect(int Band) { return {kInvertButtonLeft[Band - 1], 289, 23, 23}; }
inline constexpr TRect TypeLabelRect(int Band) { return {Band * 80 + 10, 320, 56, 14}; }

inline constexpr TRect kInputDial = {578, 272, kDialSize, kDialSize};
inline constexpr TRect kOutputDial = {690, 272, kDialSize, kDialSize};
inline constexpr TRect kMeterSwitch = {531, 208, 23, 57};
inline constexpr TRect kMeterBox = {570, 219, 170, 26};
inline constexpr TRect kGraph = {523, 58, 260, 120};
inline constexpr int kReflectionLeft = 611;
inline constexpr int kReflectionTop = 35;

inline constexpr TRect kReflectionSize = {0, 0, 199, 135};
inline constexpr TRect kGlassSize = {0, 0, 170, 26};
inline constexpr TRect kNeedleSize = {0, 0, 10, 20};
// The glass lies at 0, 1 of the meter box, the needle at x, 5.
inline constexpr int kGlassTop = 1;
inline constexpr int kNeedleTop = 5;
// The needle's centre column within its picture.
inline constexpr int kNeedleCentre = 5;

// The needle's left edge within the meter box for a level in dB (-25..0):
// 5.44 pixels per dB, ties to even as the meter rounds.
inline int NeedleLeft(double LevelDb) { return static_cast<int>(std::nearbyint((LevelDb + 25.0) * 5.44)) + 12; }
// The form column the needle's centre covers at that level.
inline int MeterMarkColumn(double LevelDb) { return kMeterBox.Left + NeedleLeft(LevelDb) + kNeedleCentre; }

// The graph spans -18..18 dB over its height and 20 Hz..20 kHz over its
// width (one pixel of margin on each side, as the curve is drawn).
inline double GraphRowOfLevel(double LevelDb) { return kGraph.Top + kGraph.Height * (18.0 - LevelDb) / 36.0; }
inline double GraphColumnOfFrequency(double Hz) {
  return kGraph.Left + 1 + (kGraph.Width - 2) * std::log2(Hz / 20.0) / std::log2(1000.0);
}

}  // namespace kiv::artwork
