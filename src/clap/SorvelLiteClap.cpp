/*
 * Puts the equalizer core behind the CLAP plug-in interface: the host calls static functions,
 * which reach their object through plugin_data. Parameter changes from host events, loaded states
 * and HostEdit() meet in SetParameter(), which limits them, applies them to FCore and keeps the
 * result in the atomic FValues for the host to read. Edits that start on the plug-in's side also
 * enter FEdits, which Process() or Flush() empties into the host's output events. Init() has to
 * come first, as it opens the core, prepares FEdits and looks up the host's extensions.
 */
#include "clap/SorvelLiteClap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include "clap/SorvelLiteClapTexts.h"
#include "equalizer/core/QuennetEqualizerPresets.h"

namespace kiv {
namespace {

// A state image is a few hundred bytes; anything far larger is not ours.
constexpr std::size_t kMaxStateBytes = 1 << 16;

// Cuts the text to fit and ends it with a zero unless Size is 0. With Size 4, "Input" becomes
// "Inp": min(3, 5) = 3 bytes and the terminator.
void CopyText(char* Target, std::size_t Size, std::string_view Text) {
  if (Size == 0) return;
  const std::size_t count = std::min(Size - 1, Text.size());
  std::memcpy(Target, Text.data(), count);
  Target[count] = '\0';
}

// Debug builds stop at a call on a thread the format does not allow for it,
// where the host says which thread is which.
void CheckThread(const clap_host_thread_check* Threads, const clap_host* Host, bool Audio, const char* Call) {
#if defined(NDEBUG)
  (void)Threads, (void)Host, (void)Audio, (void)Call;
#else
  // Null when the host does not offer the check. Init() also sets it to null if either function is
  // missing, so both can be called below.
  if (!Threads) return;
  const bool right = Audio ? Threads->is_audio_thread(Host) : Threads->is_main_thread(Host);
  if (right) return;
  std::fprintf(stderr, "Sorvel Lite: %s called off the %s thread\n", Call, Audio ? "audio" : "main");
  std::abort();
#endif
}

// Does not check the index; callers compare it with kEqParameterCount first.
const TEqParameterRow& Row(std::uint32_t Index) { return EqParameterRows()[Index]; }

bool IsStepped(const TEqParameterRow& Row) {
  return Row.Kind == TEqParameterKind::Enabled || Row.Kind == TEqParameterKind::Type;
}

}  // namespace

// The function pointers follow the field order of clap_plugin. The host is only stored here,
// because CLAP forbids asking it for extensions before init. As plugin_data holds this, the object
// must stay at its address.
TSorvelLiteClap::TSorvelLiteClap(const clap_host* Host, const TSorvelLiteClapKind& Kind)
    : FPlugin{Kind.Descriptor, this,   &Init,    &Destroy,      &Activate,    &Deactivate, &StartProcessing,
              &StopProcessing, &Reset, &Process, &GetExtension, &OnMainThread},
      FHost(Host),
      FKind(Kind) {}

TSorvelLiteClap& TSorvelLiteClap::Of(const clap_plugin* Plugin) {
  return *static_cast<TSorvelLiteClap*>(Plugin->plugin_data);
}

// Failures become false, since an exception must not cross the C interface into the host. The
// other functions with a catch do the same.
bool TSorvelLiteClap::Init(const clap_plugin* Plugin) {
  TSorvelLiteClap& self = Of(Plugin);
  try {
    // Open here, not at activation: the values must be there for the host to
    // read and set before it activates.
    self.FCore.Open(self.FKind.Channels, 44100.0);
    self.FEdits.Reset(kEqParameterCount, 1024);
    self.FHostParams = static_cast<const clap_host_params*>(self.FHost->get_extension(self.FHost, CLAP_EXT_PARAMS));
    self.FThreads =
        static_cast<const clap_host_thread_check*>(self.FHost->get_extension(self.FHost, CLAP_EXT_THREAD_CHECK));
    if (self.FThreads && (!self.FThreads->is_main_thread || !self.FThreads->is_audio_thread)) self.FThreads = nullptr;
    const TEqProgramValues& start = EqStartValues();
    // Goes through SetParameter() so that the core and FValues agree before the host reads its
    // first value.
    for (std::uint32_t i = 0; i < kEqParameterCount; ++i) self.SetParameter(i, start[i]);
    return true;
  } catch (...) {
    return false;
  }
}

void TSorvelLiteClap::Destroy(const clap_plugin* Plugin) {
  TSorvelLiteClap* self = &Of(Plugin);
  try {
    // The editor was built on FCore, so it goes before the core closes. The delete stands after
    // the try block, so the object is freed even if one of these throws.
    self->FEditor.reset();
    self->FCore.Close();
  } catch (...) {
  }
  delete self;
}

bool TSorvelLiteClap::Activate(const clap_plugin* Plugin, double SampleRate, std::uint32_t, std::uint32_t) {
  Of(Plugin).MainThread("activate");
  // Written as a negated comparison so that NaN fails too; isfinite() then turns away infinity.
  if (!(SampleRate > 0.0) || !std::isfinite(SampleRate)) return false;
  try {
    Of(Plugin).FCore.SetSampleRate(SampleRate);
    return true;
  } catch (...) {
    return false;
  }
}

void TSorvelLiteClap::Deactivate(const clap_plugin* Plugin) { Of(Plugin).MainThread("deactivate"); }

bool TSorvelLiteClap::StartProcessing(const clap_plugin* Plugin) {
  Of(Plugin).AudioThread("start_processing");
  return true;
}

void TSorvelLiteClap::StopProcessing(const clap_plugin* Plugin) { Of(Plugin).AudioThread("stop_processing"); }
void TSorvelLiteClap::OnMainThread(const clap_plugin*) {}

// The filters forget the signal before the next block (lock-free, nothing allocated).
void TSorvelLiteClap::Reset(const clap_plugin* Plugin) {
  TSorvelLiteClap& self = Of(Plugin);
  self.AudioThread("reset");
  self.FCore.Engine().ClearHistory();
}

void TSorvelLiteClap::MainThread(const char* Call) const { CheckThread(FThreads, FHost, false, Call); }
void TSorvelLiteClap::AudioThread(const char* Call) const { CheckThread(FThreads, FHost, true, Call); }

// Processes the frames from Start up to but not including End. T picks the 32-bit or 64-bit
// buffers at compile time, so the other set may be null.
template <typename T>
void TSorvelLiteClap::ProcessSpan(const clap_audio_buffer& In, const clap_audio_buffer& Out, std::uint32_t Start,
                                  std::uint32_t End) {
  // Empty spans are normal: two events at the same time leave nothing between them.
  if (End <= Start) return;
  const int channels = FKind.Channels;
  // Two places, so a kind may have at most two channels.
  const T* inputs[2] = {};
  T* outputs[2] = {};
  T* const* in = nullptr;
  T* const* out = nullptr;
  if constexpr (std::is_same_v<T, float>) {
    in = In.data32;
    out = Out.data32;
  } else {
    in = In.data64;
    out = Out.data64;
  }
  for (int c = 0; c < channels; ++c) {
    // Start = 64 and End = 100 process 36 frames, beginning with sample 64 of each channel.
    inputs[c] = in[c] + Start;
    outputs[c] = out[c] + Start;
  }
  if constexpr (std::is_same_v<T, float>)
    FCore.Process32(inputs, outputs, channels, static_cast<int>(End - Start));
  else
    FCore.Process64(inputs, outputs, channels, static_cast<int>(End - Start));
}

// Alternates between audio and events: the frames before an event are rendered with the old
// values, then the event is applied. Edits waiting for the host go out at the end.
clap_process_status TSorvelLiteClap::Process(const clap_plugin* Plugin, const clap_process* Data) {
  TSorvelLiteClap& self = Of(Plugin);
  self.AudioThread("process");
  try {
    const clap_input_events* events = Data->in_events;
    const std::uint32_t eventCount = events ? events->size(events) : 0;
    const std::uint32_t frames = Data->frames_count;
    // Without a port or with too few channels no audio is processed, but events are still applied
    // and edits still sent.
    const bool audio = Data->audio_inputs_count >= 1 && Data->audio_outputs_count >= 1 &&
                       Data->audio_inputs[0].channel_count >= static_cast<std::uint32_t>(self.FKind.Channels) &&
                       Data->audio_outputs[0].channel_count >= static_cast<std::uint32_t>(self.FKind.Channels);
    const bool doubles = audio && Data->audio_inputs[0].data64 && Data->audio_outputs[0].data64;
    const bool floats = audio && Data->audio_inputs[0].data32 && Data->audio_outputs[0].data32;
    // Where the host supplies both widths, the 32-bit buffers are used.
    const auto run = [&](std::uint32_t Start, std::uint32_t End) {
      if (floats)
        self.ProcessSpan<float>(Data->audio_inputs[0], Data->audio_outputs[0], Start, End);
      else if (doubles)
        self.ProcessSpan<double>(Data->audio_inputs[0], Data->audio_outputs[0], Start, End);
    };
    // The block splits at each event's time, so a change takes effect at its sample.
    std::uint32_t done = 0;
    for (std::uint32_t i = 0; i < eventCount; ++i) {
      const clap_event_header* event = events->get(events, i);
      if (!event) continue;
      // Keeps the time between what is done and the block's end, so spans never run backwards.
      // With 256 frames and 100 done, an event at 90 counts as 100 and one at 300 as 256.
      const std::uint32_t at = std::min(std::max(event->time, done), frames);
      run(done, at);
      done = at;
      self.ApplyEvent(*event);
    }
    // The rest after the last event, or the whole block if there was none.
    run(done, frames);
    if (Data->out_events) self.SendEdits(Data->out_events);
    return CLAP_PROCESS_CONTINUE;
  } catch (...) {
    return CLAP_PROCESS_ERROR;
  }
}

// The tables are static because the host keeps the returned pointers. Their entries follow the
// field order of the CLAP structs, so a swap of two functions with the same signature would
// compile unnoticed.
const void* TSorvelLiteClap::GetExtension(const clap_plugin*, const char* Id) {
  static const clap_plugin_audio_ports kPorts{&PortCount, &PortInfo};
  static const clap_plugin_params kParams{&ParamCount, &ParamInfo, &ParamValue, &ValueToText, &TextToValue, &Flush};
  static const clap_plugin_state kState{&SaveState, &LoadState};
  static const clap_plugin_latency kLatency{&Latency};
  static const clap_plugin_gui kGui{&GuiApiSupported, &GuiPreferredApi, &GuiCreate,       &GuiDestroy,    &GuiSetScale,
                                    &GuiGetSize,      &GuiCanResize,    &GuiResizeHints,  &GuiAdjustSize, &GuiSetSize,
                                    &GuiSetParent,    &GuiSetTransient, &GuiSuggestTitle, &GuiShow,       &GuiHide};
  static const clap_plugin_timer_support kTimers{&OnTimer};
  static const TClapPluginPosixFdSupport kFds{&OnFd};
  // Ids are compared by content, as the host's string has its own address. An unknown id gives
  // null, which tells the host that the extension is not supported.
  if (!Id) return nullptr;
  if (std::strcmp(Id, kClapExtPosixFdSupport) == 0) return &kFds;
  if (std::strcmp(Id, CLAP_EXT_GUI) == 0) return &kGui;
  if (std::strcmp(Id, CLAP_EXT_TIMER_SUPPORT) == 0) return &kTimers;
  if (std::strcmp(Id, CLAP_EXT_AUDIO_PORTS) == 0) return &kPorts;
  if (std::strcmp(Id, CLAP_EXT_PARAMS) == 0) return &kParams;
  if (std::strcmp(Id, CLAP_EXT_STATE) == 0) return &kState;
  if (std::strcmp(Id, CLAP_EXT_LATENCY) == 0) return &kLatency;
  return nullptr;
}

std::uint32_t TSorvelLiteClap::PortCount(const clap_plugin*, bool) { return 1; }

bool TSorvelLiteClap::PortInfo(const clap_plugin* Plugin, std::uint32_t Index, bool IsInput,
                               clap_audio_port_info* Info) {
  if (Index != 0 || !Info) return false;
  const int channels = Of(Plugin).FKind.Channels;
  Info->id = 0;
  CopyText(Info->name, sizeof Info->name, IsInput ? "Input" : "Output");
  Info->flags = CLAP_AUDIO_PORT_IS_MAIN | CLAP_AUDIO_PORT_SUPPORTS_64BITS;
  Info->channel_count = static_cast<std::uint32_t>(channels);
  Info->port_type = channels == 1 ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
  // Names port 0 of the other direction as partner, so the host may pass the same memory as input
  // and output.
  Info->in_place_pair = 0;
  return true;
}

std::uint32_t TSorvelLiteClap::ParamCount(const clap_plugin*) { return kEqParameterCount; }

bool TSorvelLiteClap::ParamInfo(const clap_plugin*, std::uint32_t Index, clap_param_info* Info) {
  if (Index >= kEqParameterCount || !Info) return false;
  const TEqParameterRow& row = Row(Index);
  // The id is the row index, and the functions below use it as such. Reordering the rows would
  // make a host's saved automation point at other parameters.
  Info->id = Index;
  Info->flags = CLAP_PARAM_IS_AUTOMATABLE;
  if (IsStepped(row)) Info->flags |= CLAP_PARAM_IS_STEPPED;
  // No cookie is needed, since ApplyEvent() finds the parameter by its id.
  Info->cookie = nullptr;
  CopyText(Info->name, sizeof Info->name, row.DisplayName);
  CopyText(Info->module, sizeof Info->module, row.Category);
  Info->min_value = row.Min;
  Info->max_value = row.Max;
  // The same values that Init() sets, so a new instance starts at its defaults.
  Info->default_value = EqStartValues()[Index];
  return true;
}

bool TSorvelLiteClap::ParamValue(const clap_plugin* Plugin, clap_id Id, double* Value) {
  if (Id >= kEqParameterCount || !Value) return false;
  *Value = Of(Plugin).FValues[Id].load(std::memory_order_relaxed);
  return true;
}

bool TSorvelLiteClap::ValueToText(const clap_plugin*, clap_id Id, double Value, char* Text, std::uint32_t Size) {
  if (Id >= kEqParameterCount || !Text || Size == 0) return false;
  try {
    // The text returned by the call lives until the end of this statement, long enough for the
    // copy.
    CopyText(Text, Size, ClapParameterText(static_cast<int>(Id), Value));
    return true;
  } catch (...) {
    return false;
  }
}

bool TSorvelLiteClap::TextToValue(const clap_plugin*, clap_id Id, const char* Text, double* Value) {
  if (Id >= kEqParameterCount || !Text || !Value) return false;
  try {
    const std::optional<double> value = ClapParameterValue(static_cast<int>(Id), Text);
    // Text that cannot be read as a value leaves *Value untouched.
    if (!value) return false;
    *Value = *value;
    return true;
  } catch (...) {
    return false;
  }
}

// Exchanges parameters without audio, so event times play no part. There is no thread check,
// because CLAP calls this on the audio thread while the plug-in is active and on the main thread
// otherwise.
void TSorvelLiteClap::Flush(const clap_plugin* Plugin, const clap_input_events* In, const clap_output_events* Out) {
  TSorvelLiteClap& self = Of(Plugin);
  try {
    const std::uint32_t count = In ? In->size(In) : 0;
    for (std::uint32_t i = 0; i < count; ++i)
      if (const clap_event_header* event = In->get(In, i)) self.ApplyEvent(*event);
    if (Out) self.SendEdits(Out);
  } catch (...) {
  }
}

// Turns each waiting edit into a CLAP event at time 0, the start of the block. The events can be
// locals because try_push takes a copy.
void TSorvelLiteClap::SendEdits(const clap_output_events* Out) {
  FEdits.Drain([Out](const TEdit& Edit) {
    const auto id = static_cast<clap_id>(Edit.Index);
    if (Edit.Kind == TEditKind::Value) {
      clap_event_param_value event{};
      event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
      event.param_id = id;
      // In CLAP -1 matches everything, so the value holds for the whole parameter and not for a
      // single note.
      event.note_id = event.port_index = event.channel = event.key = -1;
      event.value = Edit.Value;
      Out->try_push(Out, &event.header);
    } else {
      clap_event_param_gesture event{};
      const auto type = Edit.Kind == TEditKind::Begin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END;
      // The type is chosen at run time, and braces reject narrowing it to 16 bits without the
      // cast.
      event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, static_cast<std::uint16_t>(type), 0};
      event.param_id = id;
      Out->try_push(Out, &event.header);
    }
  });
}

