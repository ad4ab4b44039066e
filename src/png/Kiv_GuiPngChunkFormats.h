/*
 * Gives three chunk types a payload object whose class is picked from the colour type in the image
 * header, so that one chunk class can read and write several layouts. TPngChunkWithFormat creates
 * this object on construction and looks at it again in HeaderChanged; sizing, loading and saving
 * are then passed on to it, so the header needs its colour type before such a chunk reads its
 * data. TPngChunkList owns the chunks of an image and copies them by cloning. The registry pairs
 * each chunk name with a factory function, and the address of that pair serves as the identity of
 * the chunk class.
 */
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

// Only the payload is handled here; the owning chunk writes the chunk header and checks the
// available size.
class TCustomPngChunkFormat {
 public:
  virtual ~TCustomPngChunkFormat() = default;
  // Must equal the number of bytes SaveToStream writes, because the owner puts it into the chunk
  // header before the payload follows.
  virtual std::uint32_t GetChunkSize() const = 0;
  virtual void LoadFromStream(TChunkReader& Stream) = 0;
  virtual void SaveToStream(TChunkWriter& Stream) const = 0;
  // Same class only; any other source is an assignment error.
  virtual void Assign(const TCustomPngChunkFormat& Source) = 0;
  virtual std::unique_ptr<TCustomPngChunkFormat> Clone() const = 0;

 protected:
  [[noreturn]] void AssignError(const TCustomPngChunkFormat& Source) const;
};

// N samples of W bytes each (big-endian).
template <class T, int N, int W>
class TPngSampleFormat : public TCustomPngChunkFormat {
 public:
  // For example, three samples of two bytes give 6, and four samples of one byte give 4.
  std::uint32_t GetChunkSize() const override { return N * W; }
  void LoadFromStream(TChunkReader& Stream) override {
    // Reads without a length check of its own; TPngChunkWithFormat compares the remaining bytes
    // with GetChunkSize first. Samples of either width are stored in 16 bits.
    for (auto& sample : FSamples) sample = W == 2 ? ReadBigEndian16(Stream) : Stream.ReadByte();
  }
  void SaveToStream(TChunkWriter& Stream) const override {
    for (auto sample : FSamples) {
      if (W == 2) {
        WriteBigEndian16(Stream, sample);
      } else {
        Stream.WriteByte(static_cast<std::uint8_t>(sample));
      }
    }
  }
  void Assign(const TCustomPngChunkFormat& Source) override {
    // T is the concrete class, so the match is exact: two classes with the same layout, such as
    // the one-sample gray formats of tRNS and bKGD, still cannot be assigned to each other.
    // AssignError does not return, which makes the cast below valid.
    if (typeid(Source) != typeid(T)) AssignError(Source);
    FSamples = static_cast<const T&>(Source).FSamples;
  }
  std::unique_ptr<TCustomPngChunkFormat> Clone() const override {
    // Creates the concrete class T, which therefore needs a default constructor. State that a
    // derived class adds beyond FSamples would not be copied, as Assign knows only the samples.
    auto copy = std::make_unique<T>();
    copy->Assign(*this);
    return copy;
  }

 protected:
  using TSample = std::conditional_t<W == 2, std::uint16_t, std::uint8_t>;
  // The narrowing loses nothing for one-byte samples, since they enter through ReadByte or through
  // Set with a byte. Index has to be below N; the array access does not check it.
  TSample Get(int Index) const { return static_cast<TSample>(FSamples[Index]); }
  void Set(int Index, TSample Value) { FSamples[Index] = Value; }
  std::array<std::uint16_t, N> FSamples{};
};

class TPngTransparencyFormat0 : public TPngSampleFormat<TPngTransparencyFormat0, 1, 2> {
 public:
  std::uint16_t GetGraySampleValue() const { return Get(0); }
  void SetGraySampleValue(std::uint16_t Value) { Set(0, Value); }
};

class TPngTransparencyFormat2 : public TPngSampleFormat<TPngTransparencyFormat2, 3, 2> {
 public:
  std::uint16_t GetRedSampleValue() const { return Get(0); }
  std::uint16_t GetGreenSampleValue() const { return Get(1); }
  std::uint16_t GetBlueSampleValue() const { return Get(2); }
  void SetRedSampleValue(std::uint16_t Value) { Set(0, Value); }
  void SetGreenSampleValue(std::uint16_t Value) { Set(1, Value); }
  void SetBlueSampleValue(std::uint16_t Value) { Set(2, Value); }
};

