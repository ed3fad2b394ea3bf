/*
 * Weighs the freedoms of a partition's nodes against what its constraints remove, and stores the
 * result in the partition. `partition_constraint_balance` answers from the stored balance while
 * `balance_accounting` holds; otherwise it resets the partition, runs the solve cascade in trial
 * mode and lets `count_constraint_balance` tally the lists that the cascade left. The constraint
 * walks and the node tally add to one shared `balance_record`, while a second tally over the
 * unknown nodes finds what stays open in the engine's own geometry. The freedoms of rigid motion
 * are derived from the finished record alone, so records can be combined and asked again.
 */
#include "partition/balance.h"

#include "curves/measure/dependence.h"
#include "geometry/relations/identity_tests.h"
#include "graph/class_ids.h"
#include "graph/constraints/kinds/profile_constraint.h"
#include "graph/constraints/kinds/relation.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/incident_queries.h"
#include "graph/node_predicates.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "graph/walks/marking_walks.h"
#include "host/context.h"
#include "kinds/splines/spline_node.h"
#include "partition/analysis/analysis.h"
#include "partition/analysis/cascade.h"
#include "partition/node_passes.h"
#include "resolution/internal/structure_node.h"

#include <cassert>
#include <utility>
#include <vector>

namespace rkn {
namespace {

// Each list has its own test for what counts, so a constraint's effect depends on the list that
// holds it. Profile ties are skipped on the host's and the internal list alike.
void count_constraints(partition& p, balance_record& record) {
    const auto count = [&](int freedoms) {
        ++record.constraint_count;
        record.removed_freedoms += freedoms;
    };
    // The counts read each constraint and none of its ends.
    const auto walk = [&](constraint_ring& list, auto visit) {
        walk_constraint_list<walk_reads::data_only>(list, *walk_record_of(p, list), visit);
    };
    // Of the host's constraints and those of automatic dimensioning only the flags and the half-edges are
    // read: these lists hold no equal-derivative link, the one kind whose configuration is not the freedoms
    // that it removes, and the walk reads neither the link to the next constraint nor the data.
    const auto freedoms_removed = [](d_node& constraint) {
        assert(!constraint.derivative_link());
        return static_cast<int>(constraint.freedoms_removed);
    };
    const auto walk_flags = [&](constraint_ring& list, auto visit) {
        walk_constraints_by_record<walk_reads::nothing_else>(list, *walk_record_of(p, list), visit);
    };
    walk_flags(p.constraint_list, [&](d_node& constraint) {
        if (!constraint.retired && !constraint.is(d_type::profile_tie) && !constraint.is_fully_detached())
            count(freedoms_removed(constraint));
    });
    // Whatever its kind, a profile constraint takes one freedom; the other members of this list
    // add nothing.
    for (const d_node& constraint : p.extension_constraint_list)
        if (constraint.is_profile_constraint()) count(1);
    walk_flags(p.autodim_constraint_list, [&](d_node& constraint) {
        if (constraint.is_attached()) count(freedoms_removed(constraint));
    });

    walk(p.internal_constraint_list, [&](d_node& constraint) {
        if (constraint.retired || !constraint.is_attached() || constraint.is(d_type::profile_tie)) return;
        // The three edges of a structure remove its freedoms once.
        const structure_node* structure = constraint.structure();
        // A relation removes one freedom, not its configuration, and only while it is active with
        // all its ends attached. Otherwise it adds nothing, not even to the constraint count.
        if (const relation_d_node* relation = constraint.relation()) {
            if (relation->active && constraint.is_fully_attached()) count(1);
        } else {
            // The reference edge is counted with a minus sign. With a configuration of 2 on each
            // edge the sum is 2 + 2 - 2 = 2, yet `constraint_count` still rises by three.
            const bool cancels = structure && &constraint == &structure->reference_edge();
            count(cancels ? -constraint.configuration() : constraint.configuration());
        }
    });
    // An equation takes one freedom, whichever list holds it. An inequality only bounds values, so
    // it takes none.
    for (const equation_ring* equations : {&p.equation_list, &p.internal_equation_list})
        for (const e_node& equation : *equations)
            if (!equation.is_inequality() && !equation.is_detached()) count(1);
}

class node_tally {
public:
    explicit node_tally(balance_record& record) : record_(record) {}

