/*
 * Loads a CLAP library, creates one plug-in from it and drives it through the C function tables
 * that both sides exchange. Calls go out through the plug-in's extension pointers, fetched once
 * after init. Requests come back through a host record, whose callbacks find their state in
 * host_data. Parameter changes travel in as a sorted event list, and the plug-in's own events
 * collect in the record until a caller takes them. The order is library init, plug-in init,
 * activate, start, process, then the same steps undone in reverse. A thread-local flag marks which
 * calls count as audio-thread calls.
 */
#include "kiv-host/hostlib/Kiv_HostClap.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include <clap/entry.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/timer-support.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/plugin-factory.h>

#include "clap/ClapPosixFdSupport.h"
#include "kiv-host/hostlib/Kiv_HostDescriptors.h"

namespace kiv {

namespace {

// Set while this thread runs a process call: the host's audio thread.
thread_local bool tProcessing = false;

// A call the format makes on the audio thread (process, start and stop):
// this thread is the audio thread while it runs.
struct TAudioCall {
  // Scopes must not nest on one thread: the end of the inner one clears the flag while the outer
  // call is still running. The flag is what the thread-check extension answers from.
  TAudioCall() { tProcessing = true; }
  ~TAudioCall() { tProcessing = false; }
  TAudioCall(const TAudioCall&) = delete;
  TAudioCall& operator=(const TAudioCall&) = delete;
};

// The library class keeps the factory as an untyped pointer, so its header needs no CLAP headers;
// the type comes back here.
const clap_plugin_factory& FactoryOf(const TClapLibrary& Library) {
  return *static_cast<const clap_plugin_factory*>(Library.Factory());
}

// The events of one call: a list the plug-in reads, in frame order.
struct TEventList {
  // Record.ctx points at this object, so a list must stay where it was built for as long as the
  // plug-in may read it.
  clap_input_events Record{};
  std::vector<clap_event_param_value> Events;

  // The sort is stable, so changes at the same frame keep the order they were given in. With
  // {frame 0, value 0.2} before {frame 0, value 0.8} for one parameter, the plug-in reads 0.2
  // first and ends at 0.8.
  explicit TEventList(std::vector<TClapParameterEvent> Changes) {
    std::stable_sort(Changes.begin(), Changes.end(),
                     [](const TClapParameterEvent& A, const TClapParameterEvent& B) { return A.Frame < B.Frame; });
    for (const TClapParameterEvent& change : Changes) {
      clap_event_param_value event{};
      // The header is the first member of the event, so the pointer to it that get hands out also
      // reaches the id and value behind it; the size field tells the reader how long the whole
      // event is.
      event.header = {sizeof event, change.Frame, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
      event.param_id = change.Id;
      // -1 is CLAP's wildcard: the change addresses the parameter as a whole, not one note, port,
      // channel or key.
      event.note_id = event.port_index = event.channel = event.key = -1;
      event.value = change.Value;
      Events.push_back(event);
    }
    Record.ctx = this;
    Record.size = [](const clap_input_events* List) {
      return static_cast<std::uint32_t>(static_cast<const TEventList*>(List->ctx)->Events.size());
    };
    // The pointer stays valid while the list lives, because Events no longer grows once the
    // constructor is done. An index past the end gives null.
    Record.get = [](const clap_input_events* List, std::uint32_t Index) -> const clap_event_header* {
      const auto& events = static_cast<const TEventList*>(List->ctx)->Events;
      return Index < events.size() ? &events[Index].header : nullptr;
    };
  }
};

}  // namespace

// Our host record: a name, timers, watched descriptors, thread checks, and
// the plug-in's requests and events.
struct TClapHostRecord {
  using TClock = std::chrono::steady_clock;
  // Next is the earliest time at which a RunTimers(true) call fires the timer.
  struct TTimer {
    clap_id Id;
    TClock::duration Period;
    TClock::time_point Next;
  };

