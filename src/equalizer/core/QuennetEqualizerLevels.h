#pragma once
// Small numeric helpers of the engine: the fast random generator of the noise
// floor, the peak follower and the fast dB conversion of the meter.

#include <bit>
#include <cstdint>

namespace kiv {

// Linear congruential generator: seed := seed * 134775813 + 1 (mod 2^32),
// value := seed * 2^-31 - 1, in [-1, 1).
inline std::uint32_t FastRandomStep(std::uint32_t& Seed) { return Seed = Seed * 134775813u + 1u; }

inline double FastRandomValue(std::uint32_t Seed) { return static_cast<double>(Seed) * (1.0 / 2147483648.0) - 1.0; }

inline double FastRandom(std::uint32_t& Seed) { return FastRandomValue(FastRandomStep(Seed)); }

// Four steps at once: seed := seed * M^4 + (M^3 + M^2 + M + 1) (mod 2^32).
constexpr std::uint32_t kFastRandomMultiplier4 = 134775813u * 134775813u * 134775813u * 134775813u;
constexpr std::uint32_t kFastRandomIncrement4 =
    134775813u * 134775813u * 134775813u + 134775813u * 134775813u + 134775813u + 1u;

// The seed Count steps on, in log2(Count) squarings of the step
// x -> M x + I (mod 2^32).
constexpr std::uint32_t FastRandomAdvance(std::uint32_t Seed, std::uint32_t Count) {
  std::uint32_t multiplier = 134775813u, increment = 1u;
  for (; Count; Count >>= 1) {
    if (Count & 1) Seed = Seed * multiplier + increment;
    increment = (multiplier + 1u) * increment;
    multiplier *= multiplier;
  }
  return Seed;
}

// The process-wide seed, set once at library load from the clock (a value
// below 2^31 - 1). Engines take it at the start of a block and put it back at
// the end, so instances on different threads never race on it.
std::uint32_t LoadFastRandomSeed();
void StoreFastRandomSeed(std::uint32_t Seed);

// Rounds to Single and back. The empty asm keeps the value a Single in a
// register: GCC 12's SLP vectorizer otherwise drops the rounding of
// (double)(float)x in some loops, which changes the 32-bit results.
inline double RoundToSingle(double Value) {
  float single = static_cast<float>(Value);
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  asm("" : "+x"(single));
#elif defined(__GNUC__)
  asm("" : "+r"(single));
#endif
  return static_cast<double>(single);
}

// Per-sample decay of a peak that is not exceeded (the Single 0.99999).
constexpr float kPeakRelease = 0.99999f;

// Holds the larger of |sample| and the decayed peak.
inline void FollowPeak(float& Peak, double Magnitude) {
  const float released = Peak * kPeakRelease;
  Peak = Magnitude > Peak ? static_cast<float>(Magnitude) : released;
}

// The meter's top (0 dB). A block's peaks are held at it, so that a burst
// of huge input (up to the input limit, 120 dB above) releases from there
// rather than pegging the meter for half a minute.
constexpr float kPeakTop = 1.0f;
inline float HeldPeak(float Peak) { return Peak > kPeakTop ? kPeakTop : Peak; }

// The release is 1 - 84 2^-23: on a normal peak with mantissa m (an integer
// in [2^23, 2^24)) one step takes off 84 m 2^-23 ulps, rounded to the
// nearest (ties to an even result), which changes only about once in 600
// steps while m falls.
constexpr std::uint32_t kPeakReleaseUlps = 84u;
static_assert(kPeakRelease == 1.0f - static_cast<float>(kPeakReleaseUlps) / 8388608.0f);

inline std::uint32_t PeakReleaseUlps(std::uint32_t Mantissa) {
  const std::uint32_t product = kPeakReleaseUlps * Mantissa;  // below 2^31
  std::uint32_t ulps = product >> 23;
  const std::uint32_t rest = product & 0x7FFFFFu;
  if (rest > 0x400000u || (rest == 0x400000u && ((Mantissa - ulps) & 1u))) ++ulps;
  return ulps;
}

// A peak follower's state for releasing whole spans of Span steps from the
// bits of its peak, bit for bit the stepped release. On a normal peak every
// step takes off the same number of ulps down to the mantissa where that
// number falls (it only falls with the mantissa); while the peak stays above
// it and in its binade, Span steps take off Span times that number. Zero,
// subnormal, negative and non-finite peaks have no such spans.
template <int Span>
struct TPeakSpans {
  static_assert(Span >= 1);
  std::uint32_t Bits;
  std::uint32_t Ulps = 0;
  // The lowest pattern the peak may have before a span's last step (none
  // where there are no spans).
  std::int64_t Lowest = INT64_MAX;

  explicit TPeakSpans(float Peak) : Bits(std::bit_cast<std::uint32_t>(Peak)) { Rebase(); }
  float Peak() const { return std::bit_cast<float>(Bits); }

  // After Bits changed other than by Release.
  void Rebase() {
    Lowest = INT64_MAX;
    const std::uint32_t exponent = Bits >> 23;
    if (exponent == 0 || exponent >= 255) return;
    Ulps = PeakReleaseUlps((Bits & 0x7FFFFFu) | 0x800000u);
    // The step is Ulps above (2 Ulps - 1) 2^22 / 84, and at it where that
    // tie rounds up.
    std::uint32_t first = ((2u * Ulps - 1u) << 22) / kPeakReleaseUlps;
    if (PeakReleaseUlps(first) != Ulps) ++first;
    // The span must end at 2^23 + 1 or above: the exact products stay at or
    // above 2^23 + 1/2, so their rounding is that of the binade.
    const std::uint32_t lowest = first > 0x800001u + Ulps ? first : 0x800001u + Ulps;
    Lowest = static_cast<std::int64_t>(exponent << 23) + (lowest - 0x800000u);
  }

  // The peak as released before a span's last step (the lowest it gets in
  // the span): the samples of a span up to the first one whose magnitude
  // exceeds it only release, and Release(their count) gives their peak.
  // -1 where the span cannot be released from the bits.
  float SpanLowest() const {
    const std::uint32_t last = Bits - static_cast<std::uint32_t>(Span - 1) * Ulps;
    return static_cast<std::int64_t>(last) < Lowest ? -1.0f : std::bit_cast<float>(last);
  }
  // Steps (0 to Span) releases, after SpanLowest answered a level of 0 or
  // above (or none at all).
  void Release(int Steps) { Bits -= static_cast<std::uint32_t>(Steps) * Ulps; }
};

// Fast base-2 logarithm of a positive Single: exponent plus a quartic in the mantissa.
inline float FastLog2Single(float Value) {
  std::uint32_t bits = std::bit_cast<std::uint32_t>(Value);
  float mantissa = std::bit_cast<float>((bits & 0x807FFFFFu) + 0x3F800000u);
  auto exponent = static_cast<float>(static_cast<int>((bits >> 23) & 0xFFu) - 128);
  constexpr float k4 = -0.08213435113430023f, k3 = 0.6497324705123901f, k2 = -2.1341779232025146f,
                  k1 = 4.086421966552734f, k0 = -1.5198421478271484f;
  return (((k4 * mantissa + k3) * mantissa + k2) * mantissa + k1) * mantissa + exponent + k0;
}

// A linear peak in dB, about 20 log10(peak).
inline float PeakToDecibel(float Peak) { return 6.0204877853393555f * FastLog2Single(Peak); }

}  // namespace kiv
