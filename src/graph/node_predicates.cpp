/*
 * Answers yes-or-no, counting and lookup questions about graph nodes from their status, kind,
 * parent set and attached edges. A few short helpers at the top carry the quantifiers and the
 * group logic, and the public functions mostly combine these with one another. Held state is
 * worked out by climbing parent sets, and constraint questions by walking a node's edges or
 * reading its tally. Some answers also rest on the counts of the current partition scope: without
 * counts, no node is reported as tied to a profile, so the free and resolved tests built on that
 * shift with the scope.
 */
#include "graph/node_predicates.h"

#include "curves/measure/dependence.h"
#include "geometry/internal_geometry.h"
#include "graph/constraints/d_node.h"
#include "graph/edge_walk.h"
#include "graph/enquiries.h"
#include "graph/queries/collections.h"
#include "graph/unknowns/r_node.h"
#include "partition/counts.h"
#include "resolution/profile/profile_node.h"

#include <algorithm>

namespace rkn {
namespace {

using node_group = std::initializer_list<const g_node*>;

template <class Test>
bool all_nodes(node_group nodes, Test test) {
    return std::all_of(nodes.begin(), nodes.end(), [&](const g_node* node) { return test(*node); });
}

// False for an empty range, so the callers that negate it answer true for a node without such
// edges.
template <class Test>
bool any_constraint(edge_range edges, Test test) {
    return std::any_of(edges.begin(), edges.end(), [&](half_edge& edge) { return test(edge.constraint()); });
}

bool not_all_held(node_group nodes) {
    return all_nodes(nodes, [](const g_node& n) { return n.is_fixed_geometry(); }) ||
           !all_nodes(nodes, [](const g_node& n) { return n.is_fixed_or_frozen(); });
}

// The list must not be empty, as the first node is read unconditionally. A shared set decides
// before the nodes' own levels do: free members of one set give `one_set`, and a single frozen
// member turns that into `frozen`. Without a shared set, one free node makes the group `free`, and
// `fixed` needs every node fixed, so fixed with frozen gives `frozen`. With `rigid_sets_only`, two
// members of a scalable set have no holding set here and are judged by their levels alone.
fixity group_fixity(node_group nodes, bool rigid_sets_only) {
    const auto set_holding = [&](const g_node& n) {
        return rigid_sets_only ? rigid_parent_set(n) : n.parent_set();
    };
    const g_node* set = set_holding(**nodes.begin());
    if (set && all_nodes(nodes, [&](const g_node& n) { return set_holding(n) == set; }))
        return all_nodes(nodes, [](const g_node& n) { return !n.is_frozen_geometry(); }) ? fixity::one_set
                                                                                         : fixity::frozen;
    if (!all_nodes(nodes, [](const g_node& n) { return n.fixed_level() != fixed_state::free; }))
        return fixity::free;
    return all_nodes(nodes, [](const g_node& n) { return n.fixed_level() == fixed_state::fixed; })
               ? fixity::fixed
               : fixity::frozen;
}

// The two ranges leave gaps: `non_algebraic`, the two constraint-only `between_` statuses and
// `unknown` are not open, and neither is anything from `resolved` on.
bool is_open(node_status s) { return status_is_unresolved(s) || status_is_failed(s); }

bool is_free_outside_sets(const g_node& node) {
    return !node.is_held_geometry() && !node.is(node_status::not_resolvable) && !node.parent_set();
}

bool is_simple_kind(const g_node& node) {
    return node.is_point() || node.is_line() || is_pattern(node.kind()) ||
           node.is(geometry_kind::scalar_unknown) || node.is(geometry_kind::vector_unknown) ||
           node.is(geometry_kind::internal);
}

// The node itself is tried before its proxies, and the proxies in their stored order, so the first
// match wins. Null when none passes.
template <class Test>
g_node* node_or_sub_node(g_node& node, Test test) {
    if (test(node)) return &node;
    for (g_node* proxy : node.sub_nodes())
        if (test(*proxy)) return proxy;
    return nullptr;
}

} // namespace

// No counts means no profiles here, which lets the profile tests below stop before they walk any
// edges.
bool partition_has_profiles() {
    const partition_counts* counts = partition_scope::counts_or_null();
    return counts && counts->profiles > 0;
}

bool is_held_fixed(const g_node& node) {
    if (node.is_fixed_or_frozen()) return true;
    const partition_counts* counts = partition_scope::counts_or_null();
    // The counts only save a scan: members are skipped when the partition is known to hold no
    // spline. Missing counts prove nothing, so the list is scanned then.
    if (node.member_list() && (!counts || counts->splines > 0))
        for (const g_node& member : *node.member_list())
            if (member.is(geometry_kind::spline) && member.is_frozen_geometry()) return true;
    // Climbs through nested sets until a node has no parent. This is also how a member learns of a
    // frozen spline beside it, since the list scanned above belongs to the set and not to the
    // member.
    return node.parent_set() && is_held_fixed(*node.parent_set());
}

bool has_free_move(const g_node& node) { return node.is_moved() && !node.move().anchor; }
bool is_held_fixed_or_moved(const g_node& node) { return is_held_fixed(node) || has_free_move(node); }

bool must_not_move(g_node& node) {
    const auto stays = [](const g_node* n) { return transform_bias_of_g(*n).code == bias_code::dont_change; };
    if (node.is_fixed_or_frozen() || stays(&node)) return true;
    node_stack drivers;
    mark_dependence_neighbours(node, drivers, false);
    // The test for empty is needed because `all_of` is true of an empty range: a node that depends
    // on nothing would otherwise be told to stay.
    return !drivers.empty() && std::all_of(drivers.begin(), drivers.end(), stays);
}

bool not_both_held(const g_node& a, const g_node& b) { return not_all_held({&a, &b}); }
bool not_all_held(const g_node& a, const g_node& b, const g_node& c) { return not_all_held({&a, &b, &c}); }

fixity two_node_fixity(const g_node& a, const g_node& b, bool rigid_sets_only) {
    return group_fixity({&a, &b}, rigid_sets_only);
}

fixity three_node_fixity(const g_node& a, const g_node& b, const g_node& c, bool rigid_sets_only) {
    return group_fixity({&a, &b, &c}, rigid_sets_only);
}

fixity four_node_fixity(const g_node& a, const g_node& b, const g_node& c, const g_node& d,
                        bool rigid_sets_only) {
    return group_fixity({&a, &b, &c, &d}, rigid_sets_only);
}

bool is_free_simple_node(const g_node& node) { return is_free_outside_sets(node) && is_simple_kind(node); }

bool is_free_movable_node(const g_node& node) {
    if (!is_free_outside_sets(node) || involves_profile_constraint(node)) return false;
    return is_simple_kind(node) || node.is(geometry_kind::circle) || is_ellipse_or_its_offset(node.kind()) ||
           node.is(geometry_kind::scalable_set) || node.is(geometry_kind::structure);
}

// The kind comes first: the ring of terms lies on a line of its own, which a circle with a radius would
// otherwise be read on.
bool is_plain_fixed_line(const g_node& node) {
    if (!node.is_line() || !node.is_fixed_geometry() || node.parent_set()) return false;
    const bool no_terms = !node.may_have_radius_edges_or_terms() || node.terms.empty();
    return no_terms &&
           !any_constraint(node.attached_edges(), [](const d_node& c) { return c.is_dependence(); });
}

bool is_known_node(const g_node& node) {
    return node.is(node_status::not_changed) || status_is_defined(node.status()) || node.is_fixed_geometry();
}

// Leaves out nodes that are non-algebraic, not consistent, not changed or unknown, unless they are
// fixed geometry.
bool is_solvable_node_kind(const g_node& node) {
    return node.is_fixed_geometry() || status_is_unresolved(node.status()) ||
           status_is_resolved_or_defined(node.status());
}

bool status_open_unless_held(const g_node& node) { return !is_held_fixed(node) && is_open(node.status()); }

// A tie to a profile rules out only a resolved node; an open one passes with or without it.
bool resolved_free_or_open(const g_node& node) {
    if (is_held_fixed(node)) return false;
    return node.is_resolved() ? !involves_profile_constraint(node) : is_open(node.status());
}

bool public_statuses_all_unknown(const g_node& node) {
    const auto& words = node.public_status;
    return words.current == G_UNKNOWN && words.previous == G_UNKNOWN && words.saved == G_UNKNOWN;
}

// The order differs from that of `node_status`: over defined ranks below non-algebraic here and
// above it there, so the two cannot stand in for each other. The four inconsistent statuses tie at
// 4, and well and under defined tie at 6.
int rank_public_status(g_node_status status) {
    switch (status) {
    case G_FIXED: return 0;
    case G_FROZEN: return 1;
    case G_OVER_DEFINED: return 2;
    case G_NON_ALGEBRAIC: return 3;
    case G_NOT_CONSISTENT:
    case G_NOT_CONSISTENT_DIMENSIONS:
    case G_NOT_CONSISTENT_OTHER:
    case G_NOT_CONSISTENT_UNKNOWN: return 4;
    case G_NOT_CHANGED: return 5;
    case G_WELL_DEFINED:
    case G_UNDER_DEFINED: return 6;
    default: return 7;
    }
}

// A range over the declared order of `internal_node_kind`: a kind inserted between these two ends
// is counted as well. The range in `placed_with_others` works the same way.
bool placed_with_component(const g_node& node) {
    const internal_node_kind family = node.resolving_kind();
    return family >= internal_node_kind::scale_wrap && family <= internal_node_kind::subproblem;
}

bool placed_with_others(const g_node& node) {
    const internal_node_kind family = node.resolving_kind();
    return placed_with_component(node) ||
           (family >= internal_node_kind::rigid_cluster && family <= internal_node_kind::step_chain);
}

bool shape_has_centre(const g_node& node) {
    return is_point_or_circle(node.kind()) || node.is_ellipse() || node.is(geometry_kind::circular_pattern);
}

bool shape_has_direction(const g_node& node, bool independent_only) {
    return is_oriented(node.kind()) && !(independent_only && is_dependent_curve(node));
}

bool is_simple_geometry(const g_node& node) {
    return is_point_or_circle(node.kind()) || node.is_line() || node.is(geometry_kind::scalar_unknown);
}

bool is_extent_kind(const g_node& node) { return node.is_line() || node.is_circle() || is_curve_node(node); }

// The second return turns a bool into 1 or 0, so a circle, scalable set or pattern gives 1 and any
// remaining kind 0.
int shape_radius_class(const g_node& node) {
    if (node.is_ellipse()) return 2;
    return node.is(geometry_kind::circle) || node.is(geometry_kind::scalable_set) || is_pattern(node.kind());
}

bool is_point_like(const g_node& node) {
    return node.is_point() || (node.is_circle() && (open_freedoms(node) != 3 || node.is_held_geometry()));
}

// Follows proxies of proxies, but only through parametric curves and splines; a proxy of another
// kind ends its branch with false.
bool depends_on_curve(const g_node& node) {
    if (!node.is_parametric_or_spline()) return false;
    return is_dependent_curve(node) ||
           std::any_of(node.sub_nodes().begin(), node.sub_nodes().end(),
                       [](const g_node* proxy) { return depends_on_curve(*proxy); });
}

// The ratio test holds whichever radius is the larger. Radii 10 and 9.5 pass, as 10 > 8.55 and
// 10.56 > 10; radii 10 and 8 fail, as 8.89 < 10. That second ellipse still counts once the model
// size exceeds 2000, because 0.004 of it is then more than the smaller radius of 8.
bool ellipse_near_circle(const g_node& ellipse, double model_size) {
    constexpr double roundness = 0.9, visible_fraction = 0.004;
    const double a = ellipse.geometry().ellipse_major_radius(), b = ellipse.geometry().ellipse_minor_radius();
    return (a > roundness * b && b / roundness > a) || visible_fraction * model_size > std::min(a, b);
}

// For the two narrower groups, a curve belongs to exactly one of them, by its extension flag.
// Parameter-like nodes belong to every group and are accepted before their geometry is asked for.
bool in_refresh_group(const g_node& node, refresh_group group) {
    return node.is_parameter_like() || group == refresh_group::all ||
           node.geometry().is_extension_only() == (group == refresh_group::extension_only);
}

// Dependence is judged on the node itself, but the group on its original.
bool dependent_curve_mode_test(const g_node& node, refresh_group group) {
    return is_dependent_curve(node) && in_refresh_group(node.original_node(), group);
}

bool circle_radius_open(const g_node& node) {
    return node.is_circle() && node.freedom_count == 3 && radius_freedom_count(node) == 0;
}

// The bool adds one at most, however many equal radii are attached. `open_freedoms` leaves that
// one out: a circle of 3 freedoms with just an equal radius still has 3 open there, yet
// `circle_radius_open` is false for it.
int radius_freedom_count(const g_node& node) {
    return node.removed_freedoms() + has_attached_constraint_of_type(node, d_type::equal_radius);
}

int open_freedoms(const g_node& node) { return node.freedom_count - node.removed_freedoms(); }

int open_freedoms_against(const g_node& node, bool now) {
    int open = node.freedom_count;
    for (half_edge& edge : node.radius_edges.attached()) open -= edge.constraint<r_node>().is_known(now);
    return open;
}

int constrained_freedoms(const g_node& node) {
    return node.removed_freedoms() + node.incident.live_freedoms_removed();
}

bool has_only_retired_edges(const g_node& node) {
    return !any_constraint(node.attached_edges(), [](const d_node& c) { return !c.retired; });
}

bool is_isolated(const g_node& node) {
    return has_only_retired_edges(node) && node.radius_edges.attached().empty();
}

bool is_isolated_node(g_node& node) {
    return node.incident.empty() && node.dependants.constraints.empty() && !node.dependants.set &&
           node.terms.empty() && get_e_of_g(node).empty() && get_g_of_g(node).empty();
}

bool has_attached_constraint_of_type(const g_node& node, d_type type) {
    // A tallied zero is a full answer and ends the question; the edges are walked only for a type
    // that has no tally.
    if (const std::optional<int> tallied = node.incident.tally().of(type)) return *tallied > 0;
    return any_constraint(node.attached_edges(), [&](const d_node& c) { return c.is(type); });
}

bool has_curve_length_constraint(const g_node& node) {
    return !node.is_point() && has_attached_constraint_of_type(node, d_type::curve_length);
}

bool has_spline_condition_constraint(const g_node& node) {
    return !node.is_point() && node.incident.tally().spline_conditions > 0;
}

// A node without attached constraints passes too, since nothing there is of another type.
bool only_concentric_incident(const g_node& node, bool or_single) {
    return (or_single && node.incident.attached_count() == 1) ||
           !any_constraint(node.attached_edges(), [](const d_node& c) { return !c.is(d_type::concentric); });
}

d_node* coincident_d_between(const g_node& node, const g_node& other) {
    for (half_edge& edge : node.all_edges())
        if (&edge.far_node() == &other && edge.holder().is(d_type::coincident) && !edge.both_detached())
            return &edge.constraint();
    return nullptr;
}

bool is_relation_d_type(d_type type) {
    return type == d_type::concentric || (type >= d_type::parallel && type <= d_type::tangent) ||
           type == d_type::equal_radius || type == d_type::equal_major_radius ||
           type == d_type::equal_minor_radius;
}

r_node* first_radius_record_of_type(const g_node& node, d_type type) {
    for (half_edge& edge : node.radius_edges.attached())
        if (edge.holder().is(type) && edge.holder().walk_through()) return &edge.constraint<r_node>();
    return nullptr;
}

// Ties are looked for on `all_edges` without a test for detachment, unlike in
// `coincident_d_between`. Offsets are searched recursively, so a tie on an offset of an offset
// counts.
bool involves_profile_constraint(const g_node& node) {
    if (!partition_has_profiles() || node.is(geometry_kind::profile)) return false;
    return any_constraint(node.all_edges(), [](const d_node& c) { return c.is(d_type::profile_tie); }) ||
           std::any_of(node.offsets().begin(), node.offsets().end(),
                       [](const g_node* o) { return involves_profile_constraint(*o); });
}

bool has_idle_profile_companion(const g_node& node) {
    if (!partition_has_profiles()) return false;
    for (half_edge& edge : node.attached_edges())
        if (const auto* profile = node_cast<profile_node>(edge.far_node()); profile && !profile->resolving)
            return true;
    return false;
}

g_node* rigid_parent_set(const g_node& node) { return in_scalable_set(node) ? nullptr : node.parent_set(); }

bool in_scalable_set(const g_node& node) {
    return node.parent_set() && node.parent_set()->is(geometry_kind::scalable_set);
}

g_node* set_giving_radius(const g_node& member) {
    g_node* own = member.home_set();
    return own ? own : member.original_node().home_set();
}

g_node* node_in_set(g_node& node) {
    return node_or_sub_node(node, [](const g_node& n) { return n.parent_set() != nullptr; });
}

g_node* node_or_sub_node_in_set(g_node& node, const g_node& set) {
    return node_or_sub_node(node, [&](const g_node& n) { return n.parent_set() == &set; });
}

// With a null `set`, membership of any set counts as held elsewhere. The start node is tested
// before the walk and may itself be a member of `set`.
g_node* bundle_node_outside_set(g_node& node, const g_node* set) {
    const auto held_elsewhere = [&](const g_node& n) {
        return n.is_fixed_geometry() || (n.parent_set() && n.parent_set() != set);
    };
    if (held_elsewhere(node)) return &node;
    node_set entered;
    entered.set(node);
    for (edge_walk walk(node.attached_edges()); half_edge* edge = walk.next();) {
        g_node& other = edge->far_node();
        // Marking comes last on purpose. A node met first over an edge outside the bundle must
        // stay unmarked, or it would be passed over when a bundle edge reaches it later. The mark
        // also stops the walk from going round a loop.
        if (!edge->constraint().bundle || (set && other.parent_set() == set) || !entered.set(other)) continue;
        if (held_elsewhere(other)) return &other;
        walk.descend(other.attached_edges());
    }
    return nullptr;
}

// The lower code goes first. Within one code, values closer than the linear resolution tie, and
// the direction depends on the code: with `change`, 5 against 2 gives 1, while with any other code
// that has a value it gives -1.
int compare_bias(transform_bias a, transform_bias b) {
    if (a.code != b.code) return a.code < b.code ? 1 : -1;
    if (a.code == bias_code::none || std::abs(a.value - b.value) <= res_linear()) return 0;
    return (a.value > b.value) == (a.code == bias_code::change) ? 1 : -1;
}

} // namespace rkn
