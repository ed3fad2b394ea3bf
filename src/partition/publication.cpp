#include "partition/status.h"

#include "geometry/curved/spline_geometry.h"
#include "graph/constraints/detached_status.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/edge_walk.h"
#include "graph/node_predicates.h"
#include "graph/records/component_transforms.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "graph/walks/relation_regions.h"
#include "graph/walks/status_visitors.h"
#include "kinds/offsets/offset_tree.h"
#include "kinds/sets/set_node.h"
#include "kinds/splines/spline_node.h"
#include "numeric/circle_inversion.h"
#include "partition/node_passes.h"
#include "partition/notify.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace rkn {
namespace {

// Visits the host's constraints, for a visit that changes no list (constraint_walk.h) and reads the data of
// few: most sign codes are in table form already, and are passed by at the constraint.
template <class Visit>
void for_each_host_constraint_by_record(partition& p, Visit visit) {
    walk_constraints_by_record<walk_reads::nothing_else>(p.constraint_list,
                                                         *walk_record_of(p, p.constraint_list), visit);
}

template <class Visit>
void for_each_planned_node(partition& p, Visit visit) {
    for (node_list* list : {&p.unresolved_list, &p.resolved_list})
        for (g_node& node : list->deep()) visit(node);
}

bool is_over_defined(const d_node& constraint) { return constraint.public_status == d_status::over_defined; }

// Where no analysis ran, as in a drag, the base of a fixed offset has kept the status of geometry that
// nothing placed.
g_node_status status_with_fixed_offset_base_well_defined(const g_node& node) {
    const g_node_status status = node.public_g_status();
    return status == G_OVER_DEFINED && is_well_defined_base_of_fixed_offset(node) ? G_WELL_DEFINED : status;
}

// What the last walk over the host's constraints in `store_public_statuses` finds for the steps after it:
// whether any is over-defined, whether any merges directions and so may share the blame, and which are out of
// the graph. The kinds and classes are read from the first half-edge's copies, which lie on the line that the
// test for the graph reads.
struct host_constraint_findings {
    bool any_over_defined = false;
    bool any_merging_directions = false;
    // Whether a merge reads what another may write: a normal constraint's sets the statuses of its ends,
    // which others read, and a midpoint's reads that of the engine's symmetry that replaces it.
    bool any_merge_reading_others = false;
    constraint_stack detached;

