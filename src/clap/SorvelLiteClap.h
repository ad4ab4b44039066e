#pragma once
// Sorvel Lite as a CLAP plug-in: a thin adapter over the format-neutral
// plug-in. It keeps the values the host sees (in parameter units, ids = the
// parameter indices), maps the host's calls and events onto the plug-in, and
// answers the extensions: audio ports, parameters, state, latency, and the
// editor (gui, idled through timer-support or posix-fd-support).
//
// Threads as the host's calls: parameter stores (events in process or
// flush) take the plug-in's batch, so processing always sees whole changes.
// The values are atomics any thread reads. Where the host offers
// thread-check, debug builds stop at a call on a thread the format does not
// allow for it.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include <clap/ext/audio-ports.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/plugin.h>

#include "clap/SorvelLiteClapEditor.h"
#include "common/Kiv_EditQueue.h"
#include "equalizer/core/QuennetEqualizerPlugin.h"

namespace kiv {

// The two plug-ins of the factory.
struct TSorvelLiteClapKind {
  const clap_plugin_descriptor* Descriptor;
  int Channels;
  std::uint32_t StateID;  // the four characters the state's image carries
};

class TSorvelLiteClap final : private IQuennetEqualizerHost {
 public:
  TSorvelLiteClap(const clap_host* Host, const TSorvelLiteClapKind& Kind);
  TSorvelLiteClap(const TSorvelLiteClap&) = delete;
  TSorvelLiteClap& operator=(const TSorvelLiteClap&) = delete;

  const clap_plugin* Plugin() const { return &FPlugin; }

 private:
  static TSorvelLiteClap& Of(const clap_plugin* Plugin);

  // The plug-in's functions; none lets an exception through.
  static bool Init(const clap_plugin* Plugin);
  static void Destroy(const clap_plugin* Plugin);
  static bool Activate(const clap_plugin* Plugin, double SampleRate, std::uint32_t MinFrames, std::uint32_t MaxFrames);
  static void Deactivate(const clap_plugin* Plugin);
  static bool StartProcessing(const clap_plugin* Plugin);
  static void StopProcessing(const clap_plugin* Plugin);
  static void Reset(const clap_plugin* Plugin);
  static clap_process_status Process(const clap_plugin* Plugin, const clap_process* Data);
  static const void* GetExtension(const clap_plugin* Plugin, const char* Id);
  static void OnMainThread(const clap_plugin* Plugin);

  // Extensions.
  static std::uint32_t PortCount(const clap_plugin* Plugin, bool IsInput);
  static bool PortInfo(const clap_plugin* Plugin, std::uint32_t Index, bool IsInput, clap_audio_port_info* Info);
  static std::uint32_t ParamCount(const clap_plugin* Plugin);
  static bool ParamInfo(const clap_plugin* Plugin, std::uint32_t Index, clap_param_info* Info);
  static bool ParamValue(const clap_plugin* Plugin, clap_id Id, double* Value);
  static bool ValueToText(const clap_plugin* Plugin, clap_id Id, double Value, char* Text, std::uint32_t Size);
  static bool TextToValue(const clap_plugin* Plugin, clap_id Id, const char* Text, double* Value);
  static void Flush(const clap_plugin* Plugin, const clap_input_events* In, const clap_output_events* Out);
  static bool SaveState(const clap_plugin* Plugin, const clap_ostream* Stream);
  static bool LoadState(const clap_plugin* Plugin, const clap_istream* Stream);
  static std::uint32_t Latency(const clap_plugin* Plugin);
  static bool GuiApiSupported(const clap_plugin* Plugin, const char* Api, bool Floating);
  static bool GuiPreferredApi(const clap_plugin* Plugin, const char** Api, bool* Floating);
  static bool GuiCreate(const clap_plugin* Plugin, const char* Api, bool Floating);
  static void GuiDestroy(const clap_plugin* Plugin);
  static bool GuiSetScale(const clap_plugin* Plugin, double Scale);
  static bool GuiGetSize(const clap_plugin* Plugin, std::uint32_t* Width, std::uint32_t* Height);
  static bool GuiCanResize(const clap_plugin* Plugin);
  static bool GuiResizeHints(const clap_plugin* Plugin, clap_gui_resize_hints* Hints);
  static bool GuiAdjustSize(const clap_plugin* Plugin, std::uint32_t* Width, std::uint32_t* Height);
  static bool GuiSetSize(const clap_plugin* Plugin, std::uint32_t Width, std::uint32_t Height);
  static bool GuiSetParent(const clap_plugin* Plugin, const clap_window* Window);
  static bool GuiSetTransient(const clap_plugin* Plugin, const clap_window* Window);
  static void GuiSuggestTitle(const clap_plugin* Plugin, const char* Title);
  static bool GuiShow(const clap_plugin* Plugin);
  static bool GuiHide(const clap_plugin* Plugin);
  static void OnTimer(const clap_plugin* Plugin, clap_id Id);
  static void OnFd(const clap_plugin* Plugin, int Fd, TClapPosixFdFlags Flags);

  void MainThread(const char* Call) const;
  void AudioThread(const char* Call) const;

  // Stores Value (clamped to the range; NaN ignored) in parameter Index.
  void SetParameter(std::uint32_t Index, double Value);
  void ApplyEvent(const clap_event_header& Event);
  template <typename T>
  void ProcessSpan(const clap_audio_buffer& In, const clap_audio_buffer& Out, std::uint32_t Start, std::uint32_t End);

  // Sends the editor's queued gestures as events (process or flush).
  void SendEdits(const clap_output_events* Out);
  void RequestFlush() const;

  // IQuennetEqualizerHost: the values kept here; the editor's gestures go
  // to the host as begin, value and end events from the next process or
  // flush call, which each one requests.
  float StoredValue(int Index) const override;
  std::string DisplayText(int Index) override;
  std::string LabelText(int Index) override;
  void BeginHostGesture(int Index) override;
  void HostEdit(int Index, float Value) override;
  void EndHostGesture(int Index) override;
  void FlushHostGestures() override;

  clap_plugin FPlugin;
  const clap_host* FHost;
  const TSorvelLiteClapKind& FKind;
  std::array<std::atomic<float>, kEqParameterCount> FValues{};
  const clap_host_params* FHostParams = nullptr;
  const clap_host_thread_check* FThreads = nullptr;
  TEditQueue FEdits;
  TQuennetEqualizerPlugin FCore{*this};
  // Goes before the core: the form talks to it as it closes.
  std::unique_ptr<TSorvelLiteClapEditor> FEditor;
};

}  // namespace kiv