// One alpha byte per palette entry, to the end of the chunk.
class TPngTransparencyFormat3 : public TCustomPngChunkFormat {
 public:
  std::uint32_t GetChunkSize() const override { return static_cast<std::uint32_t>(FTransparency.size()); }
  void LoadFromStream(TChunkReader& Stream) override;
  void SaveToStream(TChunkWriter& Stream) const override;
  void Assign(const TCustomPngChunkFormat& Source) override;
  std::unique_ptr<TCustomPngChunkFormat> Clone() const override;
  std::int32_t GetCount() const { return static_cast<std::int32_t>(FTransparency.size()); }
  // Resizing the vector through this reference also changes the size of the chunk at the next
  // save.
  std::vector<std::uint8_t>& GetTransparency() { return FTransparency; }
  const std::vector<std::uint8_t>& GetTransparency() const { return FTransparency; }

 private:
  std::vector<std::uint8_t> FTransparency;
};

class TPngBackgroundColorFormat04 : public TPngSampleFormat<TPngBackgroundColorFormat04, 1, 2> {
 public:
  std::uint16_t GetGraySampleValue() const { return Get(0); }
  void SetGraySampleValue(std::uint16_t Value) { Set(0, Value); }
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
  void SetPaletteIndex(std::uint8_t Value) { Set(0, Value); }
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
  TPngFormatHolder(const TPngFormatHolder& Other) : FFormat(Other.FFormat ? Other.FFormat->Clone() : nullptr) {}
  TPngFormatHolder& operator=(const TPngFormatHolder& Other) {
    // Clone finishes before the present object is released, so an exception while copying leaves
    // the holder as it was.
    if (this != &Other) FFormat = Other.FFormat ? Other.FFormat->Clone() : nullptr;
    return *this;
  }
  // Hands out the owning pointer itself, so that HeaderChanged can empty or replace it.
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
  // HeaderChanged is called once the base has stored the header; during construction the call
  // reaches the version in this class. It works this early because CreateFormat is static and
  // needs no finished T.
  explicit TPngChunkWithFormat(TChunkPngImageHeader* Header) : TPngChunkImpl<T>(Header) { HeaderChanged(); }

  TCustomPngChunkFormat* GetFormat() const { return FFormat.Pointer(); }

  void HeaderChanged() override {
    std::unique_ptr<TCustomPngChunkFormat> fresh = T::CreateFormat(this->FHeader->GetColorType());
    auto& current = FFormat.Get();
    if (!fresh) {
      // The colour type has no layout for this chunk, for example tRNS with type 6, so values held
      // so far are dropped.
      current.reset();
      return;
    }
    const TCustomPngChunkFormat* present = current.get();
    const TCustomPngChunkFormat& wanted = *fresh;
    // An object of the right class stays with its values. A background chunk going from colour
    // type 0 to 4 keeps its gray sample this way, because both types use the same format class.
    if (present && typeid(*present) == typeid(wanted)) return;
    std::unique_ptr<TCustomPngChunkFormat> old = std::move(current);
    current = std::move(fresh);
    if (old) current->Assign(*old);
  }

  void LoadFromStream(TChunkReader& Stream) override {
    TPngChunkImpl<T>::LoadFromStream(Stream);
    // Without a format object the payload is left unread and no error is raised.
    if (auto* format = GetFormat()) {
      // Fixed layouts need at least their own size, and surplus bytes are tolerated. A variable
      // layout takes whatever is left, so its size before loading says nothing about the data.
      if (!T::VariableSize(*format)) this->CheckDataSize(Stream, format->GetChunkSize());
      format->LoadFromStream(Stream);
    }
  }

  void SaveToStream(TChunkWriter& Stream) override {
    auto* format = GetFormat();
    // Set before the header is written, which carries the length. A chunk without a format object
    // is written with an empty payload.
    this->FChunkSize = format ? format->GetChunkSize() : 0;
    this->WriteChunkHeader(Stream);
    // CheckFormat is not virtual; the cast selects the version in T where T declares one,
    // otherwise the empty one below.
    static_cast<T*>(this)->CheckFormat();
    if (format) format->SaveToStream(Stream);
  }

