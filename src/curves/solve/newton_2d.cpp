// The two-unknown solver: damped Newton steps, each parameter within one smooth piece of its curve.
#include "curves/solve/bound_view.h"
#include "curves/solve/problem.h"
#include "host/context.h"

#include <algorithm>

namespace rkn {
namespace {

using enum solve_outcome;

constexpr double least_step = 1e-14;

// One of the two parameters, with its curve, the smooth piece that confines it and the step being
// tried. `target` holds the end of the piece that the step was cut to; after choose_step at most
// one of the two unknowns has one.
struct unknown {
    bool is_first;
    const internal_geometry* curve;
    parameter_interval* interval = nullptr;
    std::optional<fixed_interval> own_interval = {};
    interval_piece piece = {};
    std::optional<bound_view> target = {};
    double t = 0.0;
    double step = 0.0;
    double heading = 0.0; // its part of the unit direction of the Newton step

    int number() const { return is_first ? 1 : 2; }
    double normalised(double value) const { return curve ? curve->normalise_parameter(value) : value; }

    // Without a given interval the pointer leads into this object's own_interval, so the object
    // must not be copied or moved afterwards.
    bool locate(parameter_interval* given) {
        interval = given ? given : &own_interval.emplace();
        return interval->locate(t, piece, true);
    }

    // Cuts a step that would leave the piece short at its end.
    void clip_step() {
        // With a piece from 0 to 1, t at 0.8 and a step of 0.5, the sum 1.3 passes the upper
        // limit, so the upper end becomes the target. Reaching a limit exactly counts too.
        const bool below = t + step <= piece.lower_limit();
        if (!below && t + step < piece.upper_limit()) return;
        target.emplace(end_of(piece, !below));
        step = target->near_value() - t;
    }

    void halve_step() {
        step *= 0.5;
        if (!target || t + step <= piece.lower_limit() || t + step >= piece.upper_limit()) return;
        // Once the halved step ends strictly inside the piece, the bound is no longer being met.
        // Its mark must go too, or the next approach would be treated as a repeated one.
        target->bound.hit = bound_hit::untouched;
        target.reset();
    }
};

solve_outcome both_stopped(bool first_upper, bool second_upper) {
    if (first_upper) return second_upper ? upper_and_upper : upper_and_lower;
    return second_upper ? lower_and_upper : lower_and_lower;
}

class parameter_solver_2d {
public:
    explicit parameter_solver_2d(curve_problem_2d& problem)
        : problem_(problem), first_{true, problem.first_curve()}, second_{false, problem.second_curve()},
          solution_(nullptr, 2, first_.curve, second_.curve) {}

    solve_result_2d solve(double start1, double start2) {
        first_.t = start1 = first_.normalised(start1);
        second_.t = start2 = second_.normalised(start2);
        if (!first_.locate(problem_.first_interval()) || !second_.locate(problem_.second_interval()))
            return conclude(none, start1, start2);
        first_.interval->clear_marks();
        second_.interval->clear_marks();
        // When both lie on one curve, its interval remembers only the second's piece.
        if (!first_.interval->locate(first_.t, first_.piece, false) || !evaluate_here())
            return conclude(failed, first_.t, second_.t);

        solution_.set(iterating);
        // Judged now, because the iteration overwrites terms_. If no root is reached, an
        // acceptable start is preferred to the place where the iteration stopped.
        const bool start_good = problem_.residual_acceptable(terms_.r1, terms_.r2);
        if (starts_at_corner()) return conclude(at_discontinuity, start1, start2);
        const int steps = iterate();
        if (solution_.code == converged || solution_.code == at_discontinuity)
            return conclude(solution_.code, start1, start2);
        if (start_good) {
            first_.t = start1;
            second_.t = start2;
            return conclude(start_acceptable, start1, start2);
        }
        if (problem_.residual_acceptable(terms_.r1, terms_.r2)) return conclude(acceptable, start1, start2);
        // Using up the steps counts as the iteration limit only while the code is still plain
        // `iterating`; a code that names a bound is kept.
        return conclude(steps == most_newton_steps && solution_.code == iterating ? iteration_limit
                                                                                  : solution_.code,
                        start1, start2);
    }

private:
    solve_result_2d conclude(solve_outcome code, double start1, double start2) {
        if (code != solution_.code) solution_.set(code);
        solution_.first_parameter = first_.t;
        solution_.second_parameter = second_.t;
        // This range and the one in running depend on the order in which the outcomes are
        // declared.
        if (code >= converged && code <= at_discontinuity) return {true, first_.t, second_.t, solution_};
        return {false, start1, start2, solution_};
    }

