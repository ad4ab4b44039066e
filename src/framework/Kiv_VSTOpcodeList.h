#pragma once
// Every dispatcher opcode in value order, as X(Name) where the opcode is
// effName and its module handler HostCallName. One list serves the handler
// declarations, their default definitions and the dispatch table.

// clang-format off
#define KIV_VST_DISPATCHER_OPCODES(X)                                                         \
  X(Open) X(Close) X(SetProgram) X(GetProgram) X(SetProgramName) X(GetProgramName)            \
  X(GetParamLabel) X(GetParamDisplay) X(GetParamName) X(GetVu) X(SetSampleRate)               \
  X(SetBlockSize) X(MainsChanged) X(EditGetRect) X(EditOpen) X(EditClose) X(EditDraw)         \
  X(EditMouse) X(EditKey) X(EditIdle) X(EditTop) X(EditSleep) X(Identify) X(GetChunk)         \
  X(SetChunk) X(ProcessEvents) X(CanBeAutomated) X(String2Parameter)                          \
  X(GetNumProgramCategories) X(GetProgramNameIndexed) X(CopyProgram) X(ConnectInput)          \
  X(ConnectOutput) X(GetInputProperties) X(GetOutputProperties) X(GetPlugCategory)            \
  X(GetCurrentPosition) X(GetDestinationBuffer) X(OfflineNotify) X(OfflinePrepare)            \
  X(OfflineRun) X(ProcessVarIo) X(SetSpeakerArrangement) X(SetBlockSizeAndSampleRate)         \
  X(SetBypass) X(GetEffectName) X(GetErrorText) X(GetVendorString) X(GetProductString)        \
  X(GetVendorVersion) X(VendorSpecific) X(CanDo) X(GetTailSize) X(Idle) X(GetIcon)            \
  X(SetViewPosition) X(GetParameterProperties) X(KeysRequired) X(GetVstVersion)               \
  X(EditKeyDown) X(EditKeyUp) X(SetEditKnobMode) X(GetMidiProgramName)                        \
  X(GetCurrentMidiProgram) X(GetMidiProgramCategory) X(HasMidiProgramsChanged)                \
  X(GetMidiKeyName) X(BeginSetProgram) X(EndSetProgram) X(GetSpeakerArrangement)              \
  X(ShellGetNextPlugin) X(StartProcess) X(StopProcess) X(SetTotalSampleToProcess)             \
  X(SetPanLaw) X(BeginLoadBank) X(BeginLoadProgram) X(SetProcessPrecision)                    \
  X(GetNumMidiInputChannels) X(GetNumMidiOutputChannels)
// clang-format on

// The handler signature: Index, Value, Ptr, Opt; the answer to the host.
#define KIV_VST_HANDLER_PARAMS std::int32_t Index, TVstIntPtr Value, void *Ptr, float Opt
