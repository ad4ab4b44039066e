#pragma once
// A set over a small enumeration, stored as a bit mask where member n is bit n
// (the layout of the processor feature and SIMD support sets).

#include <cstdint>
#include <initializer_list>

namespace kiv {

template <typename TEnum, typename TStorage>
class TEnumSet {
 public:
  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<TEnum> Members) {
    for (TEnum member : Members) Include(member);
  }
  static constexpr TEnumSet FromBits(TStorage Bits) {
    TEnumSet set;
    set.FBits = Bits;
    return set;
  }

  constexpr TStorage Bits() const { return FBits; }
  constexpr bool Contains(TEnum Member) const { return (FBits & Bit(Member)) != 0; }
  constexpr bool IsEmpty() const { return FBits == 0; }
  constexpr void Include(TEnum Member) { FBits = static_cast<TStorage>(FBits | Bit(Member)); }
  constexpr void Exclude(TEnum Member) { FBits = static_cast<TStorage>(FBits & ~Bit(Member)); }
  // True when every member of this set is also in Other.
  constexpr bool IsSubsetOf(TEnumSet Other) const { return (FBits | Other.FBits) == Other.FBits; }

  constexpr TEnumSet operator|(TEnumSet Other) const { return FromBits(static_cast<TStorage>(FBits | Other.FBits)); }
  constexpr bool operator==(const TEnumSet&) const = default;

 private:
  static constexpr TStorage Bit(TEnum Member) {
    return static_cast<TStorage>(TStorage{1} << static_cast<unsigned>(Member));
  }
  TStorage FBits = 0;
};

}  // namespace kiv
