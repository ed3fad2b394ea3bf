// Reads any bytes as a sequence of legal calls on one model, and makes them.
#pragma once

#include <cstdint>
#include <span>

namespace rkn::test {

// With `echo`, prints each call as a line of a sketch script, or as a comment where a script cannot say it.
// With `judge`, aborts after an action that leaves a number that is not finite, or moves fixed geometry
// that was not dragged.
void play_calls(std::span<const std::uint8_t> bytes, bool echo = false, bool judge = false);

} // namespace rkn::test
