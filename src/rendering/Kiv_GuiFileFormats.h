#pragma once
// The registry of image file formats. A format unit registers its class once
// at start-up (e.g. from a namespace-scope registrar in a translation unit
// the program links); maps then load and save through the first format that
// recognises a stream's content or a file name's extension.
//
// A format class is described by a TGuiFileFormatClassInfo, normally made by
// FileFormatClassOf<T>() from a class T with these static members:
//   static bool CanLoad(const std::string& FileName);
//   static bool CanLoad(TStream& Stream);   // must not consume the stream
//   static bool CanHandleExtension(const std::string& Extension);  // ".png"
// and a default constructor. Registration happens while the library loads;
// look-ups afterwards only read the registry.

#include <memory>
#include <string>
#include <vector>

namespace kiv {

class TStream;
class TGuiCustomMap;

class TGuiCustomFileFormat {
 public:
  virtual ~TGuiCustomFileFormat() = default;

  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  virtual void SetWidth(int Value) = 0;
  virtual void SetHeight(int Value) = 0;

  virtual void LoadFromStream(TStream& Stream) = 0;
  virtual void SaveToStream(TStream& Stream) = 0;
  // Opens the file for reading / creates it, and runs the stream operation.
  virtual void LoadFromFile(const std::string& FileName);
  virtual void SaveToFile(const std::string& FileName);

  // Takes a map's image for saving / fills a map with the loaded image. The
  // base throws EConvertError.
  virtual void Assign(const TGuiCustomMap& Source);
  virtual void AssignTo(TGuiCustomMap& Dest) const;
};

struct TGuiFileFormatClassInfo {
  const char* Name;
  bool (*CanLoadFile)(const std::string& FileName);
  bool (*CanLoadStream)(TStream& Stream);
  bool (*CanHandleExtension)(const std::string& Extension);
  std::unique_ptr<TGuiCustomFileFormat> (*Create)();
};
using TGuiCustomFileFormatClass = const TGuiFileFormatClassInfo*;

template <typename T>
TGuiCustomFileFormatClass FileFormatClassOf(const char* Name) {
  static const TGuiFileFormatClassInfo kInfo{
      Name,
      [](const std::string& FileName) { return T::CanLoad(FileName); },
      [](TStream& Stream) { return T::CanLoad(Stream); },
      [](const std::string& Extension) { return T::CanHandleExtension(Extension); },
      []() -> std::unique_ptr<TGuiCustomFileFormat> { return std::make_unique<T>(); },
  };
  return &kInfo;
}

// Registering a class twice is an assertion failure.
void RegisterFileFormat(TGuiCustomFileFormatClass FormatClass);
// For tests and unloading; answers whether the class was registered.
bool UnregisterFileFormat(TGuiCustomFileFormatClass FormatClass);
bool IsFileFormatRegistered(TGuiCustomFileFormatClass FormatClass);
// The first class, in registration order, that handles the extension (with
// its dot); null if none.
TGuiCustomFileFormatClass FindFileFormatByExtension(const std::string& Extension);
// The first class that can load the stream's content from its position; the
// position is restored after every probe. Null if none.
TGuiCustomFileFormatClass FindFileFormatByStream(TStream& Stream);
const std::vector<TGuiCustomFileFormatClass>& FileFormatClasses();

}  // namespace kiv
