// The driver of a numeric solve: a fixed sequence of attempts, each from the same start.
#include "curves/measure/dependence.h"
#include "curves/search/ellipse_pairs.h"
#include "foundation/scoped_value.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/measure.h"
#include "graph/constraints/sides.h"
#include "kinds/sets/set_node.h"
#include "numeric/assembly/assembly.h"
#include "numeric/assembly/gauge.h"
#include "numeric/assembly/member_setup.h"
#include "numeric/entries.h"
#include "numeric/sizing.h"
#include "numeric/solve/newton.h"
#include "numeric/solve/radius_guard.h"
#include "numeric/solve/system.h"
#include "numeric/solve/tangent_start.h"
#include "partition/counts.h"
#include "partition/partition.h"
#include "partition/solve_passes.h"
#include "resolution/apply_solution.h"

#include <algorithm>
#include <limits>

namespace rkn {
namespace {

// Where the members and the help positions of a sub-problem stand.
class selection_snapshot {
public:
    explicit selection_snapshot(const subproblem& sub) {
        for (const member_record& member : sub.members) {
            keep(*member.node);
            if (member.node->is_set())
                for (const g_node& item : *member.node->member_list()) keep(item);
        }
        for (d_node* constraint : constraints_of(sub))
            for (const half_edge* end : ends_of(*constraint))
                if (!end->node().is_parameter_like()) help_positions_.add(help_position_for_end(*end));
    }

    void restore(const subproblem& sub) const {
        for (const auto& [geometry, kept] : records_) geometry->put_back_mode_record(kept);
        help_positions_.restore();
        for (const member_record& member : sub.members)
            if (is_dependence_first_end(*member.node)) node_reevaluate(*member.node, false);
    }

private:
    void keep(const g_node& node) {
        if (!node.is_parameter_like())
            records_.emplace_back(&node.geometry(), node.geometry().keep_mode_record());
    }

