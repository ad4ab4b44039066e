#include "toolkit/Kiv_MenuDrawing.h"

#include <algorithm>

#include "rendering/Kiv_GuiFont.h"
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

// The platform's menu font.
void SetMenuFont(TFont& Font) {
  Font.SetName("Tahoma");
  Font.SetHeight(-11);
}

}  // namespace

TMenuLayout LayoutMenu(const std::vector<TMenuItem*>& Items) {
  TGuiSimpleGDIFont font;
  SetMenuFont(font.Font());
  TMenuLayout layout;
  layout.Width = kMinWidth;
  int y = kBorder;
  for (const TMenuItem* item : Items) {
    int h = kLineHeight;
    if (!item->IsLine()) {
      const TSize extent = font.TextExtend(item->DisplayCaption());
      layout.Width = std::max(layout.Width, kBorder * 2 + kTextLeft + extent.cx + kTextRight);
      h = std::max(kItemHeight, extent.cy + 6);
    }
    layout.ItemRects.push_back(TRect{kBorder, y, 0, y + h});
    y += h;
  }
  for (TRect& r : layout.ItemRects) r.Right = layout.Width - kBorder;
  layout.Height = y + kBorder;
  return layout;
}

void DrawMenu(TGuiCustomPixelMap& Picture, const std::vector<TMenuItem*>& Items, const std::vector<TRect>& ItemRects,
              int Highlighted) {
  if (Picture.Width() == 0 || Picture.Height() == 0) return;
  TGuiSimpleGDIFont font;
  SetMenuFont(font.Font());
  Picture.Clear(SysPixel(kColorMenu));
  Picture.FrameRect(Picture.ClientRect(), SysPixel(kColorBtnShadow));
  for (std::size_t i = 0; i < Items.size() && i < ItemRects.size(); ++i) {
    const TMenuItem* item = Items[i];
    const TRect& r = ItemRects[i];
    if (item->IsLine()) {
      const int y = (r.Top + r.Bottom) / 2 - 1;
      Picture.HorizontalLine(r.Left + 1, r.Right - 1, y, SysPixel(kColorBtnShadow));
      Picture.HorizontalLine(r.Left + 1, r.Right - 1, y + 1, SysPixel(kColorBtnHighlight));
      continue;
    }
    const bool highlighted = static_cast<int>(i) == Highlighted;
    if (highlighted) Picture.FillRect(r, SysPixel(kColorHighlight));
    const TPixel32 ink = !item->GetEnabled() ? SysPixel(kColorGrayText)
                         : highlighted       ? SysPixel(kColorHighlightText)
                                             : SysPixel(kColorMenuText);
    if (item->GetChecked()) {
      // A radio item's dot, or a check mark's square.
      const int cx = r.Left + 9, cy = (r.Top + r.Bottom) / 2;
      for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
          if (!item->GetRadioItem() || dx * dx + dy * dy <= 10)
            Picture.FillRect(cx + dx, cy + dy, cx + dx + 1, cy + dy + 1, ink);
    }
    // The caption, its access key underlined.
    const std::string caption = item->DisplayCaption();
    font.Font().SetColor(static_cast<TColor>(ink.R | (ink.G << 8) | (ink.B << 16)));
    const TSize extent = font.TextExtend(caption);
    const int x = r.Left + kTextLeft, y = r.Top + (r.Height() - extent.cy) / 2;
    font.TextOut(caption, Picture, x, y);
    if (const int key = item->AccessKeyPosition(); key >= 0) {
      const int from = x + font.TextExtend(caption.substr(0, static_cast<std::size_t>(key))).cx;
      const int to = x + font.TextExtend(caption.substr(0, static_cast<std::size_t>(key) + 1)).cx;
      Picture.HorizontalLine(from, to, y + extent.cy - 1, ink);
    }
  }
}

}  // namespace kiv
