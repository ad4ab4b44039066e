#pragma once
// A VST 2.x plug-in loaded by this host: the shared library opened with
// dlopen, its exported entry called with our host callback, and the effect
// record it returned, checked before use. The plug-in's code is never linked.
//
// Threads: everything here is called from one control thread, except the
// processing calls, which the caller may make from its own audio thread
// (never at the same time as Open, Close, Resume or Suspend).

#include <memory>
#include <string>
#include <vector>

#include "common/Kiv_Exception.h"
#include "framework/Kiv_VSTEffect.h"
#include "kiv-host/hostlib/Kiv_HostCallback.h"

namespace kiv {

// A plug-in that cannot be loaded or used; the message is one line.
class EHostError : public Exception {
 public:
  using Exception::Exception;
};

// Limits beyond which a record's counts are taken as garbage.
constexpr std::int32_t kMaxPluginChannels = 256;  // samplers with direct outputs reach 98
constexpr std::int32_t kMaxPluginParameters = 100000;
constexpr std::int32_t kMaxPluginPrograms = 100000;

// Size of every text buffer handed to a plug-in. Hosts conventionally give
// 256 bytes or more even where the interface names 8 or 24; a plug-in that
// writes no zero inside is cut here.
constexpr std::size_t kPluginTextBuffer = 512;

// A plug-in given by file name alone ("ZamEQ2-vst" or "sorvel_lite.so") is
// looked for where Linux VST hosts look: the folders of $VST_PATH, then
// ~/.vst, /usr/local/lib/vst and /usr/lib/vst, each with its subfolders one
// level down. A name with a slash, or one that names an existing file, is
// taken as it is. A name found nowhere is EHostError naming the folders
// searched and the closest names found in them.
std::string ResolvePluginPath(const std::string& Name);

class TPluginLibrary {
 public:
  // dlopen with RTLD_NOW | RTLD_LOCAL (LoadLibrary on Windows); a missing or
  // broken file is EHostError.
  explicit TPluginLibrary(const std::string& Path);
  ~TPluginLibrary();
  TPluginLibrary(const TPluginLibrary&) = delete;
  TPluginLibrary& operator=(const TPluginLibrary&) = delete;

  // VSTPluginMain, else main; EHostError when neither is exported.
  TVstPluginMainFunc Entry() const;
  // The entry exported under Name, or nil.
  TVstPluginMainFunc Entry(const char* Name) const;
  // The data exported under Name (a CLAP library's entry record), or nil.
  const void* Data(const char* Name) const;
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
  void* FHandle = nullptr;
};

// The answer of a text opcode and how the plug-in used the buffer.
struct TTextAnswer {
  std::string Text;
  TVstIntPtr Result = 0;
  std::size_t BytesWritten = 0;  // bytes the plug-in changed, counted from the start
};

class TPlugin {
 public:
  // Loads the library, calls its entry and checks the record (magic, entries,
  // counts). Errors are EHostError with a message naming the file.
  static std::unique_ptr<TPlugin> Load(const std::string& Path, THostSettings Settings = {});
  ~TPlugin();  // suspends and closes the effect, then unloads the library
  TPlugin(const TPlugin&) = delete;
  TPlugin& operator=(const TPlugin&) = delete;

  TVSTEffect& Effect() { return *FEffect; }
  const TVSTEffect& Effect() const { return *FEffect; }
  THostCallback& Host() { return *FHost; }
  const std::string& Path() const { return FLibrary->Path(); }

  int NumInputs() const { return FEffect->numInputs; }
  int NumOutputs() const { return FEffect->numOutputs; }
  int NumParams() const { return FEffect->numParams; }
  int NumPrograms() const { return FEffect->numPrograms; }
  bool HasFlag(TEffFlag Flag) const { return (FEffect->EffectFlags & KIV_VST_BIT(Flag)) != 0; }
  std::string UniqueIdText() const;  // four characters, unprintable ones as '.'

  TVstIntPtr Dispatch(std::int32_t Opcode, std::int32_t Index = 0, TVstIntPtr Value = 0, void* Ptr = nullptr,
                      float Opt = 0.0f);
  // A text opcode answered into a fresh zero-filled buffer of kPluginTextBuffer bytes.
  TTextAnswer QueryText(std::int32_t Opcode, std::int32_t Index = 0, TVstIntPtr Value = 0);

  float GetParameter(std::int32_t Index);
  void SetParameter(std::int32_t Index, float Value);

  std::string EffectName();
  std::string VendorString();
  std::string ProductString();
  std::string ParameterName(std::int32_t Index);
  std::string ParameterLabel(std::int32_t Index);
  std::string ParameterDisplay(std::int32_t Index);
  std::string ProgramName(std::int32_t Index);  // indexed, else by switching programs
  // The properties record when the plug-in answers effGetParameterProperties.
  bool ParameterProperties(std::int32_t Index, TVstParameterPropertiesRecord& Properties);
  // Parses Text in the parameter's own units (effString2Parameter); false when unsupported.
  bool StringToParameter(std::int32_t Index, const std::string& Text);

  // The usual start of a stream: effOpen, sample rate, block size, precision, resume.
  void Open();
  void SetSampleRate(double Rate);
  void SetBlockSize(int Frames);
  void SetProgram(int Program);
  void Resume();   // effMainsChanged 1 and effStartProcess
  void Suspend();  // effStopProcess and effMainsChanged 0
  void Close();    // suspends when running; the record is gone afterwards
  bool IsOpen() const { return FOpen; }
  bool IsRunning() const { return FRunning; }

  // Sends events before the next processing call (effProcessEvents).
  TVstIntPtr SendEvents(TVstEvents& Events);

  // The three processing entries; a nil entry is EHostError. Audio thread.
  void ProcessAccumulating(float** Inputs, float** Outputs, std::int32_t Frames);
  void Process32(float** Inputs, float** Outputs, std::int32_t Frames);
  void Process64(double** Inputs, double** Outputs, std::int32_t Frames);

 private:
  TPlugin(std::unique_ptr<TPluginLibrary> Library, std::unique_ptr<THostCallback> Host);
  void Check() const;

  std::unique_ptr<TPluginLibrary> FLibrary;
  std::unique_ptr<THostCallback> FHost;
  TVSTEffect* FEffect = nullptr;
  bool FOpen = false;
  bool FRunning = false;
};

}  // namespace kiv
