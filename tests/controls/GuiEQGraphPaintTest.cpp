// The graph on a headless form: what reaches the composed picture, and when
// the buffer is redrawn.

#include <gtest/gtest.h>

#include <memory>

#include "controls/Kiv_GuiEQGraph.h"
#include "rendering/Kiv_GuiPlatformFont.h"
#include "toolkit/Kiv_ComponentLoader.h"
#include "toolkit/Kiv_Controls.h"

namespace kiv {
namespace {

// The casts wrap the channels at 256 on purpose of range: column 299 would need 897 in red.
// Neighbouring pixels still differ, so a picture shifted by one pixel is noticed.
TPixel32 PatternAt(int X, int Y) {
  return TPixel32::FromARGB(255, static_cast<std::uint8_t>(X * 3), static_cast<std::uint8_t>(Y * 5),
                            static_cast<std::uint8_t>(X + Y));
}

// A form that paints a picture of its own.
class TPictureForm : public TForm {
 public:
  TPictureForm() : TForm(nullptr) {
    SetClientSize(300, 200);
    FPicture.SetSize(300, 200);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x) *FPicture.PixelPointer(x, y) = PatternAt(x, y);
  }
  // Reads the composed picture, so the result includes the form's own painting and the controls
  // over it.
  TPixel32 At(int X, int Y) const { return *GetPicture().PixelPointer(X, Y); }

 protected:
  void Paint() override { FPicture.PaintTo(ControlCanvas(), 0, 0); }

 private:
  TGuiPixelMapMemory FPicture;
};

// A window-less control filled with one colour.
class TBlock : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  TPixel32 Color = TPixel32(0xFF10E010);

 protected:
  // Draws pixel by pixel in the control's own coordinates, which start at 0 wherever the control
  // sits on the form.
  void Paint() override {
    for (int y = 0; y < GetHeight(); ++y)
      for (int x = 0; x < GetWidth(); ++x) GetCanvas().DrawPixels(x, y, 1, 1, &Color, 1);
  }
};

constexpr TColor kRed = 0x0000FF;

// A graph of 100 by 60 at (20, 30) with one flat curve. Form is declared before Graph because the
// graph's initializer takes its address. Level is read at each call, so a test can move the curve
// by changing it before a paint.
struct GraphOnForm : ::testing::Test {
  TPictureForm Form;
  TGuiEQGraph* Graph = new TGuiEQGraph(&Form);
  int Calls = 0;
  float Level = 18;

  GraphOnForm() {
    Graph->SetParent(&Form);
    Graph->SetBounds(20, 30, 100, 60);
    Graph->GetYAxis().SetLowerLevel(-18);
    Graph->GetYAxis().SetUpperLevel(18);
    auto* curve = Graph->GetFilterSeries().Add();
    curve->SetColor(kRed);
    curve->SetLineWidth(1);
    // Calls counts the gain requests, which is how the tests tell a redrawn buffer from a copied
    // one.
    curve->OnGetFilterGain = [this](TComponent*, float) {
      ++Calls;
      return Level;
    };
  }
  void Paint() {
    Form.Show();
    Form.ProcessMessages();
  }
};

TEST_F(GraphOnForm, TransparentGraphShowsTheParentPictureAndTheControlsBeneath) {
  auto* block = new TBlock(&Form);
  block->SetParent(&Form);
  // In the graph's coordinates the block covers columns 40 to 49 and rows 20 to 29, well away from
  // the curve.
  block->SetBounds(60, 50, 10, 10);
  Graph->SetTransparent(true);
  Graph->SetShowGrid(false);
  Graph->SetBorderWidth(0);
  for (TGuiAntiAlias antiAlias : {TGuiAntiAlias::gaaNone, TGuiAntiAlias::gaaLinear4x}) {
    Graph->SetAntiAlias(antiAlias);
    Paint();
    int wrong = 0;
    // Row 0 is left out because the curve runs there; each other pixel must match the form or the
    // block exactly.
    for (int y = 1; y < 60; ++y)
      for (int x = 0; x < 100; ++x) {
        const int fx = 20 + x, fy = 30 + y;
        const bool onBlock = fx >= 60 && fx < 70 && fy >= 50 && fy < 60;
        wrong += Form.At(fx, fy) != (onBlock ? block->Color : PatternAt(fx, fy));
      }
    EXPECT_EQ(wrong, 0) << "factor " << Graph->GetOSFactor();
    // The curve at the upper level runs along the top row.
    const TPixel32 top = Form.At(20 + 50, 30);
    // Without oversampling the one-pixel line fills row 0. At 4x the pen is four rows high and
    // centred on row 0, so two rows fall above the bitmap and two of the pixel's four are red:
    // (255 + 210) / 2 = 232.
    if (antiAlias == TGuiAntiAlias::gaaNone) {
      EXPECT_EQ(top, TPixel32(0xFFFF0000));
    } else {
      EXPECT_EQ(top.R, (255 + PatternAt(70, 30).R) / 2);  // half the block's rows
    }
  }
}

