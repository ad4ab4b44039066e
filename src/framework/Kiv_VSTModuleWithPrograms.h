#pragma once
// The parameter and program layer: parameter descriptions and categories,
// the parameter store, programs, program names and chunks. It is the single
// path by which a parameter value changes: from the host (normalised), from
// the editor or plug-in code (parameter units), or by switching programs.
//
// Threads: values and the current program index are atomics, so any thread
// may read and write them. Host writes may come on the host's threads while
// the editor writes on the user-interface thread; both run the same
// handlers, which guard whatever they share with the audio thread. Every
// store with its handlers, a program switch and a chunk restore run between
// BeginParameterBatch and EndParameterBatch, which a plug-in overrides to
// hold the lock its processing takes: each then reaches processing whole.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/Kiv_VSTModuleWithMidi.h"
#include "framework/Kiv_VSTParameters.h"
#include "framework/Kiv_VSTPrograms.h"

namespace kiv {

using TGetChunkParameterEvent = std::function<float(TCustomVSTModule* Sender, std::int32_t Index)>;
using TBeginLoadEvent = std::function<void(TCustomVSTModule* Sender, const TVstPatchChunkInfo& PatchChunkInfo)>;

class TVSTModuleWithPrograms : public TVSTModuleWithMidi {
 public:
  TVSTModuleWithPrograms();
  ~TVSTModuleWithPrograms() override;

  TCustomVstParameterProperties& ParameterProperties() { return FParameterProperties; }
  const TCustomVstParameterProperties& ParameterProperties() const { return FParameterProperties; }
  TCustomVstParameterCategories& ParameterCategories() { return FParameterCategories; }
  TCustomVstPrograms& Programs() { return FPrograms; }
  const TCustomVstPrograms& Programs() const { return FPrograms; }

  std::int32_t GetNumParams() const { return Effect().numParams; }
  std::int32_t GetNumPrograms() const { return Effect().numPrograms; }
  std::int32_t GetCurrentProgram() const { return FCurrentProgram.load(std::memory_order_relaxed); }
  virtual void SetCurrentProgram(std::int32_t Value);
  virtual std::string GetCurrentProgramName() const;
  virtual void SetCurrentProgramName(const std::string& Value);

  // Current value in parameter units.
  virtual float GetParameter(std::int32_t Index) const;
  // Stores a value and raises the change handlers without telling the host;
  // "Index out of bounds (%d)" for an index that names no description.
  virtual void SetParameterDirect(std::int32_t Index, float Value);
  // SetParameterDirect, then amAutomate with the normalised value when the
  // description can be automated. Nothing for an index without description.
  virtual void SetParameterAutomated(std::int32_t Index, float Value);
  // SetParameterDirect for a caller that tells the host itself: the
  // normalised value to send, or none when the index names no description or
  // its description cannot be automated.
  std::optional<float> SetParameterForHost(std::int32_t Index, float Value);
  // Stores values into a program without handlers; "Parameter mismatch (%d)"
  // when more values than parameters are given.
  virtual void SetProgramParameters(std::int32_t ProgramIndex, const std::vector<float>& Parameters);
  // Sizes the module's own value array (used without programs).
  void SetParameterCount(std::int32_t Value);

  // What the host receives for effGetParamDisplay and effGetParamLabel.
  std::string GetParameterDisplayText(std::int32_t Index);
  std::string GetParameterLabelText(std::int32_t Index);
  std::string GetParameterName(std::int32_t Index) const;
  // effString2Parameter; "Index out of bounds (%d)" for an unknown index.
  bool StringToParameter(std::int32_t Index, const std::string& Text);

  float HostCallGetParameter(std::int32_t Index) override;
  void HostCallSetParameter(std::int32_t Index, float Value) override;

  TVstIntPtr HostCallSetProgram(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallGetProgram(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallSetProgramName(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallGetProgramName(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallGetParamLabel(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallGetParamDisplay(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallGetParamName(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallEditOpen(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallGetChunk(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallSetChunk(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallCanBeAutomated(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallString2Parameter(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallGetNumProgramCategories(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallGetProgramNameIndexed(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallVendorSpecific(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallGetParameterProperties(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallBeginSetProgram(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallEndSetProgram(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallBeginLoadBank(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallBeginLoadProgram(KIV_VST_HANDLER_PARAMS) override;

  TModuleNotifyEvent OnBeforeProgramChange, OnAfterProgramChange;
  TModuleNotifyEvent OnParameterSizeFailed;
  TGetChunkParameterEvent OnGetChunkParameter;
  TParameterChangeEvent OnParameterChange;
  TBeginLoadEvent OnBeginLoadBank, OnBeginLoadProgram;
  TModuleNotifyEvent OnBeginSetProgram, OnEndSetProgram;

 protected:
  // Applies the current program's values through SetParameterDirect (inside
  // the switch's batch; the host is told after it).
  virtual void CurrentProgramChanged();
  // Bracket a series of changes that processing must see whole; they nest,
  // and come in pairs on one thread. Nothing by default.
  virtual void BeginParameterBatch() {}
  virtual void EndParameterBatch() {}
  void BeginLoading() override;
  void EndLoading() override;

 private:
  friend class TCustomVstParameterProperties;
  friend class TCustomVstPrograms;
  friend class TCustomVstProgram;

  bool HasProgramChunks() const { return GetFlags().Contains(effFlagsProgramChunks); }
  bool HasPrograms() const { return FPrograms.Count() > 0 && GetCurrentProgram() >= 0; }
  TCustomVstProgram* CurrentProgramItem();
  const TCustomVstProgram* CurrentProgramItem() const;
  // numParams and numPrograms follow the collections.
  void SetNumParams();
  void SetNumPrograms();
  // A description was inserted or deleted at Index: values move with their
  // descriptions, then every array takes the new count.
  void ParameterInserted(std::size_t Index);
  void ParameterDeleted(std::size_t Index);
  void ParameterCountChanged();
  void ProgramCreated(TCustomVstProgram& Program);
  // Keeps numPrograms and the current program inside the collection.
  void ProgramDeleted();
  void RaiseParameterChange(TCustomVstParameterProperty& Description, std::int32_t Index, float& Value);
  TVstIntPtr BeginLoad(void* Ptr, const TBeginLoadEvent& Event);
  // The description's flags as this host is told them: without an integer
  // range (and step) it would misread.
  TVstParameterPropertiesFlags ReportedPropertiesFlags(const TCustomVstParameterProperty& Description);

  // BeginParameterBatch for a scope.
  class TBatch {
   public:
    explicit TBatch(TVSTModuleWithPrograms& Module) : FModule(Module) { FModule.BeginParameterBatch(); }
    ~TBatch() { FModule.EndParameterBatch(); }
    TBatch(const TBatch&) = delete;
    TBatch& operator=(const TBatch&) = delete;

   private:
    TVSTModuleWithPrograms& FModule;
  };

  std::atomic<std::int32_t> FCurrentProgram{-1};
  TCustomVstPrograms FPrograms{this};
  TVstParameterValues FParameter;
  // The bank image last handed to the host; valid until the next chunk
  // request or until the module goes.
  std::vector<std::uint8_t> FBankImage;
  TCustomVstParameterProperties FParameterProperties{this};
  TCustomVstParameterCategories FParameterCategories{this};
};

}  // namespace kiv
