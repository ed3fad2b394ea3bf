#include "graph/analysis/definedness.h"

#include "geometry/basic_geometry.h"
#include "geometry/relations/identity_tests.h"
#include "geometry/relations/symmetry_tests.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/measure.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/g_node_update.h"
#include "graph/graph_revision.h"
#include "graph/incident_queries.h"
#include "graph/node_predicates.h"
#include "graph/queries/collections.h"
#include "graph/queries/configuration_tests.h"
#include "graph/queries/relation_queries.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/v_node.h"
#include "graph/walks/marking_walks.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <optional>

namespace rkn {
namespace {

using constraint_bases = stack<d_node_base*>;

bool is_well_defined(const g_node* node) { return node && node->is(node_status::well_defined); }

// The constraint between two nodes that `base` is, or null for a radius node or an equation: told by its
// family, as the count asks it of those, without a call to its kind.
d_node* as_constraint(d_node_base& base) {
    assert(base.is_d_node() == (base.as_d_node() != nullptr));
    return base.is_d_node() ? static_cast<d_node*>(&base) : nullptr;
}

bool is_one_with(const g_node& a, const g_node& b) { return &a == &b || same_cluster(a, b); }

// The end of the constraint that is the node, one of its bundle, or a proxy of either; and the other end.
inline g_node& own_end(const d_node& c, const g_node& node) {
    return is_one_with(c.second().original_node(), node.original_node()) ? c.second() : c.first();
}
inline g_node& far_end(const d_node& c, const g_node& node) { return *c.other_end(own_end(c, node)); }

bool part_is_defined(const g_node& node, int part) {
    return status_is_resolved_or_defined(node.status()) && (node.under_defined.current & part) == 0;
}

// Two well defined points on the circle put its centre on their bisector, which then has to cross the line.
bool circle_points_fix_centre(const g_node& line, g_node& circle) {
    small_vector<const g_node*, 2> points;
    for (const g_node* point : neighbours(circle, d_type::coincident))
        if (points.size() < 2 && point->is_point() && is_well_defined(point)) points.push_back(point);
    return points.size() == 2 &&
           !is_mirror_image(points[0]->geometry(), points[1]->geometry(), line.geometry());
}

bool centre_is_found_on_line(g_node& circle, g_node& centre) {
    for (const g_node* line : neighbours(centre, d_type::coincident))
        if (line->is_line() && is_well_defined(line) && circle_points_fix_centre(*line, circle)) return true;
    return false;
}

// The variable that the value is tied to. While no variable lives, none is, and the line of the tie is not
// read.
const v_node* tied_variable(const d_node_base& constraint) {
    if (v_node::live_count() == 0) {
        assert(!constraint.variable());
        return nullptr;
    }
    return constraint.variable();
}

// While no constraint shares an unknown, none is a shared distance or a derivative link (each of those kinds
// is counted by `unknown_owned_count`), and neither is asked of the constraint's kind.
bool value_is_defined(d_node& dimension) {
    if (unknown_owned_count::live() != 0) {
        if (is_shared_distance(dimension)) return shared_value_defined(dimension);
        if (dimension.derivative_link()) return false;
    }
    assert(!is_shared_distance(dimension) && !dimension.derivative_link());
    const v_node* variable = tied_variable(dimension);
    return !variable || is_well_defined(variable);
}

int defined_parameters(const d_node& edge) {
    int count = 0;
    for (p_node* parameter : p_nodes_of(edge))
        count += parameter && parameter->is(node_status::well_defined) && !p_node_at_corner(*parameter);
    return count;
}

// The freedoms of `node` that the constraint removes, given the statuses around it.
int removed_freedoms_by(g_node& node, d_node_base& constraint) {
    if (constraint.is_r_node()) {
        const v_node* variable = tied_variable(constraint);
        return !variable || is_well_defined(variable);
    }
    if (constraint.is_e_node()) return variable_bound_defined(node, *constraint.as_e_node());
    d_node& c = *as_constraint(constraint);
    g_node& other = end_outside_cluster(c, node);
    const auto when = [&](bool defined) { return defined ? c.freedoms_removed : 0; };
    if (c.is_dimension()) return when(is_well_defined(&other) && value_is_defined(c));

    switch (c.type()) {
    case d_type::parallel:
    case d_type::perpendicular: return when(part_is_defined(other, free_to_turn));
    case d_type::equal_radius: return when(part_is_defined(other, free_to_resize));
    case d_type::symmetry_member:
    case d_type::midpoint_end: {
        const g_node* image =
            is_one_with(*c.structure_member_1(), node) ? c.structure_member_2() : c.structure_member_1();
        return when(is_well_defined(image) && is_well_defined(c.structure_axis()));
    }
    case d_type::symmetry_axis:
    case d_type::midpoint_centre:
        return when(is_well_defined(c.structure_member_1()) && is_well_defined(c.structure_member_2()));
    case d_type::curve_parameter: return is_well_defined(&other) ? defined_parameters(c) : 0;
    case d_type::dependence:
    case d_type::simple_dependence: return is_well_defined(&other) ? node.freedom_count : 0;
    case d_type::concentric:
        if (node.is_circle() && other.is_point() && !is_well_defined(&other))
            return centre_is_found_on_line(node, other);
        [[fallthrough]];
    default: return when(is_well_defined(&other));
    }
}

// The line has a tangency and a distance from the circle's centre, which say the same.
bool line_rotates_about_centre(const g_node& line, const constraint_bases& constraints) {
    if (constraints.size() != 2 || !constraints[0]->is_d_node() || !constraints[1]->is_d_node()) return false;
    const d_node& a = *constraints[0]->as_d_node();
    const d_node& b = *constraints[1]->as_d_node();
    return tangent_circle_point_coincide(far_end(a, line), far_end(b, line), a, b) ||
           tangent_circle_point_coincide(far_end(b, line), far_end(a, line), b, a);
}

// All that holds the ellipse lies on one of its axes, so the other radius is free.
bool ellipse_symmetric_about_axis(const g_node& ellipse, const constraint_bases& constraints) {
    std::optional<vec2> centre, rim;
    for (d_node_base* base : constraints) {
        if (base->is(d_type::concentric))
            centre = far_end(*base->as_d_node(), ellipse).geometry().generic_point();
        if (base->is(d_type::coincident))
            rim = far_end(*base->as_d_node(), ellipse).geometry().generic_point();
    }
    if (!centre || !rim) return false;
    const internal_line axis(*centre, *rim - *centre);
    return std::all_of(constraints.begin(), constraints.end(), [&](d_node_base* base) {
        const d_node* c = base->as_d_node();
        if (!c || far_end(*c, ellipse).is_parameter_like()) return true;
        const internal_geometry& other = far_end(*c, ellipse).geometry();
        switch (c->type()) {
        case d_type::concentric: return distance(other.generic_point(), *centre) < res_linear();
        case d_type::coincident: return point_coincides_with_g(other, axis);
        case d_type::tangent: return directions_perpendicular(other, axis);
        default: return c->is(d_type::curve_parameter);
        }
    });
}

// Constraints of one class count once, however many there are.
struct freedom_tally {
    bool whole = false, centre = false, direction = false, radius = false, major = false, minor = false;
    int other = 0;

