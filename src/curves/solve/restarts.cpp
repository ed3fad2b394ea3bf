// The runs of the one-unknown solver from other starts, and its care for the root nearest the start.
#include "curves/solve/solver_1d.h"
#include "host/context.h"

#include <algorithm>
#include <utility>

namespace rkn {

// Each call builds its own solver, so no piece, bracket or step is carried over from an earlier
// solve.
solve_result_1d solve_parameter(curve_problem_1d& problem, double start, solve_mode mode) {
    return parameter_solver_1d(problem).solve(start, mode);
}

// Makes up to three runs of Newton's method: from the start, from beyond the nearest hump, and
// from beyond the hump after the hollow. Plain mode stops after the first run, and restart mode
// goes on only if that failed. Nearest mode tries the second run even after a success, as the root
// it finds may lie closer, but never the third.
solve_result_1d parameter_solver_1d::solve(double start, solve_mode mode) {
    if (current_options().minimize_help_parameter_change) mode = solve_mode::nearest;
    // find_brackets reads the mode from here, so it has to be set before the first run.
    solution_.mode = mode;
    problem_.begin_phase(solve_phase::from_start);
    const solve_result_1d direct = newton(start);
    if (mode == solve_mode::plain || (mode == solve_mode::restart && direct)) return direct;

    // Over the hump that keeps Newton's method from the root on the other side.
    problem_.begin_phase(solve_phase::first_restart);
    double x = start;
    const march_end reached = march(x, true);
    // A march that ends at a corner already has its answer and needs no Newton run; a failed march
    // gives an unsolved result.
    const solve_result_1d other =
        reached == march_end::new_start ? newton(x) : result(reached == march_end::at_corner, x);
    // With the start at 0, a direct root at 3 gives way to another at -2.
    if (other && (!direct || is_nearer(other.t, direct.t, start))) {
        problem_.accept_phase(solve_phase::first_restart);
        return other;
    }
    if (mode == solve_mode::nearest) return direct;

    // Through the hollow that it fell into, and over the hump beyond.
    problem_.begin_phase(solve_phase::second_restart);
    // The first march has moved x. The two below form a chain, the second going on from where the
    // first stops.
    x = start;
    if (march(x, false) == march_end::failed || march(x, true) == march_end::failed) return direct;
    const solve_result_1d beyond = newton(x);
    if (!beyond) return direct;
    problem_.accept_phase(solve_phase::second_restart);
    return beyond;
}

bool parameter_solver_1d::leave_piece(double& x, bool upper) {
    const auto next = end_of(piece_, upper).piece_beyond(*interval_);
    if (!next) return false;
    piece_ = *next;
    const bound_view entry = end_of(piece_, !upper);
    // Enters the next piece by five tolerances, since march takes a point within one tolerance of
    // a limit to be outside and would try to leave again at once. With a tolerance of 0.001, going
    // up past 2 puts x at 2.005.
    x = entry.near_value() - 5 * interval_->tolerance() * entry.outwards();
    return true;
}

// Walks from x towards larger or smaller |f| until that trend ends or f changes sign.
parameter_solver_1d::march_end parameter_solver_1d::march(double& x, bool uphill) {
    constexpr int most_steps = 50;
    if (!interval_->locate(x, piece_, true)) return march_end::failed;
    const double start = x, tolerance = interval_->tolerance(), trend = uphill ? 1.0 : -1.0;
    auto here = sample(x);
    const auto length = step_estimate(x, step_model::to_extremum);
    if (!here || !length) return march_end::failed;

    // The sign of f * f' tells which way |f| grows. Uphill with f = 2 and f' = -3 the product is
    // -6, so the walk goes towards smaller x.
    const double first_step = trend * here->value * here->slope < 0 ? -*length : *length;
    double h = first_step;
    for (int k = 0; k < most_steps; ++k, x += h) {
        const value_and_slope before = *here;
        // The last step passed over the start, so the walk has come all the way round a closed
        // curve.
        if (k > 0 && (x - h - start) * (x - start) < 0) break;
        const bool below = x < piece_.lower_limit() + tolerance;
        const bool outside = below || x > piece_.upper_limit() - tolerance;
        if (outside) {
            if (const auto corner = corner_at_start(x)) {
                solution_.first_parameter = x = *corner;
                return march_end::at_corner;
            }
            if (!leave_piece(x, !below)) break;
        }
        here = sample(x);
        if (!here) break;
        const double error = std::abs(h * before.slope + before.value - here->value);
        // The step grows while a straight line predicts f to within a tenth, and shrinks
        // otherwise. From f = 1 with slope 2, a step of 0.1 predicts 1.2; if f is 1.25, the error
        // 0.05 is below 0.125 and the next step is 0.15. A new piece starts again with the first
        // step, as the prediction from the old one means nothing there.
        h = outside ? first_step : h * (error < 0.1 * (std::abs(here->value) + res_epsilon) ? 1.5 : 0.5);
        if (trend * here->value * here->slope * h < -res_epsilon || before.value * here->value < res_epsilon)
            return march_end::new_start;
    }
    return march_end::failed;
}

// A tie goes to the candidate.
bool parameter_solver_1d::is_nearer(double candidate, double rival, double start) const {
    const curve_range range = interval_->range();
    const auto away = [&](double t) {
        // A closed curve is measured the short way round: with a width of 6, going from 0.5 to 5.5
        // is a distance of 1, not 5.
        return std::abs(range.bounded ? t - start : std::remainder(t - start, range.width()));
    };
    return away(candidate) <= away(rival);
}

std::optional<double> parameter_solver_1d::second_derivative(double x, value_and_slope here) {
    constexpr double probe = 1e-4;
    curve_range room = interval_->range();
    interval_piece piece;
    // The probe must stay in the piece that holds x, as f may jump or bend at its limits. Locating
    // works on a copy, so x itself does not move.
    if (double located = x; interval_->locate(located, piece, false))
        room = {piece.lower_limit(), piece.upper_limit()};
    if (room.upper <= x + probe && room.lower >= x - probe) return std::nullopt;
    const double h = room.upper > x + probe ? probe : -probe;
    const auto there = sample(x + h);
    if (!there) return std::nullopt;
    // Solves f(x + h) = f + h f' + h² f'' / 2 for f'', which takes one extra sample.
    return 2 * (there->value - here.value - h * here.slope) / (h * h);
}

// A small part of the way to where a parabola through x puts its extremum or its root.
std::optional<double> parameter_solver_1d::step_estimate(double x, step_model model) {
    const auto here = sample(x);
    if (!here) return std::nullopt;
    const auto [f, df] = *here;
    if (const auto d2f = second_derivative(x, *here); d2f && std::abs(*d2f) > res_epsilon) {
        // The extremum lies df / d2f away, and the step is a twentieth of that: df = 4 and d2f = 2
        // give 0.1. The caller chooses the direction, so the size alone is returned.
        if (model == step_model::to_extremum) return std::abs(0.1 * df / (2 * *d2f));
        // A negative discriminant means that the parabola has no root, and the estimate falls back
        // to the tangent line. With f = -3, df = 2 and d2f = 2 the root is 1 away and the step is
        // 0.1.
        if (const double discriminant = df * df - 2 * *d2f * f; discriminant >= 0)
            return std::abs(0.1 * (std::sqrt(discriminant) - df) / *d2f);
    }
    return std::abs(df) > res_epsilon ? std::abs(0.01 * f / df) : 1e-4;
}

// Looks on both sides of x_ for a point where f has the other sign. A root lies before each such
// point, so clamp_to_brackets can keep a long step from jumping over it to one further away. Old
// brackets are cleared first, as other modes use none.
void parameter_solver_1d::find_brackets() {
    bracket_low_ = bracket_high_ = std::nullopt;
    if (solution_.mode != solve_mode::nearest) return;
    const auto here = sample(x_);
    const auto step = step_estimate(x_, step_model::to_root);
    if (!here || !step) return;
    bracket_high_ = sign_change_from(here->value, *step);
    bracket_low_ = sign_change_from(here->value, -*step);
}

std::optional<double> parameter_solver_1d::sign_change_from(double f0, double step) {
    constexpr int most_steps = 30;
    double located = x_, t = x_;
    interval_piece piece = piece_;
    interval_->locate(located, piece, false);
    // Moves the piece's limits into the period of x_: if 7 is located at 1 in a piece from 0 to 6,
    // the room is 6 to 12.
    const curve_range room{piece.lower_limit() + x_ - located, piece.upper_limit() + x_ - located};
    for (int k = 0; k < most_steps; ++k, step *= 1.5) {
        t = room.clamp(t + step);
        const auto there = sample(t);
        if (!there) break;
        if (there->value * f0 < 0) return t;
        // The sign is tested before this, so a change right at the limit still counts. Further
        // steps would be clamped to the same point.
        if (there->value * f0 == 0 || t == room.lower || t == room.upper) break;
    }
    return std::nullopt;
}

void parameter_solver_1d::clamp_to_brackets() {
    if (bracket_low_ && x_ + step_ < *bracket_low_) {
        step_ = *bracket_low_ - x_;
    } else if (bracket_high_ && x_ + step_ > *bracket_high_) {
        step_ = *bracket_high_ - x_;
    }
}

// Where the curve bends sharply, a parameter that is right within the length tolerance may still have a
// tangent that is wrong, so the root is closed in on from both sides.
void parameter_solver_1d::refine_root() {
    constexpr int most_rounds = 50;
    const double lower = piece_.lower_limit(), upper = piece_.upper_limit();
    if (std::abs(x_ - lower) < resolution() || std::abs(x_ - upper) < resolution()) return;
    const curve_frame frame = curve_->evaluate_curve(x_, derivatives_only);
    const auto [tangent, rate] = tangent_of(frame);
    const double speed = length(frame.first), tolerance = length_tolerance();
    if (speed <= tolerance) return;
    // The left side is the angle by which the tangent turns over one length tolerance. On a circle
    // of radius 2 with a tolerance of 0.001 it is 0.0005. Where that is small enough, the root is
    // left as it is.
    if (std::abs(cross(tangent, rate)) * tolerance / speed <= std::min(1000 * res_epsilon, res_angular()))
        return;

    struct edge {
        double t, f;
        bool open = true;
    };
    f_ = value_at(x_);
    edge left{std::max(x_ - resolution(), lower), 0.0}, right{std::min(x_ + resolution(), upper), 0.0};
    left.f = value_at(left.t);
    right.f = value_at(right.t);
    for (int round = 0; round < most_rounds; ++round) {
        // Widens the side where |f| is smaller, as the sign change is more likely to be near
        // there. Each move adds 1.6 times the present width, so a width of 1 becomes 2.6.
        const bool go_left = left.open && std::abs(right.f) > std::abs(left.f);
        if (!go_left && !right.open) break;
        edge &moved = go_left ? left : right, &other = go_left ? right : left;
        moved.t = std::clamp(moved.t + 1.6 * (moved.t - other.t), lower, upper);
        moved.f = value_at(moved.t);
        // A side closes at the limit of the piece, or once f is too large for its point to pass as
        // a root.
        moved.open = moved.t != lower && moved.t != upper && problem_.value_acceptable(moved.f);
        if (moved.f * f_ < 0) return bisect(moved.t, x_);
    }
    // Without a sign change x_ moves only to an edge with a strictly smaller |f|, and the left one
    // is tried first.
    for (const edge& best : {left, right}) {
        if (std::abs(f_) <= std::abs(best.f)) continue;
        x_ = best.t;
        f_ = best.f;
        return;
    }
}

// Needs f to have opposite signs at a and b. The end a keeps the sign of fa throughout, so the
// root stays between the two.
void parameter_solver_1d::bisect(double a, double b) {
    constexpr int most_halvings = 40;
    const double fa = value_at(a);
    for (int k = 0; k < most_halvings; ++k) {
        const double previous = std::exchange(x_, (a + b) / 2);
        if (std::abs(x_ - previous) < resolution()) return;
        f_ = value_at(x_);
        (f_ * fa > 0 ? a : b) = x_;
    }
}

} // namespace rkn
