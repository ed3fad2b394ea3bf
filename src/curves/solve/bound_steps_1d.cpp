// What a one-unknown step does when it aims at a bound of its piece, and after it has been taken.
#include "curves/solve/solver_1d.h"

namespace rkn {
namespace {

// A discontinuity right at the end of the range leaves no room between the two.
bool shares_place_with_discontinuity(bound_view end) {
    const parameter_interval* own = end.bound.curve()->curve_parameter_interval();
    const piece_interval* pieces = own ? own->as_pieces() : nullptr;
    if (!pieces) return false;
    const bound_view next{pieces->entry(end.upper ? pieces->entry_count() - 2 : 1), end.upper};
    return next.bound.is_discontinuity() && std::abs(next.far_value() - end.near_value()) < own->tolerance();
}

} // namespace

void parameter_solver_1d::aim_at(bound_view end) {
    target_.emplace(end);
    step_ = 0.0;
    if (end.bound.is_discontinuity()) return aim_at_discontinuity(end);
    if (end.bound.role() == bound_role::wrap) return aim_at_wrap(end);
    if (end.bound.role() == bound_role::limit && shares_place_with_discontinuity(end)) {
        end.bound.hit = bound_hit::settled;
        return;
    }
    aim_at_stop(end);
}

// The first step goes onto the bound; if the next still points outwards, the solve ends there.
void parameter_solver_1d::aim_at_stop(bound_view end) {
    if (end.bound.hit == bound_hit::untouched) {
        step_ = end.near_value() - x_;
        end.bound.hit = bound_hit::aimed_at;
    } else if (end.bound.hit == bound_hit::aimed_at) {
        solution_.set(end.upper ? solve_outcome::first_at_upper : solve_outcome::first_at_lower);
        end.bound.hit = bound_hit::settled;
    } else {
        solution_.set(solve_outcome::failed);
    }
}

void parameter_solver_1d::aim_at_wrap(bound_view end) {
    if (end.bound.hit == bound_hit::settled) return solution_.set(solve_outcome::bound_met_again);
    const double wrap = end.near_value(), beyond = end.bound.far_value();
    if (const auto there = sample(wrap); there && problem_.value_small(there->value)) {
        x_ = wrap;
        f_ = there->value;
        return solution_.set(solve_outcome::converged);
    }
    end.bound.hit = bound_hit::crossed;
    step_ = aims_past(beyond, end.outwards()) ? (wrap + 99 * beyond) * 0.01 - x_ : -f_ / df_;
}

void parameter_solver_1d::aim_at_discontinuity(bound_view end) {
    if (end.bound.hit == bound_hit::settled) return solution_.set(solve_outcome::bound_met_again);
    if (end.ends_curve()) return aim_at_stop(end);
    if (end.begins_curve()) {
        end.bound.hit = bound_hit::settled;
    } else if (!solved_at(end)) {
        step_ = end.just_across() - x_;
        end.bound.hit = bound_hit::crossed;
    }
}

bool parameter_solver_1d::solved_at(bound_view end) {
    const bool at_corner = end.bound.is_corner() && problem_.solved_at_corner(end.bound, true);
    if (!at_corner &&
        !(end.bound.role() == bound_role::smooth && problem_.solved_at_smooth_discontinuity(end.bound)))
        return false;
    x_ = end.near_value();
    solution_.set(solve_outcome::at_discontinuity);
    if (at_corner) solution_.first_bound = &end.bound;
    return true;
}

bool parameter_solver_1d::after_step() {
    if (!target_) return true;
    const bound_view end = *target_;
    const double before = x_;
    target_.reset();
    const bound_role role = end.bound.role();
    if (role == bound_role::wrap) {
        cross_wrap(end);
    } else if (role == bound_role::ellipse) {
        x_ = within_turn(x_);
    } else if (role != bound_role::plain && end.bound.hit == bound_hit::aimed_at) {
        if (std::abs(end.near_value() - x_) > res_epsilon && !answer_at_end(end))
            end.bound.hit = bound_hit::untouched; // stopped short
    } else if (end.bound.is_discontinuity()) {
        cross_discontinuity(end);
    }
    if (x_ != before) sign_change_.reset(); // into another piece or turn
    if (!iterating()) return false;
    evaluate_here();
    find_brackets();
    return true;
}

// A step that stopped short of an end of the curve, where the function has the same sign here and at that
// end and the problem says that such an end is its answer, keeps aiming there: the next aim at it ends the
// solve at the end, rather than swinging between the ends towards the least value of the function.
bool parameter_solver_1d::answer_at_end(bound_view end) {
    const bool ends_curve =
        end.bound.role() == bound_role::limit || (end.bound.is_discontinuity() && end.ends_curve());
    if (!ends_curve || !problem_.end_answers(f_, end.upper)) return false;
    const auto there = sample(end.near_value());
    return there && there->value * f_ > 0;
}

void parameter_solver_1d::cross_wrap(bound_view end) {
    end.bound.hit = bound_hit::untouched;
    if (!end.crossed_by(x_)) return;
    if (const auto next = end.piece_beyond(*interval_)) {
        x_ -= end.outwards() * end.bound.curve()->parametric_period();
        piece_ = *next;
    } else {
        x_ = end.near_value();
        end.bound.hit = bound_hit::settled;
    }
}

void parameter_solver_1d::cross_discontinuity(bound_view end) {
    if (!end.crossed_by(x_)) return;
    const auto next = end.piece_beyond(*interval_);
    if (!next) {
        end.bound.hit = bound_hit::settled;
        x_ = end.near_value() - 10 * end.resolution() * end.outwards();
    } else if (!solved_at(end)) {
        piece_ = *next;
        x_ = end.far_value() + 0.01 * (end_of(piece_, end.upper).near_value() - end.near_value());
        end.bound.hit = bound_hit::untouched;
    }
}

} // namespace rkn
