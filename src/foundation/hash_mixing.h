// Constants that spread the bits of a key over those of a hash.
#pragma once

#include <cstdint>

namespace rkn {

// 2^64 divided by the golden ratio. Keys multiplied by it spread evenly over the high bits of the product,
// even keys that differ only by a few in their low bits, or by the same step.
inline constexpr std::uint64_t golden_ratio_bits = 0x9e3779b97f4a7c15u;

// The 64-bit prime of the Fowler-Noll-Vo hash: multiplying by it after each item mixes the item into the bits
// of all those before.
inline constexpr std::uint64_t fnv_prime = 0x100000001b3u;

} // namespace rkn