    void add(g_node& node) {
        // A proxy stands for a node that is counted elsewhere, so it must leave before any
        // freedoms are added.
        if (&node.proxy_original() != &node) {
            ++record_.proxy_count;
            return;
        }
        ++record_.node_count;
        // Overwritten by each node rather than summed: it is read only when the record holds at
        // most one node, and then the last is the only one.
        record_.last_node_rigid_freedoms = node.is_parameter_like() ? 0 : rigid_freedoms(node.kind());
        record_.all_parameter_like = record_.all_parameter_like && node.is_parameter_like();
        record_.all_points_and_lines = record_.all_points_and_lines && (node.is_point() || node.is_line());

        freedom_split split = node.freedoms();
        // Only held geometry has rigid freedoms; the test leaves the geometry of the rest unread.
        if (split.rigid != 0 && !node.geometry().application_pointer() && node.geometry().extension_item())
            split.rigid = 0;
        record_.fixed_rigid_freedoms += split.rigid;
        freedoms += split.open;
        // These freedoms also went into `freedoms` above; `count_constraint_balance` takes them
        // off both sides of the balance at the end.
        if (node.is_internal() && !node.is_set()) {
            internal_freedoms += split.open;
            record_.plain_fixed_rigid_freedoms += split.rigid;
            record_.fixed_points += split.rigid > 0 && node.is_point();
        }
        record_.secondary_removed += node.removed_freedoms();

        if (is_dependent_curve(node))
            add_dependent_curve(node, split.open);
        else if (is_pattern(node.kind()) && node.geometry().pattern_count() != 0)
            ++record_.removed_freedoms;
    }

    int freedoms = 0;
    int internal_freedoms = 0; // of the engine's own nodes

private:
    // Each dependence has been counted as one; the curve loses all its freedoms, or with one free driver two.
    void add_dependent_curve(g_node& curve, int open) {
        // Fixed geometry gets an empty driver count, so neither branch below corrects anything for
        // it.
        const driver_count drivers =
            curve.is_fixed_geometry() ? driver_count{} : count_driving_dependences(curve, true);
        // With one free driver, the 1 already counted and this 1 make two. Otherwise a curve with
        // 5 open freedoms and 3 drivers has 3 counted already and gets 5 - 3 = 2 here, which makes
        // all 5.
        if (drivers.all == 1 && drivers.fixed == 0)
            ++record_.removed_freedoms;
        else if (drivers.all > 0)
            record_.removed_freedoms += open - drivers.all;

        const auto* spline = node_cast<spline_g_node>(curve);
        if (!spline) return;
        for (int i = 0; i < spline->control_point_count(); ++i) {
            const g_node* point = spline->control_point_node(i);
            // A control point passes if it has no node, or one that the engine made and nothing
            // holds. It then adds 2 to the freedoms and 2 to the removed ones, so the difference
            // between the two is unchanged.
            if (point && (!point->original_node().is_internal() || point->is_held_geometry())) continue;
            freedoms += 2;
            record_.removed_freedoms += 2;
        }
        if (!spline->is_interp_dependent()) return;
        // Interpolation replaces the flat removal of two per control point by the equations of its
        // conditions. With 6 control points that all passed the loop, 12 were added and 12 go
        // again; conditions with 10 equations then leave 2 freedoms open.
        record_.removed_freedoms -= 2 * spline->control_point_count();
        for (const interpolation_condition* condition : spline->conditions())
            record_.removed_freedoms += condition->equations();
    }

    balance_record& record_;
};

// Freedoms of the engine's own geometry that no constraint takes, such as where a help line lies. The nodes
// are met one by one in the walk that tallies them; a help line is only known once all splines are met.
class open_freedom_tally {
public:
    void add(const g_node& node) {
        // Splines are gathered before the filter below, since a spline that is not the engine's
        // own can also have conditions that name help lines.
        if (const auto* spline = node_cast<spline_g_node>(node)) splines_.push_back(spline);
        const bool shaped = is_point_or_circle(node.kind()) || is_oriented_curve(node.kind());
        if (!node.is_internal() || node.is_fixed_geometry() || !shaped) return;
        int left = node.freedom_count;
        for (const half_edge& edge : node.attached_edges()) {
            const bool shapes_spline = edge.constraint().is_dependence() &&
                                       edge.far_node().is_spline_node() &&
                                       !edge.far_node().is_fixed_geometry();
            // A dependence that shapes a spline which is not fixed uses up the whole node,
            // whatever its configuration. Any other constraint takes only its configuration: a
            // node with 2 freedoms and one constraint of configuration 1 leaves 1.
            left -= shapes_spline ? node.freedom_count : edge.constraint().configuration();
        }
        // Overconstrained nodes fall below zero and are dropped, so that they cannot hide freedoms
        // left open in other nodes.
        if (left > 0) open_.push_back({&node, left});
    }

