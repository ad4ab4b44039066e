/* The VST 2.x binary interface as this library speaks it: the effect record,
 * the entry and callback types, the opcodes, flags, capability texts and the
 * records that cross the host boundary.
 *
 * Self-contained (only the standard integer headers) and valid as C11 and as
 * C++, so a host can include it alone. In C++ everything is in namespace kiv.
 *
 * Layout: on 32-bit targets every record has the classic 32-bit layout (the
 * effect record is 144 bytes); on 64-bit targets Value arguments, results and
 * pointer fields are pointer-sized, as every 64-bit VST 2.x host expects (the
 * effect record is 192 bytes). The static_asserts at the end pin both.
 *
 * Sets (flags, capabilities, pin and parameter-property flags) are given as
 * bit numbers, as in the library's set types: flag f is present when bit f of
 * the field is set; KIV_VST_BIT(f) makes the mask.
 *
 * Threads: the host calls Dispatcher, SetParameter and GetParameter from its
 * user-interface (or control) thread, the three processing entries from its
 * audio thread, and never a processing entry at the same time as effOpen,
 * effClose or effMainsChanged.
 */
#ifndef KIV_FRAMEWORK_VSTEFFECT_H
#define KIV_FRAMEWORK_VSTEFFECT_H

#ifdef __cplusplus
#include <cstddef>
#include <cstdint>
#define KIV_VST_NAMESPACE_BEGIN namespace kiv {
#define KIV_VST_NAMESPACE_END }
#define KIV_VST_STATIC_ASSERT(condition, text) static_assert(condition, text)
#else
#include <stddef.h>
#include <stdint.h>
#define KIV_VST_NAMESPACE_BEGIN
#define KIV_VST_NAMESPACE_END
#define KIV_VST_STATIC_ASSERT(condition, text) _Static_assert(condition, text)
#endif

/* The VST 2.x calling convention: C declaration, arguments on the stack,
 * the caller cleans up. Only 32-bit Windows needs it spelled out. */
#if defined(_WIN32) && !defined(_WIN64)
#define KIV_VSTCALL __cdecl
#else
#define KIV_VSTCALL
#endif

#define KIV_VST_BIT(bit) (1u << (bit))

KIV_VST_NAMESPACE_BEGIN

/* Pointer-sized integer of the interface (Value arguments and results). */
typedef intptr_t TVstIntPtr;

/* Four characters read as a big-endian 32-bit number ('VstP' = 0x56737450); named
   apart from the PNG chunk names (four characters) that share the namespace. */
typedef int32_t TVstChunkName;

enum {
  kEffectMagic = 0x56737450,      /* 'VstP', the record's Magic */
  kEffectIdentify = 0x4E764566,   /* 'NvEf', the answer to effIdentify */
  kNoEffectUniqueID = 0x4E6F4566, /* 'NoEf', the unique ID before one is set */
  kVstVersion = 2400              /* the answer to effGetVstVersion */
};

/* Text limits of the interface; every buffer size includes the final zero. */
enum {
  kVstMaxProgNameLen = 24,
  kVstMaxParamStrLen = 8,
  kVstMaxVendorStrLen = 64,
  kVstMaxProductStrLen = 64,
  kVstMaxEffectNameLen = 32,
  kVstMaxLabelLen = 64,
  kVstMaxShortLabelLen = 8,
  kVstMaxCategLabelLen = 24
};

typedef struct TVSTEffect TVSTEffect;
typedef TVSTEffect* PVSTEffect;

/* Arrays of channel pointers, one per channel. */
typedef float** PPSingle;
typedef double** PPDouble;

/* The host callback: the plug-in calls it with its record as first argument. */
typedef TVstIntPtr(KIV_VSTCALL* TAudioMasterCallbackFunc)(PVSTEffect Effect, int32_t Opcode, int32_t Index,
                                                          TVstIntPtr Value, void* Ptr, float Opt);
typedef TVstIntPtr(KIV_VSTCALL* TDispatcherFunc)(PVSTEffect Effect, int32_t Opcode, int32_t Index, TVstIntPtr Value,
                                                 void* Ptr, float Opt);
typedef void(KIV_VSTCALL* TProcessProc)(PVSTEffect Effect, PPSingle Inputs, PPSingle Outputs, int32_t SampleFrames);
typedef void(KIV_VSTCALL* TProcessDoubleProc)(PVSTEffect Effect, PPDouble Inputs, PPDouble Outputs,
                                              int32_t SampleFrames);
