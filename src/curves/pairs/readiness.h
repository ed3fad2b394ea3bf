// How well a closed-form placement succeeded.
#pragma once

namespace rkn {

// Ordered from worst to best, so that std::min gives the outcome of several steps together.
enum class readiness {
    not_placed = 0, // no solution; the caller must not apply the transform
    degenerate = 1, // placed at a tangency, only within the resolution, or on something itself degenerate
    placed = 2,
};

constexpr bool is_placed(readiness r) { return r != readiness::not_placed; }

} // namespace rkn
