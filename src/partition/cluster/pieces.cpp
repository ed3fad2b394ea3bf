/*
 * Turns the groups that hang on the rest of a cluster graph into pieces with a place of their own
 * in the plan. cut_out_pieces first merges groups that are not worth a cut, then hands each one
 * left to its own piece_cutter. The cutter copies the clusters that the group hangs on, moves the
 * group's constraints over to the copies and enters a split marker. At a pair, a relation outside
 * and a linked one inside tie the two ends. A cutter refuses only before it has changed anything,
 * so a refused group can still be merged into its neighbour.
 */
#include "partition/cluster/pieces.h"

#include "curves/measure/dependence.h"
#include "geometry/curved/spline_geometry.h"
#include "geometry/relations/identity_tests.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/kinds/internal_edges.h"
#include "graph/constraints/kinds/relation.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/edge_walk.h"
#include "graph/implied_constraints.h"
#include "graph/queries/relation_queries.h"
#include "graph/unknowns/e_node.h"
#include "graph/walks/marking_walks.h"
#include "kinds/offsets/offset_node.h"
#include "kinds/splines/spline_node.h"
#include "partition/cluster/graph_builder.h"
#include "partition/partition.h"
#include "resolution/internal/internal_node.h"
#include "resolution/proxy/member_proxy.h"
#include "resolution/proxy/split_marker.h"

#include <algorithm>

