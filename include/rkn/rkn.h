// rkn, a two-dimensional geometric constraint solver. A host includes this header and starts at
// `ZELDimensionSystemKRT`.
#pragma once

#include <rkn/enums.h>
#include <rkn/frustum.h>
#include <rkn/handles.h>
#include <rkn/spline_data.h>
