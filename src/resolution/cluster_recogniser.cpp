#include "resolution/cluster_recogniser.h"

#include "foundation/inlined.h"
#include "graph/class_ids.h"
#include "graph/dimensions/dimension_data.h"
#include "graph/edge_walk.h"
#include "graph/node_predicates.h"
#include "graph/queries/collections.h"
#include "graph/queries/configuration_tests.h"
#include "graph/queries/relation_queries.h"
#include "host/context.h"
#include "host/extension.h"
#include "kinds/offsets/offset_tree.h"
#include "resolution/edge_tests.h"
#include "resolution/internal/structure_node.h"
#include "resolution/known_clusters.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace rkn {
namespace {

using enum cluster_relation;

// No body has more freedoms than an ellipse.
constexpr int most_leaving_equations = 5;
// Parallel lines are placed as one body by two equations at most.
constexpr int most_equations_on_parallel_lines = 2;
// Most walks end within a few steps; the walk that looks ahead sets out only after these, to spare them its
// cost.
constexpr int steps_before_looking_ahead = 4;
// Then it takes this many steps to each step of the walk in order.
constexpr int steps_ahead_for_each = 4;

enum class walk_step { going_on, refused, finished };

// A resolved offset is passed over: it joins no cluster, and leads on only to its own offsets.
bool is_passed_over(const g_node& node) { return node.is_offset_node() && node.is_resolved(); }

// Walks the cluster from a node, one node a step; `admit` may refuse a node, which ends the walk. Depth first
// is the order in which the cluster is collected. Which nodes are reached does not depend on the order.
template <class Admit>
class cluster_walk {
public:
    cluster_walk(g_node& start, cluster_relation relation, bool breadth_first, node_set& mark,
                 node_stack& nodes, Admit admit)
        : relation_(relation), breadth_first_(breadth_first), mark_(mark), nodes_(nodes), admit_(admit) {
        pending_.push_back(&start);
    }

    walk_step step() {
        if (taken_ == pending_.size()) return walk_step::finished;
        g_node& node = take();
        if (mark_.is_set(node)) return walk_step::going_on;
        if (node.parent_set()) return walk_step::refused;
        const bool passed_over = is_passed_over(node);
        if (passed_over && !node.has_offsets()) return walk_step::going_on;
        if (!passed_over) {
            if (!admit_(node)) return walk_step::refused;
            mark_.set(node);
            nodes_.push(&node);
        }

        const int found_from = pending_.size();
        if (relation_ == offset_family)
            for (g_node* offset : node.offsets()) pending_.push_back(offset);
        if (!passed_over) {
            for (const half_edge& edge : node.attached_edges()) {
                const d_node& constraint = edge.constraint();
                if (!joins_by(constraint, relation_)) continue;
                g_node& other = constraint.far_end(edge);
                if (!mark_.is_set(other)) pending_.push_back(&other);
            }
            if (relation_ == offset_family && node.is_offset_node())
                pending_.push_back(&node.offset_root_node());
        }
        met_ += pending_.size() - found_from;
        // Taken from the back, the neighbours go in reversed so that they are taken in the order found: the
        // order of the collected nodes decides which node resolves the cluster.
        if (!breadth_first_) std::reverse(pending_.begin() + found_from, pending_.end());
        return walk_step::going_on;
    }

    // How many nodes the walk has met, over and over again, through what joins them: a measure of its cost.
    int met() const { return met_; }

    // Takes up to `count` steps, and fewer when the walk ends.
    walk_step steps(int count) {
        walk_step last = walk_step::going_on;
        for (int i = 0; i < count && last == walk_step::going_on; ++i) last = step();
        return last;
    }

    bool run() {
        walk_step last = walk_step::going_on;
        while (last == walk_step::going_on) last = step();
        return last == walk_step::finished;
    }

private:
    g_node& take() {
        if (breadth_first_) return *pending_[taken_++];
        g_node& node = *pending_.back();
        pending_.pop_back();
        return node;
    }

