#include "numeric/solve/damped_solve.h"

#include "curves/measure/dependence.h"
#include "curves/measure/relation_values.h"
#include "geometry/relations/jig.h"
#include "graph/constraints/kinds/relation.h"
#include "host/context.h"
#include "numeric/assembly/gauge.h"
#include "numeric/assembly/unknown_sharing.h"
#include "numeric/entries.h"
#include "numeric/solve/radius_guard.h"
#include "numeric/solve/repeated_lengths.h"
#include "numeric/solve/system.h"
#include "partition/partition.h"

#include <cmath>
#include <unordered_set>
#include <utility>

namespace rkn {
namespace {

using equation = constraint_equation;

constexpr int max_unknowns_to_classify = 500;
constexpr int max_passes = 40;
constexpr int max_tries = 20;
constexpr double least_useful_ratio = 1e-4; // of a step that its limits leave

// Numbers the chosen equations in the order in which they were made; the others keep their state.
template <class Test>
void number_rows_where(subproblem& sub, Test chosen) {
    sub.row_count = 0;
    for (auto e = sub.equations.rbegin(); e != sub.equations.rend(); ++e)
        if (chosen(**e)) sub.row_count = (*e)->take_rows(sub.row_count);
}

void number_all_rows(subproblem& sub) {
    number_rows_where(sub, [](const equation&) { return true; });
}

// Answers whether any were left out.
bool number_logical_rows(subproblem& sub) {
    for (const auto& e : sub.equations) e->state = row_state::deferred;
    number_rows_where(sub, [](const equation& e) { return e.joins_first(); });
    return any_of(sub.equations, [](const auto& e) { return !e->has_rows(); });
}

void append_rows(subproblem& sub, equation& e) { sub.row_count = e.take_rows(sub.row_count); }

bool rows_exceed_freedoms(const subproblem& sub) {
    if (sub.row_count > sub.unknown_count) return true;
    return sub.constant_count == sub.constant_radius_count && sub.row_count + 3 > sub.unknown_count &&
           overdetermined_modulo_rigid(sub);
}

// A relation that measures its own ends holds wherever the others put them. One whose ring ties two members
// of a set of the sub-problem that keeps its size does not follow from the others unless it comes out at what
// the set holds between them. Left out while the others are taken in, it is taken back.
bool keeps_the_shape_of_its_set(const subproblem& sub, d_node& constraint) {
    const relation_d_node* relation = constraint.relation();
    const relation_d_node* held = relation ? relation->held_in_a_set() : nullptr;
    if (!held || !subproblem_has_member(sub, *held->first().parent_set())) return true;
    const std::optional<double> measured = current_relation_value(
        constraint.measure_kind(), constraint.first().geometry(), constraint.second().geometry());
    const std::optional<double> kept =
        current_relation_value(held->measure_kind(), held->first().geometry(), held->second().geometry());
    if (!measured || !kept) return true;
    const double off = *measured - *kept;
    return constraint.is_angular() ? std::abs(std::remainder(off, 2 * pi)) < res_angular()
                                   : std::abs(off) < res_linear();
}

const constraint_entry* first_unsatisfied_excluded_entry(const subproblem& sub) {
    for (const constraint_entry& entry : sub.entries) {
        if (!entry.equation || !entry.equation->is_excluded() || entry.node->as_e_node()) continue;
        // One whose value was bound repeats the others only if it holds where they put its ends.
        const bool bound = entry.state == entry_state::value_bound;
        if (!entry.node->check_satisfied({.pass = check_pass::shared_value_only,
                                          .ends = bound ? check_ends::solved : check_ends::current}))
            return &entry;
        // One whose value was bound is judged once the piece is solved, by whether the piece kept its shape.
        if (bound) continue;
        d_node* constraint = entry.node->as_d_node();
        if (constraint && !keeps_the_shape_of_its_set(sub, *constraint)) return &entry;
    }
    return nullptr;
}

// Two host curves with corners that touch or keep a distance can be singular on the way to a solution.
bool has_coupled_curve_pair(const subproblem& sub) {
    if (current_counts().parametric_curves < 2) return false;
    const auto is_plain_curve = [](const g_node& node) {
        return node.is(geometry_kind::parametric) && !is_dependent_curve(node);
    };
    return any_of(constraints_of(sub), [&](const d_node* constraint) {
        if (!constraint->is(d_type::tangent) && !constraint->is(d_type::distance)) return false;
        return any_of(ends_of(*constraint), [&](const half_edge* end) {
            const g_node &curve = end->node(), &other = end->far_node();
            return is_plain_curve(curve) && subproblem_has_member(sub, curve) && is_plain_curve(other) &&
                   !same_cluster(curve, other) &&
                   curve.geometry().discontinuity_count() + other.geometry().discontinuity_count() != 0;
        });
    });
}

constexpr admission_pass admission_order[] = {admission_pass::relations, admission_pass::structures,
                                              admission_pass::incidences, admission_pass::tangencies,
                                              admission_pass::shared_values};

// The pass of the staged inclusion that takes the equation in.
std::optional<admission_pass> pass_of(const equation& e) {
    for (const admission_pass pass : admission_order)
        if (!e.waits_in_pass(pass)) return pass;
    return std::nullopt;
}

bool may_go(const equation& e, exclusion_candidates among) {
    return among == exclusion_candidates::logical ? e.removable() : e.is_host_dimension();
}

// The last equation that may go and has only dependent rows, no more of them than `most_rows`.
equation* last_dependent_equation(const subproblem& sub, const std::vector<bool>& independent, int most_rows,
                                  exclusion_candidates among) {
    equation* found = nullptr;
    for (const auto& e : sub.equations) {
        if (!e->has_rows() || e->readmitted || e->row_count < 1 || e->row_count > most_rows) continue;
        const auto rows = independent.begin() + e->first_row;
        if (std::find(rows, rows + e->row_count, true) != rows + e->row_count) continue;
        if ((!found || e->first_row > found->first_row) && may_go(*e, among)) found = e.get();
    }
    return found;
}

} // namespace

int exclude_dependent_row(subproblem& sub, const linearisation& jacobian, std::optional<row_state> reason,
                          exclusion_candidates among) {
    if (sub.scope == gather_scope::restricted) return 0;
    const bool doubtful_too = reason.has_value();
    const rank_result ranks = jacobian.rank({.want_flags = true});
    const int deficiency = sub.row_count - ranks.rank - (doubtful_too ? ranks.gap : 0);
    equation* dependent =
        deficiency > 0 ? last_dependent_equation(sub, ranks.independent, deficiency, among) : nullptr;
    if (!dependent) return 0;

    if (reason) {
        dependent->exclude(*reason);
    } else {
        dependent->bind_value(entry_state::value_bound);
        // A curve length has no value that could follow the others: it stays, and nothing went.
        if (dependent->state != row_state::value_bound) return 0;
    }
    number_rows_where(sub, [](const equation& e) { return e.has_rows(); });
    return deficiency;
}

namespace {

// Newton steps that must each reduce the error by a percent.
class damped_correction {
public:
    // With a `reason`, a dependent row that stops the steps is excluded for it.
    damped_correction(subproblem& sub, std::optional<row_state> reason, bool check_excluded = true)
        : sub_(sub), reason_(reason), check_excluded_(check_excluded),
          coupled_curves_(has_coupled_curve_pair(sub)) {
        set_fine_tolerances(sub);
        for (const member_record& member : sub.members) member.node->initial_value();
    }
    ~damped_correction() { tell(&equation::release_frozen); }