    // `removed_at_node`, when known, is what the constraint removes from the node itself.
    void add(g_node& node, d_node_base& base, std::optional<int> removed_at_node = std::nullopt) {
        d_node* c = as_constraint(base);
        if (base.is_r_node()) {
            (base.is(d_type::radius) ? radius : base.is(d_type::major_radius) ? major : minor) = true;
            return;
        }
        switch (c ? main_relation_class(*c) : relation_class::none) {
        case relation_class::rigid_pair:
        case relation_class::bundle: whole = true; break;
        case relation_class::location: centre = true; break;
        case relation_class::direction: direction = true; break;
        case relation_class::radius: radius = true; break;
        case relation_class::major_radius: major = true; break;
        case relation_class::minor_radius: minor = true; break;
        case relation_class::none:
            if (c && c->is(d_type::angle))
                direction = true;
            else if (g_node& end = c ? own_end(*c, node) : node; &end == &node && removed_at_node)
                other += *removed_at_node;
            else
                other += removed_freedoms_by(end, base);
        }
    }

    // Whether what was added leaves the node no freedom.
    bool holds(g_node& node, const constraint_bases& constraints) const {
        const int wanted = node.freedom_count;
        const int count = other + (whole ? wanted : 0);
        switch (node.kind()) {
        case geometry_kind::point: return centre || count >= wanted;
        case geometry_kind::line:
            return count + direction >= wanted &&
                   (whole || direction || !line_rotates_about_centre(node, constraints));
        case geometry_kind::circle: return count + 2 * centre + radius >= wanted;
        case geometry_kind::ellipse:
            return count + 2 * centre + direction + major + minor >= wanted &&
                   (whole || major || minor || !ellipse_symmetric_about_axis(node, constraints));
        case geometry_kind::parametric:
        case geometry_kind::spline: return count + direction >= wanted;
        default: return wanted <= 0;
        }
    }
};

// Whether the constraints leave the node no freedom, counting those that say the same only once.
bool constrained_by_count(g_node& node, const constraint_bases& constraints) {
    freedom_tally by;
    for (d_node_base* constraint : constraints) by.add(node, *constraint);
    return by.holds(node, constraints);
}

bool distance_runs_along(d_node& distance, const g_node& line) {
    const directed_distance_record directed = distance_direction(distance);
    if (!directed) return false;
    if (directed.type == directed_type::parallel_to_line) return opposite_direction_id(*directed.line, line);
    if (directed.type == directed_type::perpendicular_to_line) return same_direction_id(*directed.line, line);
    return std::abs(dot(directed.direction, line.geometry().line_direction())) < res_angular();
}

// One constraint is to `line`, and the other, to `other`, keeps the point on a parallel of it.
bool same_locus_as_line(const g_node& line, const g_node& other, d_node& to_other) {
    if (!line.is_line()) return false;
    if (other.is_line() && parallel_or_same_direction(line, other)) return true;
    if (to_other.is(d_type::distance)) return distance_runs_along(to_other, line);
    return other.is_parametric_or_spline() && line_along_curve(line, other, to_other);
}

bool angle_fixed_by_parameter(const g_node& curve, const d_node& angular, const d_node& edge) {
    if (!angular.is_angular() || !edge.is(d_type::curve_parameter) || !far_end(edge, curve).is_line())
        return false;
    const p_node* parameter = p_node_at_end(curve, edge);
    return parameter && parameter->is(node_status::well_defined);
}

// Two constraints at the node determine the same thing. Kept out of line: inlined, it makes every search of
// `has_equivalent_in` save registers that few of them need.
[[gnu::noinline]] bool equivalent_constraints(g_node& node, d_node& first, d_node& second) {
    // Only an edge of a structure answers `structure`, and such an edge names further geometry, which the
    // line of its type tells without a call to its kind.
    const auto is_image_edge = [](const d_node& c) {
        assert(c.names_further_geometry() || !c.structure());
        return c.names_further_geometry() && c.structure() && !c.is(d_type::symmetry_axis);
    };
    const g_node& own = node.original_node();
    if (is_image_edge(first) || is_image_edge(second)) return false;
    g_node& own_end_of_second = own_end(second, own);
    if (!is_one_with(own_end_of_second.original_node(), own)) return false;
    if (first.is_angular() && second.is_angular()) return true;
    const g_node& a = far_end(first, own).original_node();
    const g_node& b = second.other_end(own_end_of_second)->original_node();
    if (a.is_parameter_like() || b.is_parameter_like()) return false;
    const bool identical = same_kind(a.kind(), b.kind()) && same_or_identical(a, b);
    if (identical && first.type() == second.type()) return true;

    if (own.is_point()) return same_locus_as_line(a, b, second) || same_locus_as_line(b, a, first);
    if (own.is_line()) return identical && a.is_point();
    if (own.is_parametric_or_spline())
        return angle_fixed_by_parameter(own, first, second) || angle_fixed_by_parameter(own, second, first);
    // With its radius given, a circle between two parallels, or two concentric circles, can still roll along.
    if (!own.is_circle() || !first.is(d_type::tangent) || !second.is(d_type::tangent)) return false;
    if (own.under_defined.current & free_to_resize) return false;
    if (a.is_line() && b.is_line()) return parallel_or_same_direction(a, b);
    return a.is_circle() && b.is_circle() &&
           (same_location_id(a, b) || points_coincide(a.geometry(), b.geometry()));
}

bool has_equivalent_in(g_node& node, d_node_base& constraint, const constraint_bases& others) {
    if (others.empty()) return false;
    d_node* c = as_constraint(constraint);
    return std::any_of(others.begin(), others.end(), [&](d_node_base* other) {
        if (other == &constraint) return true;
        d_node* o = as_constraint(*other);
        return c && o && equivalent_constraints(node, *c, *o);
    });
}

// A constraint that passes through to the other side of a split, or that alone owns the unknown it shares, is
// of a kind that `unknown_owned_count` counts; while that count is zero, neither is asked of the kind.
bool walks_through_or_owns_unknown(const d_node& constraint) {
    if (unknown_owned_count::live() == 0) {
        assert(!constraint.walk_through() && !constraint.value_link());
        return false;
    }
    return constraint.walk_through() || is_single_owner_of_unknown(constraint);
}

// Takes no part in the count.
bool constraint_is_passive(d_node_base& constraint) {
    if (constraint.is(node_status::pruned) || constraint.is(node_status::redundant)) return true;
    const d_node* c = as_constraint(constraint);
    if (!c) return constraint.walk_through();
    return c->is_fully_detached() || c->bundle || same_cluster(c->first(), c->second()) ||
           (c->is(d_type::distance) && c->equivalent()) || walks_through_or_owns_unknown(*c);
}

// The rings that the count walks at a node, in their order: its constraints, its radius nodes and its
// equations. A node that has never had a radius edge or a term is walked by its constraints alone, so that
// the lines of the two empty rings are not read.
class counted_rings {
public:
    explicit counted_rings(const g_node& node)
        : rings_{&node.incident, &node.radius_edges, &node.terms},
          all_(node.may_have_radius_edges_or_terms()) {
        assert(all_ || (node.radius_edges.total_count() == 0 && node.terms.total_count() == 0));
    }
    const edge_ring* const* begin() const { return rings_.data(); }
    const edge_ring* const* end() const { return all_ ? rings_.data() + rings_.size() : begin() + 1; }

private:
    std::array<const edge_ring*, 3> rings_;
    bool all_; // else the constraints' ring alone
};

// The node's bit for its proxies, unlike the list, lies on the line of its status.
bool is_alone_in_bundle(const g_node& node) {
    if (node.has_sub_nodes()) return false;
    if (!node.may_have_bundle_edges()) return true;
    const edge_range edges = node.attached_edges();
    return std::none_of(edges.begin(), edges.end(), [](half_edge& edge) { return edge.is_bundle(); });
}

// Which way round the members of one bundle are visited; the counts below depend on it.
enum class bundle_order { as_marked, last_marked_first };

// Visits, once each, the nodes of the bundle of `start`, then those of the bundles of their proxies, and so
// on, marking them. Most nodes are alone in their bundle and have no proxy, and are visited without a walk.
template <bundle_order Order, class Visit>
void for_each_bundle_member(g_node& start, traversal_mark& mark, Visit visit) {
    if (is_alone_in_bundle(start)) {
        if (mark.set(start)) visit(start);
        return;
    }
    node_stack waiting;
    for (waiting.push(&start); !waiting.empty();) {
        node_stack bundle;
        mark_component(*waiting.pop(), mark, &bundle);
        const auto enter = [&](g_node* member) {
            for (g_node* proxy : member->sub_nodes()) waiting.push(proxy);
            visit(*member);
        };
        if constexpr (Order == bundle_order::as_marked)
            std::for_each(bundle.oldest_first().begin(), bundle.oldest_first().end(), enter);
        else
            std::for_each(bundle.begin(), bundle.end(), enter);
    }
}

template <class Visit>
void for_each_counted_constraint(g_node& start, traversal_mark& mark, node_stack& nodes, bool with_detached,
                                 Visit visit) {
    for_each_bundle_member<bundle_order::as_marked>(start, mark, [&](g_node& node) {
        nodes.push(&node);
        for (const edge_ring* ring : counted_rings(node))
            for (half_edge& edge : with_detached ? ring->all() : ring->attached()) {
                d_node_base& constraint = edge.holder();
                if (constraint_is_passive(constraint)) continue;
                if (const int removed = removed_freedoms_by(node, constraint))
                    visit(node, constraint, removed);
            }
    });
}

// The most that the constraint can remove from the node, whatever the statuses around them: what
// `removed_freedoms_by` gives when every end is well defined. Nothing for an equation or a constraint on
// curve parameters, whose share no such rule bounds.
std::optional<int> most_removed_by(const g_node& node, d_node_base& constraint) {
    if (constraint.is_r_node()) return 1;
    if (constraint.is_e_node()) return std::nullopt;
    const d_node& c = *as_constraint(constraint);
    const int removed = std::max(0, static_cast<int>(c.freedoms_removed));
    if (c.is_dimension()) return removed;
    switch (c.type()) {
    case d_type::curve_parameter: return std::nullopt;
    case d_type::dependence:
    case d_type::simple_dependence: return std::max(0, node.freedom_count);
    case d_type::concentric: return std::max(removed, 1);
    default: return removed;
    }
}

// The same over the constraints that `count_bundle_constraints` weighs, without leaving out equivalents,
// which only lowers the sum.
std::optional<int> most_removable_by_bundle(g_node& start) {
    node_set mark;
    int most = 0;
    bool bounded = true;
    for_each_bundle_member<bundle_order::as_marked>(start, mark, [&](g_node& node) {
        for (const edge_ring* ring : counted_rings(node))
            for (half_edge& edge : ring->attached()) {
                d_node_base& constraint = edge.holder();
                if (!bounded || constraint_is_passive(constraint)) continue;
                const std::optional<int> removed = most_removed_by(node, constraint);
                bounded = removed.has_value();
                most += removed.value_or(0);
            }
    });
    return bounded ? std::optional<int>(most) : std::nullopt;
}

// The same from what the pass remembers: the node's own constraints, and the bundles of the nodes that its
// bundle constraints reach, which together hold all that its own bundle does. Nothing when the node has
// proxies, or reaches a node that the pass does not remember.
std::optional<int> most_removable_by_remembered(g_node& node, definedness_pass& pass) {
    if (node.has_sub_nodes()) return std::nullopt;
    int most = 0;
    for (const edge_ring* ring : counted_rings(node))
        for (half_edge& edge : ring->attached()) {
            d_node_base& constraint = edge.holder();
            if (constraint_is_passive(constraint)) continue;
            const std::optional<int> removed = most_removed_by(node, constraint);
            if (!removed) return std::nullopt;
            most += *removed;
        }
    for (half_edge& edge : node.attached_edges()) {
        if (!edge.is_bundle()) continue;
        const int* reached = pass.most_removable(edge.far_node());
        if (!reached) return std::nullopt;
        most += *reached;
    }
    return most;
}

// Whether constraints that remove at most `most` must leave the node free, as `is_determined` counts: too
// few for its freedoms, and too few for two lines to hold a circle.
bool too_few_to_hold(const g_node& node, int most) {
    return most < node.freedom_count && !(node.is_circle() && most > 1);
}

class definedness_analysis {
public:
    void run() {
        while (!waiting_.empty()) analyse(*waiting_.pop());
    }
    void queue(g_node& node) { waiting_.push(&node); }