TEST_F(GraphOnForm, OpaqueGraphFillsItsChartColourAndFramesIt) {
  Graph->SetColorChart(0xDEDEDE);
  Graph->SetBorderColor(0xC0C0C0);
  Level = -40;  // below the axis: no curve in sight
  Paint();
  // The grid is still on, and this point lies between the level lines for 8 dB at row 17 and 4 dB
  // at row 24.
  EXPECT_EQ(Form.At(20 + 3, 30 + 20), TPixel32(0xFFDEDEDE));
  // With a border radius of 0 the frame reaches into the corners, so both opposite corner pixels
  // have its colour.
  EXPECT_EQ(Form.At(20, 30), TPixel32(0xFFC0C0C0));
  EXPECT_EQ(Form.At(20 + 99, 30 + 59), TPixel32(0xFFC0C0C0));
  EXPECT_EQ(Form.At(19, 29), PatternAt(19, 29));
}

TEST_F(GraphOnForm, BufferIsRedrawnOnlyAfterAChange) {
  Graph->SetAntiAlias(TGuiAntiAlias::gaaLinear4x);
  Paint();
  // One request for each oversampled column, less one whole pixel at either side: 400 - 8 = 392.
  EXPECT_EQ(Calls, 4 * 100 - 2 * 4);
  // A repaint without a change copies the buffer, so the count does not grow.
  Graph->Invalidate();
  Form.ProcessMessages();
  EXPECT_EQ(Calls, 392);
  const struct {
    const char* Change;
    std::function<void()> Make;
  } changes[] = {
      {"ChartChanged", [&] { Graph->ChartChanged(); }},
      {"axis", [&] { Graph->GetXAxis().SetLowerFrequency(30); }},
      {"curve colour", [&] { Graph->GetFilterSeries().Items(0)->SetColor(0x00FF00); }},
      {"curve added", [&] { Graph->GetFilterSeries().Add(); }},
      {"curve removed", [&] { Graph->GetFilterSeries().Delete(1); }},
      {"move", [&] { Graph->SetLeft(25); }},
      {"setting", [&] { Graph->SetGraphColorDark(0x123456); }},
  };
  // The order matters: removing item 1 relies on the step before having added it. The added curve
  // has no handler, so the count is 392 there too. Moving the graph also redraws it, though its
  // size stays the same.
  for (const auto& change : changes) {
    Calls = 0;
    change.Make();
    Form.ProcessMessages();
    EXPECT_EQ(Calls, 392) << change.Change;
  }
}

TEST_F(GraphOnForm, OnPaintDrawsOverTheCopiedBuffer) {
  TComponent* sender = nullptr;
  Graph->OnPaint = [&](TComponent* Sender) {
    // Pixel (5, 5) of the graph is (25, 35) on the form. The mark survives only if the handler
    // runs after the buffer has been copied.
    sender = Sender;
    const TPixel32 mark(0xFF0102FE);
    Graph->GetCanvas().DrawPixels(5, 5, 1, 1, &mark, 1);
  };
  Paint();
  EXPECT_EQ(sender, Graph);
  EXPECT_EQ(Form.At(25, 35), TPixel32(0xFF0102FE));
}

