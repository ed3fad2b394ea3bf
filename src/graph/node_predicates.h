// Small questions about a node, or a few of them, asked the same way everywhere. None changes anything.
#pragma once

#include "graph/constraints/d_type.h"
#include "graph/g_node.h"

namespace rkn {

// ---- Being held

// Fixed or frozen, or a set with a frozen spline, or a member of such a set.
bool is_held_fixed(const g_node& node);
// Dragged directly, without an anchor.
bool has_free_move(const g_node& node);
bool is_held_fixed_or_moved(const g_node& node);
// Held, or the host prefers it, or everything it depends on, to stay.
bool must_not_move(g_node& node);
// False when all are held and some only frozen or held by a set. True when all are plainly fixed.
bool not_both_held(const g_node& a, const g_node& b);
bool not_all_held(const g_node& a, const g_node& b, const g_node& c);

// How firmly a group of nodes stands. Below `frozen`, nothing can change how they lie to each other.
enum class fixity { one_set, fixed, frozen, free };
// With `rigid_sets_only`, a scalable set does not hold its members together.
fixity two_node_fixity(const g_node& a, const g_node& b, bool rigid_sets_only = false);
fixity three_node_fixity(const g_node& a, const g_node& b, const g_node& c, bool rigid_sets_only = false);
fixity four_node_fixity(const g_node& a, const g_node& b, const g_node& c, const g_node& d,
                        bool rigid_sets_only = false);

// Free, resolvable and in no set; and a point, line, pattern or unknown.
bool is_free_simple_node(const g_node& node);
// Free, resolvable, in no set or profile; and of a kind that can be scaled.
bool is_free_movable_node(const g_node& node);
// A fixed line outside sets that no equation and no dependence names.
bool is_plain_fixed_line(const g_node& node);

// ---- Status

inline bool is_defined_or_held(const g_node& node) {
    return status_is_defined(node.status()) || is_held_fixed(node);
}
// Its position is final for this pass.
bool is_known_node(const g_node& node);
// Fixed, or given a status by the analysis of its partition: a check can measure it in the solutions.
bool is_solvable_node_kind(const g_node& node);
// "Open" is unresolved or failed.
bool status_open_unless_held(const g_node& node);
bool resolved_free_or_open(const g_node& node);
bool public_statuses_all_unknown(const g_node& node);
// Of two public statuses the one of lower rank is the worse.
int rank_public_status(g_node_status status);
// Placed with others by a wrapper, a derived node or a sub-problem.
bool placed_with_component(const g_node& node);
// The same, or by a rigid cluster, a mirror node or a step chain.
bool placed_with_others(const g_node& node);

// ---- Kind and shape

bool shape_has_centre(const g_node& node);
// With `independent_only`, false for a curve that depends on other geometry.
bool shape_has_direction(const g_node& node, bool independent_only = false);
inline bool is_curve_node(const g_node& node) { return is_curve(node.kind()); }
// A point, line, circle or ellipse.
inline bool shape_is_basic(const g_node& node) { return node.kind() < geometry_kind::parametric; }
// A point, line, circle or scalar.
bool is_simple_geometry(const g_node& node);
// A line, circle or curve.
bool is_extent_kind(const g_node& node);
// How many of the freedoms are sizes.
int shape_radius_class(const g_node& node);
// A point, or a circle whose radius is no open freedom.
bool is_point_like(const g_node& node);
// A dependent curve, or a curve with such a proxy.
bool depends_on_curve(const g_node& node);
bool ellipse_near_circle(const g_node& ellipse, double model_size);

// Which curves a pass reads again from the host.
enum class refresh_group { all, extension_only, host };
bool in_refresh_group(const g_node& node, refresh_group group);
// A dependent curve in that group.
bool dependent_curve_mode_test(const g_node& node, refresh_group group);

// ---- Freedoms

// A circle with neither a radius dimension nor an equal radius: "a free-radius circle".
bool circle_radius_open(const g_node& node);
// The freedoms that radius dimensions take, and one more for an equal radius.
int radius_freedom_count(const g_node& node);
// The freedoms less those that radius dimensions take.
int open_freedoms(const g_node& node);
// The same, counting only the radii whose value is known; see `r_node::is_known`.
int open_freedoms_against(const g_node& node, bool now);
// The freedoms that the radius dimensions and the attached, not retired, constraints remove.
int constrained_freedoms(const g_node& node);

// ---- Constraints at a node

// Also true without any attached constraint.
bool has_only_retired_edges(const g_node& node);
// The same, and no radius dimension either.
bool is_isolated(const g_node& node);
// Nothing at all refers to the node.
bool is_isolated_node(g_node& node);
bool has_attached_constraint_of_type(const g_node& node, d_type type);
// Both are false for a point.
bool has_curve_length_constraint(const g_node& node);
bool has_spline_condition_constraint(const g_node& node);
// With `or_single`, any one constraint alone passes too.
bool only_concentric_incident(const g_node& node, bool or_single = false);
// The coincidence between exactly these nodes that is attached at either end.
d_node* coincident_d_between(const g_node& node, const g_node& other);
// Concentric, parallel, perpendicular, coincident, tangent, or an equal radius of any sort.
bool is_relation_d_type(d_type type);
// The first internal radius node of the type.
r_node* first_radius_record_of_type(const g_node& node, d_type type);
// The node, or an offset of it, is in the chain of a profile.
bool involves_profile_constraint(const g_node& node);
// Whether the partition being resolved holds any profile.
bool partition_has_profiles();
// A profile that the node is in has still to be resolved.
bool has_idle_profile_companion(const g_node& node);

// ---- Sets

// The parent set, unless it is scalable.
g_node* rigid_parent_set(const g_node& node);
bool in_scalable_set(const g_node& node);
inline bool in_plain_set(const g_node& node) { return rigid_parent_set(node) != nullptr; }
// The node, or else its first proxy, that is in any set, or in the given one.
g_node* node_in_set(g_node& node);
g_node* node_or_sub_node_in_set(g_node& node, const g_node& set);
// The first node of the bundle that is fixed or in another set; members of `set` are not passed through.
g_node* bundle_node_outside_set(g_node& node, const g_node* set);
// A set keeps the radii of its circles, or scales them with all its other lengths: a member's radius is its
// set's to give, as a dimension of its own would give it. A member solved outside its set still has it, and
// so has the copy that stands for it elsewhere: the set is the member's own, or that of its original.
g_node* set_giving_radius(const g_node& member);
inline bool radius_given_by_a_set(const g_node& member) { return set_giving_radius(member) != nullptr; }

// ---- Bias

// The stored bias; the host's own answer while a dump is being written.
transform_bias transform_bias_of_g(const g_node& node);
// 1 when a is to be moved before b, -1 when after, 0 when it is all the same.
int compare_bias(transform_bias a, transform_bias b);

} // namespace rkn