    void queue_neighbours(g_node& node) {
        const int waiting_before = waiting_.size();
        node_set seen;
        for_each_bundle_member<bundle_order::last_marked_first>(
            node, seen, [&](g_node& member) { queue_neighbours_of(member); });
        first_found_first(waiting_before);
    }

private:
    // Sets the bundle and its proxies well defined, and queues what they are constrained by. Neighbours
    // come in the order of `queue_neighbours`; a status takes no part in finding them, and none is analysed
    // before the last is queued. A node `alone` in its bundle is its whole bundle.
    void promote(g_node& node, bool alone) {
        if (definedness_pass* pass = definedness_pass::current()) pass->forget();
        const int waiting_before = waiting_.size();
        const auto raise = [&](g_node& member) {
            member.set_status(node_status::well_defined);
            member.under_defined.current = 0;
            queue_neighbours_of(member);
        };
        if (alone) {
            raise(node);
        } else {
            node_set seen;
            for_each_bundle_member<bundle_order::last_marked_first>(node, seen, raise);
        }
        first_found_first(waiting_before);
    }

    // Turns the nodes queued since the stack held `count` so that the one found first is analysed first.
    void first_found_first(int count) {
        auto& queued = waiting_.oldest_first();
        std::reverse(queued.begin() + count, queued.end());
    }

