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
  constexpr TEnumSet(std::initializer_list<TEnum> members) {
    for (TEnum member : members) Include(member);
  }
  static constexpr TEnumSet FromBits(TStorage bits) {
    TEnumSet set;
    set.FBits = bits;
    return set;
  }

  constexpr TStorage Bits() const { return FBits; }
  constexpr bool Contains(TEnum member) const { return (FBits & Bit(member)) != 0; }
  constexpr bool IsEmpty() const { return FBits == 0; }
  constexpr void Include(TEnum member) { FBits = static_cast<TStorage>(FBits | Bit(member)); }
  constexpr void Exclude(TEnum member) { FBits = static_cast<TStorage>(FBits & ~Bit(member)); }
  // True when every member of this set is also in Other.
  constexpr bool IsSubsetOf(TEnumSet other) const { return (FBits | other.FBits) == other.FBits; }

  constexpr TEnumSet operator|(TEnumSet other) const { return FromBits(static_cast<TStorage>(FBits | other.FBits)); }
  constexpr bool operator==(const TEnumSet&) const = default;

 private:
  static constexpr TStorage Bit(TEnum member) {
    return static_cast<TStorage>(TStorage{1} << static_cast<unsigned>(member));
  }
  TStorage FBits = 0;
};

}  // namespace kiv
