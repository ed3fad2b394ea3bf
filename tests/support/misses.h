// How far a constraint of the host's model is from holding, measured from the host's own numbers, so that a
// test can tell whether what the library reports solved really holds. Points, lines and circles only.
#pragma once

#include "sketch/model.h"

#include <optional>

namespace rkn::test {

// The largest miss of the constraint, or nothing where it is not a kind measured here, or names geometry
// other than points, lines and circles, or takes its value from a variable.
std::optional<double> miss_of(const sketch::item& constraint);

} // namespace rkn::test