namespace rkn {
namespace {

using attachment = cluster_group::attachment;

template <class Test>
bool any_link(const cluster_group& group, Test test) {
    // False for a group without links.
    return std::any_of(group.links.begin(), group.links.end(),
                       [&](const cluster_link* link) { return test(*link); });
}

// Cutting it off would only put a relation beside the one constraint that it holds.
bool is_trivial_bond(const cluster_group& group) {
    if (group.kind != cluster_group::shape::bond) return false;
    // Links with an edge and links without one are counted apart: one of each still makes a
    // trivial bond, two of the same sort do not. Other kinds of link do not count.
    int with_edge = 0, without = 0;
    for (const cluster_link* link : group.links)
        if (link->kind == link_kind::constraint && ++(link->edge ? with_edge : without) > 1) return false;
    return true;
}

bool has_constraint(const cluster_group& group) {
    return any_link(group, [](const cluster_link& link) { return link.is_real_constraint(); });
}

// Its only own ties are dependences, memberships or equations.
bool is_only_indirectly_tied(const cluster_group& group) {
    return !has_constraint(group) && any_link(group, [](const cluster_link& link) { return !link.twin; });
}

bool is_bare(const cluster_group& group) {
    // A group may have no link, and a virtual link has no edge until cut_at_pair gives it one, so
    // both are tested.
    const half_edge* first = group.first_link() ? group.first_link()->edge : nullptr;
    // The first link ties an offset to the very node that it is built from.
    const bool own_offset = first && first->far_node().is_offset_node() &&
                            &first->far_node().offset_root_node() == &first->node();
    return own_offset || is_only_indirectly_tied(group);
}

bool parts_curve_from_set(const cluster_group& group) {
    const half_edge* first = group.first_link() ? group.first_link()->edge : nullptr;
    // The point belongs to a set and the curve depends on others. The edge may start at either of
    // them, so both orders are tried.
    const auto in_set_on_curve = [](const g_node& point, const g_node& curve) {
        return point.is_point() && point.parent_set() && is_dependent_curve(curve);
    };
    return first && (in_set_on_curve(first->node(), first->far_node()) ||
                     in_set_on_curve(first->far_node(), first->node()));
}

bool not_worth_cutting(const cluster_group& group, const cluster_group& neighbour) {
    // A cut leaves two sides, and a poor one on either side is reason enough to merge.
    const auto either = [&](bool (*test)(const cluster_group&)) { return test(group) || test(neighbour); };
    // Which second test applies depends on the cut: bonds matter at a pair, curves and sets at a
    // single record.
    return either(is_bare) ||
           either(group.role == attachment::separation_pair ? is_trivial_bond : parts_curve_from_set);
}

// Turning the piece would not turn the derivatives that such a spline is given.
bool has_given_derivative(const spline_g_node& spline) {
    return std::any_of(
        spline.conditions().begin(), spline.conditions().end(), [](const interpolation_condition* c) {
            // A second derivative of zero is left out, because zero stays zero however the piece
            // is turned.
            return c->type == condition_type::first_derivative ||
                   c->type == condition_type::tangent_direction ||
                   (c->type == condition_type::second_derivative && !c->zero_second_derivative);
        });
}

// Turning the piece would not turn the direction of a spline that points nowhere, which stays (1, 0).
bool points_nowhere(const spline_g_node& spline) { return spline.curve().points_nowhere(); }

// The copy is sub-node 0. It is dereferenced without a test, so the node must have gone through
// copy_node first.
g_node& copy_of(const g_node& node) { return *node.sub_node_at(0); }

// The cluster's fixed node, if it has one, found along the same welds as the copy of the cluster takes.
g_node& anchor_in_cluster(g_node& node) {
    node_set seen;
    seen.set(node);
    // A node that is fixed itself needs no walk. Otherwise the first fixed node met is taken, and
    // without one the node serves as its own anchor.
    if (node.is_fixed_geometry()) return node;
    for (edge_walk walk(node.attached_edges()); const half_edge* edge = walk.next();) {
        // `set` fails for a node seen before, which ends the walk when welds form a ring.
        if (!welds(edge->constraint()) || edge->partner().is_detached() || !seen.set(edge->far_node()))
            continue;
        if (edge->far_node().is_fixed_geometry()) return edge->far_node();
        walk.descend(edge->far_node().attached_edges());
    }
    return node;
}

// The one constraint of a bond, when it says that a and b coincide.
const d_node* sole_coincidence(const cluster_group& group, const g_node& a, const g_node& b) {
    const auto real = [](const cluster_link* link) { return link->is_real_constraint() && link->edge; };
    // With two real constraints in the bond, a coincidence would tell only part of how a and b are
    // tied, so exactly one is asked for.
    if (group.kind != cluster_group::shape::bond ||
        std::count_if(group.links.begin(), group.links.end(), real) != 1)
        return nullptr;
    const d_node& constraint =
        (*std::find_if(group.links.begin(), group.links.end(), real))->edge->constraint();
    // The ends are compared by geometry id, so another node with the same geometry passes too, in
    // either order.
    const auto joins = [&](const g_node& x, const g_node& y) {
        return same_geometry_by_ids(constraint.first(), x) && same_geometry_by_ids(constraint.second(), y);
    };
    return constraint.is(d_type::coincident) && (joins(a, b) || joins(b, a)) ? &constraint : nullptr;
}

// Serves one group and one cut: copied_ starts empty, copy_cluster fills it, and the move methods
// go by it.
class piece_cutter {
public:
    piece_cutter(cluster_group& group, const piece_context& context)
        : group_(group), context_(context), internal_(context.part.internal_constraint_list) {}

    bool cut_at_record() {
        cluster_record& cut = *group_.cut;
        g_node& base = *cut.node;
        // All refusals come first. After copy_cluster the group could no longer simply be merged.
        if (cut.ground || !usable_as_rule_base(base, context_.keeps_direction) || must_stay(cut, cut))
            return false;

        copy_cluster(base);
        g_node& root = base.offset_root_node();
        // Both moves ask copied_ what has a copy, so they have to follow copy_cluster.
        move_offsets_to_copies();
        move_links_to_copies();
        refresh_cluster(base, internal_);
        relation_d_node* relation = nullptr;
        // A base that is itself an offset keeps its distance to its root on both sides of the cut:
        // once between the originals, once between the copies.
        if (&root != &base) {
            relation = &relate(d_type::distance, root, base);
            relation->link_after(relate(d_type::distance, copy_of(root), copy_of(base)));
        }
        enter(*new single_split_marker(copy_of(base), context_.part.resolved_list, context_.keeps_direction,
                                       relation));
        return true;
    }

