/*
 * Walks the constraints from a start node and builds a `cluster_graph` of what it reaches: nodes
 * joined by welds share one record, and other ties between clusters become tree links or fronds. A
 * cluster is opened with its welded members before any of them is scanned, so a tie inside it can
 * be told from a tie to another cluster. Scanning follows constraints first, then the ties through
 * driven curves, offset families and equations. A far end without a record is opened and scanned
 * to its end before its tree link is added.
 */
#include "partition/cluster/graph_builder.h"

#include "curves/measure/dependence.h"
#include "foundation/deep_call.h"
#include "foundation/pointer_map.h"
#include "graph/constraints/d_predicates.h"
#include "graph/edge_walk.h"
#include "graph/unknowns/e_node.h"
#include "kinds/offsets/offset_tree.h"
#include "kinds/sets/set_node.h"

#include <algorithm>

namespace rkn {
namespace {

bool is_condition_edge(const d_node& constraint) { return is_spline_condition_d_type(constraint.type()); }

// A retired constraint still counts if it is a weld. A constraint within one set is left out,
// because both its ends lead to the same node.
bool can_link(const half_edge& edge) {
    const d_node& constraint = edge.constraint();
    return edge.partner().is_attached() && !constraint.is(node_status::non_algebraic) &&
           (!constraint.retired || welds(constraint)) && &edge.far_node_or_set() != &edge.node_or_set();
}

// A weld joins the far node into the cluster unless the plan has placed that node already. A tie that the
// analysis left between members of a set can outlast their stay in it: such a weld may reach a member of a
// sub-problem that the resolution has planned, and a piece cut through it would hand the constraints that
// the sub-problem solves over to copies, which the merge of the piece then takes away.
bool welds_unplaced(const half_edge& edge) {
    return welds(edge.constraint()) && edge.partner().is_attached() && !edge.far_node().is_resolved();
}

// The nodes that a curve follows from. Two of them are enough to keep the others from being cut apart.
node_stack first_drivers_of(const g_node& curve) {
    // With drivers a, b and c, the scan of a ties it to b, and the scan of c ties it to a and b,
    // so all three hang together.
    node_stack drivers;
    for (const half_edge& edge : curve.attached_edges()) {
        const d_node& constraint = edge.constraint();
        const bool drives = constraint.is_dependence()
                                ? dependence_second_end(constraint) == &edge.far_node()
                                : is_condition_edge(constraint) && &edge.far_node() != &curve;
        if (drives && drivers.size() < 2) drivers.push(&edge.far_node());
    }
    return drivers;
}

// The node's own term is among these; `join` passes over it, since it leads back to the record
// being scanned.
node_stack equation_partners_of(const g_node& node) {
    node_stack partners;
    for (const half_edge& term : node.terms.attached())
        if (const e_node* equation = term.holder().as_e_node())
            for (const equation_term* other : equation->terms)
                if (!other->node().is_variable()) partners.push(&other->node());
    return partners;
}

class graph_builder {
public:
    graph_builder(cluster_graph& graph, link_rule rule, traversal_mark& reached)
        : graph_(graph), rule_(rule), reached_(reached) {}

    void build(g_node& start) {
        // If the start is not held, `ground_` stays null, and held clusters met later get no
        // ground ties.
        if (!held_where_it_lies(start)) {
            open_record(start, false);
            return scan(start, nullptr).run();
        }
        // The ground vertices come first, so they are numbered 1 and 2 and the start cluster 3.
        // They are not entered in `records_`, which leaves the start node free for its own
        // cluster.
        for (cluster_record*& ground : ground_) {
            ground = &graph_.add_record(&start);
            ground->ground = ground->held = true;
        }
        cluster_record& first = open_record(start, false);
        scan(start, nullptr).run();
        // Tree links go in from the bottom up: the second ground vertex must have taken over the
        // low points of the start cluster before the first takes them from it.
        graph_.add_tree_link(*ground_[1], first, link_kind::constraint, nullptr);
        graph_.add_tree_link(*ground_[0], *ground_[1], link_kind::constraint, nullptr);
    }

private:
    cluster_record* record_of(const g_node& node) const {
        cluster_record* const* found = records_.find(&node);
        return found ? *found : nullptr;
    }

    // Held geometry is tied to both ground vertices, so that no cut can part it from other held geometry.
    cluster_record& open_record(g_node& node, bool has_parent) {
        cluster_record& record = graph_.add_record(&node);
        record.barrier =
            node.is_line() && rule_.barrier_direction != 0 && node.direction_id() == rule_.barrier_direction;
        const auto take_in = [&](g_node& member) {
            // A node that has a record already, in this cluster or another, is not taken again,
            // and this also ends the walk on a ring of welds.
            if (!records_.insert(&member, &record)) return false;
            reached_.set(member);
            record.held = record.held || held_where_it_lies(member);
            return true;
        };
        take_in(node);
        for (edge_walk walk(node.attached_edges()); const half_edge* edge = walk.next();)
            if (welds_unplaced(*edge) && take_in(edge->far_node()))
                walk.descend(edge->far_node().attached_edges());

        // Only the start cluster has no parent here. It skips the second frond, as `build` joins
        // it to that vertex by a tree link.
        if (record.held && !record.barrier && ground_[0]) {
            graph_.add_frond(record, *ground_[0], link_kind::constraint, nullptr);
            if (has_parent) graph_.add_frond(record, *ground_[1], link_kind::constraint, nullptr);
        }
        return record;
    }

