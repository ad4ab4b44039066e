#pragma once
// The image list of the editor: strips that come from PNG images stored in
// the form. Each item keeps its PNG and decodes it into its strip when the
// list ends loading and whenever a PNG is assigned.
// User-interface thread only.

#include <cstdint>
#include <span>

#include "controls/Kiv_GuiStitchedControls.h"
#include "png/Kiv_GuiPng.h"

namespace kiv {

class TGuiStitchedPNGCollectionItem : public TGuiCustomStitchedCollectionItem {
 public:
  explicit TGuiStitchedPNGCollectionItem(TCollection* Collection);

  // The base's settings and strip, and the PNG.
  void Assign(const TPersistent& Source) override;

  const TPortableNetworkGraphicPixel32& GetPortableNetworkGraphic() const { return FPng; }
  // Copies the PNG and decodes it into the strip (the strip takes the PNG's
  // size). When that size differs from the strip's previous one and both
  // sides exceed 1 pixel, the glyph count follows from it: width / height for
  // a wide strip made of square-or-wider glyphs, else height / width for a
  // tall one; a size that divides neither way keeps the count.
  // Throws EPngError for damaged data (the PNG is kept, the strip may be
  // partly drawn).
  void SetPortableNetworkGraphic(const TPortableNetworkGraphic& Value);
  // The stored "PortableNetworkGraphic.Data" property: a complete PNG file.
  // Only reads it; the list decodes it when it ends loading.
  void ReadPortableNetworkGraphicData(std::span<const std::uint8_t> Data);

  // The PNG into the strip: the strip's size becomes the PNG's.
  void UpdateStitchedPixelMap();

 private:
  TPortableNetworkGraphicPixel32 FPng;
};

class TGuiStitchedPNGList : public TGuiCustomStitchedList {
 public:
  explicit TGuiStitchedPNGList(TComponent* AOwner);
  // Unlinks every control first, then frees the items.
  ~TGuiStitchedPNGList() override;

  int Count() const override;
  TGuiStitchedImageCollection& GetStitchedPNGs() { return *FStitchedCollection; }
  const TGuiStitchedImageCollection& GetStitchedPNGs() const { return *FStitchedCollection; }
  TGuiStitchedPNGCollectionItem& PngItems(int Index) const;

 protected:
  // Decodes every item's PNG into its strip.
  void Loaded() override;

 private:
  std::unique_ptr<TGuiStitchedImageCollection> FCollection;
};

}  // namespace kiv