    void note(d_node& constraint) {
        const half_edge& edge = constraint.first_edge();
        any_over_defined |= is_over_defined(constraint);
        any_merging_directions |= edge.merges(relation_class::direction);
        any_merge_reading_others |= edge.is(d_type::normal) || edge.is(d_type::midpoint);
        if (constraint.is_fully_detached()) detached.push(&constraint);
    }
};

// Whether one of the engine's constraints hands its status on to the constraint that it stands for: a copy
// does, and so does the distance that stands for a directed one, the only constraint with a rule step.
bool hands_status_on(d_node& constraint) {
    return &constraint.source_d_node() != &constraint || constraint.has_rule_step();
}

// The host's nodes come first, and then whatever stands for them hands its status on. The host's constraints
// take their own status again once the engine's have handed theirs on, so that a status of equal rank gives
// way to theirs. Where none was handed on and no merge reads what another writes, that walk would find each
// as the one before left it, since a status merged again with the same statuses stays as it is. No step after
// the last walk over the host's constraints changes their public statuses or moves one in or out of the
// graph: what that walk finds still holds at the end.
// With `settles_first`, the host's constraints are settled (`settle_redundant_status`) before any status is
// stored, in the walk that stores them: a settling reads the statuses of constraints and nodes, not their
// public statuses, and a store writes only the constraint's own public status, but for a normal's, which sets
// the statuses of its ends, and a midpoint's. From the first of those on, the rest are settled in the walk
// and stored after it.
host_constraint_findings store_public_statuses(partition& p, bool settles_first = false) {
    const auto store = [](d_node_base& constraint) {
        constraint.merge_status(public_d_status(constraint.status()));
    };
    host_constraint_findings found;
    const auto store_and_note = [&](d_node& constraint) {
        store(constraint);
        found.note(constraint);
    };
    if (settles_first) {
        constraint_stack stored_later;
        for_each_in<walk_reads::data_only>(
            p,
            [&](d_node& constraint) {
                settle_redundant_status(constraint);
                const half_edge& edge = constraint.first_edge();
                const bool sets_other_statuses = edge.is(d_type::normal) || edge.is(d_type::midpoint);
                if (stored_later.empty() && !sets_other_statuses)
                    store_and_note(constraint);
                else
                    stored_later.push(&constraint);
            },
            p.constraint_list);
        for (d_node* constraint : stored_later.oldest_first()) store_and_note(*constraint);
    } else {
        for_each_in<walk_reads::data_only>(p, store_and_note, p.constraint_list);
    }
    bool handed_on = false;
    for_each_in<walk_reads::data_only>(
        p,
        [&](d_node& constraint) {
            store(constraint);
            handed_on |= hands_status_on(constraint);
        },
        p.internal_constraint_list);
    if (handed_on || found.any_merge_reading_others) {
        found = {};
        for_each_in<walk_reads::data_only>(p, store_and_note, p.constraint_list);
    }
    for_each_in<walk_reads::data_only>(p, store, p.radius_list, p.internal_radius_list, p.equation_list,
                                       p.internal_equation_list);
    // One walk finds, in its order, the nodes of each later step, none of which changes what the walk found.
    // While no parameter node lives, the line that holds a node's parameters is not read.
    const bool any_parameters = p_node::live_count() != 0;
    node_stack engine_made, host_sets, with_parameters;
    for_each_planned_node(p, [&](g_node& node) {
        if (node.not_application_owned())
            engine_made.push(&node);
        else
            node.combine_status(status_with_fixed_offset_base_well_defined(node));
        if (node_cast<set_g_node>(node) && !node.not_application_owned()) host_sets.push(&node);
        if ((any_parameters && !node.p_nodes().empty()) || node_cast<spline_g_node>(node))
            with_parameters.push(&node);
    });
    for (g_node* node : engine_made.oldest_first()) node->combine_status(node->public_g_status());
    for (g_node* set : host_sets.oldest_first()) node_cast<set_g_node>(*set)->pass_status_to_members();
    for (g_node* node : with_parameters.oldest_first()) {
        for (p_node& parameter : node->p_nodes()) parameter.update_public_status();
        if (auto* spline = node_cast<spline_g_node>(*node)) update_condition_d_statuses(*spline);
    }
    return found;
}

void spread_over_loop(const cycle_block& loop) {
    if (std::none_of(loop.constraints.begin(), loop.constraints.end(), [](const d_node* constraint) {
            return is_over_defined(*constraint) && !constraint->retired;
        }))
        return;
    for (d_node* constraint : loop.constraints) {
        constraint->merge_status(d_status::over_defined);
        constraint->first().combine_status(G_OVER_DEFINED);
        constraint->second().combine_status(G_OVER_DEFINED);
    }
}

// Of the parallels and perpendiculars on one loop only some were left to be solved, but all share the blame.
void spread_over_definition(partition& p) {
    node_set seen;
    for_each_in(
        p,
        [&](d_node& constraint) {
            if (!constraint.merges(relation_class::direction) || !seen.set(constraint.first())) return;
            for (edge_walk walk(constraint.first().all_edges()); half_edge* edge = walk.next();)
                if (edge->constraint().merges(relation_class::direction) && seen.set(edge->far_node()))
                    walk.descend(edge->far_node().all_edges());
            for (const cycle_root& root : find_cycle_blocks(constraint.first(), relation_class::direction))
                for (const cycle_block& loop : root.blocks) spread_over_loop(loop);
        },
        p.constraint_list);
}

// Answers whether a constraint that is out of the graph turned out to be broken.
bool update_detached_statuses(partition& p) {
    bool broken = false;
    for_each_in<walk_reads::data_only>(
        p, [&](d_node& constraint) { broken |= update_aggregated_status(constraint); }, p.constraint_list);
    return broken;
}

// A spline in a set is solved through the set's copies of its control points. Where the set could not hold
// a copy on the node it stands for, the curve follows the copy, but the host draws the spline through its own
// control points: while a constraint on it is measured again, the curve passes through them.
class splines_through_their_own_points {
public:
    explicit splines_through_their_own_points(d_node& constraint) {
        for (g_node* end : {&constraint.first(), &constraint.second()})
            if (auto* spline = node_cast<spline_g_node>(*end)) follow_own_points(*spline);
    }
    ~splines_through_their_own_points() {
        for (const moved_point& moved : moved_) moved.curve->set_control_point(moved.index, moved.base);
    }
    splines_through_their_own_points(const splines_through_their_own_points&) = delete;
    splines_through_their_own_points& operator=(const splines_through_their_own_points&) = delete;

private:
    struct moved_point {
        spline_geometry* curve;
        int index;
        vec2 base;
    };