    cluster_relation relation_;
    bool breadth_first_;
    node_set& mark_;
    node_stack& nodes_;
    Admit admit_;
    small_vector<g_node*, 16> pending_;
    int taken_ = 0; // breadth first, the entries before it have been taken
    int met_ = 1;
};

// A constraint that no rigid cluster may have.
bool bars_cluster(const d_node& constraint) {
    return constraint.is(d_type::symmetry_member) || constraint.is(d_type::symmetry_axis) ||
           constraint.is_dependence();
}

// Held geometry does not move with a cluster, and neither does the base of a held offset, which the offset
// holds where it is. The nodes that equations name are solved with them.
bool may_join_cluster(const g_node& node) {
    return !node.is_held_geometry() && !depends_on_fixed_node(node) && !has_attached_terms(node);
}

int leaving_equations(d_node& constraint) {
    return constraint.is(d_type::equal_radius) ? 0 : constraint.configuration();
}

// Only lines join parallel lines, so a constraint from one of them to anything else leaves their cluster.
int equations_to_other_kinds(const half_edge& edge) {
    return edge.far_node().is_line() ? 0 : leaving_equations(edge.constraint());
}

// Adds the edge's equations to those that leave parallel lines for other kinds; true once they are more
// than the lines can answer.
bool too_many_to_other_kinds(int& so_far, const half_edge& edge) {
    return (so_far += equations_to_other_kinds(edge)) > most_equations_on_parallel_lines;
}

// Walks that met fewer nodes than this cost less to take again than to keep what they learnt.
constexpr int walks_worth_keeping = 64;

// Whether every constraint by which the relation joins a member to another node is attached at both ends.
bool joined_both_ways(std::span<g_node* const> members, cluster_relation relation) {
    for (const g_node* member : members)
        for (const half_edge& edge : member->attached_edges())
            if (joins_by(edge.constraint(), relation) && !edge.both_attached()) return false;
    return true;
}

// Keeps an answer that holds in any order, from the nodes that the walk in order collected and those that
// the walk ahead of it reached. A cluster that was collected is all of the former.
void keep_answer(bool collected, cluster_relation relation, std::span<g_node* const> collected_in_order,
                 std::span<g_node* const> reached_ahead) {
    if (!joined_both_ways(collected_in_order, relation) || !joined_both_ways(reached_ahead, relation)) return;
    known_clusters& known = clusters_known();
    if (collected) return known.keep_collected(collected_in_order, relation);
    known.keep_refused(collected_in_order, relation);
    known.keep_refused(reached_ahead, relation);
}

// Gives up as soon as more constraints leave the cluster than its nodes could answer, or as soon as it
// reaches a node that no rigid cluster may hold.
//
// Of the reasons to give up, only the running comparison of given values with freedoms depends on the order
// of the walk; the others (a member of a set, a node that may not join, a constraint that bars a cluster, too
// many equations leaving, for parallel lines too many to other kinds) hold for the cluster in any order. The
// depth-first walk may set out the long way from where the leaving constraints are, so a breadth-first walk
// looks for those reasons ahead of it: the refusal of either is the answer. What refuses a chain of parallel
// lines is seldom where the depth-first walk goes first, and most such chains are refused, so there the
// look-ahead goes first, the whole way. The look-ahead walks the cluster once at most, so the two together
// take at most twice the steps of a whole walk, and a few.
//
// An answer that holds in any order is kept for the other members of a large cluster. The running
// comparison cannot give up in any order where no member has more given values than freedoms.
//
// `barred` is set when the walk gave up at the start, on a constraint that bars every cluster: no walk from
// the start collects one then, under any relation.
bool collect_within_freedoms(g_node& start, cluster_relation relation, node_set& mark, node_stack& nodes,
                             bool& barred) {
    known_clusters& known = clusters_known();
    const bool lines_only = relation == parallel_lines;
    int freedoms = 0, given_values = 0, equations = 0, to_other_kinds = 0;
    bool order_gave_up = false, order_may_give_up = false;
    cluster_walk in_order(start, relation, false, mark, nodes, [&](const g_node& node) {
        if (!may_join_cluster(node) || known.refuses(node, relation)) return false;
        const int own_freedoms = node.is_point() ? 3 : node.offset_root_node().freedom_count;
        freedoms += own_freedoms;
        int own_given_values = 0;
        for (const half_edge& edge : node.attached_edges()) {
            d_node& constraint = edge.constraint();
            if (bars_cluster(constraint)) {
                barred = &node == &start;
                return false;
            }
            if (lines_only && too_many_to_other_kinds(to_other_kinds, edge)) return false;
            if (d_pair_relation_test(constraint, relation)) continue;
            equations += leaving_equations(constraint);
            own_given_values += !has_unknown_value(constraint);
            if (equations > most_leaving_equations) return false;
            if (given_values + own_given_values > freedoms) return !(order_gave_up = true);
        }
        given_values += own_given_values;
        order_may_give_up = order_may_give_up || own_given_values > own_freedoms;
        return true;
    });

    const auto answer = [&](walk_step last, int met, std::span<g_node* const> reached_ahead) {
        const bool collected = last == walk_step::finished;
        const bool in_any_order = collected ? !order_may_give_up : !order_gave_up;
        if (in_any_order && met >= walks_worth_keeping && known.keeping())
            keep_answer(collected, relation, nodes.oldest_first(), reached_ahead);
        return collected;
    };

    walk_step step = walk_step::going_on;
    if (!lines_only) {
        step = in_order.steps(steps_before_looking_ahead);
        if (step != walk_step::going_on) return answer(step, in_order.met(), {});
    }

    int found_equations = 0, found_to_other_kinds = 0;
    node_set seen;
    node_stack reached;
    cluster_walk ahead(start, relation, true, seen, reached, [&](const g_node& node) {
        if (!may_join_cluster(node) || known.refuses(node, relation)) return false;
        for (const half_edge& edge : node.attached_edges()) {
            d_node& constraint = edge.constraint();
            if (bars_cluster(constraint)) return false;
            if (lines_only && too_many_to_other_kinds(found_to_other_kinds, edge)) return false;
            if (d_pair_relation_test(constraint, relation)) continue;
            if ((found_equations += leaving_equations(constraint)) > most_leaving_equations) return false;
        }
        return true;
    });
    if (lines_only && !ahead.run()) step = walk_step::refused;
    while (step == walk_step::going_on && (step = in_order.step()) == walk_step::going_on)
        if (ahead.steps(steps_ahead_for_each) == walk_step::refused) step = walk_step::refused;
    return answer(step, in_order.met() + ahead.met(), reached.oldest_first());
}

// A point coincident with a circle of its own location: the circle's centre.
bool puts_point_on_own_circle(const g_node& member, const d_node& constraint, const g_node& other) {
    return constraint.is(d_type::coincident) && member.is_point() && other.is_circle() &&
           same_location_id(member, other);
}

// The members of a cluster in the order in which the walk in order collects them.
class collected_cluster {
public:
    explicit collected_cluster(cluster_relation relation) : relation_(relation) {}