    std::vector<std::pair<internal_geometry*, internal_geometry::kept_mode_record>> records_;
    position_list help_positions_;
};

struct attempt {
    bool pin_extra = false;       // a lone node keeps what its constraints leave over
    bool hold_parameters = false; // help parameters at the ends of their curves stay there
    bool fresh_tangent_starts = false;
    bool rank_retry = false;
    bool keep_failure = false; // its outcome is the best that a failed solve can offer
    bool alternative_branch = false;
    bool after_parameter_limit = false;
};

constexpr attempt attempts[] = {
    {.pin_extra = true, .hold_parameters = true},
    {.pin_extra = true},
    {.hold_parameters = true},
    {.rank_retry = true, .keep_failure = true},
    {.rank_retry = true, .after_parameter_limit = true},
    {.fresh_tangent_starts = true},
    {.rank_retry = true, .alternative_branch = true},
};

// An attempt that finds nothing to pin is the one this far down the table.
constexpr int unpinned_distance = 2;

bool& alternative_branch_switch() { return current_settings().reduced_starts; }

std::optional<vec2> nearest_point_on(const g_node& ellipse, const g_node& circle, bool alternative) {
    const scoped_value branch(alternative_branch_switch(), alternative);
    position_record on_ellipse(ellipse.geometry()), on_circle(circle.geometry());
    if (!ellipse_pair_solve(ellipse.geometry(), circle.geometry(), on_ellipse, on_circle))
        return std::nullopt;
    return on_ellipse.point();
}

// A lone circle with three constraints could touch a fixed ellipse in another place.
bool circle_tangent_two_solutions(const subproblem& sub) {
    if (sub.members.size() != 1) return false;
    const g_node& circle = *sub.members.front().node;
    if (!circle.is_circle() || circle.attached_edges().size() != 3) return false;
    return any_of(circle.attached_edges(), [&](const half_edge& edge) {
        const g_node& ellipse = edge.far_node();
        if (!edge.constraint().is(d_type::tangent) || !ellipse.is_ellipse() ||
            !subproblem_has_fixed_member(sub, ellipse) ||
            edge.constraint().sign_record().has_help_position_on(ellipse.geometry()))
            return false;
        const std::optional<vec2> a = nearest_point_on(ellipse, circle, true),
                                  b = nearest_point_on(ellipse, circle, false);
        return a && b && distance(*a, *b) >= res_linear();
    });
}

// The motion as it takes the centre, with no change of size.
transform at_own_size(transform motion, vec2 centre) {
    motion.offset0 = motion.offset1 = 0;
    motion.translate(motion.rotate_vector(centre) * (motion.scale - 1));
    motion.scale = 1;
    return motion;
}

// Where a rigid set that goes along is taken at its own size: at a member that is tied to geometry outside
// the set, so that the tie goes where the motion takes it, else at its first member that is not a line.
vec2 own_size_centre_of(const g_node& set) {
    const g_node* fallback = nullptr;
    for (const g_node& member : *set.member_list()) {
        if (member.is_line() || member.is_parameter_like()) continue;
        for (const half_edge& edge : member.attached_edges())
            if (edge.far_node().parent_set() != &set) return member.geometry().generic_point();
        if (!fallback) fallback = &member;
    }
    return fallback ? fallback->geometry().generic_point() : vec2{};
}

// A member of a set, or a copy of one that has left it, keeps its place in the set's shape.
bool in_a_set(const g_node& node) {
    const g_node* proxied = node.proxied_node();
    return node.home_set() || node.original_node().home_set() || (proxied && proxied->home_set());
}

// When all the fixed members have moved, the members start by going along. A set keeps its shape, and a
// circle or an ellipse whose radius the offsets would shrink through its floor keeps its size: the guards of
// the iteration hold a radius only on its way down, and would keep one that starts below zero. A circle whose
// radius is no unknown of the solve goes along at its own size, as nothing in the solve would bring a scaled
// radius back: a circle that stands for the member of a set would leave that set's shape. So does a rigid
// set, where the fixed members that it follows are a scalable set that has grown or shrunk: scaled along, it
// would be out of its shape before the iteration starts, and nothing in the solve scales it back. A member
// that keeps its place in a set's shape, as one that stands outside its split set, goes along without the
// offsets: they carry the change of size of a fixed member, which is no size of the set's.
void realign(subproblem& sub) {
    const auto has_shape = [](const member_record& record) { return !record.node->is_parameter_like(); };
    const auto reference = std::find_if(sub.members.begin(), sub.members.end(), has_shape);
    if (reference == sub.members.end()) return;

    transform motion;
    for (const member_record& fixed : sub.fixed_members) {
        if (!has_shape(fixed)) continue;
        const transform own = fixed.node->geometry().pair_mode_transform(reference->node->geometry());
        if (own.is_identity(precision::rounding)) return;
        motion = merge(motion, own);
    }
    if (motion.is_identity(precision::rounding)) return;

    sub.moved = true;
    transform rigid = motion;
    rigid.offset0 = rigid.offset1 = 0;
    for (const member_record& member : sub.members) {
        if (!has_shape(member)) continue;
        g_node& node = *member.node;
        if (node.is(geometry_kind::circle_variant)) {
            node.compose_transform(at_own_size(motion, node.geometry().circle_center()), true);
            continue;
        }
        if (node.is(geometry_kind::set)) {
            node.compose_transform(at_own_size(motion, own_size_centre_of(node)), true);
            continue;
        }
        const bool rigidly = node.is_set() || in_a_set(node) || !keeps_radii_above_floor(node, motion);
        node.compose_transform(rigidly ? rigid : motion, true);
    }
}

// A constraint that the analysis made between two members of one set, such as an identity, is a piece of the
// set's shape, and holds a member that left the set at its place there. Every such constraint made today is
// one that a rigid set keeps and a uniform scale keeps.
bool holds_a_set_in_shape(const d_node& constraint) {
    const g_node* set = constraint.first().home_set();
    return set && set == constraint.second().home_set() && is_internal_constraint(constraint);
}

// A copy that stands in a set for geometry that the set does not hold, as a control point of the set's
// spline that another set holds or that lies in no set, is tied to that geometry by an identity the analysis
// made: the set's spline lies where its copies are, so the identity is as much a piece of the set's shape.
bool ties_a_copy_in_a_set_to_its_geometry(const d_node& constraint) {
    const auto stands_for = [](const g_node& copy, const g_node& source) {
        return copy.parent_set() && copy.proxied_node() == &source && source.home_set() != copy.parent_set();
    };
    return is_internal_constraint(constraint) && (stands_for(constraint.first(), constraint.second()) ||
                                                  stands_for(constraint.second(), constraint.first()));
}

// Both ends have left their set: nothing that carries the set later brings them back together.
bool ties_members_out(const d_node& constraint) {
    return !constraint.first().parent_set() && !constraint.second().parent_set();
}

// A relation stands for the shape of a piece split off at it, as an identity between members of a set stands
// for the set's. Found dependent, it was left to follow the others; a solve that moves it off its value has
// taken the piece or the set out of its shape. An identity that ties two members that left their set is the
// set's shape whatever the rows made of it: one that the solve leaves broken while it meets the rest has
// taken the set out of its shape too.
bool split_piece_lost_its_shape(const subproblem& sub) {
    return any_of(sub.entries, [](const constraint_entry& entry) {
        d_node* constraint = entry.node->as_d_node();
        if (!constraint) return false;
        const bool dependent = entry.state == entry_state::value_bound;
        const bool shape =
            holds_a_set_in_shape(*constraint) || ties_a_copy_in_a_set_to_its_geometry(*constraint);
        return ((dependent && (constraint->relation() || shape)) ||
                (shape && ties_members_out(*constraint))) &&
               !constraint->check_satisfied({.pass = check_pass::shared_value_only});
    });
}

// Circles, each with the line whose distance from it a solve met beyond the circle's centre.
using circles_beyond_lines = std::vector<std::pair<g_node*, g_node*>>;

// The distances that the solve met beyond their circle's centre, where the circle moves by unknowns of its
// own and belongs to no set.
circles_beyond_lines met_beyond_the_centres(const subproblem& sub) {
    circles_beyond_lines pairs;
    for (const constraint_entry& entry : sub.entries) {
        d_node* constraint = entry.node->as_d_node();
        if (!constraint || !met_beyond_the_centre(*constraint)) continue;
        const bool first_is_circle = constraint->first().is_circle();
        g_node& circle = first_is_circle ? constraint->first() : constraint->second();
        g_node& line = first_is_circle ? constraint->second() : constraint->first();
        const member_record* record = member_record_of(circle);
        if (!record || record->node != &circle || !record->is_moving() || in_a_set(circle)) continue;
        if (std::none_of(pairs.begin(), pairs.end(), [&](const auto& pair) { return pair.first == &circle; }))
            pairs.emplace_back(&circle, &line);
    }
    return pairs;
}

// The circle's centre mirrored in the line and its radius grown by twice the centre's distance from it: the
// rim beyond the line then stands where the far rim stood, and the near rim as far from the line.
void mirror_in_line(g_node& circle, const g_node& line) {
    const vec2 centre = circle.geometry().circle_center();
    const vec2 point = line.geometry().line_point(), direction = unit(line.geometry().line_direction());
    const vec2 foot = point + direction * dot(centre - point, direction);
    transform across = transform::translation_by((foot - centre) * 2.0);
    across.offset0 = 2.0 * distance(foot, centre);
    circle.compose_transform(across, true);
}

void take_down(subproblem& sub) {
    delete_equations(sub);
    subproblem_reset_members(sub);
}

class attempt_sequence {
public:
    attempt_sequence(subproblem& sub, subdiagram_options options)
        : sub_(sub), options_(options), start_(sub), best_failure_(start_), step_bound_(sub.step_bound) {}