    int iterate() {
        int steps = 0;
        for (; steps < most_newton_steps; ++steps) {
            // Tested before a step is chosen, so a start that is already a root takes no step.
            if (problem_.residual_small(terms_.r1, terms_.r2)) solution_.set(converged);
            if (!running() || !choose_step() || !line_search() || !after_step()) break;
        }
        current_statistics().add(counter::nr2_calls);
        current_statistics().add(counter::nr2_tot_loops, steps);
        current_statistics().raise_to(counter::worst_nr2_steps, steps);
        return steps;
    }

    // Resting on a bound does not end the iteration: the other parameter may still move.
    bool running() const { return solution_.code >= iterating && solution_.code <= lower_and_lower; }
    unknown& other_than(const unknown& u) { return u.is_first ? second_ : first_; }

    std::optional<evaluation_record> sample(double t1, double t2) {
        // A sum is finite only if both its terms are, so one test covers the pair. The derivatives
        // are left to choose_step, which refuses a NaN determinant and steps that are not finite.
        const auto terms = std::isfinite(t1 + t2) ? problem_.evaluate(t1, t2) : std::nullopt;
        return terms && std::isfinite(terms->r1 + terms->r2) ? terms : std::nullopt;
    }

    bool evaluate_here() {
        const auto here = sample(first_.t, second_.t);
        if (here) terms_ = *here;
        return here.has_value();
    }

    // Asks whether the solution has `u` at the bound, with the other parameter at or near `other_t`.
    bool solved_at(const unknown& u, interval_bound& bound, double& other_t) {
        if (!bound.is_corner())
            return u.is_first ? problem_.solved_at_first_bound(bound, other_t)
                              : problem_.solved_at_second_bound(other_t, bound);
        // A corner test may move the other parameter, and with it the piece its interval
        // remembers, so that piece is put back afterwards.
        parameter_interval& searched = *other_than(u).interval;
        searched.save_piece();
        const bool solved = u.is_first ? problem_.solved_at_first_corner(bound, other_t)
                                       : problem_.solved_at_second_corner(other_t, bound);
        searched.restore_piece();
        if (solved) (u.is_first ? solution_.first_bound : solution_.second_bound) = &bound;
        return solved;
    }

    // `other_t` is a copy that a corner test may adjust. The parameters and the outcome are
    // written only when the problem accepts the bound, so a refusal leaves them as they were.
    bool settle_at(unknown& u, bound_view end, double other_t) {
        if (!solved_at(u, end.bound, other_t)) return false;
        u.t = end.near_value();
        other_than(u).t = other_t;
        solution_.set(at_discontinuity, u.number());
        return true;
    }

    bool starts_at_corner() {
        // Both tests use the starts as given, because settling the first unknown may already move
        // the second. Both run even if the first succeeds, and then the second's parameters stand.
        const double start1 = first_.t, start2 = second_.t;
        const auto settles = [&](unknown& u, double t, double other_t) {
            for (const bool upper : {false, true}) {
                const bound_view end = end_of(u.piece, upper);
                if (std::abs(t - end.near_value()) < u.interval->tolerance())
                    return end.bound.is_corner() && settle_at(u, end, other_t);
            }
            return false;
        };
        const bool at_first = settles(first_, start1, start2), at_second = settles(second_, start2, start1);
        if (at_first || at_second) solution_.set(at_discontinuity);
        return at_first || at_second;
    }