    // False when the cluster of the node cannot be collected within its freedoms. A cluster that every walk
    // collects whole is known already: its members are walked in the same order, only as far as they are
    // asked for.
    bool collect(g_node& start) {
        known_ = clusters_known().collected(start, relation_);
        if (!known_) return collect_within_freedoms(start, relation_, mark_, nodes_, barred_);
        mark_.set(start);
        nodes_.push(&start);
        walk_.emplace(start.attached_edges());
        return true;
    }

    int size() const { return known_ ? known_.size() : nodes_.size(); }
    // The walk gave up at the start, on a constraint that bars any cluster.
    bool barred() const { return barred_; }

    bool holds(const g_node& node) const {
        if (known_) return known_.holds(node);
        // A small cluster answers by the node's address, so that the far end of a constraint that leaves it
        // is not read.
        constexpr int scanned_size = 16;
        if (nodes_.size() <= scanned_size) return nodes_.contains(const_cast<g_node*>(&node));
        return mark_.is_set(node);
    }

    // Calls `count` with each of the member's constraints that may count towards the cluster's balance, in
    // the member's order: all but those that join it to another member and say nothing more. Those of a
    // member with many constraints in a known cluster are found once.
    template <class Count>
    void for_each_edge_that_counts(const g_node& member, Count count) const {
        if (!known_ || member.incident.attached_count() < constraints_worth_sorting) {
            for (half_edge& edge : member.attached_edges()) count(edge);
            return;
        }
        known_clusters& known = clusters_known();
        const std::vector<half_edge*>* counted = known.counted_edges(member, relation_);
        if (!counted) {
            std::vector<half_edge*> found;
            for (half_edge& edge : member.attached_edges())
                if (!says_nothing_more(member, edge)) found.push_back(&edge);
            counted = known.keep_counted_edges(member, relation_, std::move(found));
        }
        for (half_edge* edge : *counted) count(*edge);
    }