    // Queues, by their originals, the nodes that the node's constraints and equations reach.
    void queue_neighbours_of(const g_node& node) {
        for (half_edge& edge : node.all_edges()) {
            const bool placed_from_it = edge.is_attached() && edge.partner().is_detached();
            if (!placed_from_it && !constraint_is_passive(edge.holder()))
                queue(edge.far_node().original_node());
        }
        if (!node.may_have_radius_edges_or_terms()) return;
        for (half_edge& term : node.terms.all())
            if (e_node* equation = term.holder().as_e_node(); equation && !constraint_is_passive(*equation))
                for (const equation_term* other : equation->terms)
                    if (&other->node() != &node) queue(other->node().original_node());
    }

public:
    // Whether analysing the node can change nothing: it is well defined with nothing to weaken it, or it is
    // neither well nor under defined, or it takes no part. The status is asked first, as it lies on the
    // node's first cache line.
    static bool is_inert(const g_node& node) {
        if (node.is(node_status::well_defined)) {
            if (weakness_of(node) == weakness::none) return true;
        } else if (!node.is(node_status::under_defined)) {
            return true;
        }
        return takes_no_part(node);
    }

private:
    // Only a curve can depend on another; the kind is asked here, so that a point costs no call.
    static bool takes_no_part(const g_node& node) {
        return node.is_parameter_like() || node.is_fixed_geometry() ||
               (node.is_parametric_or_spline() && depends_on_curve(node));
    }