typedef void(KIV_VSTCALL* TSetParameterProc)(PVSTEffect Effect, int32_t Index, float Parameter);
typedef float(KIV_VSTCALL* TGetParameterFunc)(PVSTEffect Effect, int32_t Index);

/* The exported entry (VSTPluginMain and main): nil on failure. */
typedef PVSTEffect(KIV_VSTCALL* TVstPluginMainFunc)(TAudioMasterCallbackFunc AudioMaster);

/* The effect record. The plug-in owns it; it stays valid until effClose. */
struct TVSTEffect {
  TVstChunkName Magic;            /* kEffectMagic */
  TDispatcherFunc Dispatcher;     /* opcodes (TDispatcherOpcode) */
  TProcessProc Process;           /* accumulating 32-bit processing, audio thread */
  TSetParameterProc SetParameter; /* normalised 0..1 */
  TGetParameterFunc GetParameter; /* normalised 0..1 */
  int32_t numPrograms;
  int32_t numParams;
  int32_t numInputs;
  int32_t numOutputs;
  int32_t EffectFlags;   /* set of TEffFlag bits */
  void* ReservedForHost; /* the host's; the plug-in never touches it */
  void* Resvd2;
  int32_t InitialDelay; /* latency in samples */
  int32_t RealQualities;
  int32_t OffQualities;
  float IORatio;
  void* AudioEffectPtr;   /* the plug-in's object (the module) */
  void* User;             /* the host's own: never read or written by the plug-in */
  TVstChunkName UniqueID; /* four characters, first in the high byte */
  int32_t Version;
  TProcessProc Process32Replacing;       /* replacing 32-bit processing, audio thread */
  TProcessDoubleProc Process64Replacing; /* replacing 64-bit processing, audio thread */
  char Future[56];                       /* zero */
};

/* Bit numbers of the record's EffectFlags. */
typedef enum TEffFlag {
  effFlagsHasEditor = 0,
  effFlagsHasClip = 1,
  effFlagsHasVu = 2,
  effFlagsCanMono = 3,
  effFlagsCanReplacing = 4,
  effFlagsProgramChunks = 5,
  effFlagsUnused1 = 6,
  effFlagsUnused2 = 7,
  effFlagsIsSynth = 8,
  effFlagsNoSoundInStop = 9,
  effFlagsExtIsAsync = 10,
  effFlagsExtHasBuffer = 11,
  effFlagsCanDoubleReplacing = 12
} TEffFlag;

/* The dispatcher opcodes, host to plug-in. */
typedef enum TDispatcherOpcode {
  effOpen = 0,
  effClose = 1,
  effSetProgram = 2,
  effGetProgram = 3,
  effSetProgramName = 4,
  effGetProgramName = 5,
  effGetParamLabel = 6,
  effGetParamDisplay = 7,
  effGetParamName = 8,
  effGetVu = 9,
  effSetSampleRate = 10,
  effSetBlockSize = 11,
  effMainsChanged = 12,
  effEditGetRect = 13,
  effEditOpen = 14,
  effEditClose = 15,
  effEditDraw = 16,
  effEditMouse = 17,
  effEditKey = 18,
  effEditIdle = 19,
  effEditTop = 20,
  effEditSleep = 21,
  effIdentify = 22,
  effGetChunk = 23,
  effSetChunk = 24,
  effProcessEvents = 25,
  effCanBeAutomated = 26,
  effString2Parameter = 27,
  effGetNumProgramCategories = 28,
  effGetProgramNameIndexed = 29,
  effCopyProgram = 30,
  effConnectInput = 31,
  effConnectOutput = 32,
  effGetInputProperties = 33,
  effGetOutputProperties = 34,
  effGetPlugCategory = 35,
  effGetCurrentPosition = 36,
  effGetDestinationBuffer = 37,
  effOfflineNotify = 38,
  effOfflinePrepare = 39,
  effOfflineRun = 40,
  effProcessVarIo = 41,
  effSetSpeakerArrangement = 42,
  effSetBlockSizeAndSampleRate = 43,
  effSetBypass = 44,
  effGetEffectName = 45,
  effGetErrorText = 46,
  effGetVendorString = 47,
  effGetProductString = 48,
  effGetVendorVersion = 49,
  effVendorSpecific = 50,
  effCanDo = 51,
  effGetTailSize = 52,
  effIdle = 53,
  effGetIcon = 54,
  effSetViewPosition = 55,
  effGetParameterProperties = 56,
  effKeysRequired = 57,
  effGetVstVersion = 58,
  effEditKeyDown = 59,
  effEditKeyUp = 60,
  effSetEditKnobMode = 61,
  effGetMidiProgramName = 62,
  effGetCurrentMidiProgram = 63,
  effGetMidiProgramCategory = 64,
  effHasMidiProgramsChanged = 65,
  effGetMidiKeyName = 66,
  effBeginSetProgram = 67,
  effEndSetProgram = 68,
  effGetSpeakerArrangement = 69,
  effShellGetNextPlugin = 70,
  effStartProcess = 71,
  effStopProcess = 72,
  effSetTotalSampleToProcess = 73,
  effSetPanLaw = 74,
  effBeginLoadBank = 75,
  effBeginLoadProgram = 76,
  effSetProcessPrecision = 77,
  effGetNumMidiInputChannels = 78,
  effGetNumMidiOutputChannels = 79
} TDispatcherOpcode;