 protected:
  void CheckFormat() const {}
  // Used as T::VariableSize, so a chunk class replaces it by declaring a static function of the
  // same name.
  static bool VariableSize(const TCustomPngChunkFormat&) { return false; }
  TPngFormatHolder FFormat;
};

class TChunkPngTransparency : public TPngChunkWithFormat<TChunkPngTransparency> {
 public:
  static constexpr TChunkName GetClassChunkName() { return {'t', 'R', 'N', 'S'}; }
  using TPngChunkWithFormat::TPngChunkWithFormat;
  static std::unique_ptr<TCustomPngChunkFormat> CreateFormat(std::uint8_t ColorType);
  static bool VariableSize(const TCustomPngChunkFormat& Format);
  // Raises "Wrong transparency format" when the object does not fit the colour type.
  void CheckFormat() const;
  TCustomPngChunkFormat* GetTransparency() const { return GetFormat(); }
};

class TChunkPngBackgroundColor : public TPngChunkWithFormat<TChunkPngBackgroundColor> {
 public:
  static constexpr TChunkName GetClassChunkName() { return {'b', 'K', 'G', 'D'}; }
  using TPngChunkWithFormat::TPngChunkWithFormat;
  static std::unique_ptr<TCustomPngChunkFormat> CreateFormat(std::uint8_t ColorType);
  TCustomPngChunkFormat* GetBackground() const { return GetFormat(); }
};

class TChunkPngSignificantBits : public TPngChunkWithFormat<TChunkPngSignificantBits> {
 public:
  static constexpr TChunkName GetClassChunkName() { return {'s', 'B', 'I', 'T'}; }
  using TPngChunkWithFormat::TPngChunkWithFormat;
  static std::unique_ptr<TCustomPngChunkFormat> CreateFormat(std::uint8_t ColorType);
  TCustomPngChunkFormat* GetSignificantBits() const { return GetFormat(); }
};

// The chunks of one image, owned.
class TPngChunkList {
 public:
  std::int32_t GetCount() const { return static_cast<std::int32_t>(FChunks.size()); }
  // Raises "Index out of bounds (%d)" for an index at or beyond Count.
  TCustomChunk& GetItem(std::int32_t Index) const;
  // Takes ownership. The returned reference stays valid while the list grows, because the vector
  // moves only the pointers; it ends when the item is deleted or the list is cleared.
  TCustomChunk& Add(std::unique_ptr<TCustomChunk> Item);
  // Raises "Chunk list is empty" for an index out of range.
  void Delete(std::int32_t Index);
  // An item that is not in the list gives index -1, for which Delete raises its exception.
  void Remove(const TCustomChunk* Item) { Delete(IndexOf(Item)); }
  std::int32_t IndexOf(const TCustomChunk* Item) const;
  void Clear() { FChunks.clear(); }
  // Dest is cleared and receives a copy of every item; chunks that interpret
  // their data with a header get Header (their own when none is given).
  void AssignTo(TPngChunkList& Dest, TChunkPngImageHeader* Header = nullptr) const;

 private:
  std::vector<std::unique_ptr<TCustomChunk>> FChunks;
};

// The registry of chunk classes by name.
struct TPngChunkClassEntry {
  TChunkName ChunkName;
  std::unique_ptr<TCustomChunkPngWithHeader> (*Create)(TChunkPngImageHeader* Header);
};
using TCustomChunkPngWithHeaderClass = const TPngChunkClassEntry*;

template <class T>
TCustomChunkPngWithHeaderClass PngChunkClass() {
  // One static entry exists per T, so repeated calls return the same address; the registry
  // compares these addresses to recognise a class.
  static const TPngChunkClassEntry kEntry{
      T::GetClassChunkName(), [](TChunkPngImageHeader* Header) -> std::unique_ptr<TCustomChunkPngWithHeader> {
        return std::make_unique<T>(Header);
      }};
  return &kEntry;
}

// Filled with the standard chunk classes on first use.
const std::vector<TCustomChunkPngWithHeaderClass>& PngChunkClasses();
void RegisterPngChunk(TCustomChunkPngWithHeaderClass ChunkClass);
void RegisterPngChunks(std::initializer_list<TCustomChunkPngWithHeaderClass> ChunkClasses);
bool IsPngChunkRegistered(TCustomChunkPngWithHeaderClass ChunkClass);
// Answers nullptr for a name that no registered class carries.
TCustomChunkPngWithHeaderClass FindPngChunkByChunkName(const TChunkName& Name);

}  // namespace kiv