    void follow_own_points(spline_g_node& spline) {
        spline_geometry& curve = spline.curve();
        for (int i = 0; i < curve.control_point_count(); ++i) {
            const g_node* copy = spline.control_point_node(i);
            if (!copy || !copy->stands_in()) continue;
            const vec2 own = copy->original_node().geometry().point_point();
            if (distance(own, curve.control_point(i)) <= res_linear()) continue;
            const std::optional<transform> back = inverse(curve.mode_transform());
            if (!back) continue;
            moved_.push_back({&curve, i, curve.set_control_point(i, back->apply_point(own))});
        }
    }

    std::vector<moved_point> moved_;
};

// What a verification does with a relation that it finds broken.
enum class on_broken {
    lower_and_move_back, // the relation is not consistent, and its geometry goes back
    lower,               // a closing verification: the relation is not consistent, and nothing moves
    only_note,           // a trial of the geometry: nothing changes, the verdict alone says so
};

// Measures again what is reported as solved. What fails is not consistent, and `on_broken` says what then
// becomes of its geometry.
class verification {
public:
    // The constraints out of the graph come second, in their order in the list. Measuring moves no
    // constraint in or out of the graph, so the one walk can set them aside. The walk also finds, in the
    // list's order, the constraints with help positions, if asked to: measuring makes no help position.
    // Where the walk before it found the constraints out of the graph, in the list's order, and none has
    // moved in or out since, `known_detached` has them, and the walk leaves the half-edges unread.
    verification(partition& p, judgement judged, bool finds_help_positions,
                 const constraint_stack* known_detached = nullptr,
                 on_broken effect = on_broken::lower_and_move_back)
        : judge_(judged == judgement::with_verdict), effect_(effect) {
        if (known_detached) {
            const auto& detached = known_detached->oldest_first();
            int next = 0;
            verify_in_graph(p, finds_help_positions, [&](const d_node& constraint) {
                const bool aside = next < detached.size() && detached[next] == &constraint;
                assert(aside == constraint.is_fully_detached());
                next += aside;
                return aside;
            });
            for (d_node* constraint : detached) verify(*constraint);
        } else {
            constraint_stack detached;
            verify_in_graph(p, finds_help_positions, [&](d_node& constraint) {
                if (!constraint.is_fully_detached()) return false;
                detached.push(&constraint);
                return true;
            });
            for (d_node* constraint : detached.oldest_first()) verify(*constraint);
        }
        for (r_node& radius : p.radius_list)
            if (is_violated(radius)) reject(radius, &radius.node(), nullptr, false);
        for (e_node& equation : p.equation_list)
            if (is_violated(equation))
                reject(equation, equation.terms.empty() ? nullptr : &equation.terms.top()->node(), nullptr,
                       true);
    }

    bool confirmed = true;
    bool all_hold = true;
    constraint_stack with_help_positions;

private:
    // Verifies the host's constraints in the list's order, but for those that `sets_aside` keeps for later.
    template <class SetsAside>
    void verify_in_graph(partition& p, bool finds_help_positions, SetsAside sets_aside) {
        for_each_in<walk_reads::ends_measured>(
            p,
            [&](d_node& constraint) {
                if (finds_help_positions && constraint.has_help_positions())
                    with_help_positions.push(&constraint);
                if (!sets_aside(constraint)) verify(constraint);
            },
            p.constraint_list);
    }

    // A solved constraint is measured whatever its ends, so their fixity is asked only where it decides.
    void verify(d_node& constraint) {
        const bool solved = constraint.public_status == d_status::solved;
        bool frozen = !solved && is_frozen(constraint);
        if (!violated_as_the_host_draws_it(constraint, frozen)) return;
        if (solved) frozen = is_frozen(constraint);
        reject(constraint, &constraint.first(), &constraint.second(), true);
        if (effect_ == on_broken::only_note) return;
        if (effect_ == on_broken::lower_and_move_back) walk_back_from_second_pair(constraint);
        if (frozen) constraint.set_status(node_status::not_consistent_unknown);
    }

    bool violated_as_the_host_draws_it(d_node& constraint, bool ends_frozen) {
        const splines_through_their_own_points as_the_host_draws_them(constraint);
        return is_violated(constraint, ends_frozen);
    }