    bool solve() {
        while (sub_.equations.empty() || converge()) {
            const constraint_entry* broken =
                check_excluded_ ? first_unsatisfied_excluded_entry(sub_) : nullptr;
            if (!broken) return true;
            if (broken->state == entry_state::value_bound) return false;
            append_rows(sub_, *broken->equation);
            broken->equation->readmitted = true;
            jig_unknowns(sub_, 1.0);
        }
        return false;
    }

    // Whether the steps stopped because none of them could reduce the error, on rows with no dependent row
    // left to bind, rather than because the rows were too many for a step.
    bool stalled() const { return stalled_; }

    // Takes the equations in by kind, so that the later kinds are the ones found to be dependent.
    bool solve_in_stages() {
        for (const admission_pass pass : admission_order)
            if (admit(pass) && !solve()) return false;
        return true;
    }

private:
    template <class Operation>
    void tell(Operation operation) {
        for_each_equation(sub_.equations, operation);
    }
    bool ask(bool (equation::*question)()) { return ask_every_equation(sub_.equations, question); }
    void measure() { error_ = residual_norm2(sub_, residual_); }

    bool admit(admission_pass pass) {
        bool admitted = false;
        for (const auto& e : sub_.equations) {
            if (e->state != row_state::deferred || e->waits_in_pass(pass)) continue;
            append_rows(sub_, *e);
            admitted = true;
        }
        sub_.equations.sort([](const auto& a, const auto& b) { return a->has_rows() && !b->has_rows(); });
        return admitted;
    }

