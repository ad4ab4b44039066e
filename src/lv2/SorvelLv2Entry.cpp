// The LV2 entry of the bundle's binary: the descriptors of both plug-ins and
// the state interface. No exception crosses into the host.

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "lv2/SorvelLv2Plugin.h"

namespace kiv {
namespace {

// What the host carries as its opaque handle: the instance and the two URIDs the state calls need.
// Both are 0 when the host gave no map.
struct TLv2Handle {
  TSorvelLv2Instance Instance;
  LV2_URID StateKey;
  LV2_URID ChunkType;
};

TLv2Handle* HandleOf(LV2_Handle Handle) { return static_cast<TLv2Handle*>(Handle); }

// Walks the array up to its null entry; the array itself may be null. The result points at the
// host's own map structure.
const LV2_URID_Map* FindMap(const LV2_Feature* const* Features) {
  for (; Features && *Features; ++Features)
    if (std::strcmp((*Features)->URI, LV2_URID__map) == 0) return static_cast<const LV2_URID_Map*>((*Features)->data);
  return nullptr;
}

// The variant is a template argument, so each descriptor gets its own function and the one the
// host passes in can be ignored. The instance keeps a reference to the variant, which has static
// storage and so outlives it.
template <const TLv2Variant& Variant>
LV2_Handle Instantiate(const LV2_Descriptor*, double SampleRate, const char*, const LV2_Feature* const* Features) {
  // Without a map the plug-in still runs; only the state needs the URIDs.
  const LV2_URID_Map* map = FindMap(Features);
  try {
    const std::string key(kLv2StateKey);
    // The instance is constructed in place inside the handle, because its atomics make it
    // impossible to copy or move.
    return new TLv2Handle{TSorvelLv2Instance(Variant, SampleRate), map ? map->map(map->handle, key.c_str()) : 0,
                          map ? map->map(map->handle, LV2_ATOM__Chunk) : 0};
  } catch (...) {
    return nullptr;
  }
}

void ConnectPort(LV2_Handle Handle, uint32_t Port, void* Data) { HandleOf(Handle)->Instance.Connect(Port, Data); }

// Nothing to prepare: the constructor has already opened the engine.
void Activate(LV2_Handle) {}

void Run(LV2_Handle Handle, uint32_t Frames) { HandleOf(Handle)->Instance.Run(Frames); }

void Deactivate(LV2_Handle) {}

void Cleanup(LV2_Handle Handle) { delete HandleOf(Handle); }

LV2_State_Status Save(LV2_Handle Handle, LV2_State_Store_Function Store, LV2_State_Handle StateHandle, uint32_t,
                      const LV2_Feature* const*) {
  TLv2Handle& handle = *HandleOf(Handle);
  // 0 is never a valid URID, so it marks a host without a map: there is no key to store under.
  if (!handle.StateKey) return LV2_STATE_ERR_NO_FEATURE;
  try {
    const std::vector<std::uint8_t> image = handle.Instance.SaveState();
    return Store(StateHandle, handle.StateKey, image.data(), image.size(), handle.ChunkType,
                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
  } catch (...) {
    return LV2_STATE_ERR_UNKNOWN;
  }
}

LV2_State_Status Restore(LV2_Handle Handle, LV2_State_Retrieve_Function Retrieve, LV2_State_Handle StateHandle,
                         uint32_t, const LV2_Feature* const*) {
  TLv2Handle& handle = *HandleOf(Handle);
  if (!handle.StateKey) return LV2_STATE_ERR_NO_FEATURE;
  std::size_t size = 0;
  uint32_t type = 0, flags = 0;
  const void* data = Retrieve(StateHandle, handle.StateKey, &size, &type, &flags);
  if (!data) return LV2_STATE_ERR_NO_PROPERTY;
  // Bytes stored under another type are refused before they are parsed.
  if (type != handle.ChunkType) return LV2_STATE_ERR_BAD_TYPE;
  try {
    const bool read = handle.Instance.RestoreState({static_cast<const std::uint8_t*>(data), size});
    // Both ways a read can fail, a false result and an exception from the parser, reach the host
    // as the same unknown error.
    return read ? LV2_STATE_SUCCESS : LV2_STATE_ERR_UNKNOWN;
  } catch (...) {
    return LV2_STATE_ERR_UNKNOWN;
  }
}

const LV2_State_Interface kStateInterface = {&Save, &Restore};

const void* ExtensionData(const char* Uri) {
  return std::strcmp(Uri, LV2_STATE__interface) == 0 ? &kStateInterface : nullptr;
}

// The URIs are string literals: data() is zero-terminated.
const LV2_Descriptor kDescriptors[] = {
    {kLv2Mono.Uri.data(), &Instantiate<kLv2Mono>, &ConnectPort, &Activate, &Run, &Deactivate, &Cleanup, &ExtensionData},
    {kLv2Stereo.Uri.data(), &Instantiate<kLv2Stereo>, &ConnectPort, &Activate, &Run, &Deactivate, &Cleanup,
     &ExtensionData},
};

}  // namespace
}  // namespace kiv

// Hosts count up from 0 until they get null: 0 is mono, 1 is stereo, 2 ends the list.
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t Index) {
  return Index < std::size(kiv::kDescriptors) ? &kiv::kDescriptors[Index] : nullptr;
}
