#pragma once
// The format objects of tRNS, bKGD and sBIT (their layout depends on the
// image's colour type) and the chunks that own them.

#include <array>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

#include "png/Kiv_GuiPngChunks.h"

namespace kiv {

class TCustomPngChunkFormat {
 public:
  virtual ~TCustomPngChunkFormat() = default;
  virtual std::uint32_t GetChunkSize() const = 0;
  virtual void LoadFromStream(TChunkReader& stream) = 0;
  virtual void SaveToStream(TChunkWriter& stream) const = 0;
  // Same class only; any other source is an assignment error.
  virtual void Assign(const TCustomPngChunkFormat& source) = 0;
  virtual std::unique_ptr<TCustomPngChunkFormat> Clone() const = 0;

 protected:
  [[noreturn]] void AssignError(const TCustomPngChunkFormat& source) const;
};

// N samples of W bytes each (big-endian).
template <class T, int N, int W>
class TPngSampleFormat : public TCustomPngChunkFormat {
 public:
  std::uint32_t GetChunkSize() const override { return N * W; }
  void LoadFromStream(TChunkReader& stream) override {
    for (auto& sample : FSamples) sample = W == 2 ? ReadBigEndian16(stream) : stream.ReadByte();
  }
  void SaveToStream(TChunkWriter& stream) const override {
    for (auto sample : FSamples) {
      if (W == 2) {
        WriteBigEndian16(stream, sample);
      } else {
        stream.WriteByte(static_cast<std::uint8_t>(sample));
      }
    }
  }
  void Assign(const TCustomPngChunkFormat& source) override {
    if (typeid(source) != typeid(T)) AssignError(source);
    FSamples = static_cast<const T&>(source).FSamples;
  }
  std::unique_ptr<TCustomPngChunkFormat> Clone() const override {
    auto copy = std::make_unique<T>();
    copy->Assign(*this);
    return copy;
  }

 protected:
  using TSample = std::conditional_t<W == 2, std::uint16_t, std::uint8_t>;
  TSample Get(int index) const { return static_cast<TSample>(FSamples[index]); }
  void Set(int index, TSample value) { FSamples[index] = value; }
  std::array<std::uint16_t, N> FSamples{};
};

class TPngTransparencyFormat0 : public TPngSampleFormat<TPngTransparencyFormat0, 1, 2> {
 public:
  std::uint16_t GetGraySampleValue() const { return Get(0); }
  void SetGraySampleValue(std::uint16_t value) { Set(0, value); }
};

class TPngTransparencyFormat2 : public TPngSampleFormat<TPngTransparencyFormat2, 3, 2> {
 public:
  std::uint16_t GetRedSampleValue() const { return Get(0); }
  std::uint16_t GetGreenSampleValue() const { return Get(1); }
  std::uint16_t GetBlueSampleValue() const { return Get(2); }
  void SetRedSampleValue(std::uint16_t value) { Set(0, value); }
  void SetGreenSampleValue(std::uint16_t value) { Set(1, value); }
  void SetBlueSampleValue(std::uint16_t value) { Set(2, value); }
};

// One alpha byte per palette entry, to the end of the chunk.
class TPngTransparencyFormat3 : public TCustomPngChunkFormat {
 public:
  std::uint32_t GetChunkSize() const override { return static_cast<std::uint32_t>(FTransparency.size()); }
  void LoadFromStream(TChunkReader& stream) override;
  void SaveToStream(TChunkWriter& stream) const override;
  void Assign(const TCustomPngChunkFormat& source) override;
  std::unique_ptr<TCustomPngChunkFormat> Clone() const override;
  std::int32_t GetCount() const { return static_cast<std::int32_t>(FTransparency.size()); }
  std::vector<std::uint8_t>& GetTransparency() { return FTransparency; }
  const std::vector<std::uint8_t>& GetTransparency() const { return FTransparency; }

