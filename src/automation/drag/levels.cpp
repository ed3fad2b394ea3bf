// A node's drag level is the number of constraints between it and the nearest dragged node. A minimum-move
// solve places low levels first, so that a change spreads outwards and stops as soon as it can.
#include "curves/measure/relation_values.h"
#include "foundation/scoped_value.h"
#include "foundation/small_deque.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/incident_queries.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "graph/unknowns/v_node.h"
#include "graph/walks/marking_walks.h"
#include "host/context.h"
#include "partition/counts.h"
#include "resolution/proxy/internal_unknown.h"

namespace rkn {

namespace {

// Declared early because a spread calls it when it is done, while it in turn sets levels that
// start new spreads.
void propagate_equal_distance_levels(g_node& node);

// The levels that are waiting to be offered, lowest first. The outermost offer works them off.
class level_spread {
public:
    // Called by a node that has just taken a level. A call made while a spread is running only
    // adds offers to that spread, so the call stack does not deepen with the length of the chain
    // of constraints.
    template <class Offers>
    static void from(g_node& node, g_node& origin, Offers make_offers) {
        if (running_) return running_->add(node, origin, make_offers);
        level_spread spread;
        spread.add(node, origin, make_offers);
        spread.run();
        // `run` is over by now, so a level set from here starts a spread of its own, on top of the
        // levels found so far.
        for (g_node* dragged : spread.dragged_) propagate_equal_distance_levels(*dragged);
    }

private:
    struct offer {
        g_node* node;
        // Fixed when the offer is made. The node may take a lower level while the offer waits, and
        // then refuses it.
        int level;
        g_node* origin;
    };

    template <class Offers>
    void add(g_node& node, g_node& origin, Offers make_offers) {
        // `node.level` is already the new level here. A node that took 2 offers 2 at the front and
        // 3 at the back, so the queue stays in order.
        make_offers([&](g_node& target, int steps) {
            const offer next{&target, node.level + steps, &origin};
            steps == 0 ? offers_.push_front(next) : offers_.push_back(next);
        });
        if (node.is_moved()) dragged_.push_back(&node);
    }

    void run() {
        const scoped_value published(running_, this);
        // On an abort the waiting offers are dropped, and the nodes they were for keep the levels
        // they had.
        while (!offers_.empty() && !abort_requested()) {
            const offer next = offers_.pop_front();
            next.node->set_drag_level(next.level, next.origin);
        }
    }

