#include "automation/dimensioning/autodimension.h"

#include "automation/dimensioning/dimension_candidates.h"
#include "automation/dimensioning/dimension_masks.h"
#include "foundation/heap_sort.h"
#include "foundation/scoped_value.h"
#include "geometry/position_mode.h"
#include "graph/constraints/d_node.h"
#include "graph/constraints/d_status.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "host/context.h"
#include "kinds/splines/spline_node.h"
#include "partition/evaluate.h"
#include "partition/node_passes.h"
#include "partition/partition.h"
#include "partition/undo.h"

#include <vector>

namespace rkn {
namespace {

// The analysis options of a run, put back on every way out.
class analysis_options_scope {
public:
    analysis_options_scope()
        : unsolved_(current_options().analyse_unsolved, current_options().solve_non_algebraic),
          overdefined_(current_options().analyse_overdefined, false) {}

private:
    scoped_value<bool> unsolved_;
    scoped_value<bool> overdefined_;
};

// The geometry that dimensioning works on: the host's, in the order of creation. Sets stand for their
// members, which the pairing visits.
std::vector<g_node*> geometry_of(partition& p) {
    std::vector<g_node*> geometry;
    for (node_list* list : {&p.resolved_list, &p.unknown_list, &p.unresolved_list})
        for (g_node& node : *list) {
            if (node.is_variable() || node.not_application_owned()) continue;
            if (node.is_set() && (!node.member_list() || node.member_list()->empty())) continue;
            geometry.push_back(&node);
        }
    heap_sort(geometry, [](const g_node* a, const g_node* b) { return a->get_number() < b->get_number(); });
    return geometry;
}

// The trial constraint of one candidate, which the host may adopt from its callback.
class trial {
public:
    trial(partition& p, autodim_candidate& candidate) : p_(p) {
        const d_type type = candidate.holder->kind;
        value_source source{.holder = std::move(candidate.holder)};
        if (candidate.second)
            made_ = new d_node(type, *candidate.first, *candidate.second, p.autodim_constraint_list,
                               std::move(source));
        else
            made_ = new r_node(type, *candidate.first, p.autodim_radius_list, std::move(source));
        made_->reset();
        made_->refresh();
        p.automatic_candidate = made_;
    }
    // What was analysed with a refused trial goes with it.
    ~trial() {
        if (!adopted()) {
            p_.clear_status_data();
            made_->unlink();
        }
        p_.automatic_candidate = nullptr;
    }
    trial(const trial&) = delete;
    trial& operator=(const trial&) = delete;

    bool adopted() const { return p_.automatic_candidate != made_; }
    d_node_base& constraint() const { return *made_; }