// Asks the host to call Flush() or Process() soon, as both empty FEdits. Hosts without the params
// extension are skipped.
void TSorvelLiteClap::RequestFlush() const {
  if (FHostParams && FHostParams->request_flush) FHostParams->request_flush(FHost);
}

// Opens a gesture: the host treats the values up to the matching EndHostGesture() as one user
// action. The 0.0f is not sent.
void TSorvelLiteClap::BeginHostGesture(int Index) {
  FEdits.Push({TEditKind::Begin, Index, 0.0f});
  RequestFlush();
}

void TSorvelLiteClap::HostEdit(int Index, float Value) {
  // The engine follows at once; the host hears of it with the next call.
  SetParameter(static_cast<std::uint32_t>(Index), Value);
  // Sends the stored value, not the argument, so the host hears what SetParameter() made of it
  // after limiting.
  FEdits.Push({TEditKind::Value, Index, StoredValue(Index)});
  RequestFlush();
}

void TSorvelLiteClap::EndHostGesture(int Index) {
  FEdits.Push({TEditKind::End, Index, 0.0f});
  RequestFlush();
}

void TSorvelLiteClap::FlushHostGestures() {
  // Edits that waited for room in the ring move on.
  if (FEdits.Waiting() == 0) return;
  FEdits.Flush();
  RequestFlush();
}

