#pragma once
// Controls that show one frame ("glyph") of a pre-rendered image strip, and
// the image list that holds the strips.
//
// A strip is one pixel map with GlyphCount glyphs of equal size side by side
// (skHorizontal: glyph i in columns i*w .. (i+1)*w-1, w = width / GlyphCount)
// or one above the other (skVertical). A control shows glyph GlyphIndex at its
// top-left corner, blended over its background.
//
// Links: a control uses at most one list and one item of it. The item and the
// list each keep the controls that use them, so that removing an item, freeing
// the list or freeing a control leaves no control pointing at freed strips.
//
// Loading: while a control loads, StitchedImageIndex, GlyphIndex and
// DefaultGlyphIndex only store their numbers; Loaded() links the control to
// its item (none when the index is not below the list's Count) and keeps the
// stored glyphs, or -1 for those beyond the item's glyphs, without events.
// Strips keep their stored size while loading, so a control may end its
// loading before the list converts its images.
// User-interface thread only.

#include <string>
#include <vector>

#include "controls/Kiv_GuiCustomControl.h"
#include "rendering/Kiv_GuiPixelMap.h"
#include "toolkit/Kiv_Components.h"

namespace kiv {

enum class TGuiStitchKind { skHorizontal, skVertical };

class TGuiCustomStitchedControl;

class TGuiCustomStitchedCollectionItem : public TCollectionItem {
 public:
  explicit TGuiCustomStitchedCollectionItem(TCollection* Collection);
  ~TGuiCustomStitchedCollectionItem() override;

  // Display name, glyph count, stitch kind and the strip's pixels.
  void Assign(const TPersistent& Source) override;
  std::string GetDisplayName() const override;
  void SetDisplayName(const std::string& Value);

  TGuiPixelMapMemory& GetStitchedPixelMap() { return FStitchedPixelMap; }
  const TGuiPixelMapMemory& GetStitchedPixelMap() const { return FStitchedPixelMap; }
  // Copies the map (size and pixels); the linked controls redraw.
  void SetStitchedPixelMap(const TGuiCustomPixelMap& Value);

  int GetGlyphCount() const { return FGlyphCount; }
  // Below 1 throws "The glyph count must be positive" and keeps the count.
  void SetGlyphCount(int Value);
  TGuiStitchKind GetStitchKind() const { return FStitchKind; }
  void SetStitchKind(TGuiStitchKind Value);
  // The strip's size; negative values are ignored.
  int GetWidth() const { return FStitchedPixelMap.Width(); }
  int GetHeight() const { return FStitchedPixelMap.Height(); }
  void SetWidth(int Value);
  void SetHeight(int Value);
  // The size of one glyph (the strip's size divided along the stitch).
  TPoint GlyphSize() const;

  // The controls whose current item this is.
  void LinkControl(TGuiCustomStitchedControl* Control);
  // Removes the control and sets its StitchedImageIndex to -1.
  void UnlinkControl(TGuiCustomStitchedControl* Control);
  void UnlinkControls();
  const std::vector<TGuiCustomStitchedControl*>& LinkedControls() const { return FLinkedControls; }

 protected:
  virtual void GlyphCountChanged();
  virtual void StitchKindChanged();
  // Every linked control rebuilds its front buffer at the next paint.
  void LinkedBuffersChanged();

 private:
  friend class TGuiCustomStitchedControl;
  void BindPixelMapEvents();
  // Without events: the control is being destroyed.
  void ForgetControl(TGuiCustomStitchedControl* Control);

  int FGlyphCount = 1;
  TGuiStitchKind FStitchKind = TGuiStitchKind::skHorizontal;
  std::vector<TGuiCustomStitchedControl*> FLinkedControls;
  std::string FDisplayName;
  TGuiPixelMapMemory FStitchedPixelMap;
};

// The items of a list; removing an item (extract or delete) unlinks every
// control that shows it.
class TGuiStitchedImageCollection : public TOwnedCollection {
 public:
  TGuiStitchedImageCollection(TPersistent* Owner, TCollectionItemFactory ItemClass);
  // Removes the items while this class still hears of it.
  ~TGuiStitchedImageCollection() override;

  TGuiCustomStitchedCollectionItem& Add();
  TGuiCustomStitchedCollectionItem& Insert(int Index);
  // Throws "Index out of bounds (%d)" outside 0 .. Count() - 1.
  TGuiCustomStitchedCollectionItem& Items(int Index) const;

 protected:
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override;
};

class TGuiCustomStitchedList : public TComponent {
 public:
  explicit TGuiCustomStitchedList(TComponent* AOwner);
  ~TGuiCustomStitchedList() override;

  virtual int Count() const = 0;
  // Throws "Index out of bounds (%d)" outside 0 .. Count() - 1.
  TGuiCustomStitchedCollectionItem& Items(int Index) const;

  // The controls whose StitchedImageList this is.
  void LinkControl(TGuiCustomStitchedControl* Control);
  void UnlinkControl(TGuiCustomStitchedControl* Control);
  // Sets every linked control's StitchedImageList to none.
  void UnlinkControls();
  const std::vector<TGuiCustomStitchedControl*>& LinkedControls() const { return FLinkedControls; }

 protected:
  // Created by the concrete list.
  TGuiStitchedImageCollection* FStitchedCollection = nullptr;

 private:
  std::vector<TGuiCustomStitchedControl*> FLinkedControls;
};

class TGuiCustomStitchedControl : public TGuiCustomControl {
 public:
  explicit TGuiCustomStitchedControl(TComponent* AOwner);
  ~TGuiCustomStitchedControl() override;

  bool GetAutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  // The item's glyph count; 0 without item.
  int GetGlyphCount() const { return FStitchedItem ? FStitchedItem->GetGlyphCount() : 0; }
  TGuiCustomStitchedList* GetStitchedImageList() const { return FStitchedList; }
  void SetStitchedImageList(TGuiCustomStitchedList* Value);
  // The item's index in its collection; -1 without item.
  int GetStitchedImageIndex() const;
  void SetStitchedImageIndex(int Value);
  TGuiCustomStitchedCollectionItem* GetStitchedItem() const { return FStitchedItem; }
  int GetGlyphIndex() const { return FGlyphIndex; }
  int GetDefaultGlyphIndex() const { return FDefaultGlyphIndex; }

  // Raised when the shown glyph (or a dial's value) changes; never while the
  // control loads or is destroyed.
  TNotifyEvent OnChange;

 protected:
  // Clamped to 0 .. GlyphCount - 1 (-1 without item); stored as given while loading.
  void SetGlyphIndex(int Value);
  void SetDefaultGlyphIndex(int Value);

  virtual void DoChange();
  virtual void DefaultGlyphIndexChanged() {}
  virtual void ApplyAutoSize();
  virtual void GlyphIndexChanged();
  virtual void StitchedImageIndexChanged();
  virtual void StitchedImageListChanged();
  virtual void StitchedItemChanged();

  void Loaded() override;
  void UpdateBuffer() override;

  bool FAutoSize = false;
  TGuiCustomStitchedList* FStitchedList = nullptr;
  TGuiCustomStitchedCollectionItem* FStitchedItem = nullptr;
  int FStitchedImageIndex = -1;
  int FGlyphIndex = 0;
  int FDefaultGlyphIndex = 0;

 private:
  friend class TGuiCustomStitchedCollectionItem;
  void SetStitchedItem(TGuiCustomStitchedCollectionItem* Value);
  int ClampGlyphIndex(int Value) const;
  void DrawGlyph();
};

}  // namespace kiv
