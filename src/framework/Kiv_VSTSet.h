/*
 * Keeps a set as one 32-bit mask: Mask turns a value into its bit, the member operations set,
 * clear or test that bit, and the operators combine whole masks. FromBits and Bits move the mask
 * in and out as a raw integer without filtering it.
 */
#pragma once
// Sets of enumeration values stored as bit masks (bit n for value n), the
// form the record and the host use for flags and capabilities.

#include <cstdint>
#include <initializer_list>

#include "framework/Kiv_VSTEffect.h"

namespace kiv {

template <typename E>
class TVstSet {
 public:
  constexpr TVstSet() = default;
  constexpr TVstSet(std::initializer_list<E> Items) {
    for (E item : Items) FBits |= Mask(item);
  }
  static constexpr TVstSet FromBits(std::uint32_t Bits) {
    TVstSet set;
    set.FBits = Bits;
    return set;
  }

  constexpr std::uint32_t Bits() const { return FBits; }
  constexpr bool Contains(E Item) const { return (FBits & Mask(Item)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr void Include(E Item) { FBits |= Mask(Item); }
  constexpr void Exclude(E Item) { FBits &= ~Mask(Item); }

  constexpr friend bool operator==(TVstSet A, TVstSet B) { return A.FBits == B.FBits; }
  constexpr friend TVstSet operator+(TVstSet A, TVstSet B) { return FromBits(A.FBits | B.FBits); }
  constexpr friend TVstSet operator-(TVstSet A, TVstSet B) { return FromBits(A.FBits & ~B.FBits); }

 private:
  // A value of 32 or more, or a negative one once cast to unsigned, has no bit here: including it
  // changes nothing and Contains answers false. The test also keeps the shift under 32, since a
  // shift by the full width is undefined.
  static constexpr std::uint32_t Mask(E Item) {
    return static_cast<unsigned>(Item) < 32 ? (1u << static_cast<unsigned>(Item)) : 0u;
  }
  std::uint32_t FBits = 0;
};

using TEffFlags = TVstSet<TEffFlag>;
using TVstCanDos = TVstSet<TVstCanDo>;
using TVstPinPropertiesFlags = TVstSet<TVstPinPropertiesFlag>;
using TVstParameterPropertiesFlags = TVstSet<TVstParameterPropertiesFlag>;

}  // namespace kiv