bool TSorvelLiteClap::SaveState(const clap_plugin* Plugin, const clap_ostream* Stream) {
  if (!Stream) return false;
  TSorvelLiteClap& self = Of(Plugin);
  self.MainThread("state save");
  try {
    const std::vector<std::uint8_t> image = self.FCore.SaveState(std::string(kEqProgramName), self.FKind.StateID);
    std::size_t written = 0;
    // A stream may take less than it is offered. If 200 bytes of 300 are taken, the next call
    // offers 100 from offset 200. A count of 0 counts as failure, or the loop would never end.
    while (written < image.size()) {
      const std::int64_t count = Stream->write(Stream, image.data() + written, image.size() - written);
      if (count <= 0) return false;
      written += static_cast<std::size_t>(count);
    }
    return true;
  } catch (...) {
    return false;
  }
}

// Reads the whole stream and parses it before touching a parameter, so an unreadable state leaves
// the current values as they are.
bool TSorvelLiteClap::LoadState(const clap_plugin* Plugin, const clap_istream* Stream) {
  if (!Stream) return false;
  TSorvelLiteClap& self = Of(Plugin);
  self.MainThread("state load");
  try {
    std::vector<std::uint8_t> image;
    std::uint8_t buffer[1024];
    for (;;) {
      const std::int64_t count = Stream->read(Stream, buffer, sizeof buffer);
      if (count < 0) return false;
      if (count == 0) break;
      image.insert(image.end(), buffer, buffer + count);
      // Checked after each piece, so a stream without an end stops soon after 65,536 bytes.
      if (image.size() > kMaxStateBytes) return false;
    }
    const std::optional<TFxpProgram> program = ReadFxpProgram(image, kEqParameterCount);
    if (!program) return false;
    // SetParameter() opens a batch of its own, so batches nest here. The outer one holds all the
    // values of the program together.
    self.FCore.BeginBatch();
    for (std::size_t i = 0; i < program->Values.size(); ++i)
      self.SetParameter(static_cast<std::uint32_t>(i), program->Values[i]);
    self.FCore.EndBatch();
    return true;
  } catch (...) {
    return false;
  }
}