/* Opcodes 0 to kDispatcherOpcodeCount - 1 exist. */
enum { kDispatcherOpcodeCount = 80 };

/* The content-scale message of Bitwig, Carla and JUCE-based hosts:
   effVendorSpecific with this index ('PreS') and value ('AeCs'), the factor in opt. */
enum { kVendorContentScaleIndex = 0x50726553, kVendorContentScaleValue = 0x41654373 };

/* The host-callback opcodes, plug-in to host. */
typedef enum TAudioMasterOpcode {
  amAutomate = 0,
  amVersion = 1,
  amCurrentId = 2,
  amIdle = 3,
  amPinConnected = 4,
  amUnused = 5,
  amWantMidi = 6,
  amGetTime = 7,
  amProcessEvents = 8,
  amSetTime = 9,
  amTempoAt = 10,
  amGetNumAutomatableParameters = 11,
  amGetParameterQuantization = 12,
  amIOChanged = 13,
  amNeedIdle = 14,
  amSizeWindow = 15,
  amGetSampleRate = 16,
  amGetBlockSize = 17,
  amGetInputLatency = 18,
  amGetOutputLatency = 19,
  amGetPreviousPlug = 20,
  amGetNextPlug = 21,
  amWillReplaceOrAccumulate = 22,
  amGetCurrentProcessLevel = 23,
  amGetAutomationState = 24,
  amOfflineStart = 25,
  amOfflineRead = 26,
  amOfflineWrite = 27,
  amOfflineGetCurrentPass = 28,
  amOfflineGetCurrentMetaPass = 29,
  amSetOutputSampleRate = 30,
  amGetOutputSpeakerArrangement = 31,
  amGetVendorString = 32,
  amGetProductString = 33,
  amGetVendorVersion = 34,
  amVendorSpecific = 35,
  amSetIcon = 36,
  amCanDo = 37,
  amGetLanguage = 38,
  amOpenWindow = 39,
  amCloseWindow = 40,
  amGetDirectory = 41,
  amUpdateDisplay = 42,
  amBeginEdit = 43,
  amEndEdit = 44,
  amOpenFileSelector = 45,
  amCloseFileSelector = 46,
  amEditFile = 47,
  amGetChunkFile = 48,
  amGetInputSpeakerArrangement = 49
} TAudioMasterOpcode;

/* Capabilities (bit numbers of a TVstCanDos set); KivVstCanDoText gives the
 * text a host asks with through effCanDo. */
typedef enum TVstCanDo {
  vcdSendVstEvents = 0,
  vcdSendVstMidiEvent = 1,
  vcdSendVstTimeInfo = 2,
  vcdReceiveVstEvents = 3,
  vcdReceiveVstMidiEvent = 4,
  vcdReceiveVstTimeInfo = 5,
  vcdOffline = 6,
  vcdPlugAsChannelInsert = 7,
  vcdPlugAsSend = 8,
  vcdMixDryWet = 9,
  vcdNoRealTime = 10,
  vcdMultipass = 11,
  vcdMetapass = 12,
  vcd1in1out = 13,
  vcd1in2out = 14,
  vcd2in1out = 15,
  vcd2in2out = 16,
  vcd2in4out = 17,
  vcd4in2out = 18,
  vcd4in4out = 19,
  vcd4in8out = 20,
  vcd8in4out = 21,
  vcd8in8out = 22,
  vcdMidiProgramNames = 23,
  vcdLiveWithoutToolbar = 24,
  vcdConformsToWindowRules = 25,
  vcdBypass = 26,
  vcdCockosExtension = 27
} TVstCanDo;