    bool cut_at_pair() {
        // The first link of such a group must be its virtual one: its twin, which the neighbour
        // holds, is used without a test. The caller makes sure that there is a neighbour.
        cluster_link& stand_in = *group_.first_link()->twin;
        const cluster_group& neighbour = *group_.neighbour();
        g_node &first = *stand_in.source->node, &second = *stand_in.target->node;
        const bool strict = context_.keeps_direction;
        if (stand_in.source->ground || stand_in.target->ground ||
            !may_join_as_parallel(first, second, strict, false) || is_only_indirectly_tied(group_) ||
            is_only_indirectly_tied(neighbour) || must_stay(*stand_in.source, *stand_in.target) ||
            would_fix_skew_line(first, second))
            return false;
        // One copied end is enough. The other end then stays shared, and the inside relation is
        // tied to the original node there.
        const bool copy_first = usable_as_help_base(first, strict),
                   copy_second = usable_as_help_base(second, strict);
        if (!copy_first && !copy_second) return false;

        // An end that is not copied is used as it is; a fixed node is looked for only in a cluster
        // that gets a copy.
        g_node &a = copy_first ? anchor_in_cluster(first) : first,
               &b = copy_second ? anchor_in_cluster(second) : second;
        // Must be chosen before links move, while the constraints in the group still name the
        // original nodes.
        const d_type type = relation_type(a, b, neighbour);
        if (copy_first) copy_cluster(first);
        if (copy_second) copy_cluster(second);
        move_links_to_copies();

        g_node &piece_a = copy_first ? copy_of(a) : a, &piece_b = copy_second ? copy_of(b) : b;
        relation_d_node& outside = relate(type, a, b);
        relation_d_node& inside = relate(type, piece_a, piece_b);
        outside.link_after(inside);
        // The neighbour's virtual link now carries a real edge. If the neighbour is cut later,
        // move_links_to_copies takes this relation along like its other constraints.
        stand_in.edge = &outside.first_edge();
        enter(*new pair_split_marker(inside, piece_a, copy_first, piece_b, copy_second,
                                     context_.part.resolved_list, strict));
        // Refreshed at the end, when the group's constraints have left the originals.
        if (copy_first) refresh_cluster(first, internal_);
        if (copy_second) refresh_cluster(second, internal_);
        return true;
    }

private:
    // Something in the piece, besides what it hangs on, cannot be carried along with it.
    bool must_stay(const cluster_record& a, const cluster_record& b) const {
        const auto stays = [&](const cluster_record& record) {
            // The ends of the cut and the barriers may be held, since the piece hangs on them; a
            // held record elsewhere in it may not.
            if (record.held && !record.barrier && &record != &a && &record != &b) return true;
            const auto* spline = node_cast<spline_g_node>(record.node);
            // This test makes no exception for the ends of the cut. Derivatives and directions
            // matter only where the piece may turn, so they are skipped when it keeps its
            // direction.
            return spline && is_dependent_curve(*spline) &&
                   (spline->is_local_solving() ||
                    (!context_.keeps_direction &&
                     (has_given_derivative(*spline) || points_nowhere(*spline))));
        };
        return any_link(group_,
                        [&](const cluster_link& link) { return stays(*link.source) || stays(*link.target); });
    }

    // Between two fixed points the piece cannot slide, so a line in it at an angle to the rest is best left
    // in.
    bool would_fix_skew_line(g_node& a, g_node& b) const {
        // Only a piece that keeps its direction and hangs on two points is concerned; elsewhere it
        // is left some freedom.
        if (!context_.keeps_direction || !a.is_point() || !b.is_point()) return false;
        const g_node* first = find_fixed_through_bundles(a.original_node());
        const g_node* second = find_fixed_through_bundles(b.original_node());
        // Two fixed points in the same place count as one, and do not stop the cut.
        if (!first || !second || points_coincide(first->geometry(), second->geometry())) return false;
        return any_link(group_, [](const cluster_link& link) {
            g_node& line = *link.source->node;
            const g_node* reference = line.is_line() ? find_fixed_direction_reference(line) : nullptr;
            return reference && !same_or_opposite_direction_id(line, *reference);
        });
    }