    void analyse(g_node& node) {
        if (takes_no_part(node)) return;
        if (node.is(node_status::well_defined)) return weaken(node, weakness_of(node));
        if (!node.is(node_status::under_defined) || weakened_.is_set(node)) return;
        const first_look look = look_at(node);
        if (look.falls_short || !is_determined(node, look.alone)) return;
        promote(node, look.alone);
        update_p_nodes_at_node(node);
    }

    // For an under-defined node: a lone one has no well-defined bundle to look for.
    static bool is_determined(g_node& node, bool alone) {
        if (alone) {
            if (const std::optional<bool> verdict = lone_node_verdict(node)) return *verdict;
            return is_counted_determined(node);
        }
        definedness_pass* pass = definedness_pass::current();
        if (pass) {
            const int* known = pass->most_removable(node);
            const std::optional<int> most = known ? *known : most_removable_by_remembered(node, *pass);
            if (most && !known) pass->remember(node, *most);
            if (most && too_few_to_hold(node, *most)) return false;
        }
        const node_stack bundle = bundle_nodes(node);
        if (std::any_of(bundle.begin(), bundle.end(), is_well_defined)) return true;
        if (is_counted_determined(node)) return true;
        if (pass) {
            if (const std::optional<int> most = most_removable_by_bundle(node)) pass->remember(bundle, *most);
        }
        return false;
    }