    bool converge() {
        tell(&equation::reload_parameters);
        tell(&equation::attach_parameter_owners);
        measure();
        for (int pass = 0; pass < max_passes; ++pass) {
            tell(&equation::retry_parameters);
            if (ask(&equation::take_changed)) measure();
            const bool go_on = !good_enough() && take_step();
            tell(&equation::drop_seam_links);
            if (!go_on) break;
        }
        return subdiagram_converged(sub_, residual_, accuracy::resolution);
    }

    bool good_enough() {
        return subdiagram_converged(sub_, residual_, accuracy::resolution) &&
               (!first_unsatisfied_excluded_entry(sub_) ||
                subdiagram_converged(sub_, residual_, accuracy::fine));
    }

    bool jig() {
        jig_unknowns(sub_, 1.0);
        measure();
        return true;
    }

    bool exclude_a_row(const linearisation& jacobian) {
        return reason_ && exclude_dependent_row(sub_, jacobian, reason_) > 0 && jig();
    }

    // False when the correction has come to a stop.
    bool take_step() {
        if (ask(&equation::match_end_points)) measure();
        const linearisation jacobian = subproblem_fill_jacobian(sub_);
        std::optional<std::vector<double>> step = jacobian.newton_step(residual_);
        if (!step && !reason_ && coupled_curves_) step = jacobian.rank_reduced_step(residual_);
        if (!step) return exclude_a_row(jacobian);

        const double ratio = jacobian.limit_ratio(*step);
        if (ratio < least_useful_ratio && !std::exchange(jigged_, true)) return jig();
        scale_step(*step, std::min(1.0, ratio));
        if (!limit_step_for_radii(sub_, *step, false) || !reduce_error(*step)) {
            if (exclude_a_row(jacobian)) return true;
            stalled_ = true;
            return false;
        }

        tell(&equation::snap_parameters);
        const bool settled = ask_every_equation(sub_.equations, &equation::settle_parameters, *step, true);
        if (ask(&equation::take_changed) || settled) measure();
        return true;
    }

    bool reduce_error(std::vector<double>& step) {
        std::vector<double> residual;
        for (int attempt = 0; attempt < max_tries; ++attempt) {
            apply_step_to_members(sub_, step);
            if (const double error = residual_norm2(sub_, residual); error <= 0.99 * error_) {
                error_ = error;
                residual_ = std::move(residual);
                return true;
            }
            scale_step(step, -1);
            apply_step_to_members(sub_, step);
            scale_step(step, -0.5);
        }
        return false;
    }

