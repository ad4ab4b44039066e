#pragma once
// A CLAP plug-in loaded by this host: the library's clap_entry, its factory,
// one plug-in created from it with our host record, and the extensions the
// commands use (audio ports, parameters, state, latency, the editor with its
// timers or watched file descriptors, the events it sends). The plug-in's
// code is never linked.
//
// Threads: the thread that made the plug-in is the main thread; Process runs
// on the caller's audio thread, beside the editor's calls on the main one
// (the events a process call sends are taken on the audio thread, those of
// flush calls on the main one). The host record answers the plug-in's
// thread checks so, and counts the main-thread requests it gets elsewhere.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "kiv-host/hostlib/Kiv_HostPlugin.h"

struct clap_plugin;
struct clap_plugin_params;
struct clap_plugin_audio_ports;
struct clap_plugin_state;
struct clap_plugin_latency;
struct clap_plugin_entry;
struct clap_plugin_gui;
struct clap_plugin_timer_support;
namespace kiv {
struct TClapPluginPosixFdSupport;
}

namespace kiv {

// Whether Path names a CLAP library (by its ".clap" suffix).
bool IsClapPath(const std::string& Path);

struct TClapDescriptor {
  std::string Id, Name, Vendor, Version;
  std::vector<std::string> Features;
};

struct TClapParameter {
  std::uint32_t Id = 0;
  std::uint32_t Flags = 0;
  std::string Name, Module;
  double Min = 0, Max = 0, Default = 0;
  bool Stepped() const;
};

// An event the plug-in sent: a gesture's begin or end, or a value.
struct TClapOutputEvent {
  enum class TKind { Begin, Value, End } Kind = TKind::Value;
  std::uint32_t Id = 0;
  double Value = 0;
};

// A parameter change at a frame of the next Process call.
struct TClapParameterEvent {
  std::uint32_t Frame = 0;
  std::uint32_t Id = 0;
  double Value = 0;
};

// What the host record offers the plug-in beside parameters and the gui:
// the editor's idle through timers, watched file descriptors or both, and
// the thread checks.
struct TClapHostOffer {
  bool Timers = true;
  bool Fds = false;
  bool ThreadCheck = true;
};

// The library, initialised once for all plug-ins made from it.
class TClapLibrary {
 public:
  explicit TClapLibrary(const std::string& Path);  // EHostError when it is no CLAP library
  ~TClapLibrary();
  TClapLibrary(const TClapLibrary&) = delete;
  TClapLibrary& operator=(const TClapLibrary&) = delete;

  const std::string& Path() const { return FLibrary.Path(); }
  std::vector<TClapDescriptor> Plugins() const;
  const void* Factory() const { return FFactory; }

 private:
  TPluginLibrary FLibrary;
  const clap_plugin_entry* FEntry = nullptr;
  const void* FFactory = nullptr;
};

class TClapPlugin {
 public:
  // Creates plug-in Id of the library (EHostError when it has none of that id)
  // and initialises it.
  TClapPlugin(std::shared_ptr<TClapLibrary> Library, const std::string& Id, const TClapHostOffer& Offer = {});
  ~TClapPlugin();  // stops, deactivates and destroys
  TClapPlugin(const TClapPlugin&) = delete;
  TClapPlugin& operator=(const TClapPlugin&) = delete;

  const std::string& Id() const { return FId; }
  // Channels of the main input and output ports (0 without ports).
  int Channels(bool Input) const;
  std::uint32_t Latency() const;

  std::vector<TClapParameter> Parameters() const;
  double Value(std::uint32_t Id) const;
  std::string Text(std::uint32_t Id, double Value) const;
  std::optional<double> TextValue(std::uint32_t Id, const std::string& Text) const;
  // Sets a value: flushed at once when inactive, else sent with the next block.
  void SetValue(std::uint32_t Id, double Value);

  void Activate(double Rate, std::uint32_t MaxFrames);  // and starts processing
  void Deactivate();
  // The plug-in's reset, called as from the audio thread (between blocks).
  void Reset();
  // One block of Frames in 64 or 32 bits (Doubles), with the parameter
  // changes Events (sorted by frame) and those SetValue queued.
  void Process(const double* const* Inputs, double* const* Outputs, std::uint32_t Frames,
               const std::vector<TClapParameterEvent>& Events = {});
  void Process32(const float* const* Inputs, float* const* Outputs, std::uint32_t Frames,
                 const std::vector<TClapParameterEvent>& Events = {});

  std::vector<std::uint8_t> SaveState() const;  // EHostError when the plug-in fails
  void LoadState(const std::vector<std::uint8_t>& Bytes);

  // The editor as a host opens it: gui create (EHostError when refused),
  // set_scale (false when the plug-in ignores it), get_size, then embedded in
  // Window (an X11 window, or an HWND on Windows) with set_parent and show.
  // OpenEditor does create and embed.
  void CreateEditor();
  bool SetEditorScale(double Scale);
  bool EditorSize(std::uint32_t& Width, std::uint32_t& Height) const;
  void EmbedEditor(std::uintptr_t Window);
  void OpenEditor(std::uintptr_t Window);
  void CloseEditor();
  // The host's idle: the timers that are due (all of them with Due false),
  // then on_fd for each watched descriptor that is ready.
  void RunTimers(bool Due = false);
  // The plug-in's timers (ids and periods) and watched descriptors.
  std::size_t TimerCount() const;
  std::size_t WatchedFdCount() const;
  // The size the editor last asked for through the host's gui extension (taken).
  std::optional<std::pair<std::uint32_t, std::uint32_t>> TakeResizeRequest();
  // Main-thread requests (timers, descriptors, rescans) the plug-in made on another thread.
  int WrongThreadRequests() const;
  // Whether the plug-in asked for a flush since the last call; the events
  // it sent from process and flush calls so far (taken).
  bool TakeFlushRequest();
  std::vector<TClapOutputEvent> TakeOutputEvents();
  // Flushes with no events (what a host does on request while not processing).
  void Flush() { Flush({}); }

 private:
  template <typename T>
  void Run(const T* const* Inputs, T* const* Outputs, std::uint32_t Frames,
           const std::vector<TClapParameterEvent>& Events);
  void Flush(const std::vector<TClapParameterEvent>& Events);

  std::shared_ptr<TClapLibrary> FLibrary;
  std::string FId;
  std::unique_ptr<struct TClapHostRecord> FHost;
  const clap_plugin* FPlugin = nullptr;
  const clap_plugin_params* FParams = nullptr;
  const clap_plugin_audio_ports* FPorts = nullptr;
  const clap_plugin_state* FState = nullptr;
  const clap_plugin_latency* FLatency = nullptr;
  const clap_plugin_gui* FGui = nullptr;
  const clap_plugin_timer_support* FTimer = nullptr;
  const TClapPluginPosixFdSupport* FFds = nullptr;
  int FChannels[2] = {0, 0};  // output, input: asked once, on the main thread
  bool FActive = false;
  bool FEditor = false;
  std::vector<TClapParameterEvent> FQueued;
};

}  // namespace kiv
