/*
 * Keeps a map's dimensions, bitmap header, storage and events in step, and moves its contents to
 * and from streams, files and other maps. A setter validates, stores the new dimension, updates
 * the header, raises the events and only then calls UpdateStorage. Loading and saving ask the
 * format registry first and fall back to the map's own BMP path. Derived classes supply the pixel
 * size and the storage address.
 */
#include "rendering/Kiv_GuiCustomMap.h"

#include <climits>
#include <cstring>

#include "rendering/Kiv_GuiFileFormats.h"
#include "rendering/Kiv_Streams.h"

namespace kiv {

void TGuiCustomMap::CheckSize(int Width, int Height) const {
  if (Width < 0) throw Exception("Width may not be negative!");
  if (Height < 0) throw Exception("Height may not be negative!");
  // Divided rather than multiplied: no product of two sizes can overflow.
  if (Width > 0 && Height > INT_MAX / BytesPerPixel() / Width)
    throw Exception(Format("Map size too large (%d x %d)", Width, Height));
}

void TGuiCustomMap::SetWidth(int Value) {
  CheckSize(Value, FHeight);
  if (Value == FWidth) return;
  FWidth = Value;
  WidthChanged(true);
  UpdateStorage();
}

void TGuiCustomMap::SetHeight(int Value) {
  CheckSize(FWidth, Value);
  if (Value == FHeight) return;
  FHeight = Value;
  HeightChanged(true);
  UpdateStorage();
}

void TGuiCustomMap::SetSize(int Width, int Height) {
  CheckSize(Width, Height);
  if (Width == FWidth && Height == FHeight) return;
  // Both dimensions are stored before SizeChanged, so handlers see the final pair and OnResize is
  // raised once instead of once per dimension.
  FWidth = Width;
  FHeight = Height;
  SizeChanged();
  UpdateStorage();
}

void TGuiCustomMap::HeightChanged(bool UpdateSize) {
  // A negative height marks the rows as top-down in a Windows bitmap header.
  FBitmapInfo.biHeight = -FHeight;
  if (UpdateSize) Resized();
}

void TGuiCustomMap::WidthChanged(bool UpdateSize) {
  FBitmapInfo.biWidth = FWidth;
  if (UpdateSize) Resized();
}

bool TGuiCustomMap::ResizeStorageBytes(void*& Pointer) {
  const std::int64_t size = std::int64_t{FWidth} * FHeight * BytesPerPixel();
  // Only the byte count matters: going from 2 x 8 to 4 x 4 at one byte per pixel keeps the block.
  // The result tells ResizeStorage whether to clear it.
  if (size == FDataSize) return false;
  KIV_ASSERT(size >= 0 && size <= INT_MAX);
  ReallocateAlignedMemory(Pointer, static_cast<std::size_t>(size));
  FDataSize = static_cast<int>(size);
  return true;
}

void TGuiCustomMap::Assign(const TGuiCustomMap& Source) {
  if (Source.BytesPerPixel() != BytesPerPixel())
    throw EConvertError(BytesPerPixel() == 4 ? "Cannot assign a byte map to a pixel map"
                                             : "Cannot assign a pixel map to a byte map");
  if (&Source == this) return;
  SetSize(Source.Width(), Source.Height());
  FBitmapInfo = Source.FBitmapInfo;
  KIV_ASSERT(FDataSize == Source.FDataSize);
  if (FDataSize) std::memcpy(StorageBytes(), Source.StorageBytes(), static_cast<std::size_t>(FDataSize));
  // The handlers are copied last, so a resize above is reported to those this map had before.
  // Copying the pixels raises no event of its own.
  OnChange = Source.OnChange;
  OnResize = Source.OnResize;
}

void TGuiCustomMap::LoadFromStream(TStream& Stream) {
  // The search puts the stream back at its starting position, so whichever reader is chosen sees
  // the content from its beginning.
  if (TGuiCustomFileFormatClass format = FindFileFormatByStream(Stream)) {
    auto instance = format->Create();
    instance->LoadFromStream(Stream);
    instance->AssignTo(*this);
    return;
  }
  Assign(ReadBitmapFile(Stream));
}

void TGuiCustomMap::ReadData(TStream& Stream) {
  // A failure may come after the map was resized or when only part of the bytes had arrived, so
  // listeners are notified before the exception goes on.
  try {
    std::int32_t size[2];
    Stream.ReadBuffer(size, sizeof size);
    SetSize(size[0], size[1]);
    KIV_ASSERT(FDataSize == FWidth * FHeight * BytesPerPixel());
    if (FDataSize) Stream.ReadBuffer(StorageBytes(), static_cast<std::size_t>(FDataSize));
  } catch (...) {
    Changed();
    throw;
  }
  Changed();
}

void TGuiCustomMap::WriteData(TStream& Stream) {
  const std::int32_t size[2] = {FWidth, FHeight};
  KIV_ASSERT(FDataSize == FWidth * FHeight * BytesPerPixel());
  Stream.WriteBuffer(size, sizeof size);
  if (FDataSize) Stream.WriteBuffer(StorageBytes(), static_cast<std::size_t>(FDataSize));
}

void TGuiCustomMap::Changed() {
  if (OnChange) OnChange(*this);
}

void TGuiCustomMap::Resized() {
  if (OnResize) OnResize(*this);
  Changed();
}

void TGuiCustomMap::SizeChanged() {
  HeightChanged(false);
  WidthChanged(false);
  Resized();
}

void TGuiCustomMap::LoadFromFile(const std::string& FileName) {
  TFileStream file(FileName, TFileStream::TMode::fmOpenRead);
  LoadFromStream(file);
}

void TGuiCustomMap::SaveToFile(const std::string& FileName) {
  // Finds the last dot or slash, so a dot in a directory name is not taken for an extension:
  // "out.d/map" has none, "out.d/map.png" has ".png".
  std::string::size_type dot = FileName.find_last_of("./");
  std::string extension = dot != std::string::npos && FileName[dot] == '.' ? FileName.substr(dot) : std::string();
  if (TGuiCustomFileFormatClass format = FindFileFormatByExtension(extension)) {
    auto instance = format->Create();
    // A format that does not accept maps throws here, before its SaveToFile is reached.
    instance->Assign(*this);
    instance->SaveToFile(FileName);
    return;
  }
  TFileStream file(FileName, TFileStream::TMode::fmCreate);
  SaveToStream(file);
}

}  // namespace kiv
