// What the links of equal derivatives make redundant.
#include "cascade/match/traversal.h"
#include "geometry/internal_geometry.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/derivatives/equal_derivative.h"
#include "graph/constraints/kinds/internal_edges.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/constraints/sides.h"
#include "graph/incident_queries.h"
#include "graph/node_predicates.h"
#include "graph/unknowns/e_node.h"
#include "partition/partition.h"
#include "resolution/internal/help_geometry.h"

#include <cmath>

namespace rkn {
namespace {

// The link whose own curve is at this end.
equal_derivative_link* link_starting_at(const half_edge& end) {
    // A link touches two curves but speaks for the one at its first edge. At its second edge the
    // result is null, so a loop over the ends at a curve picks up only links that start there.
    equal_derivative_link* link = end.constraint().derivative_link();
    return link && &link->first_edge() == &end ? link : nullptr;
}

bool fixes_direction(const d_node& link) {
    return link.is(d_type::derivative_direction) || link.is(d_type::first_derivative);
}

// Gives 0, 1 or 2. An end without a parameter node counts as not fixed.
int fixed_parameter_count(const equal_derivative_link& link) {
    const p_node *own = p_node_at(link.first_edge()), *other = p_node_at(link.partner()->first_edge());
    return (own && own->is_fixed()) + (other && other->is_fixed());
}

// Keeps a fixed parameter from being lost with the pruned link. Nothing happens unless the pruned
// link's parameter is fixed and the kept one is free; since the fixed flag is toggled, not set,
// that test must come first.
void transfer_fixed_position(d_node& kept, const d_node& pruned) {
    p_node* free = p_node_at(kept.first_edge());
    const p_node* fixed = p_node_at(pruned.first_edge());
    if (!free || !fixed || free->is_fixed() || !fixed->is_fixed()) return;
    free->toggle_fixed();
    free->attach();
    kept.data()->holder()->apply_position(fixed->position(), kept.first().geometry());
}

// Two pairs of links between the same places. Equal derivatives say more than equal directions.
bool settle_repeated_links(equal_derivative_link& a, equal_derivative_link& b) {
    const bool same_type = a.type() == b.type();
    if (a.source->data()->aligned != b.source->data()->aligned) {
        // Links of one type that disagree on alignment cannot both be resolved, so both are
        // marked. They stay in place, and the result is false because nothing was pruned.
        if (same_type)
            for (d_node* link : {&a, &b}) link->set_status(node_status::not_resolvable);
        return false;
    }
    // Different types can be compared only when each fixes the direction. A curvature link says
    // nothing that a direction link could replace.
    if (!same_type && !(fixes_direction(a) && fixes_direction(b))) return false;
    // Of one type, the link pair with fewer fixed parameters goes: with 1 on a and 2 on b, a is
    // pruned, and on a tie a goes too. Of two types the lower value goes, so derivative_direction
    // (35) yields to first_derivative (38).
    const bool first_goes =
        same_type ? fixed_parameter_count(a) <= fixed_parameter_count(b) : a.type() < b.type();
    equal_derivative_link &kept = first_goes ? b : a, &pruned = first_goes ? a : b;
    pruned.set_status_and_detach(node_status::pruned);
    transfer_fixed_position(kept, pruned);
    transfer_fixed_position(*kept.partner(), *pruned.partner());
    return true;
}

bool prune_repeated_links(g_node& curve) {
    edge_stack edges = incident_edges(curve);
    // Links from the curve to itself are added here, so that the pairs below cover them as well.
    for (half_edge& end : curve.attached_edges())
        if (end.constraint().derivative_link() && &end.far_node() == &curve) edges.push(&end);
    // Each decomposed equality puts two ends on this curve, the first edge of one link and the
    // second edge of its partner. Two equalities therefore need at least four.
    if (edges.size() < 4) return false;

    bool pruned = false;
    for (int i = 0; i < edges.size(); ++i)
        for (int j = i + 1; j < edges.size(); ++j) {
            equal_derivative_link *a = link_starting_at(*edges[i]), *b = link_starting_at(*edges[j]);
            // Attachment is tested again for each pair, because an earlier pair may have pruned
            // one of these links. Partners belong to one equality and are not repeats of each
            // other.
            if (!a || !b || a->partner() == b || !a->is_attached() || !b->is_attached()) continue;
            if (same_cluster(a->second(), b->second()) && same_curve_point(*a, *b, curve) &&
                same_curve_point(*a->partner(), *b->partner(), a->second()))
                pruned |= settle_repeated_links(*a, *b);
        }
    return pruned;
}

// Looks for a point that is coincident with both curves at the place where they touch. Being on
// both curves is not enough, since they may also meet elsewhere.
bool has_contact_point(d_node& tangent) {
    for (half_edge* on_first : incident_edges(tangent.first(), d_type::coincident)) {
        g_node& point = on_first->far_node();
        if (!point.is_point() || !same_curve_point(tangent, on_first->constraint(), tangent.first()))
            continue;
        for (half_edge* on_second : incident_edges(point, d_type::coincident))
            if (same_cluster(on_second->far_node(), tangent.second()) &&
                same_curve_point(tangent, on_second->constraint(), tangent.second()))
                return true;
    }
    return false;
}

// Puts the point on the curve at the place of the tangency.
d_node& hold_at_contact(g_node& point, g_node& curve, d_node& tangent, partition& part) {
    internal_geometry& on = curve.geometry();
    value_source source;
    // Only a curve needs a help position. It starts from the tangency's own help parameter, or
    // from 0 when there is none.
    if (on.is_curve())
        source.holder = holder_at(
            d_type::coincident, position_record(on, tangent.data()->help_parameter_on(on).value_or(0.0)), on);
    d_node& incidence =
        *new d_node(d_type::coincident, curve, point, part.internal_constraint_list, std::move(source));
    incidence.reset();

    p_node* contact = p_node_at_end(curve, tangent);
    p_node* place = contact ? get_or_make_p_node(curve, incidence) : nullptr;
    if (!place) return incidence;
    // A fixed contact parameter has its value copied and the new one fixed before the two are
    // equated, so the incidence is held at the same place from the start.
    if (contact->is_fixed()) {
        place->copy_of(*contact);
        place->toggle_fixed();
        place->attach();
    }
    equate_parameters(*place, *contact, part.unknown_list, part.internal_constraint_list);
    return incidence;
}

// Keeps the meeting that a tangency states when the tangency goes. False when nothing says where they meet.
bool make_contact_point(d_node& tangent, partition& part) {
    if (has_contact_point(tangent)) return true;
    const auto [on_first, on_second] = p_nodes_of(tangent);
    // Without a parameter on either side there is no place to take the point from. The caller then
    // keeps the tangency.
    if (!on_first && !on_second) return false;

    // The point starts where the first parameter found lies, with an identity of its own, and is
    // then put on both curves. The two incidences also supply the rule for its later position.
    g_node& point =
        make_help_point((on_first ? on_first : on_second)->point(), tangent.first().level, part.unknown_list);
    point.set_cluster_id(part.fresh_identity_id());
    d_node& first = hold_at_contact(point, tangent.first(), tangent, part);
    d_node& second = hold_at_contact(point, tangent.second(), tangent, part);
    point.rare_for_writing().help_rule = derivative_point_rule(first, second);
    return true;
}

bool prune_implied_tangents(g_node& curve, partition& part) {
    const edge_stack edges = incident_edges(curve);
    bool pruned = false;
    for (half_edge* touch : edges) {
        d_node& tangent = touch->constraint();
        if (!tangent.is(d_type::tangent)) continue;
        for (half_edge* end : edges) {
            equal_derivative_link* link = link_starting_at(*end);
            // The detached tests belong inside the inner loop: once the tangency has been pruned,
            // the remaining links must not prune it again.
            if (!link || !fixes_direction(*link) || touch->is_detached() || end->is_detached()) continue;
            // The link must join the same two curves and meet each of them where the tangency
            // does. make_contact_point stands last because it can add a point and constraints,
            // which must not happen unless all the other conditions hold.
            if (same_cluster(end->far_node(), touch->far_node()) && same_curve_point(tangent, *link, curve) &&
                same_curve_point(tangent, *link->partner(), touch->far_node()) &&
                make_contact_point(tangent, part)) {
                tangent.set_status_and_detach(node_status::pruned);
                pruned = true;
            }
        }
    }
    return pruned;
}

p_node* copy_parameter(p_node* original, d_node& tangent) {
    p_node* copy = original ? get_or_make_p_node(original->curve(), tangent) : nullptr;
    if (!copy) return nullptr;
    if (original->is_fixed()) copy->toggle_fixed();
    if (!original->equations.empty()) copy->copy_of(*original);
    // The copy enters each equation of the original with the same coefficient, so whatever bound
    // the original binds the copy as well. A null original gives a null copy, as for an end
    // without a parameter.
    for (const parameter_use& use : original->equations)
        use.equation->add_parameter(*copy, use.coefficient_item);
    copy->attach();
    return copy;
}

} // namespace

// On a node that is not a curve there is no parameter to compare, so the answer is true. On a
// curve, both constraints need a parameter, on the same side. If either is free, only a known
// relation between the two counts; if both are fixed, their values are compared. With a resolution
// of 1e-6, 0.5 and 0.5000004 are one place.
bool same_curve_point(d_node& a, d_node& b, g_node& curve) {
    if (!is_curve_node(curve)) return true;
    const p_node *p = p_node_at_end(curve, a), *q = p_node_at_end(curve, b);
    if (!p || !q || p->side() != q->side()) return false;
    if (!p->is_fixed() || !q->is_fixed()) return is_p_node_for(*p, *q, false);
    return std::abs(p->parameter() - q->parameter()) < p->curve().geometry().parameter_resolution();
}

bool equal_derivative_step(partition& part) {
    if (part.counts.equal_derivatives == 0) return false;
    bool changed = false;
    for (g_node* node : nodes_of(part.unknown_list, kinds::line | kinds::circle | kinds::curve)) {
        // Repeated links go first, so tangencies are tested against the links that remain. Both
        // steps run on each node, whatever the first one returned.
        changed |= prune_repeated_links(*node);
        changed |= prune_implied_tangents(*node, part);
    }
    return changed;
}

void make_equivalent_tangent(d_node& equality, constraint_ring& internal) {
    g_node &a = equality.first(), &b = equality.second();
    auto holder = std::make_unique<value_holder>(d_type::tangent);
    // The help positions of the equality carry over, so the tangency starts from the same places
    // on the curves. An end without one is left unset.
    if (const position_record* help = equality.data()->help_position_on(a.geometry()))
        holder->set_first_position(position_like(*help, a.geometry()), a.geometry());
    if (const position_record* help = equality.data()->help_position_on(b.geometry()))
        holder->set_second_position(position_like(*help, b.geometry()), b.geometry());

    d_node& tangent = *new d_node(d_type::tangent, a, b, internal, {std::move(holder)});
    equality.set_equivalent(&tangent);
    set_tangent_alignment(tangent, &equality);
    tangent.reset();
    if (equality.is(node_status::between_fixed)) {
        tangent.retired = true;
        tangent.set_status(node_status::between_fixed);
    }

    // The tangency takes over the parameters, with whatever they are equated to.
    const std::array<p_node*, 2> originals = p_nodes_of(equality);
    const std::array<p_node*, 2> copies{copy_parameter(originals[0], tangent),
                                        copy_parameter(originals[1], tangent)};
    // A constraint that equated the parameters of the two curves for the equality is replaced by
    // one on the tangency's copies, then pruned. It is matched through its parameter, which may be
    // the original or the one derived from it. A copy exists only where an original does, so
    // originals[k] can be read after the first test.
    for (half_edge* end : incident_edges(a, d_type::curve_parameter)) {
        d_node& shared = end->constraint();
        if (!is_shared_parameter(shared) || !same_cluster(end->far_node(), b)) continue;
        p_node* equated = shared.valued_p_node();
        for (std::size_t k = 0; k < 2; ++k) {
            if (!copies[k] || (equated != originals[k] && equated != originals[k]->derived)) continue;
            equate_parameters(*copies[k], *equated, a.owner_partition()->unknown_list, internal);
            shared.set_status_and_detach(node_status::pruned);
            break;
        }
    }
}

} // namespace rkn