    d_type relation_type(const g_node& a, const g_node& b, const cluster_group& neighbour) const {
        const g_node &first = a.original_node(), &second = b.original_node();
        const bool both_held = first.is_held_geometry() && second.is_held_geometry();
        if (a.is_line() && b.is_line()) {
            // Held geometry can be measured as it stands. If either line may still move, the
            // direction ids decide instead.
            const bool square = both_held ? directions_perpendicular(a.geometry(), b.geometry())
                                          : opposite_direction_id(a, b);
            return square ? d_type::perpendicular : d_type::angle;
        }
        // When the direction is kept, one relation fixes the offset between two points or circles
        // in full, where a distance would leave them free to turn about each other.
        if (context_.keeps_direction && is_point_or_circle(a.kind()) && is_point_or_circle(b.kind()))
            return d_type::relative_position;

        const d_node* coincidence = sole_coincidence(group_, a, b);
        // The group's own coincidence is looked for first, then one in the neighbour, since the
        // constraint can lie on either side of the cut.
        if (!coincidence) coincidence = sole_coincidence(neighbour, a, b);
        // A point coincident with a circle lies on its rim, away from the centre, so the relation
        // is a distance. A point coincident with a line gives a coincidence, and a pair without a
        // sole coincidence gives a distance again.
        const bool on_rim =
            coincidence && (coincidence->first().is_circle() || coincidence->second().is_circle());
        return coincidence && !on_rim ? d_type::coincident : d_type::distance;
    }

    relation_d_node& relate(d_type type, g_node& a, g_node& b) {
        relation_d_node& relation = *new relation_d_node(type, a, b, internal_);
        relation.reset();
        return relation;
    }

    void enter(split_marker& marker) {
        // The status is set first, so that the plan receives a marker that is already resolved.
        marker.set_status(node_status::resolved);
        enter_into_plan(marker, context_.part.resolved_list);
        context_.markers.push_back(&marker);
    }

    void copy_node(g_node& node) {
        make_piece_proxy(node, context_.copies);
        // The offset root and the members of a set are marked along with the node, so that a walk
        // that meets one of them later does not copy it again.
        copied_.set(node.offset_root_node());
        for (g_node* body : bodies_of(node)) copied_.set(*body);
    }

    void copy_cluster(g_node& node) {
        constraint_stack welding;
        copy_node(node);
        for (edge_walk walk(node.attached_edges()); const half_edge* edge = walk.next();) {
            // Welds to copied nodes are passed over, so each weld kept brings in a new node. Of
            // three nodes welded in a ring, the three get copies, but only two of the welds do.
            if (!welds(edge->constraint()) || edge->partner().is_detached() ||
                copied_.is_set(edge->far_node()))
                continue;
            copy_node(edge->far_node());
            welding.push(&edge->constraint());
            walk.descend(edge->far_node().attached_edges());
        }
        // Both ends of a collected weld have a copy by now, so copy_of holds for them.
        for (d_node* constraint : welding) {
            d_node& source = constraint->source_d_node();
            g_node &a = copy_of(constraint->first()), &b = copy_of(constraint->second());
            // An internal constraint is made anew with the same type, while the copy of another
            // one keeps a tie to its source.
            d_node& copy = is_internal_constraint(source) ? *new d_node(source.type(), a, b, internal_)
                                                          : *new d_node_copy(source, a, b, internal_);
            copy.reset();
            // Outside a set the links that move to the copies tie their directions already, and a parallel
            // of their own would say it again.
            if (source.ends_in_same_set()) copy.add_implied_constraints(internal_, true);
        }
    }

    // The offsets in the piece that are built on a copied curve.
    void move_offsets_to_copies() {
        for (const cluster_link* link : group_.links) {
            for (const cluster_record* record : {link->source, link->target}) {
                auto* offset = node_cast<offset_g_node>(record->node);
                // An offset that has a copy of its own is left alone, or the original would end up
                // on the copied curve.
                if (offset && !copied_.is_set(*offset) && copied_.is_set(offset->offset_base_node()))
                    offset->rebase(copy_of(offset->offset_base_node()));
            }
        }
    }

