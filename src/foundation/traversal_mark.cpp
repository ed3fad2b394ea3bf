#include "foundation/traversal_mark.h"

#include <cstdio>
#include <cstdlib>

namespace rkn {
namespace {
std::uint64_t held_bits = 0;
}

traversal_mark::traversal_mark() : bit_(~held_bits & (held_bits + 1)) {
    // The code nests walks to a fixed, small depth, so no model can use the mask up.
    if (bit_ == 0) {
        std::fputs("rkn: too many nested graph walks\n", stderr);
        std::abort();
    }
    held_bits |= bit_;
}

traversal_mark::~traversal_mark() { held_bits &= ~bit_; }

} // namespace rkn