std::uint32_t TSorvelLiteClap::Latency(const clap_plugin*) { return TQuennetEqualizerPlugin::kLatency; }

// The editor: embedded only, of a fixed size.
bool TSorvelLiteClap::GuiApiSupported(const clap_plugin*, const char* Api, bool Floating) {
  return Api && !Floating && std::strcmp(Api, TSorvelLiteClapEditor::Api()) == 0;
}

bool TSorvelLiteClap::GuiPreferredApi(const clap_plugin*, const char** Api, bool* Floating) {
  if (!Api || !Floating) return false;
  *Api = TSorvelLiteClapEditor::Api();
  *Floating = false;
  return true;
}

bool TSorvelLiteClap::GuiCreate(const clap_plugin* Plugin, const char* Api, bool Floating) {
  TSorvelLiteClap& self = Of(Plugin);
  self.MainThread("gui create");
  // A second editor is refused while one exists; the host has to destroy the first.
  if (self.FEditor || !GuiApiSupported(Plugin, Api, Floating)) return false;
  try {
    self.FEditor = std::make_unique<TSorvelLiteClapEditor>(self.FHost, self.FCore);
    return true;
  } catch (...) {
    return false;
  }
}

void TSorvelLiteClap::GuiDestroy(const clap_plugin* Plugin) {
  Of(Plugin).MainThread("gui destroy");
  try {
    // Does nothing when there is no editor, so a destroy without a create is fine.
    Of(Plugin).FEditor.reset();
  } catch (...) {
  }
}

