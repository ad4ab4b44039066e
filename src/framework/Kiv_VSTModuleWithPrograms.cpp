/*
 * Keeps a module's parameters and programs and answers the host's calls about them. A value comes
 * from one of three places, and most methods branch on this: the chunk handlers when
 * HasProgramChunks holds, FParameter when there are no programs, otherwise the current program.
 * Host values between 0 and 1 are converted to units by the parameter's description, then
 * SetParameterDirect stores them and raises the change handlers. Switching programs replays the
 * new program's values through that same path. The chunk calls save or restore either the current
 * program or the whole bank.
 */
#include "framework/Kiv_VSTModuleWithPrograms.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/Kiv_NumberText.h"
#include "framework/Kiv_VSTHostKinds.h"
#include "framework/Kiv_VSTHostText.h"

namespace kiv {

namespace {

// Stands in for the name, label and display text of an index that has no description.
constexpr const char* kUndefined = "undefined";
// The vendor extension's query for a parameter's normalised range.
constexpr std::int32_t kCockosParameterRange = static_cast<std::int32_t>(0xDEADBEF0u);
// Returned only for the two queries HostCallVendorSpecific handles itself; its other paths return
// the base class's answer.
constexpr TVstIntPtr kCockosAnswer = 0xBEEF;

// Writes the lowest byte first whatever the processor's own order: 260 becomes 04 01 00 00.
void AppendLittleEndian32(std::vector<std::uint8_t>& Image, std::uint32_t Value) {
  for (int i = 0; i < 4; ++i) Image.push_back(static_cast<std::uint8_t>(Value >> (8 * i)));
}

// The inverse of AppendLittleEndian32: 04 01 00 00 gives 260. The caller must make sure four bytes
// are there. Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more does
// not run into the sign bit of an int.
std::uint32_t ReadLittleEndian32(const std::uint8_t* Bytes) {
  return static_cast<std::uint32_t>(Bytes[0]) | static_cast<std::uint32_t>(Bytes[1]) << 8 |
         static_cast<std::uint32_t>(Bytes[2]) << 16 | static_cast<std::uint32_t>(Bytes[3]) << 24;
}

// Does not return, and callers rely on that: SetParameterDirect and StringToParameter use their
// pointer right after the null test that leads here.
void ThrowIndexOutOfBounds(std::int32_t Index) {
  throw Exception(Format("Index out of bounds (%d)", static_cast<int>(Index)));
}

}  // namespace

TVSTModuleWithPrograms::TVSTModuleWithPrograms() = default;
TVSTModuleWithPrograms::~TVSTModuleWithPrograms() = default;

// ---- Sizes ----

void TVSTModuleWithPrograms::SetNumParams() { FHolder.Effect.numParams = FParameterProperties.Count(); }
void TVSTModuleWithPrograms::SetNumPrograms() { FHolder.Effect.numPrograms = FPrograms.Count(); }

// Opens a slot at Index in every program, or in FParameter when there is no program, so later
// values stay with their parameters. Inserting at 1 into the values 5, 6, 7 gives 5, new, 6, 7;
// merely growing the array would leave 6 and 7 on the wrong parameters. With program chunks there
// are no slots to keep in step.
void TVSTModuleWithPrograms::ParameterInserted(std::size_t Index) {
  if (!HasProgramChunks()) {
    for (std::int32_t i = 0; i < FPrograms.Count(); ++i) FPrograms[static_cast<std::size_t>(i)].InsertParameter(Index);
    if (FPrograms.Count() == 0) FParameter.Insert(Index);
  }
  ParameterCountChanged();
}

// The mirror of ParameterInserted: removing index 1 from 5, 6, 7 leaves 5, 7, where cutting at the
// end would leave 5, 6.
void TVSTModuleWithPrograms::ParameterDeleted(std::size_t Index) {
  if (!HasProgramChunks()) {
    for (std::int32_t i = 0; i < FPrograms.Count(); ++i) FPrograms[static_cast<std::size_t>(i)].DeleteParameter(Index);
    if (FPrograms.Count() == 0) FParameter.Erase(Index);
  }
  ParameterCountChanged();
}

void TVSTModuleWithPrograms::ParameterCountChanged() {
  // The record's count is updated first, then the value arrays are brought to that length.
  SetNumParams();
  if (HasProgramChunks()) return;
  if (FPrograms.Count() > 0) {
    for (std::int32_t i = 0; i < FPrograms.Count(); ++i)
      FPrograms[static_cast<std::size_t>(i)].SetParameterCount(GetNumParams());
  } else {
    SetParameterCount(GetNumParams());
  }
}

void TVSTModuleWithPrograms::SetParameterCount(std::int32_t Value) {
  // A negative count is taken as 0; cast directly, -1 would ask for an enormous array.
  FParameter.Resize(static_cast<std::size_t>(std::max<std::int32_t>(Value, 0)));
}

void TVSTModuleWithPrograms::ProgramCreated(TCustomVstProgram& Program) {
  SetNumPrograms();
  if (!HasProgramChunks()) Program.SetParameterCount(GetNumParams());
  // An index of -1 means no program is current, so the first program created is selected. The
  // program count has to be updated before this, because SetCurrentProgram checks against it.
  if (FCurrentProgram == -1) SetCurrentProgram(0);
}

void TVSTModuleWithPrograms::ProgramDeleted() {
  SetNumPrograms();
  // If the index now lies past the end, the last program becomes current: with three programs and
  // index 2, one deletion leaves index 1. Deleting the only program gives -1, the state
  // ProgramCreated looks for. The index is stored directly, so no program change handler runs and
  // no values are replayed.
  if (GetCurrentProgram() >= FPrograms.Count()) FCurrentProgram.store(FPrograms.Count() - 1);
}

TCustomVstProgram* TVSTModuleWithPrograms::CurrentProgramItem() {
  // The index is read once, so the range test and the access use the same number even if another
  // thread switches programs in between.
  const std::int32_t current = GetCurrentProgram();
  if (current < 0 || current >= FPrograms.Count()) return nullptr;
  return &FPrograms[static_cast<std::size_t>(current)];
}

const TCustomVstProgram* TVSTModuleWithPrograms::CurrentProgramItem() const {
  // The cast only lets both versions share one lookup, which itself changes nothing.
  return const_cast<TVSTModuleWithPrograms*>(this)->CurrentProgramItem();
}

// ---- Loading ----

void TVSTModuleWithPrograms::BeginLoading() {
  TVSTModuleWithMidi::BeginLoading();
  for (std::int32_t i = 0; i < FPrograms.Count(); ++i) {
    TCustomVstProgram& program = FPrograms[static_cast<std::size_t>(i)];
    if (program.OnInitialize) program.OnInitialize(&program);
  }
  SetCurrentProgram(0);
}

void TVSTModuleWithPrograms::EndLoading() {
  // WritePlainSettings sets the curve factors without their reciprocals, so these are worked out
  // here, a factor of 4 giving 0.25. This happens before the base class ends the loading, so
  // nothing it does then converts with an old reciprocal.
  for (std::int32_t i = 0; i < FParameterProperties.Count(); ++i) {
    TCustomVstParameterProperty& description = FParameterProperties[static_cast<std::size_t>(i)];
    description.FCurveFactorInverse = 1.0f / description.FCurveFactor;
  }
  FParameterCategories.CheckParametersInUse();
  TVSTModuleWithMidi::EndLoading();
}

// ---- Values ----

float TVSTModuleWithPrograms::GetParameter(std::int32_t Index) const {
  if (HasProgramChunks())
    return OnGetChunkParameter ? OnGetChunkParameter(const_cast<TVSTModuleWithPrograms*>(this), Index) : 0.0f;
  if (!HasPrograms()) {
    // The cast folds the negative case into one test: -1 becomes 4294967295, which is beyond the
    // array.
    if (static_cast<std::uint32_t>(Index) >= FParameter.Count()) return 0.0f;
    return FParameter.Get(static_cast<std::size_t>(Index));
  }
  if (Index < 0 || Index >= GetNumParams()) return 0.0f;
  const TCustomVstProgram* program = CurrentProgramItem();
  return program ? program->GetParameter(Index) : 0.0f;
}

// The description's own handler runs first, and the module's handler then gets Value as the first
// one left it. Either may change it through the reference.
void TVSTModuleWithPrograms::RaiseParameterChange(TCustomVstParameterProperty& Description, std::int32_t Index,
                                                  float& Value) {
  if (Description.OnParameterChange) Description.OnParameterChange(this, Index, Value);
  if (OnParameterChange) OnParameterChange(this, Index, Value);
}

// Stores a value in parameter units, lets the handlers change it and stores what they leave. With
// program chunks nothing is stored here, and the handlers alone take the value. An index without a
// description throws, so calls that come from the host check the index first.
void TVSTModuleWithPrograms::SetParameterDirect(std::int32_t Index, float Value) {
  TCustomVstParameterProperty* description = FParameterProperties.Find(Index);
  if (!description) ThrowIndexOutOfBounds(Index);
  // Batches nest here: a program change holds its own batch while it calls this method for each
  // value.
  TBatch batch(*this);
  if (HasProgramChunks()) {
    RaiseParameterChange(*description, Index, Value);
  } else if (!HasPrograms()) {
    std::size_t at = static_cast<std::size_t>(Index);
    if (at < FParameter.Count()) FParameter.Set(at, Value);
    // The handlers work on the stored value: what they make of it is kept.
    RaiseParameterChange(*description, Index, Value);
    if (at < FParameter.Count()) FParameter.Set(at, Value);
  } else {
    TCustomVstProgram* program = CurrentProgramItem();
    program->SetParameter(Index, Value);
    // Read back, so the handlers start from what the program really holds rather than from the
    // argument.
    float v = program->GetParameter(Index);
    RaiseParameterChange(*description, Index, v);
    // The handlers may have switched or removed programs, so the current one is looked up again;
    // with none left the result is dropped.
    if ((program = CurrentProgramItem())) program->SetParameter(Index, v);
  }
  EditorPostUpdate();
}

void TVSTModuleWithPrograms::SetParameterAutomated(std::int32_t Index, float Value) {
  // The host is told only when the parameter exists and can be automated. An unknown index is
  // ignored here instead of throwing.
  if (std::optional<float> normalised = SetParameterForHost(Index, Value)) Automate(Index, *normalised);
}

std::optional<float> TVSTModuleWithPrograms::SetParameterForHost(std::int32_t Index, float Value) {
  if (!FParameterProperties.Find(Index)) return std::nullopt;
  SetParameterDirect(Index, Value);
  // The handlers may have changed the collection: look the description up again.
  if (TCustomVstParameterProperty* description = FParameterProperties.Find(Index))
    if (description->GetCanBeAutomated()) return description->Parameter2VSTParameter(Value);
  return std::nullopt;
}

void TVSTModuleWithPrograms::SetProgramParameters(std::int32_t ProgramIndex, const std::vector<float>& Parameters) {
  // Both checks come before the first write, so a refused list leaves the program unchanged. A
  // list shorter than the parameter count is accepted, and the remaining parameters keep their
  // values. No change handler runs.
  if (static_cast<std::int32_t>(Parameters.size()) > GetNumParams())
    throw Exception(Format("Parameter mismatch (%d)", static_cast<int>(Parameters.size())));
  if (ProgramIndex < 0 || ProgramIndex >= FPrograms.Count()) ThrowIndexOutOfBounds(ProgramIndex);
  TCustomVstProgram& program = FPrograms[static_cast<std::size_t>(ProgramIndex)];
  for (std::size_t i = 0; i < Parameters.size(); ++i) program.SetParameter(static_cast<std::int32_t>(i), Parameters[i]);
}

float TVSTModuleWithPrograms::HostCallGetParameter(std::int32_t Index) {
  TCustomVstParameterProperty* description = FParameterProperties.Find(Index);
  return description ? description->Parameter2VSTParameter(GetParameter(Index)) : 0.0f;
}

void TVSTModuleWithPrograms::HostCallSetParameter(std::int32_t Index, float Value) {
  TCustomVstParameterProperty* description = FParameterProperties.Find(Index);
  if (!description) {
    if (OnParameterSizeFailed) OnParameterSizeFailed(this);
    return;
  }
  // A NaN or infinite value would poison every value derived from it; a huge
  // finite one would overflow the conversion to units.
  if (!std::isfinite(Value)) return;
  // Clamping takes 1.5 as 1 and -0.2 as 0 before the conversion to units. It would let a NaN
  // through, as comparisons with NaN are false, so the finite test above has to come first.
  SetParameterDirect(Index, description->VSTParameter2Parameter(std::clamp(Value, 0.0f, 1.0f)));
}

// ---- Programs ----

void TVSTModuleWithPrograms::SetCurrentProgram(std::int32_t Value) {
  // Selecting the program that is already current also ends here, so its handlers do not run and
  // its values are not replayed.
  if (FPrograms.Count() == 0 || Value < 0 || Value >= GetNumPrograms() || Value >= FPrograms.Count() ||
      Value == GetCurrentProgram())
    return;
  // Runs while the old index is still in force, so a handler can still reach the program being
  // left.
  if (OnBeforeProgramChange) OnBeforeProgramChange(this);
  std::int32_t previous;
  {
    // The index and the values change together: no block runs with part of
    // the program, and a write on another thread lands before or after it.
    TBatch batch(*this);
    previous = FCurrentProgram.exchange(Value);
    // Sees the new index, but runs before the new program's values have gone through the parameter
    // handlers.
    if (OnAfterProgramChange) OnAfterProgramChange(this);
    // A previous index of -1 means the first program has just been selected by ProgramCreated, so
    // there is no earlier state to replace and nothing is replayed.
    if (previous >= 0) CurrentProgramChanged();
  }
  if (previous >= 0) UpdateDisplay();
}

void TVSTModuleWithPrograms::CurrentProgramChanged() {
  if (TCustomVstProgram* program = CurrentProgramItem()) {
    try {
      // Sends each value through SetParameterDirect so the handlers take on the new program's
      // settings. An exception ends the replay but not the program change: values already sent
      // stay in force and the remaining ones are not sent.
      for (std::int32_t i = 0; i < program->ParameterCount(); ++i) SetParameterDirect(i, program->GetParameter(i));
    } catch (...) {
    }
  }
  EditorPostUpdate();
}

std::string TVSTModuleWithPrograms::GetCurrentProgramName() const {
  const TCustomVstProgram* program = CurrentProgramItem();
  return program ? program->GetDisplayName() : std::string();
}

void TVSTModuleWithPrograms::SetCurrentProgramName(const std::string& Value) {
  if (GetCurrentProgram() < GetNumPrograms() && HasPrograms()) {
    if (TCustomVstProgram* program = CurrentProgramItem()) {
      program->SetDisplayName(Value);
      EditorPostUpdate();
    }
  }
  // Reached even when there was no program to rename.
  UpdateDisplay();
}

TVstIntPtr TVSTModuleWithPrograms::HostCallSetProgram(std::int32_t, TVstIntPtr Value, void*, float) {
  // The range is tested before narrowing, because on a 64-bit platform 4294967296 would otherwise
  // turn into 0 and select the first program.
  if (Value >= INT32_MIN && Value <= INT32_MAX) SetCurrentProgram(static_cast<std::int32_t>(Value));
  return 0;
}

TVstIntPtr TVSTModuleWithPrograms::HostCallGetProgram(std::int32_t, TVstIntPtr, void*, float) {
  return GetCurrentProgram();
}

TVstIntPtr TVSTModuleWithPrograms::HostCallSetProgramName(std::int32_t, TVstIntPtr, void* Ptr, float) {
  if (Ptr && FPrograms.Count() > 0) SetCurrentProgramName(ReadHostText(Ptr, kHostProgramNameBytes));
  return 0;
}

TVstIntPtr TVSTModuleWithPrograms::HostCallGetProgramName(std::int32_t, TVstIntPtr, void* Ptr, float) {
  if (!Ptr) return 0;
  // The buffer size includes the zero, so at most 23 characters arrive even if HostText lets 24
  // through.
  CopyToHostBuffer(Ptr, HostText(GetCurrentProgramName(), 24), kHostProgramNameBytes);
  return 0;
}

TVstIntPtr TVSTModuleWithPrograms::HostCallGetProgramNameIndexed(std::int32_t Index, TVstIntPtr, void* Ptr, float) {
  if (!Ptr || Index < 0 || Index >= FPrograms.Count()) return 0;
  CopyToHostBuffer(Ptr, HostText(FPrograms[static_cast<std::size_t>(Index)].GetDisplayName(), 24),
                   kHostProgramNameBytes);
  // The 1 lets the host tell an existing program with an empty name from an index that does not
  // exist.
  return 1;
}

TVstIntPtr TVSTModuleWithPrograms::HostCallGetNumProgramCategories(std::int32_t, TVstIntPtr, void*, float) {
  return GetNumCategories();
}

TVstIntPtr TVSTModuleWithPrograms::HostCallBeginSetProgram(std::int32_t, TVstIntPtr, void*, float) {
  if (!OnBeginSetProgram) return 0;
  OnBeginSetProgram(this);
  return 1;
}

TVstIntPtr TVSTModuleWithPrograms::HostCallEndSetProgram(std::int32_t, TVstIntPtr, void*, float) {
  if (!OnEndSetProgram) return 0;
  OnEndSetProgram(this);
  return 1;
}

// Serves both the bank and the program call. The answer is 1 when the data carries this plug-in's
// ID, -1 when it carries another, and 0 when no information came with the call.
TVstIntPtr TVSTModuleWithPrograms::BeginLoad(void* Ptr, const TBeginLoadEvent& Event) {
  if (!Ptr) return 0;
  const TVstPatchChunkInfo& info = *static_cast<const TVstPatchChunkInfo*>(Ptr);
  // Compared before the handler runs, so the handler cannot alter the answer. It is raised for a
  // foreign ID as well.
  bool same = info.PluginUniqueID == Effect().UniqueID;
  if (Event) Event(this, info);
  return same ? 1 : -1;
}

TVstIntPtr TVSTModuleWithPrograms::HostCallBeginLoadBank(std::int32_t, TVstIntPtr, void* Ptr, float) {
  return BeginLoad(Ptr, OnBeginLoadBank);
}

TVstIntPtr TVSTModuleWithPrograms::HostCallBeginLoadProgram(std::int32_t, TVstIntPtr, void* Ptr, float) {
  return BeginLoad(Ptr, OnBeginLoadProgram);
}

// ---- Chunks ----

TVstIntPtr TVSTModuleWithPrograms::HostCallGetChunk(std::int32_t Index, TVstIntPtr, void* Ptr, float) {
  if (!HasPrograms() || !Ptr) return 0;
  // A nonzero Index asks for the current program alone, 0 for the whole bank.
  if (Index != 0) {
    TCustomVstProgram& program = *CurrentProgramItem();
    program.Chunk().Rewind();
    // The handler's last argument is true for a single program and false within a bank. The host
    // then receives a pointer into the program's own chunk, so the memory stays with the module
    // and must not be freed by the host.
    if (program.OnStoreChunk) program.OnStoreChunk(&program, GetCurrentProgram(), true);
    *static_cast<void**>(Ptr) = program.Chunk().Bytes().data();
    return static_cast<TVstIntPtr>(program.Chunk().Size());
  }
  // The image is a member because the host reads it after this call has returned; the next bank
  // request overwrites it.
  FBankImage.clear();
  for (std::int32_t i = 0; i < FPrograms.Count(); ++i) {
    TCustomVstProgram& program = FPrograms[static_cast<std::size_t>(i)];
    program.Chunk().Rewind();
    if (program.OnStoreChunk) program.OnStoreChunk(&program, i, false);
    const std::vector<std::uint8_t>& bytes = program.Chunk().Bytes();
    // Each program is written as a four-byte length followed by its bytes, so chunks of 3 and 0
    // bytes give an image of 4 + 3 + 4 + 0 = 11. The number of programs is not written, so
    // HostCallSetChunk takes it from its own collection.
    AppendLittleEndian32(FBankImage, static_cast<std::uint32_t>(bytes.size()));
    FBankImage.insert(FBankImage.end(), bytes.begin(), bytes.end());
  }
  *static_cast<void**>(Ptr) = FBankImage.data();
  return static_cast<TVstIntPtr>(FBankImage.size());
}

TVstIntPtr TVSTModuleWithPrograms::HostCallSetChunk(std::int32_t Index, TVstIntPtr Value, void* Ptr, float) {
  if (!HasPrograms() || !Ptr || Value < 0) return 0;
  const std::uint8_t* bytes = static_cast<const std::uint8_t*>(Ptr);
  std::size_t size = static_cast<std::size_t>(Value);
  // Clearing first keeps the tail of a longer old chunk from surviving, and the final rewind puts
  // the load handler at the start of the data.
  auto fill = [](TCustomVstProgram& Program, const std::uint8_t* From, std::size_t Count) {
    Program.Chunk().Clear();
    Program.Chunk().Write(From, Count);
    Program.Chunk().Rewind();
  };
  // The chunks are filled first (that allocates), then their handlers run as
  // one batch, so processing sees the restore whole.
  const std::int32_t current = GetCurrentProgram();
  if (Index != 0) {
    TCustomVstProgram& program = *CurrentProgramItem();
    fill(program, bytes, size);
    TBatch batch(*this);
    if (program.OnLoadChunk) program.OnLoadChunk(&program, current, true);
  } else {
    // A bank whose counts run past the bytes given is refused whole.
    std::size_t position = 0;
    // This pass only measures, so no chunk has been touched when a bank is refused. Since position
    // never exceeds size, the subtractions cannot wrap, while adding a huge count to position
    // could. For 11 bytes holding chunks of 3 and 0, position goes 0, 7, 11. Bytes left over after
    // the last program are ignored.
    for (std::int32_t i = 0; i < FPrograms.Count(); ++i) {
      if (size - position < 4) return 0;
      std::size_t count = ReadLittleEndian32(bytes + position);
      if (size - position - 4 < count) return 0;
      position += 4 + count;
    }
    // The second pass does the copying and needs no length tests, as the first one has covered the
    // same counts.
    position = 0;
    for (std::int32_t i = 0; i < FPrograms.Count(); ++i) {
      std::size_t count = ReadLittleEndian32(bytes + position);
      fill(FPrograms[static_cast<std::size_t>(i)], bytes + position + 4, count);
      position += 4 + count;
    }
    TBatch batch(*this);
    for (std::int32_t i = 0; i < FPrograms.Count(); ++i) {
      TCustomVstProgram& program = FPrograms[static_cast<std::size_t>(i)];
      if (program.OnLoadChunk) program.OnLoadChunk(&program, i, false);
    }
    if (TCustomVstProgram* program = CurrentProgramItem())
      if (program->OnLoadChunk) program->OnLoadChunk(program, current, false);
  }
  EditorPostUpdate();
  return Value;
}

// ---- Parameter texts ----

std::string TVSTModuleWithPrograms::GetParameterName(std::int32_t Index) const {
  const TCustomVstParameterProperty* description = FParameterProperties.Find(Index);
  return description ? HostText(description->GetDisplayName(), 8) : kUndefined;
}

std::string TVSTModuleWithPrograms::GetParameterLabelText(std::int32_t Index) {
  TCustomVstParameterProperty* description = FParameterProperties.Find(Index);
  if (!description) return kUndefined;
  std::string text = description->GetUnits();
  // The handler starts from the description's units and may replace them. HostText comes
  // afterwards, so it is applied to the handler's text too.
  if (description->OnCustomParameterLabel) description->OnCustomParameterLabel(this, Index, text);
  return HostText(text, 8);
}

std::string TVSTModuleWithPrograms::GetParameterDisplayText(std::int32_t Index) {
  TCustomVstParameterProperty* description = FParameterProperties.Find(Index);
  if (!description) return kUndefined;
  std::string text;
  // With program chunks the module holds no value of its own, so the number shown is whatever the
  // chunk handler reports, or 0 without one.
  if (HasProgramChunks()) {
    float value = OnGetChunkParameter ? OnGetChunkParameter(this, Index) : 0.0f;
    text = FormatGeneral(value, 15, 0);
  } else {
    text = FormatGeneral(GetParameter(Index), 4, 4);
  }
  if (description->OnCustomParameterDisplay) description->OnCustomParameterDisplay(this, Index, text);
  return HostText(text, 8);
}

TVstIntPtr TVSTModuleWithPrograms::HostCallGetParamLabel(std::int32_t Index, TVstIntPtr, void* Ptr, float) {
  if (Ptr) CopyToHostBuffer(Ptr, GetParameterLabelText(Index), kHostParamTextBytes);
  return 0;
}

TVstIntPtr TVSTModuleWithPrograms::HostCallGetParamDisplay(std::int32_t Index, TVstIntPtr, void* Ptr, float) {
  if (Ptr) CopyToHostBuffer(Ptr, GetParameterDisplayText(Index), kHostParamTextBytes);
  return 0;
}

TVstIntPtr TVSTModuleWithPrograms::HostCallGetParamName(std::int32_t Index, TVstIntPtr, void* Ptr, float) {
  if (Ptr) CopyToHostBuffer(Ptr, GetParameterName(Index), kHostParamTextBytes);
  return 0;
}

bool TVSTModuleWithPrograms::StringToParameter(std::int32_t Index, const std::string& Text) {
  TCustomVstParameterProperty* description = FParameterProperties.Find(Index);
  if (!description) ThrowIndexOutOfBounds(Index);
  // Says whether there is a way to interpret text at all, not whether this text was understood. It
  // is worked out before the handlers run, as they may change the collection the description
  // belongs to.
  bool answer = description->OnStringToParameter || description->GetUseDefaultString2ParameterHandler();
  // Starting from the current value means that text which cannot be parsed leaves the parameter as
  // it was.
  float value = GetParameter(Index);
  if (description->GetUseDefaultString2ParameterHandler())
    if (std::optional<float> parsed = ParseParameterText(Text, description->GetUnits())) value = *parsed;
  // Runs after the default parser and receives its result, so a custom handler can refine or
  // override it.
  if (description->OnStringToParameter) description->OnStringToParameter(this, Index, Text, value);
  SetParameterAutomated(Index, value);
  return answer;
}

TVstIntPtr TVSTModuleWithPrograms::HostCallString2Parameter(std::int32_t Index, TVstIntPtr, void* Ptr, float) {
  // Testing the index here keeps the exception in StringToParameter away from the host.
  if (!Ptr || !FParameterProperties.Find(Index)) return 0;
  return StringToParameter(Index, ReadHostText(Ptr, kHostParamReadBytes)) ? 1 : 0;
}

TVstIntPtr TVSTModuleWithPrograms::HostCallCanBeAutomated(std::int32_t Index, TVstIntPtr, void*, float) {
  TCustomVstParameterProperty* description = FParameterProperties.Find(Index);
  // An index without a description is answered with 1, the same as an automatable parameter.
  return description ? (description->GetCanBeAutomated() ? 1 : 0) : 1;
}

TVstParameterPropertiesFlags TVSTModuleWithPrograms::ReportedPropertiesFlags(
    const TCustomVstParameterProperty& Description) {
  TVstParameterPropertiesFlags flags = Description.GetFlags();
  // A parameter with integer range 0 to 1 keeps its integer flags for every host, since that range
  // equals the normalised one. The flags are a copy, so exclusions affect only what is reported,
  // not the description.
  const bool unitRange = flags.Contains(ppfParameterUsesIntegerMinMax) && Description.GetMinInteger() == 0 &&
                         Description.GetMaxInteger() == 1;
  // Such a host would save a 0..14 parameter as 0 or 1: it gets a
  // continuous value instead, unless the range is the normalised one.
  if (!unitRange && HostTakesIntegerRangeAsValueRange(GetHostVendor(), GetHostProduct())) {
    flags.Exclude(ppfParameterUsesIntegerMinMax);
    flags.Exclude(ppfParameterUsesIntStep);
  }
  return flags;
}

TVstIntPtr TVSTModuleWithPrograms::HostCallGetParameterProperties(std::int32_t Index, TVstIntPtr, void* Ptr, float) {
  TCustomVstParameterProperty* description = FParameterProperties.Find(Index);
  if (!description || !description->GetReportVST2Properties()) return 0;
  // Without a record to fill, the call still answers that properties are available.
  if (!Ptr) return 1;
  TVstParameterPropertiesRecord& record = *static_cast<TVstParameterPropertiesRecord*>(Ptr);
  TVstParameterPropertiesFlags flags = ReportedPropertiesFlags(*description);
  // The whole field is cleared first, so nothing the host left behind the new text's zero remains.
  std::memset(record.Caption, 0, sizeof(record.Caption));
  CopyToHostBuffer(record.Caption, description->GetDisplayName(), sizeof(record.Caption));
  std::memset(record.ShortLabel, 0, sizeof(record.ShortLabel));
  CopyToHostBuffer(record.ShortLabel, description->GetShortLabel(), sizeof(record.ShortLabel));
  // Only the low eight bits are replaced: 0x1200 in the record with flags 0x05 becomes 0x1205.
  record.Flags =
      static_cast<std::int32_t>((static_cast<std::uint32_t>(record.Flags) & ~0xFFu) | (flags.Bits() & 0xFFu));
  std::memset(record.Future, 0, sizeof(record.Future));
  // From here on a group of fields is written only when its flag is reported; otherwise the record
  // keeps what the host had put there.
  if (flags.Contains(ppfParameterUsesFloatStep)) {
    record.StepFloat = description->GetStepFloat();
    record.SmallStepFloat = description->GetSmallStepFloat();
    record.LargeStepFloat = description->GetLargeStepFloat();
  }
  if (flags.Contains(ppfParameterUsesIntegerMinMax)) {
    record.MinInteger = description->GetMinInteger();
    record.MaxInteger = description->GetMaxInteger();
  }
  if (flags.Contains(ppfParameterUsesIntStep)) {
    record.StepInteger = description->GetStepInteger();
    record.LargeStepInteger = description->GetLargeStepInteger();
  }
  if (flags.Contains(ppfParameterSupportsDisplayIndex)) record.DisplayIndex = static_cast<std::int16_t>(Index);
  if (flags.Contains(ppfParameterSupportsDisplayCategory)) {
    // The category number counts from 1, so number 1 is found at position 0 of the collection. A
    // number outside the collection, such as 0, reports no parameters in its category.
    std::int32_t category = description->GetCategoryIndex();
    record.Category = static_cast<std::int16_t>(category);
    record.NumParametersInCategory =
        category >= 1 && category <= FParameterCategories.Count()
            ? static_cast<std::int16_t>(
                  FParameterCategories[static_cast<std::size_t>(category - 1)].GetParametersInCategory())
            : 0;
    std::memset(record.CategoryLabel, 0, sizeof(record.CategoryLabel));
    CopyToHostBuffer(record.CategoryLabel, description->GetCategory(), sizeof(record.CategoryLabel));
  }
  return 1;
}

// ---- Vendor extension and editor ----

TVstIntPtr TVSTModuleWithPrograms::HostCallVendorSpecific(std::int32_t Index, TVstIntPtr Value, void* Ptr, float Opt) {
  // The base class always gets the call first, and its answer stands unless one of the two queries
  // below applies. Index carries the query and Value the parameter's index.
  TVstIntPtr answer = TVSTModuleWithMidi::HostCallVendorSpecific(Index, Value, Ptr, Opt);
  if (!GetCanDos().Contains(vcdCockosExtension) || !Ptr) return answer;
  if (Value < 0 || Value >= FParameterProperties.Count()) return answer;
  std::int32_t parameter = static_cast<std::int32_t>(Value);
  TCustomVstParameterProperty& description = FParameterProperties[static_cast<std::size_t>(parameter)];
  if (Index == effGetParamDisplay) {
    // Formats the value the host passes in Opt instead of the stored one, so a host can ask how a
    // value would read without setting it.
    std::string text = FormatGeneral(Opt, 5, 5);
    if (description.OnCustomParameterDisplay) description.OnCustomParameterDisplay(this, parameter, text);
    std::string label = description.GetUnits();
    if (description.OnCustomParameterLabel) description.OnCustomParameterLabel(this, parameter, label);
    CopyToHostBuffer(Ptr, text + label, kHostParamDisplayLabelBytes);
    return kCockosAnswer;
  }
  if (Index == kCockosParameterRange) {
    const float range[2] = {0.0f, 1.0f};
    // Writes two floats, eight bytes in all, and the buffer must have room for them. Copying bytes
    // puts no alignment demand on the host's pointer.
    std::memcpy(Ptr, range, sizeof(range));
    return kCockosAnswer;
  }
  return answer;
}

TVstIntPtr TVSTModuleWithPrograms::HostCallEditOpen(std::int32_t Index, TVstIntPtr Value, void* Ptr, float Opt) {
  TVstIntPtr answer = TVSTModuleWithMidi::HostCallEditOpen(Index, Value, Ptr, Opt);
  // Nothing is replayed without an editor form or a module handler to receive the values, nor with
  // program chunks, where this class holds no values to send.
  if (!GetFlags().Contains(effFlagsHasEditor) || !GetEditorForm() || !OnParameterChange || HasProgramChunks())
    return answer;
  // Lets the editor take the current state; the descriptions' handlers stay quiet.
  std::int32_t count = std::min(GetNumParams(), FParameterProperties.Count());
  for (std::int32_t i = 0; i < count; ++i) {
    // The program is looked up on every pass, because the handler called in the previous one may
    // have switched programs.
    if (TCustomVstProgram* program = HasPrograms() ? CurrentProgramItem() : nullptr) {
      float v = program->GetParameter(i);
      OnParameterChange(this, i, v);
      // What the handler made of the value is written straight back; going through
      // SetParameterDirect would raise the handlers again.
      program->SetParameter(i, v);
    } else if (static_cast<std::size_t>(i) < FParameter.Count()) {
      float v = FParameter.Get(static_cast<std::size_t>(i));
      OnParameterChange(this, i, v);
      FParameter.Set(static_cast<std::size_t>(i), v);
    }
  }
  return answer;
}

}  // namespace kiv