    int total() const {
        node_set help_lines;
        int open = 0;
        for (const spline_g_node* spline : splines_)
            for (int i = 0; i < spline->condition_count(); ++i)
                if (g_node* line = spline->condition_at(i)->geometry(); line && line->is_line())
                    open += help_lines.set(*line);
        // Help lines were dealt with in the loop above, so what `add` found left of them is passed
        // over. This is why the sum waits until the walk is over.
        for (const auto& [node, left] : open_)
            if (!help_lines.is_set(*node)) open += left;
        return open;
    }

private:
    std::vector<const spline_g_node*> splines_;
    std::vector<std::pair<const g_node*, int>> open_;
};

const p_node* held_parameter(const half_edge& at_curve) {
    // Null stands alike for no parameter at the curve and for one that is still free, so callers
    // need a single test.
    const p_node* parameter = at_curve.constraint().has_p_node ? p_node_at(at_curve) : nullptr;
    return parameter && parameter->is_fixed() ? parameter : nullptr;
}

// A point at a held parameter of the curve that also lies on the geometry that touches the curve there.
bool is_point_of_contact(const half_edge& incidence, const p_node& contact, const g_node& touching) {
    const g_node& point = incidence.far_node();
    if (!point.is_point()) return false;
    // A fully detached incidence is not judged by parameters; whether the curve's cluster drives
    // the point decides alone.
    if (incidence.both_detached()) return driven_by_cluster_of(incidence.node(), &point);
    const p_node* place = held_parameter(incidence);
    return place &&
           incidence.node().geometry().same_parameter_point(place->parameter(), contact.parameter()) &&
           point_coincides_with_g(point.geometry(), touching.geometry());
}

// Such a tangency and incidence say one thing twice. The curves are those of the list, in its order.
int count_tangent_contacts(const std::vector<g_node*>& curves) {
    node_set counted;
    int contacts = 0;
    for (g_node* curve : curves) {
        if (counted.is_set(*curve)) continue;
        // Marking reaches past this curve, so later curves of the same component are skipped. The
        // first one in the list speaks for them all, which makes the order of `curves` matter.
        mark_component(*curve, counted);
        // The set begins empty for each curve examined and keeps a point that is met through
        // several tangencies from being counted again.
        node_set points;
        for (const half_edge* tangent : incident_edges(*curve, d_type::tangent)) {
            g_node& touching = tangent->far_node();
            const p_node* contact = held_parameter(*tangent);
            if (!contact || !shape_is_basic(touching) || !find_fixed_through_bundles(touching)) continue;
            for (const half_edge* incidence : active_edges(*curve, d_type::coincident))
                if (find_fixed_through_bundles(incidence->far_node()) &&
                    is_point_of_contact(*incidence, *contact, touching))
                    contacts += points.set(incidence->far_node());
        }
    }
    return contacts;
}

// All the geometry is alike under one rotation or one translation: one centre, parallel lines, or one point.
bool has_one_class(const balance_record& record, int classes) {
    // The second test compares sums, not single constraints: 3 constraints that remove 6 freedoms
    // pass, 3 that remove 5 do not. Without the test for more than zero, a record with no
    // constraints would pass as 0 = 2 * 0.
    return classes == 1 || (record.all_points_and_lines && record.removed_freedoms > 0 &&
                            record.removed_freedoms == 2 * record.constraint_count);
}

// The order of the tests matters, as each early return takes a case that the last formula would
// get wrong.
int rigid_freedoms_of(const balance_record& record, int classes, bool only_help_directions_fixed) {
    const int fixed = record.fixed_rigid_freedoms;
    if (record.all_parameter_like) return 0;
    // Applies only if every fixed rigid freedom comes from the engine's own nodes. With 2 fixed
    // and 2 of them plain the answer is 2; with 2 fixed and 1 plain it falls through to the tests
    // below.
    if (only_help_directions_fixed && fixed == record.plain_fixed_rigid_freedoms && fixed >= 1 && fixed <= 4)
        return 2;
    if (record.node_count <= 1) return fixed == 0 ? record.last_node_rigid_freedoms : 0;
    // With nothing fixed, 3 remain, or 2 if there is one class. With 1 or 2 fixed, 1 remains, or 0
    // if there is one class. From 3 on nothing can move.
    return fixed >= 3 ? 0 : (fixed == 0 ? 3 : 1) - has_one_class(record, classes);
}

} // namespace

void balance_record::combine(const balance_record& other) {
    constraint_count += other.constraint_count;
    secondary_removed += other.secondary_removed;
    removed_freedoms += other.removed_freedoms;
    fixed_rigid_freedoms += other.fixed_rigid_freedoms;
    plain_fixed_rigid_freedoms += other.plain_fixed_rigid_freedoms;
    class_count += other.class_count;
    node_count += other.node_count;
    // The sum is still right where it is read: with at most one node in all, at most one record
    // contributes a value. A default record adds zeros and true flags, so it can start a sum.
    last_node_rigid_freedoms += other.last_node_rigid_freedoms;
    all_parameter_like = all_parameter_like && other.all_parameter_like;
    all_points_and_lines = all_points_and_lines && other.all_points_and_lines;
    proxy_count += other.proxy_count;
    fixed_points += other.fixed_points;
}

int balance_record::rigid_freedoms() const {
    // Unlike the call in `count_constraint_balance`, proxies are taken off the classes: two
    // partitions of one class each, with one proxy between them, come to 2 - 1 = 1 class. A fixed
    // point among the engine's own nodes rules out the case of help directions.
    return rigid_freedoms_of(*this, class_count - proxy_count, fixed_points == 0);
}

void count_constraint_balance(partition& p) {
    balance_record record{.class_count = p.class_count};
    count_constraints(p, record);
    node_tally nodes(record);
    // The tallies read each node's geometry, to learn whether the engine made it.
    for (node_list* list : {&p.resolved_list, &p.unresolved_list})
        for_each_member_fetching_geometry(*list, [&](g_node& node) { nodes.add(node); });
    // The geometry that is still to be placed is read once for all three counts.
    open_freedom_tally open;
    std::vector<g_node*> curves;
    for_each_member_fetching_geometry(p.unknown_list, [&](g_node& node) {
        nodes.add(node);
        open.add(node);
        if (node.is_parametric_or_spline() && !node.is_held_geometry()) curves.push_back(&node);
    });

    // Freedoms left open in the engine's own geometry are booked as removed, so they do not show
    // as missing constraints. Tangent contacts are subtracted because their tangency and incidence
    // were both counted.
    const int removed =
        open.total() - count_tangent_contacts(curves) + record.secondary_removed + record.removed_freedoms;
    // Taking the internal freedoms off both sides keeps the difference: 10 freedoms against 9
    // removed, 4 of them internal, become 6 against 5.
    p.balance = {nodes.freedoms - nodes.internal_freedoms, removed - nodes.internal_freedoms,
                 rigid_freedoms_of(record, record.class_count, true), record};
    // Pruned constraints are subtracted from this balance when it is reported, so their count must
    // start again with each new balance.
    p.set_pruned_count = 0;
    p.balance_accounting = true;
}

std::optional<constraint_balance> partition_constraint_balance(partition& p) {
    // Asked before anything is touched; an abort gives nothing even if a balance is stored.
    if (abort_requested()) return std::nullopt;
    if (!p.balance_accounting) {
        p.identical.dirty = true;
        p.forget_evaluation();
        for_each_node(p, [](g_node& node) { node.propagate_geometry(false); });
        for_each_in([](d_node_base& constraint) { constraint.refresh(); }, p.constraint_list, p.radius_list,
                    p.extension_constraint_list);
        partition_reset_nodes(p);
        attach_proxy_models(p);

        // The mode changes before the transforms are refreshed and the spline records reset, so
        // that both are done under the mode in which the cascade runs.
        set_position_mode(position_mode::trial);
        for (g_node& node : p.unknown_list.deep()) node.refresh_mode_transform(true);
        reset_spline_mode_records(p);
        prepare_partition(p);
        // No balance is counted from a cascade that did not finish: the evaluation is reset and
        // `balance_accounting` stays off, so the next call analyses afresh.
        if (!solve_cascade(p, false)) {
            p.reset_evaluation();
            return std::nullopt;
        }
        count_constraint_balance(p);
        p.clear_status_data();
        p.balance_accounting = true;
        set_position_mode(position_mode::original);
    }
    // The pruned freedoms come off a copy. With 9 removed and 2 pruned, every call reports 7;
    // subtracting from the stored balance would take the 2 off again each time.
    constraint_balance reported = p.balance;
    reported.removed -= p.set_pruned_count;
    return reported;
}

} // namespace rkn
