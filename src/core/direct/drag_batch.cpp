/*
 * Turns the arrays of a drag request into a batch of records that later evaluations read by index.
 * For each node that is kept, the code is chosen first, because it decides both how much of the
 * matrix becomes motion and which requested sizes `capture` applies. Sizes that are not requested
 * are read from the node's geometry at that moment, so the batch is built inside the saved state
 * when the core has snapshots. The finished batch then replaces the one the core held.
 */
#include "core/direct/drag_batch.h"

#include "core/engine_core.h"
#include "core/snapshot/tracking.h"

namespace rkn {
namespace {

// Kinds outside this list get no record at all, so their nodes cannot be found in the batch.
bool has_record_class(const g_node& node) {
    switch (node.kind()) {
    case geometry_kind::point:
    case geometry_kind::line:
    case geometry_kind::circle:
    case geometry_kind::circle_variant:
    case geometry_kind::ellipse:
    case geometry_kind::parametric:
    case geometry_kind::spline:
    case geometry_kind::scalable_set:
    case geometry_kind::set:
    case geometry_kind::ellipse_offset:
    case geometry_kind::curve_offset: return true;
    default: return false;
    }
}

drag_code code_of(const drag_targets& targets, int i, const g_node& node, bool has_matrix) {
    switch (targets.builder) {
    case drag_builder::general: return drag_code::general;
    case drag_builder::coded: {
        const int code = targets.codes ? targets.codes[i] : RKN_DT_GENERAL;
        // The cast relies on `drag_code` taking its values from the public codes. Anything outside
        // the range, and a missing code array, becomes general.
        return code >= RKN_DT_TRANSLATION && code <= RKN_DT_OFFSET_DISTANCE ? static_cast<drag_code>(code)
                                                                            : drag_code::general;
    }
    case drag_builder::radii:
    case drag_builder::common: {
        // A radius within the resolution of 0 does not count as new here, so the circle gets the
        // general code; `capture` still applies the value under that code.
        const bool new_radius = targets.first_values && targets.first_values[i] > res_linear();
        if (!node.is_circle() || !new_radius) return drag_code::general;
        return has_matrix ? drag_code::motion_and_radius : drag_code::radius;
    }
    }
    return drag_code::general;
}

// Nothing at or below minus the resolution keeps the size; a value near 0 makes it 0.
double new_size(const double* value, double present) {
    // For a present radius of 5, a null pointer or a value of -1 keeps 5, a value of 0 gives
    // exactly 0, and a value of 7 gives 7.
    if (!value || *value <= -res_linear()) return present;
    return std::abs(*value) < res_linear() ? 0.0 : *value;
}

// Reads the present value and applies the request to it; what `value` and `second_value` answer.
bool capture(drag_snapshot& record, const double* first, const double* second) {
    g_node& node = *record.node;
    if (!node.owner_partition()) return false;
    return within_owner_of(node, [&](partition&) {
        const internal_geometry& geometry = node.geometry();
        // Translation is not among these codes, so sizes passed along with it are ignored and the
        // present ones are recorded.
        const bool moves = record.code == drag_code::motion_and_radius || record.code == drag_code::general;
        if (geometry.is_circle()) {
            const bool resized = record.code == drag_code::radius || moves;
            record.value = resized ? new_size(first, geometry.circle_radius()) : geometry.circle_radius();
        } else if (geometry.is_ellipse()) {
            const bool major = record.code == drag_code::major_radius || moves;
            const bool minor = record.code == drag_code::minor_radius || moves;
            const double present_major = geometry.ellipse_major_radius();
            const double present_minor = geometry.ellipse_minor_radius();
            // Must come before `value`, which copies it under the minor radius code. For an
            // ellipse of radii 8 and 3 with a minor radius of 5 requested, both fields become 5
            // and the 8 is not recorded.
            record.second_value = minor ? new_size(second, present_minor) : present_minor;
            record.value = record.code == drag_code::minor_radius ? record.second_value
                           : major                                ? new_size(first, present_major)
                                                                  : present_major;
        } else if (geometry.is_offset()) {
            // The request is taken as it is, without the resolution rules of `new_size`, and the
            // offset's present distance is not read.
            record.value = first ? *first : 0.0;
        }
        return true;
    });
}

} // namespace

bool drag_snapshot_batch::item_transform(int i, transform* motion) const {
    // Written before the check, so the caller's motion is reset even when the answer is false.
    if (motion) *motion = {};
    if (!valid(i) || !items[i].has_motion) return false;
    if (motion) *motion = items[i].motion;
    return true;
}

transform drag_matrix_transform(const double (*matrix)[3], drag_code code) {
    // The angle is taken from the first row alone and the shift from the third column. Rows (0, 1,
    // 4) and (-1, 0, 2) give cosine 0, sine 1 and shift (4, 2); under the translation code only
    // the shift remains. The other entries have no effect on the motion.
    const double cosine = matrix ? matrix[0][0] : 1.0, sine = matrix ? matrix[0][1] : 0.0;
    const vec2 shift = matrix ? vec2{matrix[0][2], matrix[1][2]} : vec2{};
    transform motion;
    if (code != drag_code::translation) motion = transform::rotation_about({0, 0}, sine, cosine);
    motion.translate(shift);
    return motion;
}

std::unique_ptr<drag_snapshot_batch> build_drag_batch(const drag_targets& targets) {
    auto batch = std::make_unique<drag_snapshot_batch>();
    batch->mode = targets.mode;
    batch->kind5 = targets.last == 5;
    batch->common_transform = targets.builder == drag_builder::common;
    for (int i = 0; i < targets.n && targets.nodes; ++i) {
        g_node* node = targets.nodes[i];
        // Skipping a node closes the gap in the batch but not in the arrays. With a point, a null
        // and a line, the line becomes item 1, while its matrix, code and values are still read at
        // index 2.
        if (!node || !has_record_class(*node)) continue;
        // The common builder ignores the separate matrices, even when its own matrix is null.
        const double(*matrix)[3] = batch->common_transform ? targets.common_matrix
                                   : targets.matrices      ? targets.matrices[i]
                                                           : nullptr;
        drag_snapshot record;
        record.node = node;
        record.code = code_of(targets, i, *node, matrix != nullptr);
        // With the common builder a null matrix still counts as a motion, namely the identity, so
        // `item_transform` answers true for it.
        record.has_motion = matrix != nullptr || batch->common_transform;
        record.motion = drag_matrix_transform(matrix, record.code);
        if (matrix)
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column) record.matrix[row][column] = matrix[row][column];
        const double* first = targets.first_values ? &targets.first_values[i] : nullptr;
        const double* second = targets.second_values ? &targets.second_values[i] : nullptr;
        // The coded operation passes one value; a minor radius comes in it.
        if (targets.builder == drag_builder::coded && record.code == drag_code::minor_radius) second = first;
        // Needs the code and the node set above. A node without an owner partition is refused but
        // keeps its record, so it still takes up an index.
        record.captured = capture(record, first, second);
        if (!record.captured) record.value = record.second_value = 0.0;
        batch->items.push_back(record);
    }
    return batch;
}

bool save_drag_targets_into(engine_core& core, const drag_targets& targets) {
    // Without snapshots there is no saved state to enter, and the sizes are read from the geometry
    // as it stands.
    if (!core.context.snapshots) {
        core.drag_batch = build_drag_batch(targets);
        return true;
    }
    in_saved_state(core, targets.last, [&](bool) { core.drag_batch = build_drag_batch(targets); });
    return true;
}

} // namespace rkn
