#pragma once
// The look of a popup menu: layout of its items and drawing into a pixel
// map, in the platform's menu colours, at a scale (every length of the 1x
// look rounded by ScaledPixels; lines and borders whole pixels thick).

#include <vector>

#include "rendering/Kiv_GuiPixelMap.h"

namespace kiv {

class TMenuItem;

struct TMenuLayout {
  int Width = 0, Height = 0;
  std::vector<TRect> ItemRects;  // one per item, in menu coordinates
};

TMenuLayout LayoutMenu(const std::vector<TMenuItem*>& Items, double Scale = 1.0);
// Highlighted: index of the highlighted item, -1 for none.
void DrawMenu(TGuiCustomPixelMap& Picture, const std::vector<TMenuItem*>& Items, const std::vector<TRect>& ItemRects,
              int Highlighted, double Scale = 1.0);

}  // namespace kiv