    static bool is_frozen(d_node& constraint) { return constraint.ends_fixed_relation() == fixity::frozen; }

    bool is_violated(d_node_base& constraint, bool whatever_its_status = false) {
        if (whatever_its_status || constraint.public_status == d_status::solved)
            return !constraint.check_satisfied({.ends = check_ends::current_and_left_behind});
        if (judge_ && !constraint.status_still_valid(false)) all_hold = false;
        return false;
    }

    void reject(d_node_base& constraint, g_node* first, g_node* second, bool move_back) {
        confirmed = all_hold = false;
        if (effect_ == on_broken::only_note) return;
        if (first && effect_ == on_broken::lower_and_move_back)
            first->walk_parameters(move_back, second, second != nullptr, nullptr);
        constraint.lower_status(node_status::not_consistent_unknown);
    }

    bool judge_;
    on_broken effect_;
};

struct recheck_outcome {
    publication_result result;
    constraint_stack with_help_positions;
};

// What the publication's walks found for the recheck after them: whether a constraint out of the graph
// turned out broken, and which of the host's constraints are out of the graph, in the list's order. Made by
// `publish_once` and read by the first round of `recheck` alone. Stale once a constraint moves in or out of
// the graph: the splines, parametric curves and sign codes refreshed between the two move none, and the
// verification checks that in a debug build.
struct findings_for_recheck {
    bool broken = false;
    constraint_stack detached;
};

// Moving geometry back may break further constraints, hence a second round. The first round finds the host's
// constraints with help positions, if asked to. It takes the constraints out of the graph from the
// publication, as nothing between them moves one in or out; the second round, after geometry has gone back,
// finds them again. What the second round moves back may break a constraint in turn: a closing measurement,
// which moves nothing, reports each one still broken not consistent.
enum class recheck_round { first, second, closing };
constexpr recheck_round recheck_rounds[] = {recheck_round::first, recheck_round::second,
                                            recheck_round::closing};

recheck_outcome recheck(partition& p, judgement judged, const findings_for_recheck& published,
                        bool finds_help_positions = false) {
    recheck_outcome outcome;
    bool something_broke = published.broken;
    for (const recheck_round round : recheck_rounds) {
        const bool first = round == recheck_round::first, closing = round == recheck_round::closing;
        verification checked(p, judged, first && finds_help_positions, first ? &published.detached : nullptr,
                             closing ? on_broken::lower : on_broken::lower_and_move_back);
        if (first) outcome.with_help_positions = std::move(checked.with_help_positions);
        outcome.result.all_hold = checked.all_hold;
        if (checked.confirmed && (closing || !something_broke)) break;
        store_public_statuses(p);
        something_broke = update_detached_statuses(p);
        outcome.result.republished = true;
    }
    return outcome;
}

// The blame that the spread lays on a member's copy reaches the set that holds the copy, and from the set
// every member: a member that nothing constrains is no less over defined than the body it belongs to.
void pass_set_statuses_again(partition& p) {
    for_each_planned_node(p, [](g_node& node) {
        if (auto* set = node_cast<set_g_node>(node); set && !node.not_application_owned())
            set->pass_status_to_members();
    });
}

findings_for_recheck publish_once(partition& p) {
    // Spreading the blame moves no constraint in or out of the graph, so those found out of it are the ones
    // to update after it.
    host_constraint_findings found = store_public_statuses(p, /*settles_first=*/true);
    for_each_in<walk_reads::data_only>(
        p, [&](const d_node& constraint) { found.any_over_defined |= is_over_defined(constraint); },
        p.internal_constraint_list);
    if (found.any_over_defined && found.any_merging_directions) {
        spread_over_definition(p);
        pass_set_statuses_again(p);
    }
    findings_for_recheck published;
    for (d_node* constraint : found.detached.oldest_first())
        published.broken |= update_aggregated_status(*constraint);
    published.detached = std::move(found.detached);
    return published;
}

// Sets the sign codes, and finds the engine's own constraints whose help positions are to follow the geometry
// once the statuses are settled (the recheck finds the host's). Help positions are made with a constraint's
// data, so none that is found goes stale.
constraint_stack update_sign_codes(partition& p) {
    for_each_host_constraint_by_record(p, dimension_table_sign_code);
    constraint_stack with_help_positions;
    for_each_in(
        p,
        [&](d_node& constraint) {
            dimension_table_sign_code(constraint);
            if (constraint.has_help_positions()) with_help_positions.push(&constraint);
        },
        p.internal_constraint_list);
    return with_help_positions;
}

// Splines and parametric curves follow the points and curves that define them, as the host will draw them;
// whether every spline could.
bool curves_follow_their_geometry(partition& p) {
    const bool splines_refreshed = partition_refresh_splines(p, false, true);
    partition_refresh_parametric(p);
    return splines_refreshed;
}

// Whether the re-check of a publication would find every relation that it judges holding, and none unsolved,
// where the geometry now stands. It measures as the re-check does, once the curves follow their geometry,
// and changes nothing.
bool recheck_would_hold(partition& p, const findings_for_recheck& published) {
    return verification(p, judgement::with_verdict, /*finds_help_positions=*/false, &published.detached,
                        on_broken::only_note)
        .all_hold;
}

// Whether the component records have just carried the geometry on, beyond where the solve left it.
enum class records_motion { none, on_trial };

// With `records_motion::on_trial`, the motion stays only where the re-check would find everything holding
// after it; else the records take it back, the curves follow, and the publication goes on where the solve
// left the geometry.
publication_result publish(partition& p, publication_mode mode, judgement judged, records_motion records) {
    p.publication = mode;
    const findings_for_recheck published = publish_once(p);
    p.settings().saved_mode = p.settings().mode;
    bool splines_refreshed = curves_follow_their_geometry(p);
    if (records == records_motion::on_trial && !recheck_would_hold(p, published)) {
        partition_take_back_transforms(p);
        splines_refreshed = curves_follow_their_geometry(p);
    }
    const constraint_stack internal_with_help_positions = update_sign_codes(p);

    auto [result, with_help_positions] = recheck(p, judged, published, /*finds_help_positions=*/true);
    result.republished |= !splines_refreshed;

    partition_update_circle_inversions(p);
    for (d_node* constraint : with_help_positions.oldest_first()) constraint->update_help_points();
    for (d_node* constraint : internal_with_help_positions.oldest_first()) constraint->update_help_points();
    p.previous_stage = std::exchange(p.stage, solve_stage::published);
    partition_disable_curve_caches(p);
    return result;
}

} // namespace