enum { kVstCanDoCount = 28 };

/* The text of a capability; nil for a number that names none. */
static inline const char* KivVstCanDoText(int CanDo) {
  static const char* const kTexts[kVstCanDoCount] = {"sendVstEvents",
                                                     "sendVstMidiEvent",
                                                     "sendVstTimeInfo",
                                                     "receiveVstEvents",
                                                     "receiveVstMidiEvent",
                                                     "receiveVstTimeInfo",
                                                     "offline",
                                                     "plugAsChannelInsert",
                                                     "plugAsSend",
                                                     "mixDryWet",
                                                     "noRealTime",
                                                     "multipass",
                                                     "metapass",
                                                     "1in1out",
                                                     "1in2out",
                                                     "2in1out",
                                                     "2in2out",
                                                     "2in4out",
                                                     "4in2out",
                                                     "4in4out",
                                                     "4in8out",
                                                     "8in4out",
                                                     "8in8out",
                                                     "midiProgramNames",
                                                     "LiveWithoutToolbar",
                                                     "conformsToWindowRules",
                                                     "bypass",
                                                     "hasCockosExtensions"};
  return (CanDo >= 0 && CanDo < kVstCanDoCount) ? kTexts[CanDo] : 0;
}

/* The answer to effGetPlugCategory. */
typedef enum TVstPluginCategory {
  vpcUnknown = 0,
  vpcEffect = 1,
  vpcSynth = 2,
  vpcAnalysis = 3,
  vpcMastering = 4,
  vpcSpacializer = 5,
  vpcRoomFx = 6,
  vpcSurroundFx = 7,
  vpcRestoration = 8,
  vpcOfflineProcess = 9,
  vpcShell = 10,
  vpcGenerator = 11
} TVstPluginCategory;

/* Value of effSetProcessPrecision. */
typedef enum TProcessPrecision { pp32 = 0, pp64 = 1 } TProcessPrecision;

/* Value of effSetPanLaw. */
typedef enum TVstPanLawType { plLinear = 0, plEqualPower = 1 } TVstPanLawType;

/* ---- Events (effProcessEvents, amProcessEvents) ---- */

typedef enum TVSTEventType {
  etNone = 0,
  etMidi = 1,
  etAudio = 2,
  etVideo = 3,
  etParameter = 4,
  etTrigger = 5,
  etSysEx = 6
} TVSTEventType;

/* Bit of TVstMidiEvent.Flags. */
enum { kVstMidiEventIsRealtime = 1 };

typedef struct TVstEvent {
  int32_t EventType;   /* TVSTEventType */
  int32_t ByteSize;    /* size of the record after ByteSize */
  int32_t DeltaFrames; /* offset inside the block */
  int32_t Flags;
  char Data[16];
} TVstEvent;
typedef TVstEvent* PVstEvent;

typedef struct TVstMidiEvent {
  int32_t EventType; /* etMidi */
  int32_t ByteSize;  /* 24 */
  int32_t DeltaFrames;
  int32_t Flags; /* kVstMidiEventIsRealtime */
  int32_t NoteLength;
  int32_t NoteOffset;
  uint8_t MidiData[4];
  int8_t Detune;
  uint8_t NoteOffVelocity;
  uint8_t Reserved1;
  uint8_t Reserved2;
} TVstMidiEvent;
typedef TVstMidiEvent* PVstMidiEvent;

typedef struct TVstMidiSysExEvent {
  int32_t EventType; /* etSysEx */
  int32_t ByteSize;
  int32_t DeltaFrames;
  int32_t Flags;
  int32_t DumpBytes; /* bytes at SysExDump */
  TVstIntPtr Reserved1;
  char* SysExDump;
  TVstIntPtr Reserved2;
} TVstMidiSysExEvent;
typedef TVstMidiSysExEvent* PVstMidiSysExEvent;

/* A list of events; the sender allocates room for NumEvents pointers. */
enum { kVstEventsCapacity = 2048 };
typedef struct TVstEvents {
  int32_t NumEvents;
  TVstIntPtr Reserved;
  PVstEvent Events[kVstEventsCapacity];
} TVstEvents;
typedef TVstEvents* PVstEvents;

/* ---- Time information (amGetTime) ---- */

