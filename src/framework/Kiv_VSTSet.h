/*
 * Keeps a set in one 32-bit word, so copying, comparing, joining and subtracting sets are
 * single-word operations that also work in constant expressions. Every enumerator reaches the word
 * through Mask, while FromBits and Bits pass the raw word in and out unchanged.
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
  constexpr TVstSet(std::initializer_list<E> items) {
    for (E item : items) FBits |= Mask(item);
  }
  static constexpr TVstSet FromBits(std::uint32_t bits) {
    TVstSet set;
    set.FBits = bits;
    return set;
  }

  constexpr std::uint32_t Bits() const { return FBits; }
  constexpr bool Contains(E item) const { return (FBits & Mask(item)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr void Include(E item) { FBits |= Mask(item); }
  constexpr void Exclude(E item) { FBits &= ~Mask(item); }

  constexpr friend bool operator==(TVstSet a, TVstSet b) { return a.FBits == b.FBits; }
  constexpr friend TVstSet operator+(TVstSet a, TVstSet b) { return FromBits(a.FBits | b.FBits); }
  constexpr friend TVstSet operator-(TVstSet a, TVstSet b) { return FromBits(a.FBits & ~b.FBits); }

 private:
  // Value 3 gives 8. Values from 32 up, and negative ones, which turn into large unsigned numbers,
  // give 0: the shift would be undefined there, so including them changes nothing and Contains
  // answers false.
  static constexpr std::uint32_t Mask(E item) {
    return static_cast<unsigned>(item) < 32 ? (1u << static_cast<unsigned>(item)) : 0u;
  }
  std::uint32_t FBits = 0;
};

using TEffFlags = TVstSet<TEffFlag>;
using TVstCanDos = TVstSet<TVstCanDo>;
using TVstPinPropertiesFlags = TVstSet<TVstPinPropertiesFlag>;
using TVstParameterPropertiesFlags = TVstSet<TVstParameterPropertiesFlag>;

}  // namespace kiv