    bool choose_step() {
        const auto& [r1, r2, j11, j12, j21, j22] = terms_;
        // Cramer's rule for the step that cancels the linearised residuals. With residuals 2 and
        // 3, j11, j12 and j22 all 1 and j21 zero, the determinant is 1 and the steps are 1 and -3.
        const double determinant = j11 * j22 - j21 * j12;
        // The comparison is negated so that a NaN determinant gives up too.
        if (!(std::abs(determinant) >= res_angular() * res_angular())) return give_up();
        const auto limited = [](double step, std::optional<double> longest) {
            return longest ? std::clamp(step, -*longest, *longest) : step;
        };
        first_.step = limited((r2 * j12 - r1 * j22) / determinant, problem_.first_maximum_step(first_.t));
        second_.step = limited((r1 * j21 - r2 * j11) / determinant, problem_.second_maximum_step(second_.t));

        // Taken after the limits but before clipping, which can shorten one part alone and so turn
        // the direction.
        vec2 heading{first_.step, second_.step};
        if (!is_finite(heading)) return give_up();
        first_.clip_step();
        second_.clip_step();
        if (!first_.target && !second_.target) return true;
        if (!normalise(heading)) return give_up();
        first_.heading = heading.x;
        second_.heading = heading.y;

        // Of two bounds, the step meets one first.
        if (first_.target && second_.target) {
            // Going up in both, with clipped steps of 1 and 3 and a heading of equal parts, the
            // cross product is negative and the second's target is dropped: the first meets its
            // bound after 1, when the second still has 2 to go.
            const double side = first_.target->outwards() * second_.target->outwards();
            (side * cross({first_.step, second_.step}, heading) > 0 ? first_ : second_).target.reset();
        }
        aim_at_target(first_.target ? first_ : second_);
        return running();
    }

    bool give_up() {
        solution_.set(failed);
        return false;
    }

    // The other parameter, where the line of the step takes `u` to that value.
    double other_at(const unknown& u, double value) {
        const unknown& other = other_than(u);
        const double way = value - u.t;
        // Here the quotient would be one rounding error over another, so its size is taken as 1
        // and only its sign kept. Otherwise, with headings 0.6 and 0.8 and 0.3 to go, the other
        // moves by 0.3 / 0.6 * 0.8 = 0.4.
        if (std::abs(way) < res_epsilon && std::abs(u.heading) < res_epsilon)
            return other.t + (u.heading * way < 0 ? -other.heading : other.heading);
        return other.t + way / u.heading * other.heading;
    }

    void aim_at_target(unknown& u) {
        const bound_view end = *u.target;
        const bool discontinuity = end.bound.is_discontinuity();
        if (discontinuity ? end.ends_curve() : end.bound.role() != bound_role::wrap)
            return aim_at_stop(u, end);
        if (discontinuity && end.begins_curve()) {
            // Zero steps count as tiny in the line search, so the parameters stay put and the
            // crossing is left to after_step.
            first_.step = second_.step = 0.0;
            end.bound.hit = bound_hit::settled;
            return;
        }
        // cross_bound leaves this mark when no piece lies beyond, so arriving again ends the solve
        // instead of repeating the same move.
        if (end.bound.hit == bound_hit::settled) return solution_.set(bound_met_again, u.number());

        const double other_t = other_at(u, end.near_value());
        if (discontinuity ? settle_at(u, end, other_t) : converges_at_wrap(u, end, other_t)) return;
        u.step = (discontinuity ? end.just_across() : end.near_value()) - u.t;
        other_than(u).step = other_t - other_than(u).t;
        end.bound.hit = bound_hit::crossed;
    }

    bool converges_at_wrap(unknown& u, bound_view end, double other_t) {
        const auto there = u.is_first ? sample(end.near_value(), other_t) : sample(other_t, end.near_value());
        if (!there || !problem_.residual_small(there->r1, there->r2)) return false;
        u.t = end.near_value();
        other_than(u).t = other_t;
        solution_.set(converged);
        return true;
    }