 private:
  std::vector<std::uint8_t> FTransparency;
};

class TPngBackgroundColorFormat04 : public TPngSampleFormat<TPngBackgroundColorFormat04, 1, 2> {
 public:
  std::uint16_t GetGraySampleValue() const { return Get(0); }
  void SetGraySampleValue(std::uint16_t value) { Set(0, value); }
};

class TPngBackgroundColorFormat26 : public TPngSampleFormat<TPngBackgroundColorFormat26, 3, 2> {
 public:
  std::uint16_t GetRedSampleValue() const { return Get(0); }
  std::uint16_t GetGreenSampleValue() const { return Get(1); }
  std::uint16_t GetBlueSampleValue() const { return Get(2); }
};

class TPngBackgroundColorFormat3 : public TPngSampleFormat<TPngBackgroundColorFormat3, 1, 1> {
 public:
  std::uint8_t GetPaletteIndex() const { return Get(0); }
  void SetPaletteIndex(std::uint8_t value) { Set(0, value); }
};

class TPngSignificantBitsFormat0 : public TPngSampleFormat<TPngSignificantBitsFormat0, 1, 1> {
 public:
  std::uint8_t GetGrayBits() const { return Get(0); }
};

class TPngSignificantBitsFormat23 : public TPngSampleFormat<TPngSignificantBitsFormat23, 3, 1> {
 public:
  std::uint8_t GetRedBits() const { return Get(0); }
  std::uint8_t GetGreenBits() const { return Get(1); }
  std::uint8_t GetBlueBits() const { return Get(2); }
};

class TPngSignificantBitsFormat4 : public TPngSampleFormat<TPngSignificantBitsFormat4, 2, 1> {
 public:
  std::uint8_t GetGrayBits() const { return Get(0); }
  std::uint8_t GetAlphaBits() const { return Get(1); }
};

class TPngSignificantBitsFormat6 : public TPngSampleFormat<TPngSignificantBitsFormat6, 4, 1> {
 public:
  std::uint8_t GetRedBits() const { return Get(0); }
  std::uint8_t GetGreenBits() const { return Get(1); }
  std::uint8_t GetBlueBits() const { return Get(2); }
  std::uint8_t GetAlphaBits() const { return Get(3); }
};

// An owned format object that is copied deeply with its chunk.
class TPngFormatHolder {
 public:
  TPngFormatHolder() = default;
  TPngFormatHolder(const TPngFormatHolder& other) : FFormat(other.FFormat ? other.FFormat->Clone() : nullptr) {}
  TPngFormatHolder& operator=(const TPngFormatHolder& other) {
    if (this != &other) FFormat = other.FFormat ? other.FFormat->Clone() : nullptr;
    return *this;
  }
  std::unique_ptr<TCustomPngChunkFormat>& Get() { return FFormat; }
  TCustomPngChunkFormat* Pointer() const { return FFormat.get(); }

 private:
  std::unique_ptr<TCustomPngChunkFormat> FFormat;
};

// A chunk whose layout follows the header's colour type; T::CreateFormat(ColorType)
// gives the matching format object, or none.
template <class T>
class TPngChunkWithFormat : public TPngChunkImpl<T> {
 public:
  explicit TPngChunkWithFormat(TChunkPngImageHeader* header) : TPngChunkImpl<T>(header) { HeaderChanged(); }

  TCustomPngChunkFormat* GetFormat() const { return FFormat.Pointer(); }

  void HeaderChanged() override {
    std::unique_ptr<TCustomPngChunkFormat> fresh = T::CreateFormat(this->FHeader->GetColorType());
    auto& current = FFormat.Get();
    if (!fresh) {
      current.reset();
      return;
    }
    const TCustomPngChunkFormat* present = current.get();
    const TCustomPngChunkFormat& wanted = *fresh;
    if (present && typeid(*present) == typeid(wanted)) return;
    std::unique_ptr<TCustomPngChunkFormat> old = std::move(current);
    current = std::move(fresh);
    if (old) current->Assign(*old);
  }

  void LoadFromStream(TChunkReader& stream) override {
    TPngChunkImpl<T>::LoadFromStream(stream);
    if (auto* format = GetFormat()) {
      if (!T::VariableSize(*format)) this->CheckDataSize(stream, format->GetChunkSize());
      format->LoadFromStream(stream);
    }
  }