typedef enum TVstTimeInfoFlag {
  vtiTransportChanged = 0,
  vtiTransportPlaying = 1,
  vtiTransportCycleActive = 2,
  vtiTransportRecording = 3,
  vtiAutomationWriting = 6,
  vtiAutomationReading = 7,
  vtiNanosValid = 8,
  vtiPpqPosValid = 9,
  vtiTempoValid = 10,
  vtiBarsValid = 11,
  vtiCyclePosValid = 12,
  vtiTimeSigValid = 13,
  vtiSmpteValid = 14,
  vtiClockValid = 15
} TVstTimeInfoFlag;

typedef struct TVstTimeInfo {
  double SamplePos;
  double SampleRate;
  double NanoSeconds;
  double PpqPos;
  double Tempo;
  double BarStartPos;
  double CycleStartPos;
  double CycleEndPos;
  int32_t TimeSigNumerator;
  int32_t TimeSigDenominator;
  int32_t SmpteOffset;
  int32_t SmpteFrameRate;
  int32_t SamplesToNextClock;
  int32_t Flags; /* set of TVstTimeInfoFlag bits */
} TVstTimeInfo;
typedef TVstTimeInfo* PVstTimeInfo;

/* ---- Pins and speakers (effGetInputProperties, effGetOutputProperties) ---- */

typedef enum TVstPinPropertiesFlag { vppIsActive = 0, vppIsStereo = 1, vppUseSpeaker = 2 } TVstPinPropertiesFlag;

typedef struct TVstPinProperties {
  char Caption[64];
  int32_t Flags; /* set of TVstPinPropertiesFlag bits */
  int32_t ArrangementType;
  char ShortLabel[8];
  char Future[48];
} TVstPinProperties;
typedef TVstPinProperties* PVstPinProperties;

/* Arrangement types the framework reports for 1, 2 and 4 channels. */
enum { satMono = 0, satStereo = 1, satQuadro = 11 };

typedef struct TVstSpeakerProperties {
  float Azimuth;
  float Elevation;
  float Radius;
  float Reserved;
  char Name[64];
  int32_t SpeakerType;
  char Future[28];
} TVstSpeakerProperties;

typedef struct TVstSpeakerArrangement {
  int32_t ArrangementType;
  int32_t NumChannels;
  TVstSpeakerProperties Speakers[8]; /* the host may give more */
} TVstSpeakerArrangement;
typedef TVstSpeakerArrangement* PVstSpeakerArrangement;

/* ---- Parameters (effGetParameterProperties) ---- */

typedef enum TVstParameterPropertiesFlag {
  ppfParameterIsSwitch = 0,
  ppfParameterUsesIntegerMinMax = 1,
  ppfParameterUsesFloatStep = 2,
  ppfParameterUsesIntStep = 3,
  ppfParameterSupportsDisplayIndex = 4,
  ppfParameterSupportsDisplayCategory = 5,
  ppfParameterCanRamp = 6
} TVstParameterPropertiesFlag;

typedef struct TVstParameterPropertiesRecord {
  float StepFloat;
  float SmallStepFloat;
  float LargeStepFloat;
  char Caption[64];
  int32_t Flags; /* set of TVstParameterPropertiesFlag bits */
  int32_t MinInteger;
  int32_t MaxInteger;
  int32_t StepInteger;
  int32_t LargeStepInteger;
  char ShortLabel[8];
  int16_t DisplayIndex;
  int16_t Category; /* 1-based; 0 = none */
  int16_t NumParametersInCategory;
  int16_t Reserved;
  char CategoryLabel[24];
  char Future[16];
} TVstParameterPropertiesRecord;
typedef TVstParameterPropertiesRecord* PVstParameterPropertiesRecord;

/* ---- Presets (effBeginLoadBank, effBeginLoadProgram) ---- */

typedef struct TVstPatchChunkInfo {
  int32_t Version;
  TVstChunkName PluginUniqueID;
  int32_t PluginVersion;
  int32_t numElements;
  char Future[48];
} TVstPatchChunkInfo;
typedef TVstPatchChunkInfo* PVstPatchChunkInfo;

/* ---- Editor (effEditGetRect, effEditKeyDown, effEditKeyUp) ---- */

typedef struct ERect {
  int16_t Top;
  int16_t Left;
  int16_t Bottom;
  int16_t Right;
} ERect;
typedef ERect* PERect;

/* Modifier bits of TVstKeyCode.Modifier. */
enum { vkmShift = 1, vkmAlternate = 2, vkmCommand = 4, vkmControl = 8 };