    // The first approach marks the end and moves the other parameter along the line of the step.
    // On later ones the other keeps its own Newton step, so it can go on moving while `u` rests at
    // the end.
    void aim_at_stop(unknown& u, bound_view end) {
        unknown& other = other_than(u);
        if (end.bound.hit == bound_hit::untouched) {
            solution_.set(u.is_first ? (end.upper ? first_at_upper : first_at_lower)
                                     : (end.upper ? second_at_upper : second_at_lower));
            end.bound.hit = bound_hit::aimed_at;
            other.step = other_at(u, end.near_value()) - other.t;
        } else if (end.bound.hit != bound_hit::aimed_at) {
            return solution_.set(failed);
        }
        const double reached = other.t + other.step;
        const bool above = reached > other.piece.upper_limit();
        if (above || reached < other.piece.lower_limit())
            solution_.set(u.is_first ? both_stopped(end.upper, above) : both_stopped(above, end.upper));
    }

    bool line_search() {
        constexpr int most_trials = 10;
        const auto size = [](const evaluation_record& terms) { return length_squared({terms.r1, terms.r2}); };
        // Trials run from the full step down to 1/512 of it, halving whenever the residuals fail
        // to shrink or cannot be evaluated. A parameter resting on its bound has a step of zero,
        // which is tiny, so the other may then move without a decrease.
        for (int trial = 0; trial < most_trials; ++trial) {
            const double t1 = first_.t + first_.step, t2 = second_.t + second_.step;
            const auto there = sample(first_.normalised(t1), second_.normalised(t2));
            const bool tiny = std::abs(first_.step) < least_step || std::abs(second_.step) < least_step;
            if (there && (tiny || size(*there) < size(terms_))) {
                // Stored without normalising, so that cross_bound can still tell whether the end
                // was passed.
                first_.t = t1;
                second_.t = t2;
                terms_ = *there;
                return true;
            }
            first_.halve_step();
            second_.halve_step();
        }
        solution_.set(no_decrease);
        return false;
    }

    bool after_step() {
        unknown& u = first_.target ? first_ : second_;
        if (!u.target) return true;
        const bound_view end = *u.target;
        u.target.reset();
        if (end.bound.role() == bound_role::ellipse) {
            u.t = within_turn(u.t);
        } else if (end.bound.role() == bound_role::wrap ||
                   (end.bound.is_discontinuity() && end.bound.hit != bound_hit::aimed_at)) {
            cross_bound(u, end);
        }
        // Crossing or wrapping changes the parameter after the line search took its residuals, so
        // they are taken afresh.
        if (running()) evaluate_here();
        return running();
    }

    void cross_bound(unknown& u, bound_view end) {
        end.bound.hit = bound_hit::untouched;
        if (!end.crossed_by(u.t)) return;
        const bool wrap = !end.bound.is_discontinuity();
        // With an outward direction of 1 and a resolution of 1e-10 the margin is 1e-9: added past
        // the bound when the next piece is entered, subtracted from it when there is none. A lower
        // end reverses both.
        const double margin = wrap ? 0.0 : 10 * end.resolution() * end.outwards();
        const auto next = end.piece_beyond(*u.interval);
        if (!next) {
            u.t = end.near_value() - margin;
            end.bound.hit = bound_hit::settled;
        } else if (wrap || !settle_at(u, end, other_than(u).t)) {
            u.piece = *next;
            u.t = wrap ? end.bound.opposite_value() : end.far_value() + margin;
        }
    }

    curve_problem_2d& problem_;
    // Declared before solution_, whose initialiser reads their curves.
    unknown first_, second_;
    curve_solution solution_;
    evaluation_record terms_;
};

} // namespace

solve_result_2d solve_parameters(curve_problem_2d& problem, double start1, double start2) {
    return parameter_solver_2d(problem).solve(start1, start2);
}

} // namespace rkn