bool TSorvelLiteClap::GuiSetScale(const clap_plugin* Plugin, double Scale) {
  TSorvelLiteClap& self = Of(Plugin);
  self.MainThread("gui set_scale");
  // Sizes and scales are answered only between GuiCreate() and GuiDestroy().
  if (!self.FEditor || !std::isfinite(Scale) || Scale <= 0.0) return false;
  try {
    return self.FEditor->SetScale(Scale);
  } catch (...) {
    return false;
  }
}

bool TSorvelLiteClap::GuiGetSize(const clap_plugin* Plugin, std::uint32_t* Width, std::uint32_t* Height) {
  const TSorvelLiteClap& self = Of(Plugin);
  self.MainThread("gui get_size");
  if (!self.FEditor || !Width || !Height) return false;
  *Width = self.FEditor->Width();
  *Height = self.FEditor->Height();
  return true;
}

bool TSorvelLiteClap::GuiCanResize(const clap_plugin*) { return false; }
// Hints that say the size is fixed (hosts that ask before embedding, Qtractor among them).
bool TSorvelLiteClap::GuiResizeHints(const clap_plugin*, clap_gui_resize_hints* Hints) {
  if (!Hints) return false;
  *Hints = {};
  return true;
}

// Whatever size the host proposes is replaced by the fixed one.
bool TSorvelLiteClap::GuiAdjustSize(const clap_plugin* Plugin, std::uint32_t* Width, std::uint32_t* Height) {
  return GuiGetSize(Plugin, Width, Height);
}