    solve_result run() {
        const scoped_value bound(sub_.step_bound, step_bound_);
        const scoped_value branch(alternative_branch_switch(), false);
        sub_.prepare_solve();
        return sub_.constrained ? minimise() : try_each();
    }

    void restore() const { (options_.restore_first ? start_ : best_failure_).restore(sub_); }

private:
    solve_result minimise() {
        double nearest_held = std::numeric_limits<double>::infinity();
        const solve_result result = minimise(row_curvature::ignored, nearest_held);
        if (is_solved(result)) return result;
        start_.restore(sub_);
        return minimise(row_curvature::followed, nearest_held);
    }

    solve_result minimise(row_curvature curvature, double& nearest_held) {
        sub_.partition_mode = false;
        const bool built = subproblem_build_system(sub_, {}).built;
        const solve_result result =
            built ? subproblem_constrained_solve(sub_, curvature, nearest_held) : solve_result::failed;
        take_down(sub_);
        return result;
    }

    bool applies(const attempt& next) {
        return (!next.pin_extra || lone_group_) && (!next.hold_parameters || has_extra_entries_) &&
               (!next.after_parameter_limit || (sub_.parameter_limit_reached && !sub_.pre_solved)) &&
               (!next.fresh_tangent_starts || tangent_start_preparation(sub_));
    }

