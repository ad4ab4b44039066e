#pragma once
// Programs (presets): a name and either one value per parameter or, with
// program chunks, a chunk of bytes the plug-in fills itself.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/Kiv_VSTSharedFloat.h"

namespace kiv {

class TCustomVSTModule;
class TVSTModuleWithPrograms;
class TCustomVstProgram;

using TChunkEvent = std::function<void(TCustomVstProgram* Sender, std::int32_t Index, bool IsPreset)>;
using TProgramNotifyEvent = std::function<void(TCustomVstProgram* Sender)>;

// A growable byte stream with a position, the program's chunk.
class TVstChunk {
 public:
  std::vector<std::uint8_t>& Bytes() { return FBytes; }
  const std::vector<std::uint8_t>& Bytes() const { return FBytes; }
  std::size_t Size() const { return FBytes.size(); }
  std::size_t GetPosition() const { return FPosition; }
  void SetPosition(std::size_t Value) { FPosition = Value; }
  void Rewind() { FPosition = 0; }
  void Clear() {
    FBytes.clear();
    FPosition = 0;
  }
  // Writes at the position, growing the stream as needed.
  void Write(const void* Data, std::size_t Count);

 private:
  std::vector<std::uint8_t> FBytes;
  std::size_t FPosition = 0;
};

// Parameter values that any thread may read and write one at a time. The
// count changes only while the description is built or a description is
// added or removed.
class TVstParameterValues {
 public:
  std::size_t Count() const { return FValues.size(); }
  // New values are 0.
  void Resize(std::size_t Count) { FValues.resize(Count); }
  void Insert(std::size_t Index) {
    if (Index <= FValues.size()) FValues.insert(FValues.begin() + static_cast<std::ptrdiff_t>(Index), 0.0f);
  }
  void Erase(std::size_t Index) {
    if (Index < FValues.size()) FValues.erase(FValues.begin() + static_cast<std::ptrdiff_t>(Index));
  }
  float Get(std::size_t Index) const { return FValues[Index].Load(); }
  void Set(std::size_t Index, float Value) { FValues[Index].Store(Value); }
  std::vector<float> Values() const {
    std::vector<float> values;
    values.reserve(FValues.size());
    for (const TSharedFloat& value : FValues) values.push_back(value.Load());
    return values;
  }

 private:
  std::vector<TSharedFloat> FValues;
};

class TCustomVstProgram {
 public:
  static constexpr std::size_t kMaxNameLength = 50;

  explicit TCustomVstProgram(TVSTModuleWithPrograms* Module);

  const std::string& GetDisplayName() const { return FDisplayName; }
  // Cut to 50 characters.
  void SetDisplayName(const std::string& Value);
  TVSTModuleWithPrograms* GetVSTModule() const { return FModule; }

  std::int32_t ParameterCount() const { return static_cast<std::int32_t>(FParameters.Count()); }
  void SetParameterCount(std::int32_t Value);
  // Keep the values in step with the descriptions when one is inserted
  // (its value 0) or deleted at Index; nothing for an Index past the values.
  void InsertParameter(std::size_t Index);
  void DeleteParameter(std::size_t Index);
  // 0 for an index outside the values.
  float GetParameter(std::int32_t Index) const;
  // Ignored for an index outside the values and with program chunks.
  void SetParameter(std::int32_t Index, float Value);
  // A copy of the values.
  std::vector<float> Parameters() const { return FParameters.Values(); }
  // Stores Values from index 0; "Parameter mismatch (%d)" when the program
  // holds fewer values than given.
  void SetParameters(const std::vector<float>& Values);
  void CopyParameters(std::int32_t ProgramNr);
  // Values, chunk, events and name of another program.
  void Assign(const TCustomVstProgram& Source);

  TVstChunk& Chunk() { return FChunk; }

  TProgramNotifyEvent OnInitialize;
  TChunkEvent OnStoreChunk;
  TChunkEvent OnLoadChunk;

 private:
  std::string FDisplayName = "Init";
  TVSTModuleWithPrograms* FModule;
  TVstParameterValues FParameters;
  TVstChunk FChunk;
};

using TVstProgram = TCustomVstProgram;

// The module's programs; creating one raises the module's numPrograms.
class TCustomVstPrograms {
 public:
  explicit TCustomVstPrograms(TVSTModuleWithPrograms* Module) : FModule(Module) {}
  TCustomVstProgram& Add();
  // Removing a program leaves numPrograms as it was (the host was told the count).
  void Delete(std::size_t Index);
  std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()); }
  TCustomVstProgram& operator[](std::size_t Index) { return *FItems.at(Index); }
  const TCustomVstProgram& operator[](std::size_t Index) const { return *FItems.at(Index); }

 private:
  TVSTModuleWithPrograms* FModule;
  std::vector<std::unique_ptr<TCustomVstProgram>> FItems;
};

}  // namespace kiv
