/*
 * Decodes PNG images into the glyph strips that linked controls draw from. Each item owns its PNG;
 * assigning one redraws the strip and may derive a new glyph count. During loading the data is
 * only read, and the list decodes its items once its own loading has ended.
 */
#include "controls/Kiv_GuiStitchedPngList.h"

namespace kiv {

namespace {

// The glyph count a strip of Width x Height suggests; 0 when it suggests none.
int DerivedGlyphCount(int Width, int Height) {
  // Both sides must be non-zero. 640 x 64 gives 10 here, 64 x 640 gives 10 in the next test, and
  // 100 x 64 divides neither way and gives 0.
  if (Height < Width && Width % Height == 0) return Width / Height;
  if (Height % Width == 0) return Height / Width;
  return 0;
}

}  // namespace

TGuiStitchedPNGCollectionItem::TGuiStitchedPNGCollectionItem(TCollection* Collection)
    : TGuiCustomStitchedCollectionItem(Collection) {}

void TGuiStitchedPNGCollectionItem::Assign(const TPersistent& Source) {
  TGuiCustomStitchedCollectionItem::Assign(Source);
  if (const auto* item = dynamic_cast<const TGuiStitchedPNGCollectionItem*>(&Source)) FPng.Assign(item->FPng);
}

void TGuiStitchedPNGCollectionItem::SetPortableNetworkGraphic(const TPortableNetworkGraphic& Value) {
  if (&Value != &FPng) FPng.Assign(Value);
  const int width = FPng.GetWidth(), height = FPng.GetHeight();
  // Compared before decoding, because decoding gives the strip the PNG's size. An equal size
  // leaves the current glyph count alone.
  const bool sizeDiffers = width != GetWidth() || height != GetHeight();
  UpdateStitchedPixelMap();
  if (sizeDiffers && width > 1 && height > 1)
    if (const int count = DerivedGlyphCount(width, height)) SetGlyphCount(count);
}

void TGuiStitchedPNGCollectionItem::ReadPortableNetworkGraphicData(std::span<const std::uint8_t> Data) {
  FPng.LoadFromMemory(Data.data(), Data.size());
}

void TGuiStitchedPNGCollectionItem::UpdateStitchedPixelMap() {
  // A PNG that never received an image keeps the strip as it is.
  if (FPng.GetWidth() <= 0 || FPng.GetHeight() <= 0) return;
  FPng.AssignTo(GetStitchedPixelMap());
  LinkedBuffersChanged();
}

TGuiStitchedPNGList::TGuiStitchedPNGList(TComponent* AOwner)
    : TGuiCustomStitchedList(AOwner),
      FCollection(
          std::make_unique<TGuiStitchedImageCollection>(this, CollectionItemClass<TGuiStitchedPNGCollectionItem>())) {
  FStitchedCollection = FCollection.get();
}

TGuiStitchedPNGList::~TGuiStitchedPNGList() {
  UnlinkControls();
  // The base holds only a plain pointer to the collection, so it is cleared before the items are
  // freed and the base destructor cannot follow it to them.
  FStitchedCollection = nullptr;
  FCollection.reset();
}

int TGuiStitchedPNGList::Count() const { return FCollection->Count(); }

TGuiStitchedPNGCollectionItem& TGuiStitchedPNGList::PngItems(int Index) const {
  return static_cast<TGuiStitchedPNGCollectionItem&>(Items(Index));
}

void TGuiStitchedPNGList::Loaded() {
  TGuiCustomStitchedList::Loaded();
  // Only the strip is decoded here; no glyph count is derived, so the one set while loading stays.
  for (int i = 0; i < Count(); ++i) PngItems(i).UpdateStitchedPixelMap();
}

}  // namespace kiv