    static inline level_spread* running_ = nullptr;
    // An offer of the same level goes to the front, one of a level up to the back. A spread seldom holds
    // more than a few at once.
    small_deque<offer> offers_;
    std::vector<g_node*> dragged_;
};

// An equal level is refused too, which ends the spread around a loop: a node at 3 refuses 3 and
// takes 2.
bool take_level(g_node& node, int level) {
    if (node.level != g_node::no_level && level >= node.level) return false;
    node.level = level;
    node.set_level_distance(0);
    return true;
}

// A point on two lines of an equal-distance group comes just before them.
void lower_coincident_point_level(g_node& line, const traversal_mark& group) {
    if (!line.is_line() || !group.is_set(line)) return;
    for (g_node* point : neighbours(line, d_type::coincident)) {
        if (!point->is_point()) continue;
        for (const g_node* other : neighbours(*point, d_type::coincident)) {
            if (!other->is_line() || !group.is_set(*other) || other == &line || same_cluster(*other, line) ||
                (line.level == g_node::no_level && other->level == g_node::no_level))
                continue;
            // A line without a level has no say: with levels 1 and 3 the lowest is 1 and the point
            // gets 0; with none and 3 it gets 2.
            const int lowest =
                line.level == g_node::no_level ? other->level : std::min(line.level, other->level);
            // The first test keeps the level from falling below 0, the second leaves alone a point
            // that already comes before both lines.
            if (lowest >= 1 && point->level >= lowest) point->set_drag_level(lowest - 1, nullptr);
            break;
        }
    }
}

// Distances that equal one to a fixed line change with the dragged line, however far away they are.
void level_equal_distance_group(g_node& line, int level) {
    edge_stack distances;
    collect_incident_distance_edges(line, distances);
    for (const half_edge* edge : distances) {
        if (!edge->far_node().is_line() || !find_fixed_through_bundles(edge->far_node())) continue;
        std::vector<g_node*> ends;
        for (half_edge& owner : edge->constraint().shared_unknown()->owners.all())
            ends.insert(ends.end(), {&owner.constraint().first(), &owner.constraint().second()});
        node_set group;
        for (g_node* end : ends) {
            // An end marked with an earlier end's component is not given the level directly.
            if (group.is_set(*end)) continue;
            mark_component(*end, group);
            end->set_drag_level(level, nullptr);
        }
        // A second pass, since a point's two lines may lie in different components: all must be
        // marked and levelled first.
        for (g_node* end : ends) lower_coincident_point_level(*end, group);
    }
}

void propagate_equal_distance_levels(g_node& node) {
    if (current_counts().equal_distances == 0) return;
    // The distance is one constraint from a dragged line; from a dragged point the coincidence
    // comes first, which makes two.
    if (node.is_line()) level_equal_distance_group(node, 1);
    if (!node.is_point()) return;
    for (g_node* line : neighbours(node, d_type::coincident))
        if (line->is_line()) level_equal_distance_group(*line, 2);
}

template <class Offer>
void offer_across(half_edge& edge, Offer& offer) {
    d_node& constraint = edge.constraint();
    if (is_spline_condition_d_type(constraint.type())) return;
    const int steps = is_direction_only_constraint(constraint) ? 0 : 1;
    // The ends are not offered anything here: the middle geometry takes the step and passes it on
    // across its own edges.
    if (g_node* middle = constraint.mid_geometry()) return offer(*middle, steps);
    if (v_node* variable = constraint.variable()) offer(*variable, 0);
    offer(edge.far_node_or_set(), steps);
    // Equal parameters act as one, so the geometry at each equal one is as near as this edge's own
    // far end.
    if (const p_node* parameter = p_node_at(edge.partner()))
        for (const d_node* equality : parameter->equal_parameters)
            for (const p_node* other : {equality->first_p_node(), equality->second_p_node()})
                if (other && other != parameter) offer(other->far_geometry(), steps);
}

} // namespace

void g_node::set_drag_level(int new_level, g_node* origin) {
    // A fixed node takes a level only as the origin itself, so a spread never passes through fixed
    // geometry.
    if ((is_fixed_geometry() && origin != this) || !take_level(*this, new_level)) return;
    // The origin is handed on unchanged from offer to offer, so this measures from where the
    // spread began, not from the neighbour that made the offer.
    if (origin && origin != this && !is_parameter_like() && !is_a(node_class::pattern))
        set_level_distance(
            current_relation_value(d_type::distance, origin->geometry(), geometry()).value_or(0.0));
    level_spread::from(*this, origin ? *origin : *this, [&](auto offer) {
        for (half_edge& edge : all_edges()) offer_across(edge, offer);
        if (parent_set()) offer(*parent_set(), 0);
    });
}

void v_node::set_drag_level(int new_level, g_node* origin) {
    if (!take_level(*this, new_level)) return;
    level_spread::from(*this, origin ? *origin : *this, [&](auto offer) {
        for (half_edge& term : terms.all()) {
            if (const e_node* equation = term.holder().as_e_node()) {
                // The terms include this variable, which refuses the offer because it is a level
                // higher than its own.
                for (const half_edge* other : equation->terms) offer(other->node(), 1);
            } else if (const half_edge* end = term.holder().first_half_edge) {
                // A dragged node at 0 gives its constraint's variable 0, and the ends of the other
                // constraints that share the variable get 1.
                offer(end->node_or_set(), 1);
                if (end->has_partner()) offer(end->far_node_or_set(), 1);
            }
        }
    });
}

} // namespace rkn
