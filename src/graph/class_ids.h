// Nodes that a chain of constraints makes parallel, concentric, of equal radius or one and the same carry the
// same id, so that a rule can ask by comparing two numbers. Nothing here looks at positions, and an id of
// zero equals nothing. The ids are numbered in class_numbering.h.
#pragma once

#include "graph/constraints/d_type.h"
#include "graph/g_node.h"

namespace rkn {

// One geometry: "in one identity cluster".
inline bool same_cluster(const g_node& a, const g_node& b) {
    return a.cluster_id() > 0 && a.cluster_id() == b.cluster_id();
}
inline bool same_location_id(const g_node& a, const g_node& b) {
    return a.location_id() != 0 && a.location_id() == b.location_id();
}
inline bool same_direction_id(const g_node& a, const g_node& b) {
    return a.direction_id() != 0 && a.direction_id() == b.direction_id();
}
inline bool opposite_direction_id(const g_node& a, const g_node& b) {
    return a.direction_id() != 0 && a.direction_id() == -b.direction_id();
}
inline bool same_or_opposite_direction_id(const g_node& a, const g_node& b) {
    return same_direction_id(a, b) || opposite_direction_id(a, b);
}
inline bool same_equal_radius_id(const g_node& a, const g_node& b) {
    return a.radius_id() != 0 && a.radius_id() == b.radius_id();
}
inline bool same_minor_radius_id(const g_node& a, const g_node& b) {
    return a.minor_radius_id() != 0 && a.minor_radius_id() == b.minor_radius_id();
}
inline bool same_offset_group(const g_node& a, const g_node& b) {
    return a.offset_group_id() != 0 && a.offset_group_id() == b.offset_group_id();
}

// Whether the ids already say what a concentric, parallel or perpendicular constraint would.
bool related_by_direction_ids(const g_node& a, const g_node& b, d_type type);
// In one identity cluster, or offsets of one curve.
bool related_as_offset_family(const g_node& a, const g_node& b);
// Whether the ids already say that the relation holds the two together. A cluster walk asks it of every
// constraint that it passes, so it is written out here.
inline bool related_by_ids(const g_node& a, const g_node& b, cluster_relation relation) {
    switch (relation) {
    case cluster_relation::concentric:
    case cluster_relation::rigid_centres: return same_location_id(a, b);
    case cluster_relation::identical: return same_cluster(a, b);
    case cluster_relation::parallel_lines: return same_offset_group(a, b) || same_minor_radius_id(a, b);
    case cluster_relation::offset_family: return related_as_offset_family(a, b);
    default: return false;
    }
}
// Concentric points and circles, or parallel lines.
bool same_position_by_ids(const g_node& a, const g_node& b);
// Concentric points and circles, identical lines and ellipses, or one and the same curve or set.
bool same_geometry_by_ids(const g_node& a, const g_node& b);

// The id that a concentric, parallel, identical or equal-radius constraint keeps; 0 for other types. A
// numbering asks it of every node that it reaches, with the type fixed for the whole walk, so it is written
// out here.
inline int class_id_for_d_type(const g_node& node, d_type type) {
    switch (type) {
    case d_type::concentric: return node.location_id();
    case d_type::parallel: return node.direction_id();
    case d_type::identical: return node.cluster_id();
    case d_type::equal_radius:
    case d_type::equal_major_radius: return node.radius_id();
    case d_type::equal_minor_radius: return node.minor_radius_id();
    default: return 0;
    }
}

inline void set_class_id_for_d_type(g_node& node, d_type type, int id) {
    switch (type) {
    case d_type::concentric: return node.set_location_id(id);
    case d_type::parallel: return node.set_direction_id(id);
    case d_type::identical: return node.set_cluster_id(id);
    case d_type::equal_radius:
    case d_type::equal_major_radius: return node.set_radius_id(id);
    case d_type::equal_minor_radius: return node.set_minor_radius_id(id);
    default: return;
    }
}

// The location id of a point or circle, the direction id of a line; 0 for curves.
int kind_class_id(const g_node& node);

// Each gives the node's whole class a new id. A node in no class takes it alone.
void renumber_direction_class(g_node& node, int new_id);
void renumber_location_class(g_node& node, int new_id);
void renumber_radius_class(g_node& node, int new_id);

// The end b of a constraint unless it is in the cluster of `node`; then the end a.
g_node& end_outside_cluster(const d_node& constraint, const g_node& node);

} // namespace rkn