    // Offers the dimension to the host; answers whether the host took it.
    bool offer(autodim_candidate& candidate) {
        made_->data()->holder()->report_automatic_dimension(*candidate.first, candidate.second);
        return adopted();
    }

private:
    partition& p_;
    d_node_base* made_;
};

// Solved, and neither implied by the others nor in conflict with them.
bool holds_as_a_new_dimension(const d_node_base& trial) {
    return trial.is(node_status::resolved) || trial.is(node_status::well_defined);
}

// The solves start afresh, and may place geometry that the evaluation before could not where the host never
// sees it: a dimension measured there would not hold in the host's drawing. A spline's curve is where the
// solves refitted it, so the host's curve stands in for it while the trial is checked.
bool holds_where_the_host_has_it(partition& p, d_node_base& trial,
                                 spline_curves_before_automation& host_curves) {
    const position_mode_scope as_the_host_has_it(position_mode::original);
    host_curves.exchange(p);
    const bool holds = trial.check_satisfied();
    host_curves.exchange(p);
    return holds;
}

void destroy_automatic_constraints(partition& p) {
    while (d_node* constraint = p.autodim_constraint_list.first()) constraint->unlink();
    while (r_node* radius = p.autodim_radius_list.first()) radius->unlink();
}

// Tries the candidates in order until the model is well defined. A trial that is refused leaves the model as
// it was before it, which is solved again before anything reads its statuses; what the host adopted was
// solved with it. A solve that fails ends the trials. The answer is false on abort.
bool select(partition& p, std::vector<autodim_candidate>& candidates, int& solves,
            spline_curves_before_automation& host_curves) {
    bool solved_as_it_stands = true;
    const auto solve = [&] { return ++solves, solved_as_it_stands = autodim_solve(p); };
    for (autodim_candidate& candidate : candidates) {
        if (abort_requested()) return false;
        if (!solved_as_it_stands && !solve()) return !abort_requested();
        if (candidate_is_impossible(p, *candidate.holder, *candidate.first, candidate.second)) continue;
        trial proposed(p, candidate);
        if (!solve()) return !abort_requested();
        solved_as_it_stands = false;
        proposed.constraint().merge_status(public_d_status(proposed.constraint().status()));
        if (!holds_as_a_new_dimension(proposed.constraint()) ||
            !holds_where_the_host_has_it(p, proposed.constraint(), host_curves) || !proposed.offer(candidate))
            continue;
        solved_as_it_stands = true;
        proposed.constraint().notify_status(false);
        if (autodim_is_complete(p)) break;
    }
    if (!abort_requested() && !solved_as_it_stands) solve();
    return !abort_requested();
}

} // namespace

bool autodimension_ready(const partition& p) {
    return p.stage == solve_stage::published &&
           (p.kind == evaluation_kind::full || p.kind == evaluation_kind::old_re_evaluation ||
            p.kind == evaluation_kind::re_evaluation);
}

bool autodim_solve(partition& p) { return solve_partition_for(p, evaluation_kind::autodimension); }

bool autodim_is_complete(const partition& p) {
    if (!p.unresolved_list.empty()) return false;
    bool under = false;
    for (g_node& node : p.resolved_list.deep()) {
        if (node.is_variable() || node.not_application_owned()) continue;
        if (!status_is_resolved_or_defined(node.status())) return false;
        under = under || node.is(node_status::under_defined);
    }
    const constraint_balance& balance = p.balance;
    if (p.balance_accounting && balance.freedoms - balance.rigid_freedoms == balance.removed) return true;
    return !under;
}

RKN_autodim_status autodimension_partition(partition& p, spline_curves_before_automation& host_curves) {
    if (!autodimension_ready(p)) return RKN_AUTODIM_NOT_EVALUATED;
    if (abort_requested()) return RKN_AUTODIM_ABORTED;
    const analysis_options_scope options;

    p.kind = evaluation_kind::autodimension;
    p.automatic_candidate = nullptr;
    // The host may have changed a value since the evaluation: the run dimensions what it has now.
    refresh_dimension_values(p, evaluation_flow::evaluate);
    const bool prepared = autodim_solve(p);
    std::vector<autodim_candidate> candidates;
    bool generated = false;
    if (prepared) {
        candidate_list list(p);
        const std::vector<g_node*> geometry = geometry_of(p);
        generated =
            p.autodim_masks ? p.autodim_masks->generate(list, geometry) : list.generate_default(geometry);
        candidates = list.take_in_order();
    }
    p.autodim_masks.reset();
    int solves = 1;
    const bool completed = generated && !abort_requested() && select(p, candidates, solves, host_curves);
    last_autodimension_solves = solves;
    // The host is told of no solve of the run: the values it reads are its own.
    p.show_host_positions();
    if (!completed) {
        p.invalidate();
        destroy_automatic_constraints(p);
        p.kind = evaluation_kind::none;
        return RKN_AUTODIM_ABORTED;
    }
    p.kind = evaluation_kind::full;
    // The solves stepped from where the host has its geometry to places it never sees, over the step of the
    // evaluation before: an undo after them has nothing to take back, as after an edit that cannot step back.
    p.leave_no_step_back();
    return RKN_AUTODIM_COMPLETED;
}

void statuses_before_autodimension::note(partition& p) {
    for_each_in([&](d_node_base& constraint) { kept_.emplace(&constraint, constraint.public_status); },
                p.constraint_list, p.radius_list, p.equation_list);
}

void statuses_before_autodimension::put_back_where_unheld(partition& p) const {
    const position_mode_scope as_the_host_has_it(position_mode::original);
    // Walked in the lists, not in the record, as the host may have erased some from its callback.
    for_each_in(
        [&](d_node_base& constraint) {
            const auto before = kept_.find(&constraint);
            if (before == kept_.end()) return;
            const d_status told = before->second, now = constraint.public_status;
            // The last trial solve may fail where the evaluation before had solved it, and the host's
            // geometry still satisfy it; or succeed where the host's geometry does not.
            if (now != d_status::solved && (now != d_status::not_solved || told != d_status::solved)) return;
            // One that was solved then and is not satisfied now has had its value changed since: nothing
            // placed the host's geometry for the value it has now.
            constraint.public_status = constraint.check_satisfied() ? d_status::solved
                                       : told == d_status::solved   ? d_status::not_solved
                                                                    : told;
        },
        p.constraint_list, p.radius_list, p.equation_list);
}

namespace {

template <class Visit>
void for_each_spline(partition& p, Visit visit) {
    for_each_node(p, [&](g_node& node) {
        if (auto* spline = node_cast<spline_g_node>(node); spline && !node.stands_in()) visit(*spline);
    });
}

template <class Visit>
void for_each_spline_curve(partition& p, Visit visit) {
    for_each_spline(p, [&](spline_g_node& spline) { visit(spline.curve()); });
}

// The host draws a spline that its control points define through them, where they are for the host. A solve
// that the host never saw may have left the curve through the places it found for them.
vec2 control_point_as_the_host_has_it(const spline_g_node& spline, int i) {
    const g_node* point = spline.is_interp_dependent() ? nullptr : spline.control_point_node(i);
    return point ? point->geometry().point_point(coords::base)
                 : spline.curve().control_point(i, coords::base);
}

} // namespace

void spline_curves_before_automation::note(partition& p) {
    for_each_spline(p, [&](spline_g_node& spline) {
        const spline_geometry& curve = spline.curve();
        spline_state& kept = kept_[&spline.curve()];
        for (int i = 0; i < curve.control_point_count(); ++i)
            kept.points.push_back(control_point_as_the_host_has_it(spline, i));
        for (int j = 0; j < curve.knot_count(); ++j) kept.knots.push_back(curve.knot(j));
    });
}

void spline_curves_before_automation::put_back(partition& p) const {
    for_each_spline_curve(p, [&](spline_geometry& curve) {
        const auto found = kept_.find(&curve);
        if (found == kept_.end()) return;
        const spline_state& kept = found->second;
        if (std::ssize(kept.points) != curve.control_point_count()) return;
        for (int i = 0; i < curve.control_point_count(); ++i) curve.set_control_point(i, kept.points[i]);
        if (std::ssize(kept.knots) == curve.knot_count()) curve.set_knots(kept.knots);
    });
}

void spline_curves_before_automation::exchange(partition& p) {
    for_each_spline_curve(p, [&](spline_geometry& curve) {
        const auto found = kept_.find(&curve);
        if (found == kept_.end()) return;
        spline_state& kept = found->second;
        if (std::ssize(kept.points) != curve.control_point_count()) return;
        for (int i = 0; i < curve.control_point_count(); ++i)
            kept.points[i] = curve.set_control_point(i, kept.points[i]);
        if (std::ssize(kept.knots) != curve.knot_count()) return;
        std::vector<double> knots;
        for (int j = 0; j < curve.knot_count(); ++j) knots.push_back(curve.knot(j));
        curve.set_knots(kept.knots);
        kept.knots = std::move(knots);
    });
}

} // namespace rkn