  void SaveToStream(TChunkWriter& stream) override {
    auto* format = GetFormat();
    this->FChunkSize = format ? format->GetChunkSize() : 0;
    this->WriteChunkHeader(stream);
    static_cast<T*>(this)->CheckFormat();
    if (format) format->SaveToStream(stream);
  }

 protected:
  void CheckFormat() const {}
  static bool VariableSize(const TCustomPngChunkFormat&) { return false; }
  TPngFormatHolder FFormat;
};

class TChunkPngTransparency : public TPngChunkWithFormat<TChunkPngTransparency> {
 public:
  static constexpr TChunkName GetClassChunkName() { return {'t', 'R', 'N', 'S'}; }
  using TPngChunkWithFormat::TPngChunkWithFormat;
  static std::unique_ptr<TCustomPngChunkFormat> CreateFormat(std::uint8_t colorType);
  static bool VariableSize(const TCustomPngChunkFormat& format);
  // Raises "Wrong transparency format" when the object does not fit the colour type.
  void CheckFormat() const;
  TCustomPngChunkFormat* GetTransparency() const { return GetFormat(); }
};

class TChunkPngBackgroundColor : public TPngChunkWithFormat<TChunkPngBackgroundColor> {
 public:
  static constexpr TChunkName GetClassChunkName() { return {'b', 'K', 'G', 'D'}; }
  using TPngChunkWithFormat::TPngChunkWithFormat;
  static std::unique_ptr<TCustomPngChunkFormat> CreateFormat(std::uint8_t colorType);
  TCustomPngChunkFormat* GetBackground() const { return GetFormat(); }
};

class TChunkPngSignificantBits : public TPngChunkWithFormat<TChunkPngSignificantBits> {
 public:
  static constexpr TChunkName GetClassChunkName() { return {'s', 'B', 'I', 'T'}; }
  using TPngChunkWithFormat::TPngChunkWithFormat;
  static std::unique_ptr<TCustomPngChunkFormat> CreateFormat(std::uint8_t colorType);
  TCustomPngChunkFormat* GetSignificantBits() const { return GetFormat(); }
};

// The chunks of one image, owned.
class TPngChunkList {
 public:
  std::int32_t GetCount() const { return static_cast<std::int32_t>(FChunks.size()); }
  // Raises "Index out of bounds (%d)" for an index at or beyond Count.
  TCustomChunk& GetItem(std::int32_t index) const;
  TCustomChunk& Add(std::unique_ptr<TCustomChunk> item);
  // Raises "Chunk list is empty" for an index out of range.
  void Delete(std::int32_t index);
  void Remove(const TCustomChunk* item) { Delete(IndexOf(item)); }
  std::int32_t IndexOf(const TCustomChunk* item) const;
  void Clear() { FChunks.clear(); }
  // Dest is cleared and receives a copy of every item; chunks that interpret
  // their data with a header get Header (their own when none is given).
  void AssignTo(TPngChunkList& dest, TChunkPngImageHeader* header = nullptr) const;

 private:
  std::vector<std::unique_ptr<TCustomChunk>> FChunks;
};

// The registry of chunk classes by name.
struct TPngChunkClassEntry {
  TChunkName ChunkName;
  std::unique_ptr<TCustomChunkPngWithHeader> (*Create)(TChunkPngImageHeader* header);
};
using TCustomChunkPngWithHeaderClass = const TPngChunkClassEntry*;

template <class T>
TCustomChunkPngWithHeaderClass PngChunkClass() {
  static const TPngChunkClassEntry entry{
      T::GetClassChunkName(), [](TChunkPngImageHeader* header) -> std::unique_ptr<TCustomChunkPngWithHeader> {
        return std::make_unique<T>(header);
      }};
  return &entry;
}

// Filled with the standard chunk classes on first use.
const std::vector<TCustomChunkPngWithHeaderClass>& PngChunkClasses();
void RegisterPngChunk(TCustomChunkPngWithHeaderClass chunkClass);
void RegisterPngChunks(std::initializer_list<TCustomChunkPngWithHeaderClass> chunkClasses);
bool IsPngChunkRegistered(TCustomChunkPngWithHeaderClass chunkClass);
TCustomChunkPngWithHeaderClass FindPngChunkByChunkName(const TChunkName& name);

}  // namespace kiv