typedef struct TVstKeyCode {
  int32_t Character; /* 0 for a key without character */
  uint8_t Virt;      /* TVstVirtualKey */
  uint8_t Modifier;  /* vkm... bits */
} TVstKeyCode;

/* VST virtual key numbers (TVstKeyCode.Virt). */
typedef enum TVstVirtualKey {
  vkNone = 0,
  vkBack = 1,
  vkTab = 2,
  vkClear = 3,
  vkReturn = 4,
  vkPause = 5,
  vkEscape = 6,
  vkSpace = 7,
  vkNext = 8,
  vkEnd = 9,
  vkHome = 10,
  vkLeft = 11,
  vkUp = 12,
  vkRight = 13,
  vkDown = 14,
  vkPageUp = 15,
  vkPageDown = 16,
  vkSelect = 17,
  vkPrint = 18,
  vkEnter = 19,
  vkSnapshot = 20,
  vkInsert = 21,
  vkDelete = 22,
  vkHelp = 23,
  vkNumpad0 = 24,
  vkNumpad9 = 33,
  vkMultiply = 34,
  vkAdd = 35,
  vkSeparator = 36,
  vkSubtract = 37,
  vkDecimal = 38,
  vkDivide = 39,
  vkF1 = 40,
  vkF12 = 51,
  vkNumLock = 52,
  vkScroll = 53,
  vkShift = 54,
  vkControl = 55,
  vkAlt = 56,
  vkEquals = 57
} TVstVirtualKey;

/* ---- Records handed through to events unread ---- */

typedef struct TVstVariableIo {
  float** Inputs;
  float** Outputs;
  int32_t NumSamplesInput;
  int32_t NumSamplesOutput;
  int32_t* InputSamplePos;
  int32_t* OutputSamplePos;
} TVstVariableIo;
typedef TVstVariableIo* PVstVariableIo;

typedef struct TVstAudioFile {
  int32_t Flags;
  void* HostOwned;
  void* PlugOwned;
  char Name[100];
  int32_t UniqueId;
  double SampleRate;
  int32_t NumChannels;
  double NumSampleFrames;
  int32_t Format;
  double EditCursorPosition;
  double SelectionStart;
  double SelectionSize;
  int32_t SelectedChannelsMask;
  double NumMarkers;
  int32_t TimeRulerUnit;
  double TimeRulerOffset;
  double Tempo;
  int32_t TimeSigNumerator;
  int32_t TimeSigDenominator;
  int32_t TicksPerBlackNote;
  int32_t SmpteFrameRate;
  char Future[64];
} TVstAudioFile;
typedef TVstAudioFile* PVstAudioFile;

typedef struct TVstOfflineTaskRecord {
  char ProcessName[96];
  double ReadPosition;
  double WritePosition;
  int32_t ReadCount;
  int32_t WriteCount;
  int32_t SizeInputBuffer;
  int32_t SizeOutputBuffer;
  void* InputBuffer;
  void* OutputBuffer;
  double PositionToProcessFrom;
  double NumFramesToProcess;
  double MaxFramesToWrite;
  void* ExtraBuffer;
  int32_t Value;
  int32_t Index;
  double NumFramesInSourceFile;
  double SourceSampleRate;
  double DestinationSampleRate;
  int32_t NumSourceChannels;
  int32_t NumDestinationChannels;
  int32_t SourceFormat;
  int32_t DestinationFormat;
  char OutputText[512];
  double Progress;
  int32_t ProgressMode;
  char ProgressText[100];
  int32_t Flags;
  int32_t ReturnValue;
  void* HostOwned;
  void* PlugOwned;
  char Future[1024];
} TVstOfflineTaskRecord;
typedef TVstOfflineTaskRecord* PVstOfflineTaskRecord;

/* ---- Layout checks ---- */