    static bool is_counted_determined(g_node& node) {
        node_set mark;
        node_stack nodes;
        constraint_bases constraints;
        const int removed = count_bundle_constraints(node, mark, nodes, constraints);
        if (removed >= node.freedom_count && constrained_by_count(node, constraints)) return true;
        return removed > 1 && node.is_circle() && circle_fixed_by_lines(node);
    }

    // Whether the constraint of a half-edge at an under-defined node removes nothing until its other end is
    // well defined, and that end is not. The type and the far node tell, without a read of the constraint:
    // the end that `removed_freedoms_by` weighs is the far one or, within one cluster, the node itself.
    static bool waits_on_far_end(const half_edge& edge) {
        switch (edge.holder_type()) {
        case d_type::parallel:
        case d_type::perpendicular:
        case d_type::equal_radius:
        case d_type::symmetry_member:
        case d_type::midpoint_end:
        case d_type::symmetry_axis:
        case d_type::midpoint_centre:
        case d_type::concentric: return false;
        default: return !is_well_defined(&edge.far_node());
        }
    }

    // What the count of `lone_node_verdict` must reach to hold a point or a circle; nothing for other nodes,
    // which that count does not judge.
    static std::optional<int> enough_to_hold(const g_node& node) {
        if ((!node.is_point() && !node.is_circle()) || node.freedom_count <= 0) return std::nullopt;
        // Two lines may hold a circle that the count leaves free (`circle_fixed_by_lines`), so a circle is
        // judged so only where its constraints remove one freedom at most.
        constexpr int least_that_may_hold_circle = 2;
        return node.is_point() ? node.freedom_count
                               : std::min(node.freedom_count, least_that_may_hold_circle);
    }

