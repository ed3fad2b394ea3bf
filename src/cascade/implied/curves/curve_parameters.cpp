// The pass over places on curves: it finds those that are one, and prunes what their shared parameter
// implies.
#include "cascade/implied/curves/attachments.h"
#include "cascade/implied/parameter_chains.h"
#include "cascade/implied/placed_constraints.h"
#include "cascade/implied/rules.h"
#include "cascade/match/geometry_sides.h"
#include "curves/measure/dependence.h"
#include "curves/search/curve_search.h"
#include "graph/class_numbering.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/measure.h"
#include "graph/incident_queries.h"
#include "partition/partition.h"
#include "resolution/internal/help_geometry.h"
#include "resolution/proxy/internal_unknown.h"

#include <algorithm>
#include <optional>

namespace rkn {
namespace {

// Whether the curve turns parallel to the line at one and the same place when searched from each of the
// contacts.
bool lead_to_one_contact(g_node& curve, g_node& line, std::initializer_list<link> contacts) {
    std::optional<double> first;
    for (link contact : contacts) {
        const std::optional<double> start = help_parameter_for_end(*contact.edge);
        const curve_point found = start ? tangent_direction_parameter(position_of(line), direction_of(line),
                                                                      *start, curve.geometry())
                                        : curve_point();
        if (!found || (first && !same_place(curve, first, found.t))) return false;
        if (!first) first = found.t;
    }
    return true;
}

// A tangent meets the curve only once around its contact, so two points there are one.
void collinear_curve_points(g_node& curve, rule_context& rule) {
    const defining_nodes drivers(curve, defining_nodes::themselves);
    for (link point : active_links(curve, d_type::coincident, kinds::point)) {
        if (point.attached() ? !has_bound_parameter(point) : !drivers.contains(point)) continue;
        for (link line : lines_through(point)) {
            const link tangency = touches(curve, line);
            for (link other : tangency ? points_on(line) : link_list()) {
                const link on_curve = identical(other, point) ? link() : lies_on(curve, other);
                if (!on_curve || has_bound_parameter(on_curve) ||
                    !lead_to_one_contact(curve, line, {point, tangency, on_curve}))
                    continue;
                rule.imply(d_type::identical, point, other);
                prune(on_curve);
            }
        }
    }
}

bool share_free_parameter(const link& a, const link& b) {
    const p_node *first = parameter_of(a), *second = parameter_of(b);
    return first && second && !first->is_fixed() && !second->is_fixed() &&
           !a.constraint->has_p_node_variable && !b.constraint->has_p_node_variable &&
           is_p_node_for(*first, *second, true);
}

// `contact` runs from the curve to a line or circle that touches it at `point`. Whatever else touches that
// there touches the curve.
void touch_directly(const link& contact, g_node& point, const defining_nodes& drivers, node_list& nodes,
                    rule_context& rule) {
    g_node& curve = *contact.from;
    constexpr kinds touching =
        kinds::line | kinds::circle | kinds::ellipse | kinds::parametric | kinds::spline;
    for (link other : tangents_of(contact, touching).outside(curve)) {
        const link through = drivers.contains(other) ? link() : lies_on(other, point);
        const bool is_curve = is_a(other, kinds::curve);
        if (!through ||
            (is_curve && (touches(curve, other) || !share_free_parameter(other.reversed(), through))))
            continue;
        const placed_end far_end = is_curve ? placed_end(other, parameter_of(other.reversed())->parameter())
                                            : placed_end(other, position_of(point));
        prune(through);
        prune(other);
        p_node& known = *parameter_of(contact);
        d_node& tangency =
            add_placed_constraint(d_type::tangent, {curve, known.parameter()}, far_end, rule.implied());
        if (p_node* parameter = get_or_make_p_node(curve, tangency))
            return equate_parameters(known, *parameter, nodes, rule.implied());
    }
}

void tangency_at_shared_point(g_node& curve, node_list& nodes, rule_context& rule) {
    const defining_nodes drivers(curve, defining_nodes::themselves);
    const link_list bound = own_links_with_detached(curve).where(
        [](link edge) { return edge.constraint->p_node_edge_at_end && parameter_of(edge); });
    for (link point : bound.of_kind(kinds::point)) {
        if (!point.is(d_type::coincident) || (!point.attached_at_either_end() && !drivers.contains(point)))
            continue;
        for (link contact : bound.of_kind(kinds::line | kinds::circle))
            if (contact.is(d_type::tangent) && contact.attached() &&
                is_p_node_for(*parameter_of(point), *parameter_of(contact), true))
                touch_directly(contact, point, drivers, nodes, rule);
    }
}

// Prunes the first bundle edge on the way from `node` to `twin`, and makes a new cluster of the part with
// `parted`.
bool cut_identity(g_node& node, g_node& twin, g_node& parted) {
    edge_stack path;
    if (!find_bundle_path(node, twin, &path) || !prune(path.top()->constraint())) return false;
    set_identity_cluster_id(parted, current_partition().fresh_identity_id(), numbering_mode::live,
                            &path.top()->constraint());
    return true;
}

// The coincidence has a fixed parameter and must stay, so the identity that leads to it gives way.
bool cut_identity_at_fixed_p_node(g_node& x, g_node& y, d_node& incidence) {
    const bool y_is_simple = is_a(y, kinds::point | kinds::line);
    g_node &simple = y_is_simple ? y : x, &curve = y_is_simple ? x : y;
    const p_node* parameter = incidence.has_p_node_edge ? p_node_at_end(curve, incidence) : nullptr;
    if (!is_a(simple, kinds::point | kinds::line) || !parameter || !parameter->is_fixed()) return false;
    g_node& end = identical(incidence.first(), simple) ? incidence.first() : incidence.second();
    return identical(end, simple) && &end != &simple && cut_identity(simple, end, simple);
}

} // namespace

void prune_implied_coincidence(d_node& incidence, const g_node* chain) {
    prune_with_images(incidence);
    const link_list at_first = links(incidence.first(), d_type::curve_parameter);
    const link_list at_second = links(incidence.second(), d_type::curve_parameter);
    if (at_first.size() < 2 || at_second.size() < 2) return;
    for (link edge : at_first.where(length_class)) {
        if (identical(edge, incidence.second()))
            prune(edge);
        else if (length_class(edge) != chain)
            for (link other : at_second)
                if (other.attached() && same_length(other, edge)) prune(other);
    }
}

namespace {

// Hands the curve's dependence on `node` to `successor`. What else joins the two stays with the node: it
// says where the node is, and is measured there.
void hand_over_dependence(g_node& node, const g_node& curve, g_node& successor) {
    link_list moving = own_links(node).where(
        [&](link edge) { return edge.to == &curve && edge.constraint->is_dependence(); });
    moving.reverse();
    for (link edge : moving) edge.edge->move_to(successor);
}

// A point or line that defines the curve beside it at this parameter is parted from that role. True where the
// two are such a pair, whether or not that changed anything; false, with nothing changed, where they are not.
bool separate_or_help_point(g_node& x, g_node& y, node_list& nodes) {
    g_node &curve = x.is_parametric_or_spline() ? x : y, &simple = &curve == &x ? y : x;
    if (!curve.is_parametric_or_spline() || !is_a(simple, kinds::point | kinds::line)) return false;
    for (link edge : own_links(curve)) {
        g_node* driver = edge.constraint->is_dependence() ? dependence_second_end(*edge.constraint) : nullptr;
        if (!identical(driver, simple)) continue;
        if (driver != &simple) {
            if (cut_identity(simple, *driver, *driver)) break;
        } else if (simple.is_point()) {
            g_node& help = make_help_point_at(simple, simple.level, nodes);
            help.set_cluster_id(current_partition().fresh_identity_id());
            hand_over_dependence(simple, curve, help);
            break;
        }
    }
    return true;
}

void shared_parameter_pairs(g_node& curve, node_list& nodes) {
    const link_list edges = links(curve, d_type::curve_parameter).where([](link edge) {
        return is_shared_parameter(*edge.constraint) &&
               !edge.constraint->valued_p_node()->constraint().derivative_link();
    });
    // A curve may hold many places of nodes bundled with many others, and reading a node's coincidences walks
    // its bundle: those of the first node of a pair are read once for all of its pairs, and again only after
    // a pair that may have changed them.
    for (link first : edges) {
        std::optional<link_list> at_first;
        for (link second : edges.except(first)) {
            if (!same_length(first, second)) continue;
            if (!at_first) at_first = active_links(first, d_type::coincident);
            const coincidence stated = coincident_or_mirrored(first, second, *at_first);
            if (!stated) {
                if (separate_or_help_point(first, second, nodes)) at_first.reset();
            } else {
                if (!cut_identity_at_fixed_p_node(first, second, *stated.constraint))
                    prune_implied_coincidence(*stated.constraint, length_class(first));
                at_first.reset();
            }
        }
    }
}

// The longest chains come first, then those on fixed curves.
std::vector<g_node*> chains_by_priority(node_list& nodes) {
    std::vector<g_node*> chains = nodes.snapshot();
    std::erase_if(chains, [](g_node* node) { return !node_cast<internal_unknown_chain>(node); });
    const auto rank = [](g_node* chain) {
        const link_list owners = members(chain);
        return std::pair(2 * owners.size() + is_anchor(owners.first().from), chain->get_number());
    };
    std::stable_sort(chains.begin(), chains.end(), [&](g_node* a, g_node* b) { return rank(a) > rank(b); });
    return chains;
}

} // namespace

void curve_parameter_pass(node_list& nodes, constraint_ring& implied) {
    const kind_counts& counts = current_counts();
    if (counts.ellipses == 0 && counts.parametric_curves == 0 && counts.splines == 0) return;
    rule_context rule(implied);
    for (g_node* curve : nodes_of(nodes, kinds::parametric | kinds::spline))
        collinear_curve_points(*curve, rule);
    for (g_node* curve : nodes_and_members_of(nodes, kinds::curve))
        point_tangent_equal_parameter(*curve, nodes, implied);
    for (g_node* curve : nodes_of(nodes, kinds::curve)) tangency_at_shared_point(*curve, nodes, rule);

    const std::vector<g_node*> chains = chains_by_priority(nodes);
    if (chains.empty()) return;
    visited_nodes done;
    for (g_node* chain : chains)
        for (link owner : members(chain)) {
            if (done.contains(owner.from)) continue;
            shared_parameter_pairs(*owner.from, nodes);
            done.add_bundle(owner.from);
        }
    for (g_node* node : nodes.snapshot())
        if (auto* unknown = node_cast<internal_unknown>(node)) check_parameter_owners(*unknown);
}

} // namespace rkn
