#pragma once
// Which watched file descriptors are ready, without waiting: the idle of a
// host that watches a plug-in's descriptors (Kiv_HostDescriptorsPosix: poll;
// on Windows none is ever ready).

#include <cstdint>
#include <vector>

namespace kiv {

struct TWatchedDescriptor {
  int Fd = -1;
  std::uint32_t Wanted = 0;  // bits: 1 readable, 2 writable, 4 an error
  std::uint32_t Ready = 0;   // set by ReadyDescriptors, of the same bits
};

// Sets each one's Ready; a descriptor that is not open reads as an error.
void ReadyDescriptors(std::vector<TWatchedDescriptor>& Descriptors);

}  // namespace kiv
