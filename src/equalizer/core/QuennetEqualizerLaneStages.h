// Stage 1 (noise floor and input gain) and stage 5 (output gain) with the
// peak followers in vector lanes, for any lane traits.
//
// A unit includes this inside its own target region (AVX2, AVX-512) after
// QuennetEqualizerPath.h, inside an unnamed namespace, with a lane traits
// type (QuennetEqualizerLanesAvx2.h lists their operations). It includes
// nothing itself, so no header's inline code gets that unit's instruction
// set.
//
// Each lane runs the scalar stages' operations in their order, with the
// handler's roundings as explicit conversions: bit for bit PathInput,
// PathOutput and PathPeaks.

template <class TTraits>
struct TLaneStages {
  using D = typename TTraits::D;
  using U = typename TTraits::U;
  using F = typename TTraits::F;
  static constexpr int W = TTraits::W;

  // Steps of the noise generator at once: seed * Multiplier + Increment.
  struct TSteps {
    std::uint32_t Multiplier, Increment;
  };
  static constexpr TSteps Steps(std::uint32_t Count) {
    const std::uint32_t increment = FastRandomAdvance(0u, Count);
    return {FastRandomAdvance(1u, Count) - increment, increment};
  }
  // Lane k: k + 1 steps.
  static constexpr std::array<TSteps, W> kLaneSteps = [] {
    std::array<TSteps, W> steps{};
    for (int k = 0; k < W; ++k) steps[k] = Steps(static_cast<std::uint32_t>(k + 1));
    return steps;
  }();

  // Stage 1: the generator's 2 W streams in the lanes of two vectors, each
  // 2 W steps ahead, so that their two chains overlap; the tail runs the
  // scalar stage, which goes on with the sequence.
  template <class T>
  static void Input(const TPathSettings& P, const T* AInput, int Count, std::uint32_t& Seed, double* V) {
    constexpr bool kSingle = std::is_same_v<T, float>;
    const D scale = TTraits::Splat(1.0 / 2147483648.0), one = TTraits::Splat(1.0);
    const D amplitude = TTraits::Splat(P.NoiseAmplitude), gain = TTraits::Splat(P.InputGain);
    const D lo = TTraits::Splat(-kPathInputLimit), hi = TTraits::Splat(kPathInputLimit);
    // Samples At to At + W from the streams' seeds.
    auto lanes = [&](U Streams, int At) {
      D noise = (TTraits::Unsigned(Streams) * scale - one) * amplitude;
      D x;
      if constexpr (kSingle) {
        noise = TTraits::Round(noise);
        x = TTraits::Double(TTraits::Load(AInput + At));
      } else {
        x = TTraits::Load(AInput + At);
      }
      const D clamped = TTraits::Select(TTraits::Less(x, lo), lo, TTraits::Select(TTraits::Less(hi, x), hi, x));
      D gained = clamped * gain + noise;
      if constexpr (kSingle) gained = TTraits::Round(gained);
      // NaN is replaced by the noise alone.
      TTraits::Store(V + At, TTraits::Select(TTraits::Unordered(x, x), noise, gained));
    };
    int i = 0;
    if (Count >= W) {
      U multipliers, increments;
      for (int k = 0; k < W; ++k) {
        multipliers[k] = kLaneSteps[k].Multiplier;
        increments[k] = kLaneSteps[k].Increment;
      }
      constexpr TSteps kVector = Steps(W), kPair = Steps(2 * W);
      const U pairMultiplier = TTraits::Splat(kPair.Multiplier), pairIncrement = TTraits::Splat(kPair.Increment);
      U streams[2];
      streams[0] = TTraits::Splat(Seed) * multipliers + increments;
      streams[1] = streams[0] * TTraits::Splat(kVector.Multiplier) + TTraits::Splat(kVector.Increment);
      U last = streams[0];
      for (; i + 2 * W <= Count; i += 2 * W) {
        lanes(streams[0], i);
        lanes(streams[1], i + W);
        last = streams[1];
        streams[0] = streams[0] * pairMultiplier + pairIncrement;
        streams[1] = streams[1] * pairMultiplier + pairIncrement;
      }
      if (i + W <= Count) {
        lanes(streams[0], i);
        last = streams[0];
        i += W;
      }
      // The last lane used holds the generator I steps on.
      Seed = TTraits::Last(last);
    }
    PathInput(P, AInput + i, Count - i, Seed, V + i);
  }

  // The first of a span's magnitudes that exceeds Level (NaN does not),
  // kPathPeakSpan for none.
  static int FirstAbove(const D (&Magnitudes)[kPathPeakSpan / W], float Level) {
    // Mostly none: one comparison of the largest, from zero so that NaN
    // (max(x, m) answers m where x is NaN) hides no other sample.
    D largest = TTraits::Splat(0.0);
#pragma GCC unroll 4
    for (int v = 0; v < kPathPeakSpan / W; ++v) largest = TTraits::Max(Magnitudes[v], largest);
    if (!TTraits::Above(largest, Level)) return kPathPeakSpan;
    std::uint32_t above = 0;
#pragma GCC unroll 4
    for (int v = 0; v < kPathPeakSpan / W; ++v) above |= TTraits::Above(Magnitudes[v], Level) << (W * v);
    return std::countr_zero(above);
  }

  // Stage 5 and the peak followers in one pass: each span's outputs are
  // stored and their magnitudes, and those of the span's input values,
  // compared from the registers.
  template <class T>
  static void OutputPeaks(const TPathSettings& P, const double* Kept, const double* Values, int Count, T* Output,
                          float* Peaks) {
    static_assert(kPathPeakSpan % W == 0);
    const D gain = TTraits::Splat(P.OutputGain);
    const F singleGain = TTraits::Splat(static_cast<float>(P.OutputGain));
    TPathPeak in(Peaks[0]), out(Peaks[1]);
    int i = 0;
    for (; i + kPathPeakSpan <= Count; i += kPathPeakSpan) {
      D inMagnitudes[kPathPeakSpan / W], outMagnitudes[kPathPeakSpan / W];
#pragma GCC unroll 4
      for (int v = 0; v < kPathPeakSpan / W; ++v) {
        const int k = i + W * v;
        D y;
        if constexpr (std::is_same_v<T, float>) {
          const F single = TTraits::Single(TTraits::Load(Kept + k)) * singleGain;
          TTraits::Store(Output + k, single);
          y = TTraits::Double(single);
        } else {
          y = TTraits::Load(Kept + k) * gain;
          TTraits::Store(Output + k, y);
        }
        inMagnitudes[v] = TTraits::Abs(TTraits::Load(Values + k));
        outMagnitudes[v] = TTraits::Abs(y);
      }
      const float inLevel = in.SpanLowest(), outLevel = out.SpanLowest();
      PathFollowSpan(in, Values + i, inLevel, FirstAbove(inMagnitudes, inLevel));
      PathFollowSpan(out, Output + i, outLevel, FirstAbove(outMagnitudes, outLevel));
    }
    PathOutput(P, Kept + i, Count - i, Output + i);
    in.Bits = PathFollowSteps(in.Bits, Values + i, Count - i);
    out.Bits = PathFollowSteps(out.Bits, Output + i, Count - i);
    Peaks[0] = in.Peak();
    Peaks[1] = out.Peak();
  }
};
