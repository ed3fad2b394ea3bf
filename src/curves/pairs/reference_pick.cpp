#include "curves/pairs/reference_pick.h"

#include "curves/measure/dependence.h"
#include "curves/pairs/shape_pair.h"
#include "geometry/geometry_copy.h"
#include "geometry/relations/carry.h"
#include "geometry/relations/identity_tests.h"
#include "graph/class_ids.h"
#include "graph/g_node.h"
#include "host/context.h"

namespace rkn {
namespace {

transform without_offsets(transform t) {
    t.offset0 = t.offset1 = 0;
    return t;
}

bool sits_alike(const g_node& a, const g_node& b) {
    if (a.is_resolved() && b.is_resolved()) return same_position_by_ids(a, b);
    return geometries_match_by_kind(a.geometry(), b.geometry());
}

// Where the reference is to stand: where the recorded transform takes it from its base, the place where the
// host has it. An evaluation that goes on from the last one reads each geometry through the step back to
// where that one started; the recorded transform replaces the whole motion, step back and all, or a geometry
// that the host moved would be aimed at its new place moved back by the last solve's motion. Held geometry
// stands where it is, as no motion found here moves it: a move that left it in place, though the host asked
// it to go, must not carry the rest of its group off it.
geometry_copy standing_at(const g_node& node, const transform& recorded) {
    geometry_copy copy(node.geometry());
    if (node.is_fixed_or_frozen()) return copy;
    if (!current_context->snapshot_mode) {
        copy.set_mode_transform(recorded);
        return copy;
    }
    copy.reset_mode_transform();
    copy.apply_transform(recorded, true);
    return copy;
}

} // namespace

void reference_pick::offer(g_node& node, const transform* recorded) {
    if (complete_) return;
    if (!first_) {
        first_ = &node;
        if (recorded && !is_dependent_curve(node)) first_transform_ = without_offsets(*recorded);
        complete_ = rigid_freedoms(node.kind()) == 3;
        return;
    }
    if (sits_alike(*first_, node)) return;
    if (is_point_or_circle(node.kind()) || node.is_line()) {
        second_ = &node;
        if (recorded) second_transform_ = without_offsets(*recorded);
    }
    complete_ = second_ || is_curve(node.kind()) || node.is_set();
}

bool reference_pick::find_transform(transform& motion, bool option) const {
    if (!first_) return false;
    const internal_geometry& first = first_->geometry();
    const geometry_copy first_target = standing_at(*first_, first_transform_);
    if (!second_ || (!is_point_shape(first) && !is_point_shape(second_->geometry())))
        return transform_between_g(motion, first, first_target, nullptr, nullptr, option);
    const geometry_copy second_target = standing_at(*second_, second_transform_);
    return transform_between_g(motion, first, first_target, &second_->geometry(), &second_target, option);
}

} // namespace rkn
