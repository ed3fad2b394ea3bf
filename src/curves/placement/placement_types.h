// The vocabulary of geometric placement.
//
// Placement works in pairs of operations. An analysis records which solution of a construction a geometry
// is in now; a re-placement, run after the known geometry has moved or a value has changed, builds that
// solution again. Every half-edge handed to either lies at the node being placed.
#pragma once

#include "curves/pairs/pair_problem.h"

namespace rkn {

class d_node;
class g_node;
class half_edge;

// What a constraint is to the geometry at one of its ends.
enum class edge_role {
    distance = 0, // also coincidence, tangency and normal
    angle = 1,    // also parallel and perpendicular
    symmetry_member = 2,
    symmetry_axis = 3,
    concentric = 4,
    pattern_member = 5,
    pattern_geometry = 6,
    minimising_distance = 7,
    other = 8,
};

enum class placement_mode {
    none = 0,
    position = 1,
    position_and_radius = 2, // a circle whose radius is sought too
};

struct replace_options {
    bool follow_motion = false;  // first move along with the known geometry
    bool translate_only = false; // the geometry may not turn; this also rules out following
};

// A mirrored or patterned image of a configuration: a geometry derived through symmetry or pattern steps
// is analysed and placed against the images of the geometry at its edges.
class configuration_image {
public:
    // Move a copy of the geometry at the far end of `edge` to its image, and adjust the constraint's value.
    virtual void image_of_far_geometry(const half_edge& edge, internal_geometry& copy) = 0;
    virtual void image_of_far_geometry_and_value(const half_edge& edge, internal_geometry& copy,
                                                 double& value) = 0;
    // The same for a copy of the geometry at the edge's own end.
    virtual void image_of_near_geometry(const half_edge& edge, internal_geometry& copy) = 0;
    // Takes over the radius of an equal-radius partner.
    virtual void image_of_radius(g_node& partner) = 0;

protected:
    ~configuration_image() = default;
};

} // namespace rkn