    solve_result try_each() {
        lone_group_ = options_.allow_offset_group && subproblem_single_group(sub_);
        has_extra_entries_ = subproblem_build_extra_entries(sub_);
        solve_result result = solve_result::failed;
        for (const attempt* next = std::begin(attempts); next != std::end(attempts); ++next) {
            if (!applies(*next)) continue;
            start_afresh(*next);
            if (next->alternative_branch && !circle_tangent_two_solutions(sub_)) continue;
            alternative_branch_switch() = next->alternative_branch;

            const std::optional<solve_result> outcome = make_attempt_on_near_rims(next);
            result = outcome.value_or(solve_result::failed);
            if (!outcome || is_solved(result)) break;
        }
        release_extra_entries(sub_);
        return result;
    }

    void start_afresh(const attempt& next) {
        start_afresh_in_place(next);
        if (options_.realign) realign(sub_);
    }

    void start_afresh_in_place(const attempt& next) {
        sub_.moved = sub_.partition_mode = false;
        sub_.step_bound = step_bound_;
        sub_.use_extra_entries = next.hold_parameters;
    }

    // A distance from a line to a circle that it crosses has rows that hold at the rim beyond the centre too,
    // with the circle crossed to the other side of the line, where the check refuses it. Met there, the
    // attempt is made again from the circle mirrored in the line, its near rim where the far one was; where
    // that does not meet the distance on the near rim, the first solve stands.
    std::optional<solve_result> make_attempt_on_near_rims(const attempt*& current) {
        const attempt* const first = current;
        const std::vector<mode_result> before = mode_words();
        circles_beyond_lines beyond;
        const std::optional<solve_result> result = make_attempt(current, &beyond);
        if (beyond.empty()) return result;

        const selection_snapshot solution(sub_);
        const std::vector<mode_result> solved = mode_words();
        const selection_snapshot failure = best_failure_;
        set_mode_words(before);
        for (const auto& [circle, line] : beyond) mirror_in_line(*circle, *line);
        start_afresh_in_place(*first);
        const attempt* again = first;
        beyond.clear();
        const std::optional<solve_result> retried = make_attempt(again, &beyond);
        if (retried && is_solved(*retried) && beyond.empty()) {
            current = again;
            return retried;
        }
        solution.restore(sub_);
        set_mode_words(solved);
        best_failure_ = failure;
        return result;
    }

    std::vector<mode_result> mode_words() const {
        std::vector<mode_result> words;
        for (const member_record& member : sub_.members) words.push_back(member.node->current_mode_word());
        return words;
    }

    void set_mode_words(const std::vector<mode_result>& words) const {
        for (std::size_t i = 0; i < words.size(); ++i) sub_.members[i].node->set_mode_value(words[i]);
    }

    // Nothing when the system cannot be assembled. A solved attempt lists in `beyond` the distances that it
    // met beyond their circle's centre.
    std::optional<solve_result> make_attempt(const attempt*& current,
                                             circles_beyond_lines* beyond = nullptr) {
        constraint_stack detached;
        const assembly_result system =
            subproblem_build_system(sub_, {.pin_extra = current->pin_extra, .detached = &detached});
        std::optional<solve_result> result;
        if (system.built) {
            if (current->pin_extra && !system.pinned) current += unpinned_distance;
            sub_.after_parameter_limit = current->after_parameter_limit;
            result = subdiagram_iterate(sub_, options_.report_rank_deficiency, current->rank_retry);
            if (beyond && is_solved(*result)) *beyond = met_beyond_the_centres(sub_);
        }
        take_down(sub_);
        release_extra_entries(sub_);
        if (result && !is_solved(*result)) {
            if (current->keep_failure) best_failure_ = selection_snapshot(sub_);
            start_.restore(sub_);
        }
        for (d_node* constraint : detached) constraint->reattach();
        return result;
    }