    // What one walk over the attached constraints of an under-defined node tells before any is weighed:
    // whether it is alone in its bundle (`is_alone_in_bundle`), and whether, alone, it is a point or a circle
    // whose constraints cannot remove what holding it takes. Each of those removes its own number or nothing,
    // or, of a type that can remove more, says nothing; and none takes the sum down, so once the sum reaches
    // what is enough the rest are only asked whether they bundle the node.
    struct first_look {
        bool alone = false;
        bool falls_short = false;
    };

    static first_look look_at(const g_node& node) {
        if (node.has_sub_nodes()) return {};
        const std::optional<int> enough = enough_to_hold(node);
        bool counting =
            enough && !(node.may_have_radius_edges_or_terms() &&
                        (node.radius_edges.attached_count() != 0 || node.terms.attached_count() != 0));
        int most = 0;
        for (half_edge& edge : node.attached_edges()) {
            if (edge.is_bundle()) return {};
            if (!counting || waits_on_far_end(edge)) continue;
            switch (edge.holder_type()) {
            case d_type::curve_parameter:
            case d_type::dependence:
            case d_type::simple_dependence:
            case d_type::concentric: counting = false; continue;
            default: most += std::max(0, static_cast<int>(edge.constraint().freedoms_removed));
            }
            if (most >= *enough) counting = false;
        }
        return {.alone = true, .falls_short = counting && most < *enough};
    }

    // For a point or a circle alone in its bundle, the count of `is_determined`, stopped as soon as it says
    // held: more constraints can then only confirm it, unless one takes a negative number of freedoms, and
    // then nothing is said. A node whose constraints cannot remove enough is not held, which its first look
    // has told before this is asked.
    static std::optional<bool> lone_node_verdict(g_node& node) {
        if (!enough_to_hold(node)) return std::nullopt;
        constraint_bases constraints;
        freedom_tally by;
        int removed = 0;
        bool held = false;
        for (const edge_ring* ring : counted_rings(node))
            for (half_edge& edge : ring->attached()) {
                d_node_base& constraint = edge.holder();
                if (held) {
                    if (const d_node* c = as_constraint(constraint); c && c->freedoms_removed < 0)
                        return std::nullopt;
                    continue;
                }
                if (constraint_is_passive(constraint)) continue;
                const int freedoms = removed_freedoms_by(node, constraint);
                if (freedoms == 0 || has_equivalent_in(node, constraint, constraints)) continue;
                constraints.push(&constraint);
                by.add(node, constraint, freedoms);
                removed += freedoms;
                if (removed >= node.freedom_count) held = by.holds(node, constraints);
            }
        return held || (removed > 1 && node.is_circle() && circle_fixed_by_lines(node));
    }

    // A line that is only parallel to a held one may still slide.
    static bool held_by_flat_angle(const g_node& line) {
        if (line.incident.attached_count() != 1) return false;
        half_edge& edge = line.attached_edges().front();
        d_node& angle = edge.constraint();
        return angle.is(d_type::angle) && !angle.walk_through() && edge.far_node().is_fixed_or_frozen() &&
               std::abs(std::sin(angle.current_value())) < res_angular();
    }

    static bool hangs_on_loose_point(const g_node& curve) {
        if (curve.incident.attached_count() != 2) return false;
        for (half_edge& edge : curve.attached_edges()) {
            if (!edge.holder().is(d_type::coincident) || !edge.far_node().is_point()) return false;
            if (edge.far_node().is(node_status::under_defined)) return true;
        }
        return false;
    }