    // Null after the last.
    g_node* next() {
        if (next_ < nodes_.size()) return nodes_.oldest_first()[next_++];
        if (!walk_) return nullptr;
        while (const half_edge* edge = walk_->next()) {
            const d_node& constraint = edge->constraint();
            if (!joins_by(constraint, relation_)) continue;
            g_node& other = constraint.far_end(*edge);
            if (is_passed_over(other) || !mark_.set(other)) continue;
            walk_->descend(other.attached_edges());
            return &other;
        }
        return nullptr;
    }

private:
    // A member with fewer constraints than this costs less to count again than to keep those that count.
    static constexpr int constraints_worth_sorting = 32;

    bool says_nothing_more(const g_node& member, const half_edge& edge) const {
        const d_node& constraint = edge.constraint();
        const g_node& other = constraint.far_end(edge);
        return joins_by(constraint, relation_) && holds(other) && !constraint.is(d_type::curve_parameter) &&
               !puts_point_on_own_circle(member, constraint, other);
    }

    cluster_relation relation_;
    known_cluster known_;
    node_set mark_;
    node_stack nodes_;
    int next_ = 0;
    bool barred_ = false;
    std::optional<edge_walk> walk_; // while the members of a known cluster are being walked
};

struct cluster_balance {
    int equations = 0;
    int angular = 0;
    int radius_equations = 0;
    int inner_constraints = 0; // that do not hold the cluster together
    int parameter_edges = 0;
    bool point_on_own_circle = false;
};

// The far ends are read from the constraints' lines of type and ends, which the counts read anyway, rather
// than from the partner half-edges.
void count_member(const g_node& member, cluster_relation relation, const collected_cluster& cluster,
                  cluster_balance& balance, edge_stack& leaving) {
    const bool radius_open = circle_radius_open(member);
    cluster.for_each_edge_that_counts(member, [&](half_edge& edge) RKN_INLINED {
        d_node& constraint = edge.constraint();
        const g_node& other = constraint.far_end(edge);
        balance.parameter_edges += constraint.is(d_type::curve_parameter);
        if (puts_point_on_own_circle(member, constraint, other)) balance.point_on_own_circle = true;

        if (cluster.holds(other)) {
            balance.inner_constraints += !joins_by(constraint, relation);
        } else if (!constraint.is(d_type::equal_radius)) {
            leaving.push(&edge);
            balance.equations += constraint.configuration();
            balance.angular += constraint.is_angular();
            if (radius_open && !constraint.acts_on_centre(member))
                balance.radius_equations += constraint.configuration();
        }
    });
}

struct cluster_search {
    g_node* representative = nullptr;
    // The cluster was the node by itself, and was counted. A point alone is counted alike under every
    // relation: no circle is sized, so what joins it to itself does not matter.
    bool counted_alone = false;
    // A constraint of the node bars any cluster, so no relation gives one.
    bool barred = false;
};

// The node by which the cluster is resolved: the first that a constraint leaves from, so that asking that
// node gives the same answer again. A circle whose radius is open can take a third equation.
cluster_search rigid_cluster_of(g_node& node, cluster_relation relation, edge_stack& leaving) {
    collected_cluster cluster(relation);
    if (!cluster.collect(node)) return {nullptr, false, cluster.barred()};
    const bool alone = cluster.size() == 1;

    bool may_size_circle = relation == concentric || (relation == identical && node.is_circle());
    const int limit = node.is_point() ? 3 : node.freedom_count;
    cluster_balance balance;
    g_node* root = nullptr;
    g_node* circle = nullptr;
    leaving.clear();
    while (g_node* member = cluster.next()) {
        const cluster_balance before = balance;
        count_member(*member, relation, cluster, balance, leaving);
        if (!root && balance.equations > before.equations) root = &member->offset_root_node();
        if (balance.radius_equations > before.radius_equations &&
            free_circle_cluster_test(*member, relation)) {
            if (!circle) circle = member;
            may_size_circle = may_size_circle && (circle == member || same_cluster(*circle, *member));
        }

        const bool within_position = balance.equations < 3 && balance.angular <= 1 &&
                                     (relation != offset_family || balance.equations - balance.angular <= 1);
        if (within_position && (!balance.point_on_own_circle || circle_radius_open(*member))) continue;
        root = nullptr;
        if (!may_size_circle || !circle || balance.equations > limit || balance.inner_constraints > 0)
            return {nullptr, alone};
    }
    if (root) return {root, alone};
    const bool three_on_rim_and_parameters =
        balance.equations == 3 && balance.radius_equations == 3 && balance.parameter_edges > 0;
    return {three_on_rim_and_parameters ? nullptr : circle, alone};
}

// A quick test on the node alone, for a caller that cannot take another representative. The node's open
// freedoms, and whether the partition holds any profile, are read once for all the relations.
class quick_representation_test {
public:
    explicit quick_representation_test(const g_node& node)
        : node_(node), open_(open_freedoms(node)), profiles_(partition_has_profiles()) {}

