// Which equation each entry of a sub-problem gets, if any.
#pragma once

#include "numeric/assembly/assembly.h"

namespace rkn {

void make_equations(subproblem& sub, assembly_purpose purpose, traversal_mark& refreshed_curves);

} // namespace rkn
