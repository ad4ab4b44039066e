#include "toolkit/Kiv_MenuDrawing.h"

#include <algorithm>

#include "rendering/Kiv_GuiFont.h"
#include "rendering/Kiv_GuiScaling.h"
#include "toolkit/Kiv_Menus.h"

namespace kiv {

namespace {

// System colour indexes.
constexpr int kColorMenu = 4;
constexpr int kColorMenuText = 7;
constexpr int kColorGrayText = 17;
constexpr int kColorHighlight = 13;
constexpr int kColorHighlightText = 14;
constexpr int kColorBtnShadow = 16;
constexpr int kColorBtnHighlight = 20;

constexpr int kItemHeight = 20;
constexpr int kLineHeight = 9;
constexpr int kBorder = 3;
constexpr int kMinWidth = 120;
constexpr int kTextLeft = 22;  // room for the check mark
constexpr int kTextRight = 20;

TPixel32 SysPixel(int Index) { return ColorToPixel32(GetSysColor(Index)); }

// The platform's menu font at the scale.
void SetMenuFont(TFont& Font, double Scale) {
  Font.SetName("Tahoma");
  Font.SetHeight(-ScaledPixels(11, Scale));
}

}  // namespace

TMenuLayout LayoutMenu(const std::vector<TMenuItem*>& Items, double Scale) {
  auto px = [Scale](int Length) { return ScaledPixels(Length, Scale); };
  TGuiSimpleGDIFont font;
  SetMenuFont(font.Font(), Scale);
  TMenuLayout layout;
  layout.Width = px(kMinWidth);
  const int border = px(kBorder);
  int y = border;
  for (const TMenuItem* item : Items) {
    int h = px(kLineHeight);
    if (!item->IsLine()) {
      const TSize extent = font.TextExtend(item->DisplayCaption());
      layout.Width = std::max(layout.Width, border * 2 + px(kTextLeft) + extent.cx + px(kTextRight));
      h = std::max(px(kItemHeight), extent.cy + px(6));
    }
    layout.ItemRects.push_back(TRect{border, y, 0, y + h});
    y += h;
  }
  for (TRect& r : layout.ItemRects) r.Right = layout.Width - border;
  layout.Height = y + border;
  return layout;
}

void DrawMenu(TGuiCustomPixelMap& Picture, const std::vector<TMenuItem*>& Items, const std::vector<TRect>& ItemRects,
              int Highlighted, double Scale) {
  if (Picture.Width() == 0 || Picture.Height() == 0) return;
  auto px = [Scale](int Length) { return ScaledPixels(Length, Scale); };
  // Every line and border: one 1x pixel, whole pixels thick.
  const int line = px(1);
  auto horizontal = [&Picture, line](int FromX, int ToX, int Y, TPixel32 Ink) {
    for (int i = 0; i < line; ++i) Picture.HorizontalLine(FromX, ToX, Y + i, Ink);
  };
  TGuiSimpleGDIFont font;
  SetMenuFont(font.Font(), Scale);
  Picture.Clear(SysPixel(kColorMenu));
  for (int i = 0; i < line; ++i) {
    const TRect frame = Picture.ClientRect();
    Picture.FrameRect(TRect{frame.Left + i, frame.Top + i, frame.Right - i, frame.Bottom - i},
                      SysPixel(kColorBtnShadow));
  }
  for (std::size_t i = 0; i < Items.size() && i < ItemRects.size(); ++i) {
    const TMenuItem* item = Items[i];
    const TRect& r = ItemRects[i];
    if (item->IsLine()) {
      // Measured from the top, so each scale's lines lie where the 1x ones do.
      const int y = r.Top + px(kLineHeight / 2 - 1);
      horizontal(r.Left + line, r.Right - line, y, SysPixel(kColorBtnShadow));
      horizontal(r.Left + line, r.Right - line, y + line, SysPixel(kColorBtnHighlight));
      continue;
    }
    const bool highlighted = static_cast<int>(i) == Highlighted;
    if (highlighted) Picture.FillRect(r, SysPixel(kColorHighlight));
    const TPixel32 ink = !item->GetEnabled() ? SysPixel(kColorGrayText)
                         : highlighted       ? SysPixel(kColorHighlightText)
                                             : SysPixel(kColorMenuText);
    if (item->GetChecked()) {
      // A radio item's dot, or a check mark's square, 7 1x pixels across.
      const int cx = r.Left + px(9), cy = (r.Top + r.Bottom) / 2, radius = px(3);
      for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
          if (!item->GetRadioItem() || 9 * (dx * dx + dy * dy) <= 10 * radius * radius)
            Picture.FillRect(cx + dx, cy + dy, cx + dx + 1, cy + dy + 1, ink);
    }
    // The caption, its access key underlined.
    const std::string caption = item->DisplayCaption();
    font.Font().SetColor(static_cast<TColor>(ink.R | (ink.G << 8) | (ink.B << 16)));
    const TSize extent = font.TextExtend(caption);
    const int x = r.Left + px(kTextLeft), y = r.Top + (r.Height() - extent.cy) / 2;
    font.TextOut(caption, Picture, x, y);
    if (const int key = item->AccessKeyPosition(); key >= 0) {
      const int from = x + font.TextExtend(caption.substr(0, static_cast<std::size_t>(key))).cx;
      const int to = x + font.TextExtend(caption.substr(0, static_cast<std::size_t>(key) + 1)).cx;
      horizontal(from, to, y + extent.cy - line, ink);
    }
  }
}

}  // namespace kiv