#define KIV_VST_CHECK_OFFSET(record, field, offset) \
  KIV_VST_STATIC_ASSERT(offsetof(record, field) == (offset), #record "." #field)
#define KIV_VST_CHECK_SIZE(record, size) KIV_VST_STATIC_ASSERT(sizeof(record) == (size), "sizeof " #record)

#if UINTPTR_MAX == 0xFFFFFFFFu
KIV_VST_CHECK_SIZE(TVSTEffect, 144);
KIV_VST_CHECK_OFFSET(TVSTEffect, Dispatcher, 4);
KIV_VST_CHECK_OFFSET(TVSTEffect, Process, 8);
KIV_VST_CHECK_OFFSET(TVSTEffect, SetParameter, 12);
KIV_VST_CHECK_OFFSET(TVSTEffect, GetParameter, 16);
KIV_VST_CHECK_OFFSET(TVSTEffect, numPrograms, 20);
KIV_VST_CHECK_OFFSET(TVSTEffect, numParams, 24);
KIV_VST_CHECK_OFFSET(TVSTEffect, numInputs, 28);
KIV_VST_CHECK_OFFSET(TVSTEffect, numOutputs, 32);
KIV_VST_CHECK_OFFSET(TVSTEffect, EffectFlags, 36);
KIV_VST_CHECK_OFFSET(TVSTEffect, ReservedForHost, 40);
KIV_VST_CHECK_OFFSET(TVSTEffect, Resvd2, 44);
KIV_VST_CHECK_OFFSET(TVSTEffect, InitialDelay, 48);
KIV_VST_CHECK_OFFSET(TVSTEffect, RealQualities, 52);
KIV_VST_CHECK_OFFSET(TVSTEffect, OffQualities, 56);
KIV_VST_CHECK_OFFSET(TVSTEffect, IORatio, 60);
KIV_VST_CHECK_OFFSET(TVSTEffect, AudioEffectPtr, 64);
KIV_VST_CHECK_OFFSET(TVSTEffect, User, 68);
KIV_VST_CHECK_OFFSET(TVSTEffect, UniqueID, 72);
KIV_VST_CHECK_OFFSET(TVSTEffect, Version, 76);
KIV_VST_CHECK_OFFSET(TVSTEffect, Process32Replacing, 80);
KIV_VST_CHECK_OFFSET(TVSTEffect, Process64Replacing, 84);
KIV_VST_CHECK_OFFSET(TVSTEffect, Future, 88);
KIV_VST_CHECK_SIZE(TVstMidiSysExEvent, 32);
KIV_VST_CHECK_OFFSET(TVstMidiSysExEvent, Reserved1, 20);
KIV_VST_CHECK_OFFSET(TVstMidiSysExEvent, SysExDump, 24);
KIV_VST_CHECK_OFFSET(TVstMidiSysExEvent, Reserved2, 28);
KIV_VST_CHECK_OFFSET(TVstEvents, Events, 8);
KIV_VST_CHECK_SIZE(TVstVariableIo, 24);
#elif UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
KIV_VST_CHECK_SIZE(TVSTEffect, 192);
KIV_VST_CHECK_OFFSET(TVSTEffect, Dispatcher, 8);
KIV_VST_CHECK_OFFSET(TVSTEffect, Process, 16);
KIV_VST_CHECK_OFFSET(TVSTEffect, SetParameter, 24);
KIV_VST_CHECK_OFFSET(TVSTEffect, GetParameter, 32);
KIV_VST_CHECK_OFFSET(TVSTEffect, numPrograms, 40);
KIV_VST_CHECK_OFFSET(TVSTEffect, numParams, 44);
KIV_VST_CHECK_OFFSET(TVSTEffect, numInputs, 48);
KIV_VST_CHECK_OFFSET(TVSTEffect, numOutputs, 52);
KIV_VST_CHECK_OFFSET(TVSTEffect, EffectFlags, 56);
KIV_VST_CHECK_OFFSET(TVSTEffect, ReservedForHost, 64);
KIV_VST_CHECK_OFFSET(TVSTEffect, Resvd2, 72);
KIV_VST_CHECK_OFFSET(TVSTEffect, InitialDelay, 80);
KIV_VST_CHECK_OFFSET(TVSTEffect, RealQualities, 84);
KIV_VST_CHECK_OFFSET(TVSTEffect, OffQualities, 88);
KIV_VST_CHECK_OFFSET(TVSTEffect, IORatio, 92);
KIV_VST_CHECK_OFFSET(TVSTEffect, AudioEffectPtr, 96);
KIV_VST_CHECK_OFFSET(TVSTEffect, User, 104);
KIV_VST_CHECK_OFFSET(TVSTEffect, UniqueID, 112);
KIV_VST_CHECK_OFFSET(TVSTEffect, Version, 116);
KIV_VST_CHECK_OFFSET(TVSTEffect, Process32Replacing, 120);
KIV_VST_CHECK_OFFSET(TVSTEffect, Process64Replacing, 128);
KIV_VST_CHECK_OFFSET(TVSTEffect, Future, 136);
KIV_VST_CHECK_SIZE(TVstMidiSysExEvent, 48);
KIV_VST_CHECK_OFFSET(TVstMidiSysExEvent, Reserved1, 24);
KIV_VST_CHECK_OFFSET(TVstMidiSysExEvent, SysExDump, 32);
KIV_VST_CHECK_OFFSET(TVstMidiSysExEvent, Reserved2, 40);
KIV_VST_CHECK_OFFSET(TVstEvents, Events, 16);
KIV_VST_CHECK_SIZE(TVstVariableIo, 40);
#endif

/* Layouts without pointers are the same on every target. */
KIV_VST_CHECK_SIZE(TVstEvent, 32);
KIV_VST_CHECK_OFFSET(TVstEvent, Data, 16);
KIV_VST_CHECK_SIZE(TVstMidiEvent, 32);
KIV_VST_CHECK_OFFSET(TVstMidiEvent, NoteLength, 16);
KIV_VST_CHECK_OFFSET(TVstMidiEvent, NoteOffset, 20);
KIV_VST_CHECK_OFFSET(TVstMidiEvent, MidiData, 24);
KIV_VST_CHECK_OFFSET(TVstMidiEvent, Detune, 28);
KIV_VST_CHECK_OFFSET(TVstMidiEvent, NoteOffVelocity, 29);
KIV_VST_CHECK_OFFSET(TVstMidiEvent, Reserved2, 31);
KIV_VST_CHECK_OFFSET(TVstMidiSysExEvent, DumpBytes, 16);
KIV_VST_CHECK_SIZE(TVstTimeInfo, 88);
KIV_VST_CHECK_OFFSET(TVstTimeInfo, TimeSigNumerator, 64);
KIV_VST_CHECK_OFFSET(TVstTimeInfo, Flags, 84);
KIV_VST_CHECK_SIZE(TVstPinProperties, 128);
KIV_VST_CHECK_OFFSET(TVstPinProperties, Flags, 64);
KIV_VST_CHECK_OFFSET(TVstPinProperties, ArrangementType, 68);
KIV_VST_CHECK_OFFSET(TVstPinProperties, ShortLabel, 72);
KIV_VST_CHECK_OFFSET(TVstPinProperties, Future, 80);
KIV_VST_CHECK_SIZE(TVstSpeakerProperties, 112);
KIV_VST_CHECK_SIZE(TVstSpeakerArrangement, 8 + 8 * 112);
KIV_VST_CHECK_SIZE(TVstParameterPropertiesRecord, 152);
KIV_VST_CHECK_OFFSET(TVstParameterPropertiesRecord, Caption, 12);
KIV_VST_CHECK_OFFSET(TVstParameterPropertiesRecord, Flags, 76);
KIV_VST_CHECK_OFFSET(TVstParameterPropertiesRecord, MinInteger, 80);
KIV_VST_CHECK_OFFSET(TVstParameterPropertiesRecord, LargeStepInteger, 92);
KIV_VST_CHECK_OFFSET(TVstParameterPropertiesRecord, ShortLabel, 96);
KIV_VST_CHECK_OFFSET(TVstParameterPropertiesRecord, DisplayIndex, 104);
KIV_VST_CHECK_OFFSET(TVstParameterPropertiesRecord, Category, 106);
KIV_VST_CHECK_OFFSET(TVstParameterPropertiesRecord, NumParametersInCategory, 108);
KIV_VST_CHECK_OFFSET(TVstParameterPropertiesRecord, CategoryLabel, 112);
KIV_VST_CHECK_OFFSET(TVstParameterPropertiesRecord, Future, 136);
KIV_VST_CHECK_SIZE(TVstPatchChunkInfo, 64);
KIV_VST_CHECK_OFFSET(TVstPatchChunkInfo, PluginUniqueID, 4);
KIV_VST_CHECK_OFFSET(TVstPatchChunkInfo, numElements, 12);
KIV_VST_CHECK_SIZE(ERect, 8);
KIV_VST_CHECK_OFFSET(ERect, Right, 6);
KIV_VST_CHECK_SIZE(TVstKeyCode, 8);
KIV_VST_CHECK_OFFSET(TVstKeyCode, Virt, 4);
KIV_VST_CHECK_OFFSET(TVstKeyCode, Modifier, 5);

#undef KIV_VST_CHECK_OFFSET
#undef KIV_VST_CHECK_SIZE

KIV_VST_NAMESPACE_END

#endif /* KIV_FRAMEWORK_VSTEFFECT_H */