    subproblem& sub_;
    const subdiagram_options options_;
    const selection_snapshot start_;
    selection_snapshot best_failure_;
    const double step_bound_;
    bool lone_group_ = false;
    bool has_extra_entries_ = false;
};

// A failed solve in a trial pass can leave members where the real pass has them, the trial's displacement
// undone. They are displaced again, or they would look as if nothing could move them.
void displace_again_in_trial(const subproblem& sub) {
    if (!in_trial_mode() || sub.members.empty()) return;
    node_set undone;
    for (const member_record& member : sub.members)
        if (member.node->mode_transform_negligible()) undone.set(*member.node);
    if (partition* p = sub.members.front().node->owner_partition()) jig_resolved(*p, 1, &undone);
}

} // namespace

solve_result subdiagram_solve(subproblem& sub, subdiagram_options options) {
    sub.parameter_limit_reached = false;
    adopt_scales(sub);
    std::optional<solve_links> links(sub);
    attempt_sequence sequence(sub, options);
    solve_result result = sequence.run();
    if (is_solved(result) && split_piece_lost_its_shape(sub)) result = solve_result::failed;
    // A set that the solve shrank far must not carry the miss at a fixed point's stand-in into its record,
    // where stepping back or growing again magnifies it.
    if (is_solved(result))
        for (const member_record& member : sub.members)
            if (auto* set = node_cast<scalable_set_g_node>(*member.node)) set->settle_on_fixed_point();
    links.reset();
    if (!is_solved(result)) {
        sequence.restore();
        displace_again_in_trial(sub);
    }
    // The curves are rebuilt where the solve left their drivers, and the places found on them are kept.
    const subproblem* found = is_solved(result) ? &sub : nullptr;
    return update_dependent_members(sub, true, found) ? result : solve_result::failed;
}

namespace {

// What the dependent relations that stand for split pieces measure. Where this side of a split measures its
// piece, the relation follows whatever a solve here does; the real solve may find the other side measured
// first and hold the piece to that, so a trial that changes the measure has not solved.
std::vector<std::pair<d_node*, double>> split_piece_measures(const subproblem& sub) {
    std::vector<std::pair<d_node*, double>> measures;
    for (const constraint_entry& entry : sub.entries)
        if (d_node* constraint = entry.node->as_d_node();
            entry.state == entry_state::value_bound && constraint && constraint->relation())
            measures.emplace_back(constraint, constraint->current_value());
    return measures;
}

// An entry that the rows called dependent is left out of the solve, as following from the others; one that
// the trial leaves broken did not, as where the rows were judged at a place that the solve then left.
bool dependents_hold(const subproblem& sub, const std::vector<std::pair<d_node*, double>>& split_pieces) {
    const bool pieces_kept = std::all_of(split_pieces.begin(), split_pieces.end(), [](const auto& measure) {
        const double change = std::abs(measure.first->current_value() - measure.second);
        return change < (measure.first->is_angular() ? res_angular() : res_linear());
    });
    return pieces_kept &&
           std::all_of(sub.entries.begin(), sub.entries.end(), [](const constraint_entry& entry) {
               return entry.state != entry_state::value_bound || entry.node->check_satisfied({});
           });
}

} // namespace

bool subdiagram_solves(subproblem& sub) {
    const selection_snapshot start(sub);
    const std::vector<std::pair<d_node*, double>> pieces = split_piece_measures(sub);
    const bool solves =
        is_solved(subdiagram_solve(sub, {.restore_first = true})) && dependents_hold(sub, pieces);
    start.restore(sub);
    update_dependent_members(sub, true);
    return solves;
}

} // namespace rkn