    void move_links_to_copies() {
        node_set splines;
        for (const cluster_link* link : group_.links) {
            // Called for both directions, because either end may be the copied one.
            move_shared_terms(*link->source->node, *link->target->node);
            move_shared_terms(*link->target->node, *link->source->node);
            if (!link->edge) continue;
            for (half_edge* end : {link->edge, &link->edge->partner()}) {
                g_node& node = end->node();
                // Members of a copied set are marked as copied but may have no sub-node of their
                // own; their edges stay where they are.
                if (!copied_.is_set(node) || !node.sub_node_at(0)) continue;
                if (end->constraint().is_dependence()) {
                    // The spline that depends on this point must be told of the copy, besides
                    // having its edge moved.
                    if (auto* spline = node_cast<spline_g_node>(end->far_node()))
                        spline->control_point_to_copy(node);
                    // Has to come before the edge moves: afterwards the constraint's first node
                    // would be the copy, and the comparison would fail. The set lets each spline
                    // through once, however many dependences it has.
                    if (node.is_spline_node() && &end->constraint().first() == &node && splines.set(node))
                        move_curve_conditions(node);
                }
                end->move_to(copy_of(node));
            }
        }
    }

    // An equation between a copied node and one inside the piece goes with the piece.
    void move_shared_terms(g_node& node, const g_node& other) {
        // If both nodes are copied, neither term moves here, since the equation does not reach
        // inside the piece.
        if (!copied_.is_set(node) || copied_.is_set(other) || other.terms.empty()) return;
        for (half_edge& term : node.terms.all()) {
            const edge_range theirs = other.terms.all();
            // Two terms belong to the same equation when they share a holder. Terms shared only
            // with nodes outside this link stay with the original.
            if (std::any_of(theirs.begin(), theirs.end(),
                            [&](const half_edge& t) { return &t.holder() == &term.holder(); }))
                term.move_to(copy_of(node).terms);
        }
    }

    // What shapes a spline goes where its dependences go.
    static void move_curve_conditions(g_node& spline) {
        // Collected first and moved afterwards, because moving an edge takes it out of the ring
        // that the loop walks.
        edge_stack moving;
        for (half_edge& edge : spline.attached_edges()) {
            const d_node& constraint = edge.constraint();
            if (is_spline_condition_d_type(constraint.type()) || constraint.is(d_type::curve_length) ||
                is_pnode_curve_length_edge(constraint))
                moving.push(&edge);
        }
        for (half_edge* edge : moving) edge->move_to(copy_of(spline));
    }

    cluster_group& group_;
    const piece_context& context_;
    constraint_ring& internal_;
    // Holds originals, not copies, and covers both clusters when a pair is cut.
    node_set copied_;
};

} // namespace

void cut_out_pieces(cluster_graph& graph, const piece_context& context) {
    std::vector<cluster_group*> hanging;
    // The root group and the last group are what the others hang on, so they are never cut off
    // themselves.
    for (cluster_group& group : graph.groups)
        if (group.role != attachment::root && &group != &graph.groups.back()) hanging.push_back(&group);

    // All these merges come before the first cut, so that each cut already sees its neighbour with
    // everything merged into it.
    for (cluster_group* group : hanging)
        if (const cluster_group* neighbour = group->neighbour();
            neighbour && not_worth_cutting(*group, *neighbour))
            group->merge_into_neighbour();
    for (cluster_group* group : hanging) {
        // A group without a neighbour has nothing to be cut from, and cut_at_pair relies on one.
        if (!group->neighbour()) continue;
        piece_cutter cutter(*group, context);
        // A refused group joins its neighbour, so its constraints are solved there instead of
        // being lost.
        if (!(group->role == attachment::cut_record ? cutter.cut_at_record() : cutter.cut_at_pair()))
            group->merge_into_neighbour();
    }
}

} // namespace rkn
