// Where the next direct dragging evaluations move geometry: one record for each listed node, with the motion
// and the new values asked for and the node's value as it was read when the batch was made. The batch stays
// until the next one replaces it, so that one request can drive many evaluations.
#pragma once

#include "foundation/transform.h"

#include <rkn/enums.h>
#include <rkn/handles.h>

#include <memory>
#include <vector>

namespace rkn {

class engine_core;

// The dragging codes of the records: the public ones, and two of the engine's own.
enum class drag_code : unsigned {
    none = 0,
    translation = RKN_DT_TRANSLATION,
    radius = RKN_DT_RADIUS,
    major_radius = RKN_DT_MAJOR_RADIUS,
    minor_radius = RKN_DT_MINOR_RADIUS,
    offset_distance = RKN_DT_OFFSET_DISTANCE,
    motion_and_radius = 7,
    general = 8, // also what every other public code becomes
};

struct drag_snapshot {
    g_node* node = nullptr;
    drag_code code = drag_code::general;
    bool has_motion = false;
    transform motion;
    double matrix[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; // the motion as the host gave it
    // As the record was captured, with the requested values applied; 0 when the capture was refused.
    double value = 0.0;
    double second_value = 0.0;
    bool captured = false;
};

class drag_snapshot_batch {
public:
    unsigned mode = 0;
    bool common_transform = false;
    bool kind5 = false;
    std::vector<drag_snapshot> items;

    // Null, no motion, 0 and code 8 past the end.
    g_node* item(int i) const { return valid(i) ? items[i].node : nullptr; }
    bool item_transform(int i, transform* motion) const;
    double item_value(int i) const { return valid(i) ? items[i].value : 0.0; }
    double item_second_value(int i) const { return valid(i) ? items[i].second_value : 0.0; }
    drag_code item_code(int i) const { return valid(i) ? items[i].code : drag_code::general; }

private:
    bool valid(int i) const { return i >= 0 && i < static_cast<int>(items.size()); }
};

enum class drag_builder { general, coded, radii, common };

// The arguments of the four operations that save drag targets. Any array but the nodes may be null.
struct drag_targets {
    drag_builder builder;
    int n;
    g_node** nodes;
    double (**matrices)[3];
    double (*common_matrix)[3];
    const double* first_values;
    const double* second_values;
    const RKN_dragging_transformation* codes;
    unsigned mode;
    int last;
};

// A node whose geometry kind has no record is left out; the nodes behind it are kept.
std::unique_ptr<drag_snapshot_batch> build_drag_batch(const drag_targets& targets);
// Replaces the core's batch, with the geometry at its saved state while the batch is built.
bool save_drag_targets_into(engine_core& core, const drag_targets& targets);

// The host's matrix as a motion: code 1 keeps only its translation. Null is the identity.
transform drag_matrix_transform(const double (*matrix)[3], drag_code code);

} // namespace rkn
