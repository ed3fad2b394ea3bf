// The records of each kind, made only by the factory of the snapshot list.
#pragma once

#include "core/snapshot/records.h"

#include <cstring>
#include <memory>

namespace rkn {

// The record that keeps a value: points, lines, circles, ellipses, patterns and offsets. Null for another
// kind.
std::unique_ptr<g_snapshot> make_value_record(internal_geometry& geometry);
// A parametric curve's record, which keeps its motions.
std::unique_ptr<g_snapshot> make_parametric_record(internal_geometry& curve, bool full_copy);
std::unique_ptr<g_snapshot> make_spline_record(internal_geometry& spline, bool full_copy);
std::unique_ptr<g_snapshot> make_set_record(internal_geometry& set,
                                            const std::vector<internal_geometry*>& members);
// The record of a copy, which asks its source's record.
std::unique_ptr<g_snapshot> make_reference_record(internal_geometry& copy);
std::unique_ptr<g_snapshot> make_variable_record(vnode_record& variable);

// The record slot that the current position mode writes, as the records see it: the trial record in the
// modes that try things out, the solved one in the others.
inline record_slot snapshot_mode_slot() { return in_trial_mode() ? record_slot::trial : record_slot::solved; }
// The mode in which `which` reads a geometry where it is now.
inline position_mode reading_mode(record_slot which) {
    return which == record_slot::trial ? position_mode::incremental_trial : position_mode::incremental;
}

// Every number of the two alike, bit for bit.
inline bool same_bits(const transform& a, const transform& b) {
    return std::memcmp(&a, &b, sizeof(transform)) == 0;
}

// A transform that collapses everything has no inverse; it is taken back by doing nothing.
inline transform inverted(const transform& t) { return inverse(t).value_or(transform{}); }

// The record that puts a pass back where its step back began. A step back may shrink below the relative
// zero, as that of a set grown a quadrillionfold does, and be undone all the same: only a step back that
// shrinks to nothing has no inverse, and the record then starts from the step back.
inline transform undoing(const transform& step_back) {
    if (const std::optional<transform> back = inverse(step_back)) return *back;
    const double k = 1 / step_back.scale;
    return std::isfinite(k) ? inverse_with_scale(step_back, k) : transform{};
}

// The transform that carries a point and a direction onto another point and direction.
transform carrying(vec2 from_point, vec2 from_direction, vec2 to_point, vec2 to_direction);

} // namespace rkn
