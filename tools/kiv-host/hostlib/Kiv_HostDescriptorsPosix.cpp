/*
 * Asks poll about all descriptors at once with a zero timeout, then copies the answers back by
 * index; errors and hang-ups set bit 4 even if it was not wanted.
 */
#include <poll.h>

#include "kiv-host/hostlib/Kiv_HostDescriptors.h"

namespace kiv {

void ReadyDescriptors(std::vector<TWatchedDescriptor>& Descriptors) {
  std::vector<pollfd> polled;
  for (const TWatchedDescriptor& d : Descriptors)
    polled.push_back({d.Fd, static_cast<short>(((d.Wanted & 1) ? POLLIN : 0) | ((d.Wanted & 2) ? POLLOUT : 0)), 0});
  // If poll itself fails, each Ready keeps its previous value.
  if (::poll(polled.data(), static_cast<nfds_t>(polled.size()), 0) < 0) return;
  for (std::size_t i = 0; i < polled.size(); ++i) {
    const short got = polled[i].revents;
    Descriptors[i].Ready =
        ((got & POLLIN) ? 1u : 0u) | ((got & POLLOUT) ? 2u : 0u) | ((got & (POLLERR | POLLHUP | POLLNVAL)) ? 4u : 0u);
  }
}

}  // namespace kiv