  // host_data is this record's own address, so the record must not move; the plug-in object
  // therefore holds it by unique_ptr. The last three entries, the requests for a restart, for
  // processing and for a main-thread callback, do nothing.
  clap_host Host{CLAP_VERSION_INIT,
                 this,
                 "kiv-host",
                 "Kiv Project",
                 "",
                 "1.0",
                 &Extension,
                 [](const clap_host*) {},
                 [](const clap_host*) {},
                 [](const clap_host*) {}};
  TClapHostOffer Offer;
  std::thread::id MainThread = std::this_thread::get_id();
  std::vector<TTimer> Timers;
  // Counts up and is not wound back when a timer goes, so an old id does not come to name a newer
  // timer.
  clap_id NextTimer = 1;
  std::vector<TWatchedDescriptor> Fds;
  // Atomic because a flush request is taken from whichever thread makes it, without the
  // main-thread check.
  std::atomic<bool> FlushRequested{false};
  std::atomic<int> WrongThread{0};
  // Guards Resize, whose two numbers must be read and written together; resize requests are also
  // taken from any thread.
  std::mutex Resizing;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> Resize;
  // Has no lock. Push fills it from inside a process or flush call, so it must not be taken while
  // such a call runs.
  std::vector<TClapOutputEvent> Events;
  clap_output_events Output{this, &Push};