    // Why a well-defined node may be held less than its count says.
    enum class weakness { none, flat_angle, loose_point, partial_circle };

    static weakness weakness_of(const g_node& node) {
        if (node.is_line() && held_by_flat_angle(node)) return weakness::flat_angle;
        if (node.is_parametric_or_spline() && hangs_on_loose_point(node)) return weakness::loose_point;
        if (node.is_circle() && node.current_mode_word() == mode_result::partial)
            return weakness::partial_circle;
        return weakness::none;
    }

    void weaken(g_node& node, weakness why) {
        switch (why) {
        case weakness::none: return;
        case weakness::flat_angle: return set_bundle_under_defined(node, free_to_move);
        case weakness::loose_point: return set_bundle_under_defined(node, free_to_move | free_to_turn);
        case weakness::partial_circle: break;
        }
        node_stack group;
        if (!circle_cluster_test(node, group)) return;
        for (g_node* member : group)
            if (weakened_.set(*member)) set_bundle_under_defined(*member, free_to_move);
    }

    node_stack waiting_;
    node_set weakened_;
};

} // namespace

definedness_pass::definedness_pass()
    : outer_(current_), graph_revision_(graph_revision), freedoms_epoch_(constraint_freedoms_epoch) {
    current_ = this;
}

definedness_pass::~definedness_pass() { current_ = outer_; }

const int* definedness_pass::most_removable(const g_node& node) {
    if (graph_revision_ != graph_revision || freedoms_epoch_ != constraint_freedoms_epoch) {
        forget();
        graph_revision_ = graph_revision;
        freedoms_epoch_ = constraint_freedoms_epoch;
    }
    const auto found = most_removable_.find(&node);
    return found == most_removable_.end() ? nullptr : &found->second;
}

void definedness_pass::remember(const g_node& node, int most) { most_removable_.try_emplace(&node, most); }

void definedness_pass::remember(const node_stack& bundle, int most) {
    for (const g_node* member : bundle) remember(*member, most);
}

void g_node::analyse_definedness() {
    // Most nodes are settled by their first verdict, and need no analysis to be set up.
    if (definedness_analysis::is_inert(*this)) return;
    definedness_analysis analysis;
    analysis.queue(*this);
    analysis.run();
}

// A parallel proxy, the one node that analyses itself otherwise, is never taken to be settled.
bool definedness_is_settled(const g_node& node) {
    return !node.is_parallel_proxy() && definedness_analysis::is_inert(node);
}

void analyse_neighbours_of(g_node& node) {
    definedness_analysis analysis;
    analysis.queue_neighbours(node);
    analysis.run();
}

int count_bundle_constraints(g_node& node, traversal_mark& mark, node_stack& nodes,
                             constraint_bases& constraints) {
    int sum = 0;
    for_each_counted_constraint(node, mark, nodes, false,
                                [&](g_node& at, d_node_base& constraint, int removed) {
                                    if (has_equivalent_in(at, constraint, constraints)) return;
                                    constraints.push(&constraint);
                                    sum += removed;
                                });
    return sum;
}

bool recheck_circle_on_two_points(g_node& circle) {
    if (!circle.is_circle() || !is_well_defined(&circle)) return false;
    if (!circle.resolving_node || !circle.resolving_node->is_subproblem_node()) return false;
    node_stack loose;
    for (half_edge* edge : incident_edges(circle)) {
        g_node& point = edge->far_node();
        if (!is_well_defined(&point)) continue;
        if (!edge->holder().is(d_type::coincident) || !point.is_point() ||
            !single_known_line_neighbour(point, circle))
            return false;
        loose.push(&point);
    }
    if (loose.size() != 2) return false;
    for (half_edge* concentric : active_edges(circle, d_type::concentric)) {
        for (half_edge* edge : incident_edges(concentric->far_node())) {
            const g_node& holder = edge->far_node();
            if (!same_cluster(holder, circle) && (is_well_defined(&holder) || holder.is_fixed_geometry()))
                return false;
        }
        loose.push(&concentric->far_node());
    }
    loose.push(&circle);
    for (g_node* node : loose) set_bundle_under_defined(*node, free_to_move);
    return true;
}

} // namespace rkn