TEST_F(GraphOnForm, FailingCurveLeavesTheFormPainting) {
  Graph->SetBorderWidth(0);
  // The return type is spelled out because a body that only throws would be deduced as void.
  Graph->GetFilterSeries().Items(0)->OnGetFilterGain = [](TComponent*, float) -> float { throw Exception("curve"); };
  Paint();
  Graph->GetFilterSeries().Items(0)->OnGetFilterGain = [this](TComponent*, float) {
    ++Calls;
    return Level;
  };
  Graph->ChartChanged();
  Form.ProcessMessages();
  // The failed paint added nothing to the count, as its handler did not count. The new buffer
  // takes 100 - 2 = 98 requests without oversampling.
  EXPECT_EQ(Calls, 98);
  EXPECT_EQ(Form.At(20 + 50, 30), TPixel32(0xFFFF0000));
}

// The editor's graph as its stored description gives it.
class TEditorForm : public TPictureForm {
 public:
  int Calls = 0;
  // A constant 0 puts the curve at the middle of the axis from -18 to 18.
  float GetFilterGain(TComponent*, float) {
    ++Calls;
    return 0;
  }
};

TEST(GuiEQGraphLoading, StoredEditorGraphIsSizedAndReadyAtTheEndOfLoading) {
  // The first callback sets the stored properties and the second connects events to the form. The
  // second uses Items(0), so the curve must have been added by the first.
  const TComponentEntry table[] = {Component<TGuiEQGraph>(
      "GuiEQGraph", "",
      [](TGuiEQGraph& G, TComponentLoader&) {
        G.SetBounds(23, 58, 260, 120);
        G.SetAntiAlias(TGuiAntiAlias::gaaLinear4x);
        G.SetTransparent(true);
        G.SetBorderColor(0xC0C0C0);
        G.SetBorderRadius(1);
        G.SetBorderWidth(0);
        G.SetColorChart(0xDEDEDE);
        G.SetColor(0xDEDEDE);
        G.SetGraphColorDark(0x5F3D29);
        G.SetGraphColorLight(0x5F3D29);
        G.SetShowGrid(false);
        G.GetXAxis().SetLowerFrequency(20);
        G.GetXAxis().SetUpperFrequency(20000);
        G.GetYAxis().SetLowerLevel(-18);
        G.GetYAxis().SetUpperLevel(18);
        G.GetYAxis().SetAutoGranularity(false);
        G.GetYAxis().SetGranularity(10);
        // This recomputes the step although the automatic one is off. 36 / 4 = 9 gives 10, the
        // same as the value set just before, so the order does no harm with these numbers.
        G.GetYAxis().SetMaximumGridLines(4);
        G.GetFont().SetName("Tahoma");
        G.GetFont().SetHeight(-5);
        G.GetFilterSeries().Add()->SetColor(0xFAA505);
      },
      Bind<TGuiEQGraph, TEditorForm>([](TGuiEQGraph& G, TEditorForm& F) {
        G.GetFilterSeries().Items(0)->OnGetFilterGain = [&F](TComponent* S, float V) { return F.GetFilterGain(S, V); };
      }))};
  TEditorForm form;
  LoadComponents(form, table);
  auto* graph = dynamic_cast<TGuiEQGraph*>(form.FindComponent("GuiEQGraph"));
  ASSERT_NE(graph, nullptr);
  // The buffer has its full size before the first paint.
  EXPECT_EQ(graph->GetBuffer().Width(), 260);
  EXPECT_EQ(graph->GetBuffer().Height(), 120);
  EXPECT_EQ(graph->GetYAxis().GetGranularity(), 10);
  EXPECT_EQ(graph->GetOSFactor(), 4);
  form.Show();
  form.ProcessMessages();
  // 4 * 260 - 2 * 4 = 1032 requests, so showing the form drew the curve exactly once.
  EXPECT_EQ(form.Calls, 1032);
  // The curve at 0 dB crosses the middle; the form's picture shows elsewhere.
  EXPECT_EQ(form.At(23 + 130, 58 + 10), PatternAt(23 + 130, 58 + 10));
  // Row 60 is the middle of 120, where 0 dB lies; row 10 above is far outside the curve's
  // thickness.
  EXPECT_NE(form.At(23 + 130, 58 + 60), PatternAt(23 + 130, 58 + 60));
}

}  // namespace
}  // namespace kiv