    deep_call descend(cluster_record& parent, g_node& node, link_kind kind, half_edge* edge) {
        cluster_record& child = open_record(node, true);
        // While the child is being scanned its tree link does not exist yet, so `open_` is where
        // `linked` learns of the tie to the parent.
        open_.push_back({&parent, &child});
        // A barrier is not scanned, so the search does not pass through it. The partner edge is
        // handed on so that the child does not add the same constraint again as a frond back.
        if (!child.barrier) co_await scan(node, edge ? &edge->partner() : nullptr);
        open_.pop_back();
        graph_.add_tree_link(parent, child, kind, edge);
    }

    bool linked(const cluster_record& a, const cluster_record& b) const {
        const auto joins = [&](const cluster_link* link) { return link->joins(a, b); };
        // The last step open is the one that led to the record now being scanned, so looking at
        // the top is enough.
        const bool through_tree = !open_.empty() && open_.back().parent == &b && open_.back().child == &a;
        return through_tree || std::any_of(a.links.begin(), a.links.end(), joins) ||
               std::any_of(b.links.begin(), b.links.end(), joins);
    }

    // A tie that no constraint shows. A record that is finished has made any such link from its own side.
    deep_call join(cluster_record& record, node_stack others, link_kind kind) {
        for (g_node* member : others.oldest_first()) {
            g_node& node = member->containing_set_or_self();
            // Looked up afresh for each node, because the descent for an earlier one may have
            // taken in a later one. A barrier is accepted although it is finished: it was not
            // scanned and made no link from its side.
            cluster_record* other = record_of(node);
            if (!other && !node.is_resolved())
                co_await descend(record, node, kind, nullptr);
            else if (other && other != &record && (other->barrier || is_ancestor(*other)) &&
                     !linked(record, *other))
                graph_.add_frond(record, *other, kind, nullptr);
        }
    }

    // Its tree link is added when it is finished.
    static bool is_ancestor(const cluster_record& record) { return !record.parent_link; }

    deep_call scan(g_node& node, const half_edge* arrived_by) {
        scanned_.set(node);
        // The node must belong to an opened cluster by now; both `open_record` and the walk over
        // welds see to that.
        cluster_record& record = *record_of(node);
        for (g_node* body : bodies_of(node)) {
            node_stack driven_curves;
            for (half_edge& edge : body->attached_edges()) {
                d_node& constraint = edge.constraint();
                if (!can_link(edge)) continue;
                g_node& far_end = edge.far_node_or_set();
                if (welds(constraint)) {
                    // A welded node lies in the same cluster, so it is scanned in place, without a
                    // new record or link.
                    if (welds_unplaced(edge) && !scanned_.is_set(far_end)) co_await scan(far_end, nullptr);
                    continue;
                }
                cluster_record* other = record_of(far_end);
                if (!rule_.counts(constraint) || other == &record) continue;
                // The curves that this body drives are only gathered here; their other drivers are
                // joined after all its constraints have been followed.
                if (constraint.is_dependence() ? dependence_second_end(constraint) == body
                                               : is_condition_edge(constraint))
                    driven_curves.push(&constraint.first());

                // A constraint is added once, from the end with the higher number. If clusters 3
                // and 5 share two, the first leads from 3 down to 5, the second becomes a frond
                // from 5 to 3, and 3 then passes over it because 5 is higher. A barrier is exempt,
                // as it adds nothing from its own end.
                if (!other)
                    co_await descend(record, far_end, link_kind::constraint, &edge);
                else if (&edge != arrived_by && (other->barrier || other->number < record.number))
                    graph_.add_frond(record, *other, link_kind::constraint, &edge);
            }

            for (const g_node* curve : driven_curves)
                co_await join(record, first_drivers_of(*curve), link_kind::driven_curve);
            // The whole family is collected from its root, so any member of it that is scanned is
            // tied to the others.
            if (body->is_offset_node() || !body->offsets().empty()) {
                node_stack family;
                collect_offset_tree(body->offset_root_node(), family, false);
                co_await join(record, family, link_kind::membership);
            }
            if (body->terms.attached_count() > 0)
                co_await join(record, equation_partners_of(*body), link_kind::equation);
        }
    }

    struct tree_step {
        const cluster_record* parent;
        const cluster_record* child;
    };

    cluster_graph& graph_;
    link_rule rule_;
    traversal_mark& reached_;
    // Separate from `records_`: a node gets its record when its cluster is opened, before it has
    // been scanned.
    node_set scanned_;
    pointer_map<g_node, cluster_record*> records_;
    std::vector<tree_step> open_;
    cluster_record* ground_[2] = {};
};

} // namespace

bool link_rule::counts(d_node& constraint) const {
    if (constraint.is(node_status::non_algebraic)) return false;
    // A constraint with a derivative link counts even if it is angular or a size; `with_angles`
    // matters only for the others.
    return constraint.derivative_link() ||
           (!is_size_constraint(constraint) && (with_angles || !constraint.is_angular()));
}

// An end that belongs to a set prevents a weld, so such a tie can only become a link.
bool welds(const d_node& constraint) {
    return d_node_clusterable(constraint) && !constraint.first().parent_set() &&
           !constraint.second().parent_set();
}

// A set is replaced by its members, whose constraints are then scanned under the record of the
// set.
node_stack bodies_of(g_node& node) {
    node_stack bodies;
    if (!node.is_set()) bodies.push(&node);
    if (const node_list* members = node.member_list())
        for (g_node& member : *members) bodies.push(&member);
    return bodies;
}

// The graph must be empty on entry, since numbers continue from the records it holds and the first
// of them is the root. `reached` gains every node that was given a record.
void build_cluster_graph(cluster_graph& graph, g_node& start, link_rule rule, traversal_mark& reached) {
    graph_builder(graph, rule, reached).build(start);
}

} // namespace rkn
