#pragma once
// Counts the global operator new calls made by this thread while a
// TCountAllocations is alive (this test executable replaces operator new).

namespace kiv::test {

class TCountAllocations {
 public:
  TCountAllocations();
  ~TCountAllocations();
  TCountAllocations(const TCountAllocations&) = delete;
  TCountAllocations& operator=(const TCountAllocations&) = delete;
  long Count() const;
};

}  // namespace kiv::test
