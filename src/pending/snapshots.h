// Stand-ins for the geometry snapshots of the direct interface. No context has a snapshot list, so no
// geometry has a record.
#pragma once

#include "foundation/transform.h"
#include "geometry/position_mode.h"

#include <optional>
#include <vector>

namespace rkn {

class d_node;
class half_edge;
class internal_geometry;

inline void take_g_snapshot(internal_geometry&) {}
inline void snapshot_destroy(internal_geometry&) {}
inline transform snapshot_transform(const internal_geometry&, record_slot, bool /*use_current*/) {
    return {};
}
// The rigid motion of a group from its snapshots, under one record; nothing when it cannot be worked out.
inline std::optional<transform> compute_snapshot_transform(const std::vector<internal_geometry*>&,
                                                           record_slot) {
    return std::nullopt;
}
inline void snapshot_return_to_base(internal_geometry&) {}
inline void snapshot_replay_curve_motion(internal_geometry&) {}
inline bool snapshot_holds_curve_motion(const internal_geometry&) { return false; }
inline void snapshot_store_pattern_value(internal_geometry&, double) {}
// Whether the extension object accepts any point at this discontinuity of a curve of its own.
inline bool extension_accepts_discontinuity(const internal_geometry&, double /*parameter*/) { return false; }

// The motion of a geometry since its snapshot was taken.
inline std::optional<transform> snapshot_current_motion(const internal_geometry&) { return std::nullopt; }
// Whether the extension object flips this dimension itself.
inline bool extension_defers_flip(const d_node&) { return false; }
// Whether two constraints say the same because one of them leads to a curve of the extension object.
inline bool extension_pair_dependent(const half_edge&, const half_edge&) { return false; }

} // namespace rkn
