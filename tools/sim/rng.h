#pragma once
// Deterministic random numbers for the simulated day.
//
// The output of std::mt19937 and the seeding of std::seed_seq are fixed by the
// C++ standard, but the std distributions are not: each standard library maps
// engine output to a range its own way. Every draw here therefore goes through
// our own mapping, so a seed gives the same world on any compiler.
#include <cstdint>
#include <initializer_list>
#include <random>
#include <span>

namespace tovane::sim {

class Rng {
 public:
  explicit Rng(std::initializer_list<std::uint32_t> seeds) {
    std::seed_seq seq(seeds);
    engine_.seed(seq);
  }

  std::uint32_t Next() { return static_cast<std::uint32_t>(engine_()); }

  // Uniform integer in [lo, hi] (lo <= hi). Values below 2^32 mod range are
  // rejected so that every result is equally likely.
  int Between(int lo, int hi) {
    const std::uint32_t range = static_cast<std::uint32_t>(static_cast<std::int64_t>(hi) - lo + 1);
    if (range == 0) return static_cast<int>(Next());  // the full 32-bit range
    const std::uint32_t threshold = static_cast<std::uint32_t>(-range) % range;
    std::uint32_t r;
    do {
      r = Next();
    } while (r < threshold);
    return static_cast<int>(static_cast<std::int64_t>(lo) + r % range);
  }

  // True with a probability of percent / 100.
  bool Chance(int percent) { return Between(0, 99) < percent; }

  // An index into weights, each index drawn in proportion to its weight.
  std::size_t Weighted(std::span<const int> weights) {
    int sum = 0;
    for (int w : weights) sum += w;
    int pick = Between(0, sum - 1);
    for (std::size_t i = 0; i < weights.size(); ++i) {
      if (pick < weights[i]) return i;
      pick -= weights[i];
    }
    return weights.size() - 1;
  }

 private:
  std::mt19937 engine_;
};

}  // namespace tovane::sim
