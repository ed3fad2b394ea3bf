/*
 * Reports on stderr and aborts once all 64 mark bits are held.
 */
#include "foundation/traversal_mark.h"

#include <cstdio>
#include <cstdlib>

namespace rkn {

void too_many_nested_walks() {
    std::fputs("rkn: too many nested graph walks\n", stderr);
    std::abort();
}

} // namespace rkn
