// The library's entry and its factory: Sorvel Lite mono and stereo.
#include <cstring>

#include <clap/entry.h>
#include <clap/plugin-factory.h>
#include <clap/plugin-features.h>

#include "clap/SorvelLiteClap.h"

namespace kiv {
namespace {

// Packs the first character into the highest byte: "Zmb1" is 5A 6D 62 31 in hex, so 0x5A6D6231.
// The array bound of 5 admits four characters and the terminator, and the casts through unsigned
// char keep a character above 0x7F from spreading its sign bits over the others.
constexpr std::uint32_t FourChars(const char (&Id)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(Id[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(Id[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(Id[2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(Id[3]));
}

// The descriptor takes the lists as non-const.
const char* kMonoFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_EQUALIZER,
                               CLAP_PLUGIN_FEATURE_MONO, nullptr};
// Hosts read the list up to the null pointer, so it must stay last.
const char* kStereoFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_EQUALIZER,
                                 CLAP_PLUGIN_FEATURE_STEREO, nullptr};

constexpr const char* kVendor = "Kiv Project";
constexpr const char* kVersion = "1.0";
constexpr const char* kDescription = "A five-band parametric equalizer";

const clap_plugin_descriptor kMono{
    CLAP_VERSION_INIT, "com.kiv-project.sorvel-lite.mono", "Sorvel Lite", kVendor, "", "", "", kVersion, kDescription,
    kMonoFeatures};
const clap_plugin_descriptor kStereo{CLAP_VERSION_INIT,
                                     "com.kiv-project.sorvel-lite.stereo",
                                     "Sorvel Lite Stereo",
                                     kVendor,
                                     "",
                                     "",
                                     "",
                                     kVersion,
                                     kDescription,
                                     kStereoFeatures};

// The state IDs are those of the VST 2.x builds.
const TSorvelLiteClapKind kKinds[] = {{&kMono, 1, FourChars("Zmb1")}, {&kStereo, 2, FourChars("Zmbt")}};

// The count, the descriptors and CreatePlugin all read kKinds, so a further variant needs a row
// there and no change here.
std::uint32_t PluginCount(const clap_plugin_factory*) { return static_cast<std::uint32_t>(std::size(kKinds)); }

const clap_plugin_descriptor* PluginDescriptor(const clap_plugin_factory*, std::uint32_t Index) {
  return Index < std::size(kKinds) ? kKinds[Index].Descriptor : nullptr;
}

const clap_plugin* CreatePlugin(const clap_plugin_factory*, const clap_host* Host, const char* Id) {
  if (!Host || !Id || !clap_version_is_compatible(Host->clap_version)) return nullptr;
  for (const TSorvelLiteClapKind& kind : kKinds) {
    if (std::strcmp(Id, kind.Descriptor->id) != 0) continue;
    try {
      // The host holds the instance through the returned clap_plugin and ends it with the
      // plug-in's destroy call. The kind is passed by reference into the static table, which
      // outlives the instance.
      return (new TSorvelLiteClap(Host, kind))->Plugin();
    } catch (...) {
      // An exception must not cross the C interface, so a failed construction reads as no plug-in.
      return nullptr;
    }
  }
  return nullptr;
}

const clap_plugin_factory kFactory{&PluginCount, &PluginDescriptor, &CreatePlugin};

bool EntryInit(const char*) { return true; }
void EntryDeinit() {}
const void* EntryFactory(const char* Id) {
  return Id && std::strcmp(Id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &kFactory : nullptr;
}

}  // namespace
}  // namespace kiv

// Hosts look this symbol up by name in the loaded library. The extern "C" keeps the name plain and
// also gives the constant external linkage, which a const at namespace scope would otherwise lack.
extern "C" CLAP_EXPORT const clap_plugin_entry clap_entry{CLAP_VERSION_INIT, &kiv::EntryInit, &kiv::EntryDeinit,
                                                          &kiv::EntryFactory};
