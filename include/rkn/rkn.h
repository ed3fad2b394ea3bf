// rkn, a two-dimensional geometric constraint solver. A host includes this header and starts at
// `ZELDimensionSystemKRT`.
#pragma once

#include <rkn/callback_base.h>
#include <rkn/enums.h>
#include <rkn/facade.h>
#include <rkn/frustum.h>
#include <rkn/handles.h>
#include <rkn/solver_bridge.h>
#include <rkn/spline_data.h>