  static TClapHostRecord& Of(const clap_host* Host) { return *static_cast<TClapHostRecord*>(Host->host_data); }
  // Counts a main-thread request made elsewhere; false then.
  static bool OnMain(const clap_host* Host) {
    // Every call from another thread adds one to the count, and callers with a result to give then
    // refuse the request, so the unlocked timer and descriptor lists change on the main thread
    // only.
    auto& self = Of(Host);
    if (std::this_thread::get_id() == self.MainThread) return true;
    ++self.WrongThread;
    return false;
  }
  // Answers true even for events it drops (null, another event space, or a type other than value
  // and gesture), because false would tell the plug-in that the list could not take the event.
  static bool Push(const clap_output_events* List, const clap_event_header* Event) {
    auto& self = *static_cast<TClapHostRecord*>(List->ctx);
    if (!Event || Event->space_id != CLAP_CORE_EVENT_SPACE_ID) return true;
    if (Event->type == CLAP_EVENT_PARAM_VALUE) {
      const auto& e = *reinterpret_cast<const clap_event_param_value*>(Event);
      self.Events.push_back({TClapOutputEvent::TKind::Value, e.param_id, e.value});
    } else if (Event->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || Event->type == CLAP_EVENT_PARAM_GESTURE_END) {
      const auto& e = *reinterpret_cast<const clap_event_param_gesture*>(Event);
      self.Events.push_back({Event->type == CLAP_EVENT_PARAM_GESTURE_BEGIN ? TClapOutputEvent::TKind::Begin
                                                                           : TClapOutputEvent::TKind::End,
                             e.param_id, 0});
    }
    return true;
  }
  // The tables are static and shared by all host records, so each entry has to find its own record
  // through the Host argument. Their entries are positional and must follow the member order of
  // the CLAP structs. Timers, descriptors and thread checks are given out only when the offer
  // includes them; an unknown or null id gives null.
  static const void* Extension(const clap_host* Host, const char* Id) {
    static const clap_host_timer_support kTimers{
        [](const clap_host* Host, std::uint32_t Period, clap_id* Timer) {
          if (!OnMain(Host) || !Timer) return false;
          auto& self = Of(Host);
          *Timer = self.NextTimer++;
          // A period of 0 becomes 1 ms, so a timer always moves forward when it is rescheduled.
          const auto every = std::chrono::milliseconds(std::max<std::uint32_t>(Period, 1));
          self.Timers.push_back({*Timer, every, TClock::now() + every});
          return true;
        },
        [](const clap_host* Host, clap_id Timer) {
          if (!OnMain(Host)) return false;
          auto& list = Of(Host).Timers;
          const auto it = std::find_if(list.begin(), list.end(), [Timer](const TTimer& T) { return T.Id == Timer; });
          if (it == list.end()) return false;
          list.erase(it);
          return true;
        }};
    static const TClapHostPosixFdSupport kFds{
        [](const clap_host* Host, int Fd, TClapPosixFdFlags Flags) {
          if (!OnMain(Host) || Fd < 0) return false;
          auto& list = Of(Host).Fds;
          // A descriptor is watched once at most. Registering it again fails, and its flags are
          // changed through the modify entry below.
          if (std::any_of(list.begin(), list.end(), [Fd](const TWatchedDescriptor& D) { return D.Fd == Fd; }))
            return false;
          list.push_back({Fd, Flags, 0});
          return true;
        },
        [](const clap_host* Host, int Fd, TClapPosixFdFlags Flags) {
          if (!OnMain(Host)) return false;
          for (TWatchedDescriptor& d : Of(Host).Fds)
            if (d.Fd == Fd) {
              d.Wanted = Flags;
              return true;
            }
          return false;
        },
        [](const clap_host* Host, int Fd) {
          if (!OnMain(Host)) return false;
          auto& list = Of(Host).Fds;
          const auto it =
              std::find_if(list.begin(), list.end(), [Fd](const TWatchedDescriptor& D) { return D.Fd == Fd; });
          if (it == list.end()) return false;
          list.erase(it);
          return true;
        }};
    static const clap_host_thread_check kThreads{
        [](const clap_host* Host) { return std::this_thread::get_id() == Of(Host).MainThread; },
        [](const clap_host*) { return tProcessing; }};
    // Rescan and clear have no effect beyond the thread count; a flush request is only noted until
    // TakeFlushRequest picks it up.
    static const clap_host_params kParams{[](const clap_host* Host, clap_param_rescan_flags) { OnMain(Host); },
                                          [](const clap_host* Host, clap_id, clap_param_clear_flags) { OnMain(Host); },
                                          [](const clap_host* Host) { Of(Host).FlushRequested = true; }};
    static const clap_host_gui kGui{[](const clap_host* Host) { OnMain(Host); },
                                    [](const clap_host* Host, std::uint32_t Width, std::uint32_t Height) {
                                      // Only the newest size is kept: 400x300 followed by 500x300
                                      // leaves 500x300. True means the request was noted; acting
                                      // on it is up to whoever calls TakeResizeRequest.
                                      auto& self = Of(Host);
                                      std::lock_guard<std::mutex> guard(self.Resizing);
                                      self.Resize = std::make_pair(Width, Height);
                                      return true;
                                    },
                                    [](const clap_host*) { return false; }, [](const clap_host*) { return false; },
                                    [](const clap_host* Host, bool) { OnMain(Host); }};
    if (!Id) return nullptr;
    const TClapHostOffer& offer = Of(Host).Offer;
    if (std::strcmp(Id, CLAP_EXT_TIMER_SUPPORT) == 0) return offer.Timers ? &kTimers : nullptr;
    if (std::strcmp(Id, kClapExtPosixFdSupport) == 0) return offer.Fds ? &kFds : nullptr;
    if (std::strcmp(Id, CLAP_EXT_THREAD_CHECK) == 0) return offer.ThreadCheck ? &kThreads : nullptr;
    if (std::strcmp(Id, CLAP_EXT_PARAMS) == 0) return &kParams;
    if (std::strcmp(Id, CLAP_EXT_GUI) == 0) return &kGui;
    return nullptr;
  }
};

// The name needs at least one character before the suffix: "a.clap" passes, ".clap" alone does
// not. The comparison is case-sensitive.
bool IsClapPath(const std::string& Path) { return Path.size() > 5 && Path.compare(Path.size() - 5, 5, ".clap") == 0; }

bool TClapParameter::Stepped() const { return (Flags & CLAP_PARAM_IS_STEPPED) != 0; }

// The version is checked before init is called, and init must succeed before the factory is asked
// for. When a constructor throws, its destructor does not run, so the missing-factory path has to
// call deinit itself; the earlier failures have nothing to undo.
TClapLibrary::TClapLibrary(const std::string& Path) : FLibrary(Path) {
  FEntry = static_cast<const clap_plugin_entry*>(FLibrary.Data("clap_entry"));
  if (!FEntry) throw EHostError(Format("'%s' exports no clap_entry", Path.c_str()));
  if (!clap_version_is_compatible(FEntry->clap_version) || !FEntry->init || !FEntry->get_factory)
    throw EHostError(Format("'%s' has an unusable clap_entry", Path.c_str()));
  if (!FEntry->init(Path.c_str())) throw EHostError(Format("'%s' failed to initialise", Path.c_str()));
  FFactory = FEntry->get_factory(CLAP_PLUGIN_FACTORY_ID);
  if (!FFactory) {
    FEntry->deinit();
    throw EHostError(Format("'%s' has no plug-in factory", Path.c_str()));
  }
}

// Members are destroyed after this body, so FLibrary still exists while deinit runs.
TClapLibrary::~TClapLibrary() { FEntry->deinit(); }

// Entries without a descriptor or an id are left out, so a position in the result need not be the
// factory's index. Other missing texts become empty, and the feature list ends at its null
// pointer.
std::vector<TClapDescriptor> TClapLibrary::Plugins() const {
  const clap_plugin_factory& factory = FactoryOf(*this);
  std::vector<TClapDescriptor> result;
  const std::uint32_t count = factory.get_plugin_count(&factory);
  for (std::uint32_t i = 0; i < count; ++i) {
    const clap_plugin_descriptor* d = factory.get_plugin_descriptor(&factory, i);
    if (!d || !d->id) continue;
    TClapDescriptor descriptor{
        d->id, d->name ? d->name : "", d->vendor ? d->vendor : "", d->version ? d->version : "", {}};
    for (const char* const* feature = d->features; feature && *feature; ++feature)
      descriptor.Features.push_back(*feature);
    result.push_back(std::move(descriptor));
  }
  return result;
}

// The offer is stored before create_plugin, since the plug-in may ask for host extensions while it
// is being created or initialised. The plug-in's own extensions are fetched only after init has
// succeeded, as CLAP requires. An absent one stays null, which the methods using it check for.
TClapPlugin::TClapPlugin(std::shared_ptr<TClapLibrary> Library, const std::string& Id, const TClapHostOffer& Offer)
    : FLibrary(std::move(Library)), FId(Id), FHost(std::make_unique<TClapHostRecord>()) {
  FHost->Offer = Offer;
  const clap_plugin_factory& factory = FactoryOf(*FLibrary);
  FPlugin = factory.create_plugin(&factory, &FHost->Host, Id.c_str());
  if (!FPlugin) throw EHostError(Format("'%s' has no plug-in '%s'", FLibrary->Path().c_str(), Id.c_str()));
  if (!FPlugin->init(FPlugin)) {
    // The destructor does not run for a constructor that throws, so the half-made plug-in is
    // destroyed here.
    FPlugin->destroy(FPlugin);
    throw EHostError(Format("plug-in '%s' failed to initialise", Id.c_str()));
  }
  FParams = static_cast<const clap_plugin_params*>(FPlugin->get_extension(FPlugin, CLAP_EXT_PARAMS));
  FPorts = static_cast<const clap_plugin_audio_ports*>(FPlugin->get_extension(FPlugin, CLAP_EXT_AUDIO_PORTS));
  FState = static_cast<const clap_plugin_state*>(FPlugin->get_extension(FPlugin, CLAP_EXT_STATE));
  FLatency = static_cast<const clap_plugin_latency*>(FPlugin->get_extension(FPlugin, CLAP_EXT_LATENCY));
  FGui = static_cast<const clap_plugin_gui*>(FPlugin->get_extension(FPlugin, CLAP_EXT_GUI));
  FTimer = static_cast<const clap_plugin_timer_support*>(FPlugin->get_extension(FPlugin, CLAP_EXT_TIMER_SUPPORT));
  FFds = static_cast<const TClapPluginPosixFdSupport*>(FPlugin->get_extension(FPlugin, kClapExtPosixFdSupport));
  for (bool input : {false, true}) {
    // Only port 0 of each direction is asked. Without the extension or the port, the count stays
    // 0.
    clap_audio_port_info info{};
    if (FPorts && FPorts->count(FPlugin, input) > 0 && FPorts->get(FPlugin, 0, input, &info))
      FChannels[input ? 1 : 0] = static_cast<int>(info.channel_count);
  }
}

namespace {

const char* EditorApi() {
#if defined(_WIN32)
  return CLAP_WINDOW_API_WIN32;
#else
  return CLAP_WINDOW_API_X11;
#endif
}

}  // namespace

// Does nothing when the editor already exists. The false arguments ask for an embedded editor, not
// a floating window.
void TClapPlugin::CreateEditor() {
  if (FEditor) return;
  if (!FGui || !FGui->is_api_supported(FPlugin, EditorApi(), false))
    throw EHostError("the plug-in has no embedded editor");
  if (!FGui->create(FPlugin, EditorApi(), false)) throw EHostError("the plug-in could not create its editor");
  FEditor = true;
}

// Without an editor this is false before FGui is touched, which may be null then.
bool TClapPlugin::SetEditorScale(double Scale) { return FEditor && FGui->set_scale(FPlugin, Scale); }

// The parent must be set before show. If either step fails, FEditor stays true, so CloseEditor or
// the destructor still destroys the editor that was created.
void TClapPlugin::EmbedEditor(std::uintptr_t Window) {
  if (!FEditor) throw EHostError("no editor to embed");
  clap_window parent{};
  parent.api = EditorApi();
  parent.uptr = Window;
  if (!FGui->set_parent(FPlugin, &parent)) throw EHostError("the editor refused the window");
  if (!FGui->show(FPlugin)) throw EHostError("the editor could not be shown");
}

void TClapPlugin::OpenEditor(std::uintptr_t Window) {
  CreateEditor();
  EmbedEditor(Window);
}

// May be called repeatedly; destroy reaches the plug-in once for each editor created.
void TClapPlugin::CloseEditor() {
  if (!FEditor) return;
  FGui->destroy(FPlugin);
  FEditor = false;
}

bool TClapPlugin::EditorSize(std::uint32_t& Width, std::uint32_t& Height) const {
  return FEditor && FGui->get_size(FPlugin, &Width, &Height);
}

// Main thread only, because it reads the timer and descriptor lists without a lock.
void TClapPlugin::RunTimers(bool Due) {
  const auto now = TClapHostRecord::TClock::now();
  // A copy: a timer's call may register or remove timers.
  const std::vector<TClapHostRecord::TTimer> timers = FHost->Timers;
  for (const TClapHostRecord::TTimer& timer : timers) {
    if (Due && timer.Next > now) continue;
    // The timer is rescheduled in the live list before its call, and from now, not from its old
    // due time. A 20 ms timer due at 100 ms but reached at 150 ms fires once and is next due at
    // 170 ms, with no burst to catch up.
    for (TClapHostRecord::TTimer& t : FHost->Timers)
      if (t.Id == timer.Id) t.Next = now + t.Period;
    if (FTimer) FTimer->on_timer(FPlugin, timer.Id);
  }
  if (FHost->Fds.empty() || !FFds) return;
  // Works on a copy for the same reason as the timers: on_fd may change the watched list.
  std::vector<TWatchedDescriptor> fds = FHost->Fds;
  ReadyDescriptors(fds);
  // An error is passed on even if the plug-in did not ask for it; other conditions only when they
  // are among the wanted flags.
  for (const TWatchedDescriptor& d : fds)
    if (const std::uint32_t ready = d.Ready & (d.Wanted | kClapPosixFdError)) FFds->on_fd(FPlugin, d.Fd, ready);
}

std::size_t TClapPlugin::TimerCount() const { return FHost->Timers.size(); }
std::size_t TClapPlugin::WatchedFdCount() const { return FHost->Fds.size(); }

// Leaves the slot empty, so one request is handed out once; a second call without a new request
// gives nothing.
std::optional<std::pair<std::uint32_t, std::uint32_t>> TClapPlugin::TakeResizeRequest() {
  std::lock_guard<std::mutex> guard(FHost->Resizing);
  return std::exchange(FHost->Resize, std::nullopt);
}

int TClapPlugin::WrongThreadRequests() const { return FHost->WrongThread.load(); }

// Reads and clears in one step, so a request that arrives at the same moment is seen either now or
// by the next call, not lost.
bool TClapPlugin::TakeFlushRequest() { return FHost->FlushRequested.exchange(false); }

std::vector<TClapOutputEvent> TClapPlugin::TakeOutputEvents() { return std::exchange(FHost->Events, {}); }

// The editor goes first, then processing and activation, and the plug-in itself last. FHost and
// FLibrary are members and outlive this body, so the plug-in can still call its host while it is
// destroyed.
TClapPlugin::~TClapPlugin() {
  CloseEditor();
  Deactivate();
  FPlugin->destroy(FPlugin);
}

int TClapPlugin::Channels(bool Input) const { return FChannels[Input ? 1 : 0]; }

std::uint32_t TClapPlugin::Latency() const { return FLatency ? FLatency->get(FPlugin) : 0; }

// A parameter whose info call fails is skipped, so positions in the result may differ from the
// plug-in's indices; use the Id to address one.
std::vector<TClapParameter> TClapPlugin::Parameters() const {
  std::vector<TClapParameter> result;
  const std::uint32_t count = FParams ? FParams->count(FPlugin) : 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    clap_param_info info{};
    if (!FParams->get_info(FPlugin, i, &info)) continue;
    // The name and module are fixed-size arrays that the plug-in fills. A zero in the last byte
    // bounds the reads that turn them into strings.
    info.name[sizeof info.name - 1] = '\0';
    info.module[sizeof info.module - 1] = '\0';
    result.push_back({info.id, info.flags, info.name, info.module, info.min_value, info.max_value, info.default_value});
  }
  return result;
}

// Throws when the value cannot be had, whereas Text gives an empty string and TextValue no value
// in the same case.
double TClapPlugin::Value(std::uint32_t Id) const {
  double value = 0.0;
  if (!FParams || !FParams->get_value(FPlugin, Id, &value)) throw EHostError(Format("no value for parameter %u", Id));
  return value;
}

std::string TClapPlugin::Text(std::uint32_t Id, double Value) const {
  char text[kPluginTextBuffer] = {};
  if (!FParams || !FParams->value_to_text(FPlugin, Id, Value, text, sizeof text)) return {};
  text[sizeof text - 1] = '\0';
  return text;
}

std::optional<double> TClapPlugin::TextValue(std::uint32_t Id, const std::string& Text) const {
  double value = 0.0;
  if (!FParams || !FParams->text_to_value(FPlugin, Id, Text.c_str(), &value)) return {};
  return value;
}

// Queued changes carry frame 0, so they take effect at the start of the next block. FQueued has no
// lock: this must not overlap a running Process call.
void TClapPlugin::SetValue(std::uint32_t Id, double Value) {
  if (FActive)
    FQueued.push_back({0, Id, Value});
  else
    Flush({{0, Id, Value}});
}

// Without the parameter extension the events are dropped. What the plug-in sends in reply lands in
// the same list as the events of process calls.
void TClapPlugin::Flush(const std::vector<TClapParameterEvent>& Events) {
  if (!FParams) return;
  TEventList list(Events);
  FParams->flush(FPlugin, &list.Record, &FHost->Output);
}

// Ignored while active, so a new rate or block size needs Deactivate first. Blocks may then hold
// from 1 to MaxFrames frames.
void TClapPlugin::Activate(double Rate, std::uint32_t MaxFrames) {
  if (FActive) return;
  if (!FPlugin->activate(FPlugin, Rate, 1, MaxFrames))
    throw EHostError(Format("plug-in '%s' failed to activate", FId.c_str()));
  FActive = true;
  // Starts here and not earlier because activate is a main-thread call in CLAP, while
  // start_processing belongs to the audio thread.
  const TAudioCall audio;
  if (!FPlugin->start_processing(FPlugin)) throw EHostError(Format("plug-in '%s' failed to start", FId.c_str()));
}

void TClapPlugin::Deactivate() {
  if (!FActive) return;
  {
    // The inner block ends the audio scope before deactivate, which the plug-in must see as a
    // main-thread call again.
    const TAudioCall audio;
    FPlugin->stop_processing(FPlugin);
  }
  FPlugin->deactivate(FPlugin);
  FActive = false;
}

void TClapPlugin::Reset() {
  const TAudioCall audio;
  FPlugin->reset(FPlugin);
}

// Both sample widths share this body. Frames must stay within the MaxFrames given to Activate, and
// the channel pointer arrays must match the counts that Channels reports.
template <typename T>
void TClapPlugin::Run(const T* const* Inputs, T* const* Outputs, std::uint32_t Frames,
                      const std::vector<TClapParameterEvent>& Events) {
  if (!FActive) throw EHostError("the plug-in is not active");
  // The queue is emptied before the call, so its changes are sent once, even if processing fails.
  // The clear gives the moved-from vector a known empty state.
  std::vector<TClapParameterEvent> all = std::move(FQueued);
  FQueued.clear();
  // Queued changes go in front, so at frame 0 an event given for this very block comes after a
  // queued one and has the last word.
  all.insert(all.end(), Events.begin(), Events.end());
  TEventList list(std::move(all));
  clap_audio_buffer in{}, out{};
  in.channel_count = static_cast<std::uint32_t>(Channels(true));
  out.channel_count = static_cast<std::uint32_t>(Channels(false));
  // Only the pointer for the width in use is set; the other stays null, which tells the plug-in
  // which format the block has.
  if constexpr (std::is_same_v<T, float>) {
    in.data32 = const_cast<float**>(Inputs);
    out.data32 = const_cast<float**>(Outputs);
  } else {
    in.data64 = const_cast<double**>(Inputs);
    out.data64 = const_cast<double**>(Outputs);
  }
  clap_process process{};
  // -1 says that the host has no steady sample clock to offer.
  process.steady_time = -1;
  process.frames_count = Frames;
  process.audio_inputs = &in;
  process.audio_outputs = &out;
  process.audio_inputs_count = 1;
  process.audio_outputs_count = 1;
  process.in_events = &list.Record;
  process.out_events = &FHost->Output;
  clap_process_status status = CLAP_PROCESS_ERROR;
  {
    const TAudioCall audio;
    // The flag is cleared at the end of this block, before a failure is thrown. Any status other
    // than the error one counts as success.
    status = FPlugin->process(FPlugin, &process);
  }
  if (status == CLAP_PROCESS_ERROR) throw EHostError("the plug-in failed to process");
}

void TClapPlugin::Process(const double* const* Inputs, double* const* Outputs, std::uint32_t Frames,
                          const std::vector<TClapParameterEvent>& Events) {
  Run(Inputs, Outputs, Frames, Events);
}

void TClapPlugin::Process32(const float* const* Inputs, float* const* Outputs, std::uint32_t Frames,
                            const std::vector<TClapParameterEvent>& Events) {
  Run(Inputs, Outputs, Frames, Events);
}

// The stream takes each write whole and reports its full size, so the plug-in has no partial write
// to handle.
std::vector<std::uint8_t> TClapPlugin::SaveState() const {
  std::vector<std::uint8_t> bytes;
  clap_ostream stream{&bytes, [](const clap_ostream* S, const void* Data, std::uint64_t Size) -> std::int64_t {
                        auto* target = static_cast<std::vector<std::uint8_t>*>(S->ctx);
                        const auto* from = static_cast<const std::uint8_t*>(Data);
                        target->insert(target->end(), from, from + Size);
                        return static_cast<std::int64_t>(Size);
                      }};
  if (!FState || !FState->save(FPlugin, &stream)) throw EHostError("the plug-in saves no state");
  return bytes;
}

// The reader hands out at most 100 bytes a call: a state of 250 bytes arrives as 100, 100 and 50,
// and then 0, which means the end of the stream. A plug-in therefore has to keep reading until it
// has everything.
void TClapPlugin::LoadState(const std::vector<std::uint8_t>& Bytes) {
  struct TReader {
    const std::vector<std::uint8_t>& Bytes;
    std::size_t Position = 0;
  } reader{Bytes};
  clap_istream stream{
      &reader, [](const clap_istream* S, void* Data, std::uint64_t Size) -> std::int64_t {
        auto& r = *static_cast<TReader*>(S->ctx);
        // Small pieces, as a host reading a file may give them.
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>({Size, r.Bytes.size() - r.Position, 100}));
        // At the end, or with an empty state, nothing is copied; the data pointer of an empty
        // vector may be null, which memcpy must not be given.
        if (count > 0) std::memcpy(Data, r.Bytes.data() + r.Position, count);
        r.Position += count;
        return static_cast<std::int64_t>(count);
      }};
  if (!FState || !FState->load(FPlugin, &stream)) throw EHostError("the plug-in refused the state");
}

}  // namespace kiv
