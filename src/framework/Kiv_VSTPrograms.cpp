/*
 * Holds the programs' parameter values, names and chunks, and the list that owns the programs.
 * Single values are read and written leniently, with bad indices ignored, while copying a whole
 * set raises an exception if it does not fit. The list changes first and the module is notified
 * afterwards.
 */
#include "framework/Kiv_VSTPrograms.h"

#include <algorithm>
#include <cstring>

#include "common/Kiv_Exception.h"
#include "framework/Kiv_VSTHostText.h"
#include "framework/Kiv_VSTModuleWithPrograms.h"

namespace kiv {

void TVstChunk::Write(const void* Data, std::size_t Count) {
  if (Count == 0) return;
  // Grows only as far as needed and otherwise overwrites in place: with 10 bytes and position 8,
  // writing 4 bytes leaves 12 bytes and position 12.
  if (FBytes.size() < FPosition + Count) FBytes.resize(FPosition + Count);
  std::memcpy(FBytes.data() + FPosition, Data, Count);
  FPosition += Count;
}

TCustomVstProgram::TCustomVstProgram(TVSTModuleWithPrograms* Module) : FModule(Module) {}

void TCustomVstProgram::SetDisplayName(const std::string& Value) { FDisplayName = Truncated(Value, kMaxNameLength); }

void TCustomVstProgram::SetParameterCount(std::int32_t Value) {
  FParameters.Resize(static_cast<std::size_t>(std::max<std::int32_t>(Value, 0)));
}

void TCustomVstProgram::InsertParameter(std::size_t Index) { FParameters.Insert(Index); }

void TCustomVstProgram::DeleteParameter(std::size_t Index) { FParameters.Erase(Index); }

float TCustomVstProgram::GetParameter(std::int32_t Index) const {
  if (static_cast<std::uint32_t>(Index) >= FParameters.Count()) return 0.0f;
  return FParameters.Get(static_cast<std::size_t>(Index));
}

void TCustomVstProgram::SetParameter(std::int32_t Index, float Value) {
  // When the module uses program chunks, single writes are dropped silently.
  if (FModule && (FModule->HasProgramChunks() || Index >= FModule->GetNumParams())) return;
  // Checks the program's own store as well, which also rejects negative indices that pass the test
  // above.
  if (static_cast<std::uint32_t>(Index) >= FParameters.Count()) return;
  FParameters.Set(static_cast<std::size_t>(Index), Value);
}

void TCustomVstProgram::SetParameters(const std::vector<float>& Values) {
  if (Values.empty()) return;
  // Checked before the first write, so a failed call changes nothing. A shorter list is accepted
  // and leaves the remaining parameters as they were.
  if (FParameters.Count() < Values.size())
    throw Exception(Format("Parameter mismatch (%d)", static_cast<int>(Values.size())));
  for (std::size_t i = 0; i < Values.size(); ++i) FParameters.Set(i, Values[i]);
}

void TCustomVstProgram::CopyParameters(std::int32_t ProgramNr) {
  // A program number out of range is ignored, but a source with more parameters than this program
  // still raises through SetParameters.
  if (!FModule || ProgramNr < 0 || ProgramNr >= FModule->Programs().Count()) return;
  SetParameters(FModule->Programs()[static_cast<std::size_t>(ProgramNr)].Parameters());
}

void TCustomVstProgram::Assign(const TCustomVstProgram& Source) {
  if (&Source == this) return;
  FParameters = Source.FParameters;
  // An empty source chunk does not erase the one held here. FModule is not copied either, so the
  // program stays with its own module.
  if (Source.FChunk.Size() > 0) FChunk = Source.FChunk;
  OnInitialize = Source.OnInitialize;
  OnStoreChunk = Source.OnStoreChunk;
  OnLoadChunk = Source.OnLoadChunk;
  FDisplayName = Source.FDisplayName;
}

TCustomVstProgram& TCustomVstPrograms::Add() {
  FItems.push_back(std::make_unique<TCustomVstProgram>(FModule));
  TCustomVstProgram& program = *FItems.back();
  // The program is already in the list when the module hears of it.
  if (FModule) FModule->ProgramCreated(program);
  return program;
}

void TCustomVstPrograms::Delete(std::size_t Index) {
  if (Index >= FItems.size()) throw Exception(Format("Index out of bounds (%d)", static_cast<int>(Index)));
  FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(Index));
  if (FModule) FModule->ProgramDeleted();
}

}  // namespace kiv
