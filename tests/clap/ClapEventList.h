// A host's list of parameter values for one process call, in time order.
#pragma once

#include <clap/events.h>
#include <clap/process.h>

#include <cstdint>
#include <vector>

namespace kiv::test {

struct TClapEventList {
  std::vector<clap_event_param_value> Events;
  clap_input_events Record{
      this,
      [](const clap_input_events* L) {
        return static_cast<std::uint32_t>(static_cast<const TClapEventList*>(L->ctx)->Events.size());
      },
      [](const clap_input_events* L, std::uint32_t I) -> const clap_event_header* {
        return &static_cast<const TClapEventList*>(L->ctx)->Events[I].header;
      }};

  void Add(std::uint32_t Time, clap_id Id, double Value) {
    clap_event_param_value e{};
    e.header = {sizeof e, Time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    e.param_id = Id;
    e.note_id = e.port_index = e.channel = e.key = -1;
    e.value = Value;
    Events.push_back(e);
  }
};

// One process call over Frames of one input and one output bus, with these events.
inline clap_process ProcessCall(std::uint32_t Frames, const clap_audio_buffer* In, clap_audio_buffer* Out,
                                const TClapEventList& Events, const clap_output_events* OutEvents) {
  clap_process process{};
  process.steady_time = -1;
  process.frames_count = Frames;
  process.audio_inputs = In;
  process.audio_outputs = Out;
  process.audio_inputs_count = process.audio_outputs_count = 1;
  process.in_events = &Events.Record;
  process.out_events = OutEvents;
  return process;
}

}  // namespace kiv::test
