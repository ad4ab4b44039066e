#include "rendering/Kiv_GuiCustomMap.h"

#include <climits>

#include "rendering/Kiv_GuiFileFormats.h"
#include "rendering/Kiv_Streams.h"

namespace kiv {

void TGuiCustomMap::CheckSize(int Width, int Height) const {
  if (Width < 0) throw Exception("Width may not be negative!");
  if (Height < 0) throw Exception("Height may not be negative!");
  if (static_cast<std::int64_t>(Width) * Height * BytesPerPixel() > INT_MAX)
    throw Exception(Format("Map size too large (%d x %d)", Width, Height));
}

void TGuiCustomMap::SetWidth(int Value) {
  CheckSize(Value, FHeight);
  if (Value == FWidth) return;
  FWidth = Value;
  WidthChanged(true);
}

void TGuiCustomMap::SetHeight(int Value) {
  CheckSize(FWidth, Value);
  if (Value == FHeight) return;
  FHeight = Value;
  HeightChanged(true);
}

void TGuiCustomMap::SetSize(int Width, int Height) {
  CheckSize(Width, Height);
  if (Width == FWidth && Height == FHeight) return;
  FWidth = Width;
  FHeight = Height;
  SizeChanged();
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
  std::string::size_type dot = FileName.find_last_of("./");
  std::string extension = dot != std::string::npos && FileName[dot] == '.' ? FileName.substr(dot) : std::string();
  if (TGuiCustomFileFormatClass format = FindFileFormatByExtension(extension)) {
    auto instance = format->Create();
    instance->Assign(*this);
    instance->SaveToFile(FileName);
    return;
  }
  TFileStream file(FileName, TFileStream::TMode::fmCreate);
  SaveToStream(file);
}

}  // namespace kiv
