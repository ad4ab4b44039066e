#pragma once
// A text service with box glyphs of known size, so that buffer sizes and
// positions can be checked exactly: 'A'..'Z' advance 1..26 pixels, '~'
// advances 2^30, anything else em / 2; the cell is em + 1 high (em = the
// negative height); a glyph is a full-coverage box of its advance by the
// cell. Installed for the lifetime of the object, then the previous service
// returns.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "rendering/Kiv_GuiByteMap.h"
#include "rendering/Kiv_GuiTextService.h"

namespace kiv::test {

class TFakeTextFont : public TGuiTextFont {
 public:
  explicit TFakeTextFont(int Em) : FEm(Em) {}

  static std::int64_t Advance(char16_t Code, int Em) {
    if (Code >= u'A' && Code <= u'Z') return Code - u'A' + 1;
    if (Code == u'~') return std::int64_t{1} << 30;
    return Em / 2;
  }

  TSize TextExtent(std::u16string_view Text) const override {
    if (Text.empty()) return {};
    std::int64_t width = 0;
    for (char16_t c : Text) width += Advance(c, FEm);
    return TSize{static_cast<int>(std::min<std::int64_t>(width, INT_MAX)), FEm + 1};
  }

  void TextOut(TGuiCustomByteMap& Target, int X, int Y, std::u16string_view Text) const override {
    const std::int64_t right = std::min<std::int64_t>(X + std::int64_t{TextExtent(Text).cx}, Target.Width());
    for (int y = std::max(Y, 0); y < std::min(Y + FEm + 1, Target.Height()); ++y)
      for (std::int64_t x = std::max(X, 0); x < right; ++x) Target.ScanLine(y)[x] = 255;
  }

  int FEm;
};

class TFakeTextService : public TGuiTextService {
 public:
  TFakeTextService() : FPrevious(GetTextService()) { SetTextService(this); }
  ~TFakeTextService() override { SetTextService(FPrevious); }

  TGuiTextFontHandle CreateFont(const TGuiFontDescription& Description) override {
    Last = Description;
    ++Created;
    return std::make_shared<TFakeTextFont>(Description.Height < 0 ? -Description.Height : Description.Height);
  }
  std::string DefaultFaceName() const override { return "Fake"; }

  TGuiFontDescription Last;
  int Created = 0;

 private:
  TGuiTextService* FPrevious;
};

}  // namespace kiv::test