publication_result publish_partition_statuses(partition& p, publication_mode mode, judgement judged) {
    return publish(p, mode, judged, records_motion::none);
}

bool publish_with_component_records(partition& p, publication_mode mode) {
    if (!partition_transforms_move(p)) {
        partition_reapply_transforms(p, {}, record_renewal::keep);
        return publish(p, mode, judgement::with_verdict, records_motion::none).all_hold;
    }
    // The statuses are published twice: first where the solve left the geometry, which decides whether the
    // records may carry it on at all, and then where they carried it, which is what the host is shown. The
    // second publication judges the records' motion by the same re-check, and takes it back where it would
    // find a relation broken. One solve is published once for what follows: the stage it leaves is the one
    // before the first publication.
    partition_follow_positions(p);
    if (!publish(p, mode, judgement::with_verdict, records_motion::none).all_hold) return false;
    partition_reapply_transforms(p, {}, record_renewal::keep);
    const solve_stage before = p.previous_stage;
    const bool all_hold = publish(p, mode, judgement::with_verdict, records_motion::on_trial).all_hold;
    p.previous_stage = before;
    return all_hold;
}

void publish_and_recheck_statuses(partition& p) { recheck(p, judgement::statuses_only, publish_once(p)); }

bool finish_partition_statuses(partition& p, bool saved_state) {
    findings_for_recheck published;
    if (!saved_state) published = publish_once(p);
    const constraint_stack internal_with_help_positions = update_sign_codes(p);
    bool changed = false;
    constraint_stack with_help_positions;
    if (saved_state) {
        for (d_node& constraint : p.constraint_list)
            if (constraint.has_help_positions()) with_help_positions.push(&constraint);
    } else {
        recheck_outcome outcome =
            recheck(p, judgement::statuses_only, published, /*finds_help_positions=*/true);
        changed = outcome.result.republished;
        with_help_positions = std::move(outcome.with_help_positions);
    }
    for (g_node& node : p.resolved_list.deep()) circle_report_or_clear(node);
    for (d_node* constraint : with_help_positions.oldest_first()) constraint->update_help_points();
    for (d_node* constraint : internal_with_help_positions.oldest_first()) constraint->update_help_points();
    p.previous_stage = std::exchange(p.stage, solve_stage::published);
    p.listed.clear();
    partition_disable_curve_caches(p);
    return changed;
}

} // namespace rkn