    // Whether the node may represent a cluster held together by `relation`. It may not beside a profile that
    // is still to be resolved; nor, unless it is a circle or a curve, where more than one constraint joins it
    // to the cluster; nor where more constraints leave it than it has open freedoms. A circle needs one
    // that leaves.
    bool passes(cluster_relation relation) const {
        int joining = 0, leaving = 0;
        for (const half_edge& edge : node_.attached_edges()) {
            const d_node& constraint = edge.constraint();
            const g_node& other = constraint.far_end(edge);
            if (profiles_ && has_idle_profile_companion(other)) return false;
            if (joins_by(constraint, relation)) {
                if (++joining > 1 && !node_.is_circle() && !is_curve_node(node_)) return false;
            } else if (!related_by_ids(node_, other, relation) && ++leaving > open_) {
                return false;
            }
        }
        return leaving > 0 || !node_.is_circle();
    }

private:
    const g_node& node_;
    const int open_;
    const bool profiles_;
};

// No constraint joins the node to another one by the relation, so the cluster is the node alone.
bool joins_to_nothing(const g_node& node, cluster_relation relation) {
    for (const half_edge& edge : node.attached_edges())
        if (const d_node& constraint = edge.constraint();
            joins_by(constraint, relation) && &constraint.far_end(edge) != &node)
            return false;
    return true;
}

std::span<const cluster_relation> relations_to_try(const g_node& node) {
    static constexpr cluster_relation for_point[] = {concentric, rigid_centres},
                                      for_line[] = {parallel_lines},
                                      for_circle[] = {concentric, identical, rigid_centres},
                                      for_curve[] = {offset_family};
    if (node.is_point()) return for_point;
    if (node.is_line()) return for_line;
    if (node.is_circle()) return for_circle;
    if (is_curve_node(node)) return for_curve;
    return {};
}

bool can_place_cluster(g_node& node, const g_node& representative, cluster_relation relation,
                       const edge_stack& leaving) {
    const bool sizes_circle = relation <= identical && free_circle_cluster_test(node, relation);
    if (leaving.size() == 2 && !sizes_circle && constraints_are_dependent(*leaving[0], *leaving[1]))
        return false;
    return !any_constraint(leaving, [&](const d_node& constraint) {
        return constraint.bounded_by_inequality ||
               (!representative.is_point() && constraint.constrained_solve_flag());
    });
}

// The middle of the pair lies on the line anyway.
bool midpoint_implies_line(const structure_node& midpoint, const g_node& line) {
    if (!line.is_line()) return false;
    if (midpoint.first().is_line())
        return same_direction_id(midpoint.first(), line) && same_direction_id(midpoint.second(), line);
    const g_node* through_both = common_incident_line(midpoint.first(), midpoint.second());
    return through_both && opposite_direction_id(*through_both, line);
}

bool same_ends(const structure_node& a, const structure_node& b) {
    return (&a.first() == &b.first() && &a.second() == &b.second()) ||
           (&a.first() == &b.second() && &a.second() == &b.first());
}

} // namespace

bool collect_rigid_cluster(g_node& node, cluster_relation relation, node_set& mark, node_stack& nodes) {
    return cluster_walk(node, relation, false, mark, nodes, [](const g_node&) { return true; }).run();
}

