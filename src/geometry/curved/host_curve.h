// A curve's questions to its host, in the engine's terms.
#pragma once

#include "geometry/internal_geometry.h"
#include "host/routed_calls.h"

namespace rkn {

inline curve_outputs outputs_into(curve_frame& frame, frame_parts wanted) {
    return {wanted.point ? &frame.point : nullptr, wanted.first ? &frame.first : nullptr,
            wanted.second ? &frame.second : nullptr};
}

inline bool any_of(frame_parts parts) { return parts.point || parts.first || parts.second; }

// A periodic curve's range starts at 0.
curve_range host_curve_range(const internal_geometry& curve);
double host_curve_period(const internal_geometry& curve);

} // namespace rkn
