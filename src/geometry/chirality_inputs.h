#pragma once

// A dimension's chirality is derived from its sign codes and requested flips, from its ends and their kinds,
// and from whether a circle at an end is inside out. Each field that the derivation reads or writes is a
// `chirality_field`, and every other change of what it reads moves `chirality_epoch` by hand.

#include "foundation/counted_field.h"

#include <cstdint>

namespace rkn {

// While it stands, deriving the chirality of a constraint again writes only what it holds already, unless
// the derivation measures where the ends lie.
inline std::uint64_t chirality_epoch = 0;

template <class T>
using chirality_field = counted_field<T, chirality_epoch>;

} // namespace rkn