    subproblem& sub_;
    const std::optional<row_state> reason_;
    const bool check_excluded_;
    const bool coupled_curves_;
    std::vector<double> residual_;
    double error_ = 0;
    bool jigged_ = false;
    bool stalled_ = false;
};

// Frozen geometry and the anchors of a drag may be anywhere, so a special position of theirs must not count.
class pin_jig {
public:
    explicit pin_jig(subproblem& sub) : sub_(sub) {
        for (const member_record& member : sub.members) {
            if (member.node->member_list())
                for (const g_node& item : *member.node->member_list()) shake_anchor_of(item);
            shake_anchor_of(*member.node);
        }
        for (const member_record& fixed : sub.fixed_members)
            if (fixed.node->is_frozen_geometry()) shake(*fixed.node);
    }

    bool shook_nothing() const { return shaken_.empty(); }

    ~pin_jig() {
        for (g_node* node : shaken_) {
            node->refresh_mode_transform(false);
            propagate_to_sharing_members(sub_, *node);
        }
    }

private:
    void shake_anchor_of(const g_node& node) {
        g_node* anchor = node.move().anchor;
        if (anchor && anchor->is_point() && anchor->is_fixed_geometry() &&
            is_member_or_fixed(sub_, *anchor) &&
            anchor->geometry().mode_transform().is_identity(precision::rounding))
            shake(*anchor);
    }

    void shake(g_node& node) {
        const double ratio = 0.1 * (shaken_.size() % 10 + 1);
        node.compose_transform(make_jig_transform(sub_.centre, ratio, 1.0, true, true).motion, false);
        propagate_to_sharing_members(sub_, node);
        shaken_.push(&node);
    }