bool cluster_candidate(g_node& node, g_node** representative, edge_stack& edges) {
    node.reason = none;
    const std::span<const cluster_relation> relations = relations_to_try(node);
    std::optional<quick_representation_test> quick_test;
    if (!representative && !relations.empty()) quick_test.emplace(node);
    // Once a point alone is refused, so it is under each relation that joins it to nothing, and the edges
    // stay those that leave it.
    bool point_refused_alone = false;
    for (const cluster_relation relation : relations) {
        if (quick_test && !quick_test->passes(relation)) continue;
        if (point_refused_alone && joins_to_nothing(node, relation)) continue;
        const cluster_search search = rigid_cluster_of(node, relation, edges);
        g_node* found = search.representative;
        if (search.barred) return false;
        point_refused_alone = point_refused_alone || (!found && search.counted_alone && node.is_point());
        if (!found || !can_place_cluster(node, *found, relation, edges)) continue;
        if ((found != &node && !representative) || has_shared_variable_or_unknown(edges)) return false;
        if (representative) *representative = found;
        found->reason = relation;
        return true;
    }
    return false;
}

bool free_circle_cluster_test(g_node& node, cluster_relation relation) {
    if (relation == rigid_centres || !circle_radius_open(node)) return false;
    bool rim_is_held = false;
    for (const g_node* circle : bundle_nodes(node)) {
        if (!circle_radius_open(*circle)) return false;
        for (const half_edge& edge : circle->attached_edges()) {
            const d_node& constraint = edge.constraint();
            if (constraint.bundle || constraint.acts_on_centre(*circle)) continue;
            if (d_pair_relation_test(constraint, relation)) return false;
            rim_is_held = true;
        }
    }
    return rim_is_held;
}

namespace {

// One constraint reaches a geometry of the extension's, the other one of the host's: the extension says
// whether the host's geometry stands where the first constraint meets its own, at the parameter that the
// constraint's dimension keeps there, and then both say the same.
bool extension_pair_dependent(const half_edge& a, const half_edge& b) {
    extension* ext = current_context->extension;
    if (!ext) return false;
    g_node* first = lowest_numbered_bundle_node(a.far_node().original_node());
    g_node* second = lowest_numbered_bundle_node(b.far_node().original_node());
    if (!first || !second) return false;
    const bool first_is_extensions = first->geometry().is_extension_item();
    if (first_is_extensions == second->geometry().is_extension_item()) return false;

    const half_edge& to_extension = first_is_extensions ? a : b;
    const internal_geometry& own = (first_is_extensions ? first : second)->geometry();
    const internal_geometry& other = (first_is_extensions ? second : first)->geometry();
    double parameter = 0;
    if (const dimension_data* data = to_extension.constraint().data())
        parameter = data->help_parameter_on(own).value_or(0.0);
    return ext->accepts_parameter(other.application_pointer(), own.extension_item(), parameter);
}

} // namespace

bool constraints_are_dependent(half_edge& a, half_edge& b) {
    if (extension_pair_dependent(a, b)) return true;
    const d_node &first = a.constraint(), &second = b.constraint();
    if (measures_distance(first) && measures_distance(second))
        return same_position_by_ids(a.far_node(), b.far_node()) ||
               same_offset_family(a.far_node(), b.far_node());
    const bool first_is_middle = first.is(d_type::midpoint_centre),
               second_is_middle = second.is(d_type::midpoint_centre);
    if (first_is_middle && second_is_middle) return same_ends(*first.structure(), *second.structure());
    if (first_is_middle)
        return measures_distance(second) && midpoint_implies_line(*first.structure(), b.far_node());
    return second_is_middle && measures_distance(first) &&
           midpoint_implies_line(*second.structure(), a.far_node());
}

bool has_shared_variable_or_unknown(const edge_stack& edges) {
    node_set equations;
    const edge_ring* owners = nullptr;
    bool one_unknown = true;
    int sharing = 0;
    for (const half_edge* edge : edges) {
        const d_node& constraint = edge->constraint();
        if (constraint.variable_link) {
            for (const half_edge& term : constraint.variable_link->end_ring().attached())
                if (!equations.set(term.holder())) return true;
        } else if (constraint.value_link()) {
            one_unknown = one_unknown && (!owners || owners == &owners_of_shared_value(constraint));
            owners = &owners_of_shared_value(constraint);
            ++sharing;
        }
    }
    return owners && one_unknown && owners->attached_count() == sharing;
}

} // namespace rkn