// Only the size the editor already has is accepted, and nothing is changed.
bool TSorvelLiteClap::GuiSetSize(const clap_plugin* Plugin, std::uint32_t Width, std::uint32_t Height) {
  const TSorvelLiteClap& self = Of(Plugin);
  return self.FEditor && Width == self.FEditor->Width() && Height == self.FEditor->Height();
}

bool TSorvelLiteClap::GuiSetParent(const clap_plugin* Plugin, const clap_window* Window) {
  TSorvelLiteClap& self = Of(Plugin);
  self.MainThread("gui set_parent");
  if (!self.FEditor || !Window) return false;
  try {
    return self.FEditor->SetParent(*Window);
  } catch (...) {
    return false;
  }
}

// Transient parents are for floating windows, which GuiApiSupported() turns down.
bool TSorvelLiteClap::GuiSetTransient(const clap_plugin*, const clap_window*) { return false; }
void TSorvelLiteClap::GuiSuggestTitle(const clap_plugin*, const char*) {}

bool TSorvelLiteClap::GuiShow(const clap_plugin* Plugin) {
  TSorvelLiteClap& self = Of(Plugin);
  try {
    return self.FEditor && self.FEditor->Show(true);
  } catch (...) {
    return false;
  }
}

bool TSorvelLiteClap::GuiHide(const clap_plugin* Plugin) {
  TSorvelLiteClap& self = Of(Plugin);
  try {
    return self.FEditor && self.FEditor->Show(false);
  } catch (...) {
    return false;
  }
}

