// kiv-artwork: draws the editor's pictures and writes them as PNG files.
//
//   kiv-artwork OUTDIR REGULAR.ttf BOLD.ttf CONDENSED-BOLD.ttf [--scale F] [--preview FILE.png]
//
// At a scale F other than 1 every picture has F times the pixels each way,
// drawn from the same sources in the same layout (the editor on dense screens).
// The preview places frames of every strip at their controls over the
// background, the way the editor composes them, to judge the whole.

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "Artwork.h"
#include "ArtworkPng.h"

namespace {

using namespace kiv::artwork;

// Owns the nine pictures from painting until exit. WritePreview and the WritePng calls dereference
// each pointer without a check, so all must be painted first.
struct TPictures {
  std::unique_ptr<TSurface> Background, Reflection, Glass, Needle;
  std::unique_ptr<TSurface> DialRelative, DialAbsolute, MeterSwitch, EnableSwitch, InvertButton;
};

// Blends frame `frame` of a horizontal strip at x, y, on the pixels the
// editor gives it.
void PlaceFrame(cairo_t* Cr, const TSurface& Strip, int Frames, int Frame, int X, int Y) {
  const double w = Strip.CoveredWidth() / Frames, left = Snapped(X), top = Snapped(Y);
  cairo_save(Cr);
  cairo_rectangle(Cr, left, top, w, Strip.CoveredHeight());
  cairo_clip(Cr);
  cairo_set_source_surface(Cr, Strip.Get(), left - Frame * w, top);
  cairo_paint(Cr);
  cairo_restore(Cr);
}

// What the editor draws at run time, roughly: a response curve, the type
// labels and a hovered dial's value label, so they can be judged against the
// picture.
void PaintRuntimeParts(cairo_t* Cr, const TFonts& Fonts) {
  cairo_save(Cr);
  cairo_rectangle(Cr, kGraph.Left, kGraph.Top, kGraph.Width, kGraph.Height);
  cairo_clip(Cr);
  for (int x = 0; x <= kGraph.Width - 2; ++x) {
    // A low shelf, a dip and an air band, as bumps over the octaves.
    const double octave = std::log2(20.0) + std::log2(1000.0) * x / (kGraph.Width - 2);
    auto bump = [&](double Centre, double Width, double Db) {
      return Db * std::exp(-std::pow((octave - Centre) / Width, 2));
    };
    const double db = bump(5.5, 1.6, 4.0) + bump(9.0, 0.8, -5.0) + bump(13.6, 1.2, 6.0);
    (x == 0 ? cairo_move_to : cairo_line_to)(Cr, kGraph.Left + 1 + x, GraphRowOfLevel(db));
  }
  SetColour(Cr, kAccent);
  cairo_set_line_width(Cr, 2.0);
  cairo_stroke(Cr);
  cairo_restore(Cr);

  const char* types[] = {"LoShelf", "Peak", "Peak*", "Bypass", "HiShelf"};
  for (int band = 1; band <= kBandCount; ++band) {
    const TRect t = TypeLabelRect(band);
    DrawText(Cr, Fonts, {TFontStyle::Regular, 9.0, Rgb(91, 91, 91), 0, false}, types[band - 1], t.CentreX(),
             t.Top + 10.5, TAlign::Centre);
  }
  const TRect value = {2 * 80 + 8, 278, 61, 12};
  cairo_rectangle(Cr, value.Left, value.Top, value.Width, value.Height);
  cairo_set_source_rgb(Cr, 223 / 255.0, 223 / 255.0, 223 / 255.0);
  cairo_fill(Cr);
  DrawText(Cr, Fonts, {TFontStyle::Regular, 7.5, Rgb(146, 146, 146), 0, false}, "+7.14 dB", value.CentreX(),
           value.Top + 9, TAlign::Centre);
}

void WritePreview(const TPictures& P, const TFonts& Fonts, const std::string& FileName) {
  TSurface preview(kFormWidth, kFormHeight);
  TCanvas cr(preview);
  cairo_set_source_surface(cr, P.Background->Get(), 0, 0);
  cairo_paint(cr);
  cairo_set_source_surface(cr, P.Reflection->Get(), Snapped(kReflectionLeft), Snapped(kReflectionTop));
  cairo_paint(cr);
  // A varied state: some bands on, dials here and there, one button held.
  const int frequencyFrames[] = {10, 24, 31, 44, 57};
  const int bandwidthFrames[] = {19, 30, 19, 12, 40};
  const int gainFrames[] = {32, 48, 20, 63, 0};
  for (int band = 1; band <= kBandCount; ++band) {
    const int i = band - 1;
    PlaceFrame(cr, *P.DialAbsolute, kDialFrames, frequencyFrames[i], BandDialLeft(band), kFrequencyDialTop);
    PlaceFrame(cr, *P.DialAbsolute, kDialFrames, bandwidthFrames[i], BandDialLeft(band), kBandwidthDialTop);
    PlaceFrame(cr, *P.DialRelative, kDialFrames, gainFrames[i], BandDialLeft(band), kGainDialTop);
    const TRect s = EnableSwitchRect(band), b = InvertButtonRect(band);
    PlaceFrame(cr, *P.EnableSwitch, 2, band % 2, s.Left, s.Top);
    PlaceFrame(cr, *P.InvertButton, 2, band == 3 ? 1 : 0, b.Left, b.Top);
  }
  PlaceFrame(cr, *P.DialRelative, kDialFrames, 40, kInputDial.Left, kInputDial.Top);
  PlaceFrame(cr, *P.DialRelative, kDialFrames, 26, kOutputDial.Left, kOutputDial.Top);
  PlaceFrame(cr, *P.MeterSwitch, 2, 1, kMeterSwitch.Left, kMeterSwitch.Top);
  cairo_set_source_surface(cr, P.Needle->Get(), Snapped(kMeterBox.Left) + Snapped(NeedleLeft(-6.0)),
                           Snapped(kMeterBox.Top) + Snapped(kNeedleTop));
  cairo_paint(cr);
  cairo_save(cr);
  cairo_rectangle(cr, kMeterBox.Left, kMeterBox.Top, kMeterBox.Width, kMeterBox.Height);
  cairo_clip(cr);
  cairo_set_source_surface(cr, P.Glass->Get(), Snapped(kMeterBox.Left), Snapped(kMeterBox.Top) + Snapped(kGlassTop));
  cairo_paint(cr);
  cairo_restore(cr);
  PaintRuntimeParts(cr, Fonts);
  cairo_surface_write_to_png(preview.Get(), FileName.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::string preview;
  double scale = 1.0;
  bool usage = argc < 5;
  for (int i = 5; i < argc && !usage; i += 2) {
    const std::string option = argv[i];
    if (i + 1 >= argc) {
      usage = true;
    } else if (option == "--preview") {
      preview = argv[i + 1];
    } else if (option == "--scale") {
      char* end = nullptr;
      scale = std::strtod(argv[i + 1], &end);
      usage = *end != 0 || !(scale >= 1.0 && scale <= 4.0);
    } else {
      usage = true;
    }
  }
  if (usage) {
    std::fprintf(stderr,
                 "usage: %s OUTDIR REGULAR.ttf BOLD.ttf CONDENSED-BOLD.ttf [--scale 1..4] [--preview FILE.png]\n",
                 argv[0]);
    return 2;
  }
  try {
    SetScale(scale);
    const std::string dir = argv[1];
    TPictures p;
    const TFonts fonts(argv[2], argv[3], argv[4]);
    p.Background = PaintBackground(fonts);
    p.EnableSwitch = PaintEnableSwitchStrip(fonts);
    p.MeterSwitch = PaintMeterSwitchStrip(fonts);
    p.InvertButton = PaintInvertButtonStrip(fonts);
    p.Reflection = PaintReflection();
    p.Glass = PaintGlass();
    p.Needle = PaintNeedle();
    p.DialRelative = PaintDialStrip(TDialArc::FromCentre);
    p.DialAbsolute = PaintDialStrip(TDialArc::FromMinimum);

    WritePng(*p.Background, TPixelFormat::RGB, dir + "/Background.png");
    WritePng(*p.Reflection, TPixelFormat::RGBA, dir + "/Reflection.png");
    WritePng(*p.Glass, TPixelFormat::RGBA, dir + "/Glass.png");
    WritePng(*p.Needle, TPixelFormat::RGBA, dir + "/Needle.png");
    WritePng(*p.DialRelative, TPixelFormat::RGBA, dir + "/DialRelative.png");
    WritePng(*p.DialAbsolute, TPixelFormat::RGBA, dir + "/DialAbsolute.png");
    WritePng(*p.MeterSwitch, TPixelFormat::RGB, dir + "/Switch.png");
    WritePng(*p.EnableSwitch, TPixelFormat::RGB, dir + "/LargeButton.png");
    WritePng(*p.InvertButton, TPixelFormat::RGB, dir + "/Button.png");
    if (!preview.empty()) WritePreview(p, fonts, preview);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kiv-artwork: %s\n", e.what());
    return 1;
  }
  return 0;
}
