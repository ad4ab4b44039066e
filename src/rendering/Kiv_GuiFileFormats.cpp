/*
 * Keeps one program-wide list of image format classes and finds the one to use for a file name
 * extension or a stream's content. Look-ups walk the list in registration order, so the earlier of
 * two matching formats wins. The file operations only open a stream and hand it to the format's
 * own stream methods.
 */
#include "rendering/Kiv_GuiFileFormats.h"

#include <algorithm>

#include "common/Kiv_Exception.h"
#include "rendering/Kiv_GuiCustomMap.h"
#include "rendering/Kiv_Streams.h"

namespace kiv {
namespace {

std::vector<TGuiCustomFileFormatClass>& Registry() {
  // Built on the first call, so registrars that run during start-up in other translation units
  // find a ready list whatever order they run in.
  static std::vector<TGuiCustomFileFormatClass> registry;
  return registry;
}

}  // namespace

void TGuiCustomFileFormat::LoadFromFile(const std::string& FileName) {
  TFileStream file(FileName, TFileStream::TMode::fmOpenRead);
  LoadFromStream(file);
}

void TGuiCustomFileFormat::SaveToFile(const std::string& FileName) {
  TFileStream file(FileName, TFileStream::TMode::fmCreate);
  SaveToStream(file);
}

void TGuiCustomFileFormat::Assign(const TGuiCustomMap&) { throw EConvertError("Cannot assign a map to this format"); }

void TGuiCustomFileFormat::AssignTo(TGuiCustomMap&) const { throw EConvertError("Cannot assign this format to a map"); }

void RegisterFileFormat(TGuiCustomFileFormatClass FormatClass) {
  KIV_ASSERT(FormatClass != nullptr);
  KIV_ASSERT(!IsFileFormatRegistered(FormatClass));
  Registry().push_back(FormatClass);
}

bool UnregisterFileFormat(TGuiCustomFileFormatClass FormatClass) { return std::erase(Registry(), FormatClass) != 0; }

bool IsFileFormatRegistered(TGuiCustomFileFormatClass FormatClass) {
  const auto& registry = Registry();
  return std::find(registry.begin(), registry.end(), FormatClass) != registry.end();
}

TGuiCustomFileFormatClass FindFileFormatByExtension(const std::string& Extension) {
  for (TGuiCustomFileFormatClass format : Registry())
    if (format->CanHandleExtension(Extension)) return format;
  return nullptr;
}

TGuiCustomFileFormatClass FindFileFormatByStream(TStream& Stream) {
  const std::int64_t position = Stream.Position();
  for (TGuiCustomFileFormatClass format : Registry()) {
    bool canLoad = false;
    try {
      canLoad = format->CanLoadStream(Stream);
    } catch (const Exception&) {
      // A probe that cannot read the stream does not claim it.
    }
    // Runs after a failed probe too, so the next format, and then the caller's load, start at the
    // same byte.
    Stream.SetPosition(position);
    if (canLoad) return format;
  }
  return nullptr;
}

// This is the live list, not a copy: registering or unregistering a class can invalidate iterators
// into it.
const std::vector<TGuiCustomFileFormatClass>& FileFormatClasses() { return Registry(); }

}  // namespace kiv