    subproblem& sub_;
    node_stack shaken_;
};

const partition* partition_of(const subproblem& sub) {
    return sub.owner ? sub.owner->owner_partition() : nullptr;
}

// Applies, or takes back, what the host's move does to the sub-problem. False when it does nothing to it.
bool apply_listed_transforms(subproblem& sub, const partition& part, bool undo) {
    node_set concerned;
    subproblem_mark_component(sub, concerned, true, true, false);
    bool any = false;
    for (const listed_node& listed : part.listed) {
        g_node& node = *listed.node;
        if (!concerned.is_set(node)) continue;
        any = true;
        if (listed.kind == move_kind::regenerate) {
            if (!node.is(geometry_kind::spline) && (undo || !node.flags.regenerates_once))
                node.regenerate(false, undo);
            continue;
        }
        if (undo)
            node.refresh_mode_transform(false);
        else
            node.compose_transform(listed.motion, false);
        propagate_to_sharing_members(sub, node);
    }
    return any;
}

// The rows that were left out must follow from the others after the move as well.
bool exclusions_survive_move(subproblem& sub) {
    const partition* part = partition_of(sub);
    if (!part || part->kind != evaluation_kind::move || !apply_listed_transforms(sub, *part, false))
        return true;
    const bool broken =
        damped_correction(sub, std::nullopt, false).solve() && first_unsatisfied_excluded_entry(sub);
    apply_listed_transforms(sub, *part, true);
    return !broken;
}

int bind_a_dependent_row(subproblem& sub, exclusion_candidates among = exclusion_candidates::logical) {
    return exclude_dependent_row(sub, subproblem_fill_jacobian(sub), std::nullopt, among);
}

// Binds dependent equations one by one, and checks after each that the others still imply it.
bool bind_dependent_rows(subproblem& sub, int deficiency) {
    while (deficiency > 0) {
        jig_unknowns(sub, 1.0);
        const bool implied = damped_correction(sub, row_state::dropped).solve();
        for (const auto& e : sub.equations) {
            e->readmitted = false;
            const bool unbind = !implied && e->state == row_state::value_bound;
            if (unbind) e->bind_value(entry_state::to_solve);
            if (unbind || e->state == row_state::dropped) append_rows(sub, *e);
        }
        if (!implied) return false;
        deficiency = deficiency == 1 ? 0 : bind_a_dependent_row(sub);
    }
    return true;
}

// The host's dimensions whose rows take part in a dependency of the numbered rows. The logical constraints
// are known to be independent, so those that take part only carry the dimensions to each other.
std::vector<d_node_base*> entries_in_dependency(subproblem& sub) {
    const rank_result ranks = rank_of_rows(sub, {.want_flags = true});
    std::vector<d_node_base*> found;
    for (const constraint_entry& entry : sub.entries) {
        const equation* e = entry.equation;
        if (!e || !e->has_rows() || !e->is_host_dimension()) continue;
        const auto rows = ranks.independent.begin() + e->first_row;
        if (std::find(rows, rows + e->row_count, false) != rows + e->row_count) found.push_back(entry.node);
    }
    return found;
}

// The same, with the rows of the bound equations among them. Where every row holds, the dependency is exact,
// and the rank analysis names no more than it.
std::vector<d_node_base*> entries_in_dependency_with_bound(subproblem& sub) {
    std::vector<equation*> bound;
    for (const auto& e : sub.equations)
        if (e->state == row_state::value_bound) bound.push_back(e.get());
    number_rows_where(
        sub, [](const equation& e) { return !e.is_excluded() || e.state == row_state::value_bound; });
    std::vector<d_node_base*> found = entries_in_dependency(sub);
    for (equation* e : bound) e->state = row_state::value_bound;
    number_rows_where(sub, [](const equation& e) { return !e.is_excluded(); });
    return found;
}

// Whether a dimension left to follow must come out at the value that the host gave it.
enum class bound_values { hold, may_differ };

// With the bound dimensions left to follow, whether the rest solve and leave rows of full rank; the host is
// then told which dimensions repeat each other.
bool solves_without_bound_dimensions(subproblem& sub, bound_values bound = bound_values::hold) {
    jig_unknowns(sub, 1.0);
    if (!damped_correction(sub, std::nullopt, bound == bound_values::hold).solve()) return false;
    std::vector<d_node_base*> repeating = entries_in_dependency_with_bound(sub);
    if (rank_of_rows(sub).rank != sub.row_count || rows_exceed_freedoms(sub) || !exclusions_survive_move(sub))
        return false;
    sub.repeating = std::move(repeating);
    return true;
}

void unbind_dimensions(subproblem& sub) {
    for (const auto& e : sub.equations)
        if (e->state == row_state::value_bound && e->is_host_dimension())
            e->bind_value(entry_state::to_solve);
    number_rows_where(sub, [](const equation& e) { return !e.is_excluded(); });
}

bool solves_with_bound(subproblem& sub, const std::vector<equation*>& bound, bound_values values) {
    for (equation* e : bound) e->bind_value(entry_state::value_bound);
    number_rows_where(sub, [](const equation& e) { return !e.is_excluded(); });
    if (rank_of_rows(sub).rank == sub.row_count && solves_without_bound_dimensions(sub, values)) return true;
    unbind_dimensions(sub);
    return false;
}

// A length given again between the same spots follows from the first wherever the logical constraints hold,
// so those of the dependency are bound together. These are the ones that the search would bind one by one,
// from the last row up: all but the first of each.
int bind_repeated_lengths(subproblem& sub, const std::vector<d_node_base*>& in_loop) {
    const std::unordered_set<const d_node_base*> dependent(in_loop.begin(), in_loop.end());
    int bound = 0;
    for (constraint_equation* e : repeated_lengths(sub, twins_taken::coincident)) {
        if (e->readmitted || !dependent.contains(e->constraint())) continue;
        e->bind_value(entry_state::value_bound);
        ++bound;
    }
    if (bound > 0) number_rows_where(sub, [](const equation& e) { return e.has_rows(); });
    return bound;
}

// A drag's tie that asks its node only to come as near as it can to where it is dragged.
bool is_nearness_tie(const equation& e) {
    const d_node* constraint = e.constraint();
    return constraint && constraint->constrained_solve_flag();
}

// Lengths given again between the same spots follow from the first whatever else holds, so once they are
// bound the rest need only be independent. A drag's nearness tie cannot be made to hold exactly where the
// drag goes past what the rest allow, so its failing the exact solve does not make the repeats dependent on
// anything else.
bool rest_holds_but_for_nearness(subproblem& sub) {
    if (!any_of(sub.equations, [](const auto& e) { return e->has_rows() && is_nearness_tie(*e); }))
        return false;
    number_rows_where(sub, [](const equation& e) { return !e.is_excluded(); });
    if (rank_of_rows(sub).rank != sub.row_count || rows_exceed_freedoms(sub)) return false;
    sub.repeating = entries_in_dependency_with_bound(sub);
    return true;
}

// While a dragged node is still held where it was, a dimension that meets it may repeat the hold rather than
// another dimension.
bool drag_holds_let_go(const partition& part) {
    return std::none_of(part.listed.begin(), part.listed.end(), [](const listed_node& entry) {
        const g_node& node = *entry.node;
        return node.is_fixed_geometry() ||
               (node.is_moved() && (node.move().anchor || !node.move().ties.empty()));
    });
}

// Where the logical constraints are independent and only the host's dimensions repeat each other, as a length
// given twice does, the dimensions that follow from the others are bound to what those give them, when they
// have those values already; the host is told which repeat each other. An edit that gives one another value
// is then found not consistent when the solution is measured. An evaluation and a drag bind them; a drag,
// whose values the host has not edited, only where they hold as they stand. While a drag still holds a node,
// and in a move, which puts the nodes it lists where nothing has solved them yet, only lengths given again
// between the same spots are bound: they repeat each other whatever holds, wherever the move puts them.
// Answers whether that leaves rows of full rank; if not, every dimension is to be solved again.
bool bind_repeated_dimensions(subproblem& sub) {
    const partition* part = partition_of(sub);
    const bool evaluating =
        part && (part->kind == evaluation_kind::full || part->kind == evaluation_kind::re_evaluation ||
                 part->kind == evaluation_kind::old_re_evaluation);
    const bool moving = part && part->kind == evaluation_kind::move;
    if (!evaluating && !moving && !(part && is_drag(part->kind))) return false;
    const bool any_dimension = evaluating || (!moving && drag_holds_let_go(*part));
    const std::vector<d_node_base*> in_loop = entries_in_dependency(sub);
    const int repeated_lengths = bind_repeated_lengths(sub, in_loop);
    int repeats = repeated_lengths;
    while (any_dimension && bind_a_dependent_row(sub, exclusion_candidates::dimensions) > 0) ++repeats;
    if (repeats == 0) return false;
    std::vector<equation*> named;
    for (const auto& e : sub.equations)
        if (e->state == row_state::value_bound) named.push_back(e.get());
    if (solves_without_bound_dimensions(sub)) return true;
    if (repeats == repeated_lengths && rest_holds_but_for_nearness(sub)) return true;
    unbind_dimensions(sub);

    // Any dimension of the loop may be the one that follows, but the others may fix the one that the rank
    // analysis named only where two families of solutions cross: with the heights of a rectangle given, one
    // width follows from the other only where parallelograms and trapezia meet. Another of the loop is tried.
    if (repeats == 1 && any_dimension)
        for (auto entry = in_loop.rbegin(); entry != in_loop.rend(); ++entry) {
            const constraint_entry* record = (*entry)->solver_record();
            equation* e = record ? record->equation : nullptr;
            if (!e || std::find(named.begin(), named.end(), e) != named.end()) continue;
            if (solves_with_bound(sub, {e}, bound_values::hold)) return true;
        }

    // Where none of them comes out at its value and the loop holds other dimensions, the host's values
    // contradict each other, as after an edit of one of two lengths that repeat each other. The rest is
    // solved with the named ones left to follow, and measuring the solution finds those not consistent; the
    // drawing is not over defined for it. A dimension that contradicts logical constraints alone is left to
    // the search.
    return evaluating && in_loop.size() > named.size() &&
           solves_with_bound(sub, named, bound_values::may_differ);
}

// Takes the rows in by kind and binds the dependent rows that stop the steps. Among dependent rows of one
// kind, the one bound goes by the order in which they were made, and the rest may be met without one and not
// without another: a line held at one distance from a line and from a point on that line follows the line's
// offset alone once the two are parallel, but while they are not, only the distance from the point tells
// how the line's turn moves it. Where the steps on the rest stall, the rows that were bound are kept in and
// the search starts again, so that another of their kind goes; one of another kind would turn the order of
// the kinds around, and the search fails as it did. Rows too many for a step are no choice of this kind.
// False when the search fails otherwise, or without binding a row not yet kept.
bool solve_in_stages_binding_dependent_rows(subproblem& sub) {
    std::vector<const equation*> kept;
    const auto is_kept = [&](const equation& e) {
        return std::find(kept.begin(), kept.end(), &e) != kept.end();
    };
    const auto of_a_kept_kind = [&](const equation& e) {
        return std::any_of(kept.begin(), kept.end(),
                           [&](const equation* k) { return pass_of(*k) == pass_of(e); });
    };
    for (;;) {
        for (const auto& e : sub.equations) e->state = row_state::deferred, e->readmitted = is_kept(*e);
        sub.row_count = 0;
        damped_correction staged(sub, row_state::value_bound);
        if (staged.solve_in_stages())
            return std::all_of(sub.equations.begin(), sub.equations.end(), [&](const auto& e) {
                return e->state != row_state::value_bound || kept.empty() || of_a_kept_kind(*e);
            });
        if (!staged.stalled()) return false;
        bool bound_another = false;
        for (const auto& e : sub.equations)
            if (e->state == row_state::value_bound && !is_kept(*e)) {
                kept.push_back(e.get());
                bound_another = true;
            }
        if (!bound_another) return false;
    }
}

damped_result search_dependent_rows(subproblem& sub) {
    if (!solve_in_stages_binding_dependent_rows(sub)) {
        number_all_rows(sub);
        return rows_exceed_freedoms(sub) ? damped_result::not_solved : damped_result::undecided;
    }
    for (const auto& e : sub.equations) {
        e->readmitted = false;
        if (e->state == row_state::value_bound) append_rows(sub, *e);
    }
    const int deficiency = bind_a_dependent_row(sub);
    const bool bound = deficiency > 0 && bind_dependent_rows(sub, deficiency);

    const int logical_deficiency = sub.row_count - rank_of_rows(sub).rank;
    number_rows_where(sub, [](const equation& e) { return !e.is_excluded(); });
    const int total_deficiency = sub.row_count - rank_of_rows(sub).rank;

    damped_result result =
        total_deficiency == 0 ? damped_result::solved_with_dependent_rows : damped_result::not_solved;
    if (!bound) {
        const bool dimensions_bound = total_deficiency != logical_deficiency && bind_repeated_dimensions(sub);
        if (!dimensions_bound && rows_exceed_freedoms(sub)) return damped_result::not_solved;
        result = total_deficiency == logical_deficiency ? damped_result::solved
                 : dimensions_bound                     ? damped_result::solved_with_dependent_rows
                                                        : damped_result::undecided;
    }
    const bool accepted = result >= damped_result::solved_with_dependent_rows;
    return deficiency > 0 && accepted && !exclusions_survive_move(sub) ? damped_result::not_solved : result;
}

damped_result classify_large_problem(subproblem& sub, const rank_result& first_look) {
    if (sub.unknown_count > max_unknowns_to_classify || sub.row_count > sub.unknown_count)
        return damped_result::undecided;
    const int deficiency = sub.row_count - first_look.rank;
    if (deficiency == 0) return damped_result::solved_with_dependent_rows;

    number_logical_rows(sub);
    const rank_result logical = rank_of_rows(sub);
    const bool dimensions_to_blame = deficiency > sub.row_count - logical.gap - logical.rank;
    number_all_rows(sub);
    return dimensions_to_blame ? damped_result::undecided : damped_result::solved_with_dependent_rows;
}

// Where each equation's rows begin, or -1 for one without rows.
std::vector<int> row_numbering(const subproblem& sub) {
    std::vector<int> first_rows;
    first_rows.reserve(sub.equations.size());
    for (const auto& e : sub.equations) first_rows.push_back(e->has_rows() ? e->first_row : -1);
    return first_rows;
}

// A drag's nearness tie asks its node only to come as near as the rest allow. Where the rest is of full rank
// without it, the tie depends on nothing but itself: it is met as well as it can be, and over-defines
// nothing.
bool independent_but_for_nearness(subproblem& sub) {
    std::vector<equation*> ties;
    for (const auto& e : sub.equations)
        if (e->has_rows() && is_nearness_tie(*e)) ties.push_back(e.get());
    if (ties.empty()) return false;
    for (equation* tie : ties) tie->state = row_state::deferred;
    number_rows_where(sub, [](const equation& e) { return e.has_rows(); });
    const bool independent = rank_of_rows(sub).rank == sub.row_count && !rows_exceed_freedoms(sub);
    for (equation* tie : ties) tie->state = row_state::numbered;
    number_all_rows(sub);
    return independent;
}

} // namespace

damped_result partition_damped_solve(subproblem& sub, const rank_result& first_look) {
    sub.left_as_first_look = false;
    if (sub.unknown_count > max_unknowns_to_search) return classify_large_problem(sub, first_look);

    // Without logical rows nothing is solved, and where no anchor is shaken either the rows stand where the
    // first look tested them once they are all numbered again as it numbered them: its test is theirs, with
    // the same options. Derivatives by differences move geometry to be filled, so those rows are filled anew.
    const bool may_stand =
        !sub.nearly_singular && sub.gradient_terms.empty() &&
        !any_of(sub.equations, [](const auto& e) { return e->joins_first() && e->row_count > 0; });
    const std::vector<int> first_look_rows = may_stand ? row_numbering(sub) : std::vector<int>{};
    const bool has_dimensions = number_logical_rows(sub);
    const pin_jig shaken(sub);
    const bool unmoved = may_stand && shaken.shook_nothing();
    const bool solved = sub.row_count == 0 || damped_correction(sub, std::nullopt).solve();
    const partition* part = partition_of(sub);
    const bool refuse_redundancy =
        part && part->kind == evaluation_kind::autoconstrain && !current_options().autocon_max_constraints;
    const bool may_search = !refuse_redundancy && sub.scope == gather_scope::component;
    if (solved) {
        rank_result ranks = rank_of_rows(sub);
        if (ranks.gap == 0 && ranks.rank == sub.row_count) {
            number_all_rows(sub);
            const bool as_first_look = unmoved && row_numbering(sub) == first_look_rows;
            if (has_dimensions) ranks = as_first_look ? first_look : rank_of_rows(sub);
            const bool full_as_tested = ranks.rank + ranks.gap == sub.row_count ||
                                        (ranks.rank == sub.row_count && !rows_exceed_freedoms(sub));
            sub.left_as_first_look = as_first_look && full_as_tested;
            const bool full = full_as_tested || independent_but_for_nearness(sub) ||
                              (may_search && ranks.rank < sub.row_count && bind_repeated_dimensions(sub));
            return full ? damped_result::solved_with_dependent_rows : damped_result::not_solved;
        }
    }
    if (may_search) return search_dependent_rows(sub);
    number_all_rows(sub);
    const bool full = !refuse_redundancy && solved && rank_of_rows(sub).rank == sub.row_count;
    return full ? damped_result::solved : damped_result::not_solved;
}

} // namespace rkn