void TSorvelLiteClap::OnTimer(const clap_plugin* Plugin, clap_id Id) {
  TSorvelLiteClap& self = Of(Plugin);
  self.MainThread("on_timer");
  try {
    // A tick that arrives with no editor is ignored; the same goes for descriptors in OnFd().
    if (self.FEditor) self.FEditor->Timer(Id);
  } catch (...) {
  }
}

void TSorvelLiteClap::OnFd(const clap_plugin* Plugin, int Fd, TClapPosixFdFlags Flags) {
  TSorvelLiteClap& self = Of(Plugin);
  self.MainThread("on_fd");
  try {
    if (self.FEditor) self.FEditor->Descriptor(Fd, Flags);
  } catch (...) {
  }
}

// The one way into the core for parameter values. Ids from host events arrive here unchecked, so
// the range test on the index is needed.
void TSorvelLiteClap::SetParameter(std::uint32_t Index, double Value) {
  // NaN has to be caught here, since std::clamp() would pass it through: its comparisons with the
  // limits are false.
  if (Index >= kEqParameterCount || std::isnan(Value)) return;
  const TEqParameterRow& row = Row(Index);
  // Limited as a double, before the conversion, so a huge value cannot exceed the range of float.
  const auto value = static_cast<float>(std::clamp(Value, static_cast<double>(row.Min), static_cast<double>(row.Max)));
  FCore.BeginBatch();
  // Keeps what the core returns, which need not be the value passed in, so the host reads what is
  // in effect.
  FValues[Index].store(FCore.ApplyParameter(static_cast<int>(Index), value), std::memory_order_relaxed);
  FCore.EndBatch();
}

// Takes only parameter values of the core event space. The size is tested before the cast, as a
// shorter event would not hold the fields read below.
void TSorvelLiteClap::ApplyEvent(const clap_event_header& Event) {
  if (Event.space_id != CLAP_CORE_EVENT_SPACE_ID || Event.type != CLAP_EVENT_PARAM_VALUE ||
      Event.size < sizeof(clap_event_param_value))
    return;
  const auto& change = reinterpret_cast<const clap_event_param_value&>(Event);
  SetParameter(change.param_id, change.value);
}

float TSorvelLiteClap::StoredValue(int Index) const {
  // An index out of range reads as 0. The index is signed here, so negative ones are tested as
  // well.
  if (Index < 0 || Index >= kEqParameterCount) return 0.0f;
  return FValues[static_cast<std::size_t>(Index)].load(std::memory_order_relaxed);
}

std::string TSorvelLiteClap::DisplayText(int Index) { return ClapParameterText(Index, StoredValue(Index)); }

std::string TSorvelLiteClap::LabelText(int) {
  // The display carries its unit.
  return {};
}

}  // namespace kiv
