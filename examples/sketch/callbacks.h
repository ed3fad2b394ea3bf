// How the library reads and moves the items of a `model`.
#pragma once

#include <rkn/frustum.h>

namespace sketch {

RKN_frustum_functions callbacks();

} // namespace sketch
