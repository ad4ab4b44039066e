#include "kiv-host/hostlib/Kiv_HostDescriptors.h"

namespace kiv {

// Windows plug-ins are idled by timers alone.
void ReadyDescriptors(std::vector<TWatchedDescriptor>& Descriptors) {
  for (TWatchedDescriptor& d : Descriptors) d.Ready = 0;
}

}  // namespace kiv
