/*
 * Solves for the control points that make a spline meet its conditions. A fit_problem gives each
 * free distinct point two columns and each condition one or two rows, then repeats steps from the
 * linearised system, halving a step until the squared residuals fall. Square systems are solved
 * directly, while those with spare unknowns get the shortest step. The factors of a square linear
 * fit outlive the problem in spline_fitter, whose correction reuses them with the columns and rows
 * of that same fit. Which conditions to give up is decided separately, by counting equations
 * against free coordinates.
 */
#include "kinds/splines/fitting/spline_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>

#include "foundation/algebra/banded_solver.h"
#include "foundation/algebra/linear_solve.h"
#include "foundation/box.h"
#include "foundation/bspline.h"
#include "foundation/resolutions.h"
#include "kinds/splines/fitting/condition_term.h"

namespace rkn {
namespace {

constexpr int max_iterations = 39;
constexpr int max_line_search_trials = 10;
// Up to this order, a periodic system that defeats the banded solver is tried as a dense one.
constexpr int max_dense_order = 100;
// Negative, because 0 is the row of the first condition.
constexpr int no_row = -1;

term_kind term_kind_of(condition_type type) {
    switch (type) {
    case condition_type::first_derivative: return term_kind::first_derivative;
    case condition_type::second_derivative: return term_kind::second_derivative;
    case condition_type::curvature: return term_kind::curvature;
    case condition_type::tangent_direction: return term_kind::tangent_direction;
    case condition_type::tangent_length: return term_kind::tangent_length;
    // Every type not named above, through_point among them, becomes a position of two rows.
    default: return term_kind::position;
    }
}

// Inclusive at both ends. It starts empty, with first above last, so the first column that is
// merged sets both.
struct column_span {
    int first = std::numeric_limits<int>::max();
    int last = std::numeric_limits<int>::min();
};

struct band_widths {
    int lower = 0;
    int upper = 0;
};

// The unknowns, rows and working curve of one fit.
class fit_problem {
public:
    // The order matters: knots and weights have to be in the curve before terms are made from it.
    // The terms keep pointers to `curve_` and `columns_`, so a problem must stay where it was
    // built.
    fit_problem(const spline_shape& shape, std::span<const control_point_role> roles,
                std::span<const fit_condition> conditions, std::vector<int>& columns,
                std::vector<int>& first_rows)
        : shape_(shape), columns_(columns) {
        curve_.set_knots(shape.order - 1, shape.knots);
        assign_columns(roles);
        make_terms(conditions, first_rows);
    }

    int rows() const { return rows_; }
    int unknowns() const { return static_cast<int>(x_.size()); }
    bool is_linear() const { return std::ranges::all_of(terms_, &condition_term::is_linear); }

    // Iterates; `kept` receives the factors of a square linear system.
    bool solve(bool direct, std::unique_ptr<banded_solver>& kept) {
        const bool linear = is_linear();
        // Comes before the first merit, since the scales change the size of the residuals and
        // merits are comparable only under the same scales.
        const double step_tolerance = scale_terms();
        // A closed curve with spare unknowns goes to the general solver, which needs no band.
        if (!shape_.periodic || is_square()) widths_ = measure_band();
        double merit = evaluate_at(x_);
        sparse_matrix jacobian;
        for (int iteration = 1; iteration <= max_iterations; ++iteration) {
            // The derivatives of a linear system do not depend on the points, so one Jacobian
            // serves all iterations.
            if (iteration == 1 || !linear) jacobian = assemble();
            if (iteration == 1 && linear && is_square()) kept = factorised(jacobian);
            // Each step solves Jacobian * step = residuals for the residuals that the last
            // evaluation left, and is added to `x_` without a change of sign. Kept factors are
            // reused with the new residuals.
            const std::optional<dense_vector> step = kept ? solved_by(*kept) : linear_step(jacobian);
            if (!step) break;
            // Leaves without evaluating the curve or testing the terms. write_back reads only
            // `x_`, so the points still come out right.
            if (linear && direct) return add_scaled(x_, 1.0, *step), true;
            const std::optional<double> fraction = search_line(*step, merit);
            // Not necessarily a failure: a start that meets its conditions exactly has merit 0,
            // which no trial can lower. The test after the loop decides.
            if (!fraction) break;
            add_scaled(x_, *fraction, *step);
            if (std::ranges::all_of(*step,
                                    [&](double s) { return std::abs(*fraction * s) <= step_tolerance; }))
                break;
        }
        // A failed search leaves the curve and the residuals at its last rejected trial, so they
        // are brought back to `x_` before the terms are judged.
        evaluate_at(x_);
        return std::ranges::all_of(terms_,
                                   [&](const condition_term& term) { return term.is_satisfied(residuals_); });
    }

    // Copies of one distinct point share a column and so receive the same position; fixed points
    // are left as they are.
    void write_back(std::vector<vec2>& points) const {
        for (std::size_t i = 0; i < points.size(); ++i)
            if (const int column = columns_[i]; column != no_column) points[i] = {x_[column], x_[column + 1]};
    }

private:
    bool is_square() const { return rows_ == unknowns(); }

    void assign_columns(std::span<const control_point_role> roles) {
        const int count = static_cast<int>(roles.size());
        std::vector<int> representative(count, -1);
        std::vector<homogeneous_point> start;
        columns_.assign(count, no_column);
        int unknowns = 0;
        for (int i = 0; i < count; ++i) {
            int& first = representative[roles[i].distinct];
            if (first >= 0) {
                // A copy follows the first point of its kind, in position as well as in column,
                // and adds no unknowns. Only its weight is its own.
                columns_[i] = columns_[first];
            } else {
                first = i;
                if (!roles[i].fixed) columns_[i] = std::exchange(unknowns, unknowns + 2);
            }
            start.push_back({shape_.weights[i] * shape_.points[first], shape_.weights[i]});
        }
        curve_.set_control_points(start);

        // Turning the columns of a closed curve puts each condition's own control point on the diagonal.
        const int turn = shape_.periodic ? 2 * ((shape_.order - 2) / 2) : 0;
        x_.resize(unknowns);
        for (int i = 0; i < count; ++i) {
            int& column = columns_[i];
            if (column == no_column) continue;
            // A second pass, because copies take over the column of their first point before it is
            // turned. With order 4 the turn is 2, so among 10 unknowns column 2 becomes 0 and
            // column 0 becomes 8; the added `unknowns` keeps the remainder from being negative.
            // With no unknowns at all, the loop never gets here.
            column = ((column - turn) % unknowns + unknowns) % unknowns;
            const vec2 point = shape_.points[representative[roles[i].distinct]];
            x_[column] = point.x;
            x_[column + 1] = point.y;
        }
    }

    void make_terms(std::span<const fit_condition> conditions, std::vector<int>& first_rows) {
        first_rows.assign(conditions.size(), no_row);
        for (std::size_t i = 0; i < conditions.size(); ++i) {
            const fit_condition& condition = conditions[i];
            if (condition.skip) continue;
            terms_.emplace_back(term_kind_of(condition.type), rows_, columns_, curve_, condition.parameter,
                                condition.target);
            // Only conditions of two rows are recorded, since correction fills a row for x and the
            // next one for y.
            if (terms_.back().row_count() == 2) first_rows[i] = rows_;
            rows_ += terms_.back().row_count();
        }
        residuals_.resize(rows_);
    }

    // Sizes the angle and curvature rows by the control polygon, and answers the least step worth taking.
    double scale_terms() {
        box bounds;
        for (vec2 point : shape_.points) bounds.add(point);
        // The floor keeps the scales above zero when all control points coincide. For a size of
        // 100 the angle factor is about 15.9 and the curvature factor 100.
        const double size = std::max(bounds.size(), res_linear());
        for (condition_term& term : terms_)
            term.set_scales({.angle = size / two_pi, .curvature = size * size / 100});
        // The origin is included because rounding grows with the distance from it: a small curve
        // far out cannot resolve steps as fine as its own size suggests.
        bounds.add({});
        return std::max(bounds.size(), res_linear()) * res_epsilon;
    }

    // On a closed curve a column counts as that one of its periodic copies which is nearest the diagonal.
    column_span columns_of(const condition_term& term) const {
        column_span span;
        for (int i = term.first_point(); i <= term.last_point(); ++i) {
            int column = columns_[i];
            if (column == no_column) continue;
            // With 10 unknowns, a term at row 0 that uses column 8 is 8 away, more than half the
            // period, so the column counts as -2.
            const int away = column - term.row();
            if (shape_.periodic && 2 * std::abs(away) > unknowns())
                column += away > 0 ? -unknowns() : unknowns();
            span = {std::min(span.first, column), std::max(span.last, column + 1)};
        }
        return span;
    }

    // Of the Jacobian when it is square, else of its product with its transpose.
    band_widths measure_band() const {
        // One span for each row, so a term of two rows enters its span twice.
        std::vector<column_span> spans;
        for (const condition_term& term : terms_)
            spans.insert(spans.end(), term.row_count(), columns_of(term));
        band_widths widths;
        for (int row = 0; row < rows_; ++row) {
            const column_span span = spans[row];
            if (span.first > span.last) continue;
            if (is_square()) {
                // A span from 4 to 11 in row 6 needs 2 diagonals below and 5 above. Negative
                // distances drop out, as the widths start at 0.
                widths = {std::max(widths.lower, row - span.first), std::max(widths.upper, span.last - row)};
                continue;
            }
            // Two rows have a nonzero product only where their spans overlap, so the band reaches
            // as far as the neighbouring rows that still overlap this one.
            int below = 0, above = 0;
            while (row + below + 1 < rows_ && spans[row + below + 1].first <= span.last) ++below;
            while (row - above > 0 && spans[row - above - 1].last >= span.first) ++above;
            widths = {std::max(widths.lower, below), std::max(widths.upper, above)};
        }
        return widths;
    }

    // Puts the curve at `x` and answers the sum of the squared residuals.
    double evaluate_at(const dense_vector& x) {
        // Starts from the present points to keep the weights and the fixed positions. The curve
        // stores weighted coordinates, hence the factor w. `residuals_` is overwritten too, but
        // `x_` is not.
        std::vector<homogeneous_point> points = curve_.control_points();
        for (std::size_t i = 0; i < points.size(); ++i)
            if (const int column = columns_[i]; column != no_column)
                points[i].xy = points[i].w * vec2{x[column], x[column + 1]};
        curve_.set_control_points(points);
        for (const condition_term& term : terms_) term.write_residual(residuals_);
        return norm_squared(residuals_);
    }

    // Control points that share a column contribute to the same entries, so their derivatives have
    // to be summed, not overwritten.
    sparse_matrix assemble() const {
        sparse_matrix jacobian(rows_, unknowns());
        for (const condition_term& term : terms_)
            term.add_derivatives(
                [&](int row, int column, double value) { jacobian.add(row, column, value); });
        return jacobian;
    }

    // Null when the square matrix is singular or leaves the band.
    std::unique_ptr<banded_solver> factorised(const sparse_matrix& matrix) const {
        // The size is the number of rows for both uses: a square Jacobian, and the product of a
        // wide one with its transpose.
        std::unique_ptr<banded_solver> solver;
        if (shape_.periodic)
            solver = std::make_unique<cyclic_band_solver>(widths_.lower, widths_.upper, rows_);
        else
            solver = std::make_unique<band_lu_solver>(widths_.lower, widths_.upper, rows_);
        if (!solver->assign(matrix) || !solver->factor()) solver.reset();
        return solver;
    }

    // Copies the residuals, because the solver works in place and the search still needs the
    // originals.
    template <class Solver>
    dense_vector solved_by(const Solver& solver) const {
        dense_vector solution = residuals_;
        solver.solve(solution);
        return solution;
    }

    // The Newton step, or the shortest step that solves the linearised conditions.
    std::optional<dense_vector> linear_step(const sparse_matrix& jacobian) const {
        if (is_square()) {
            if (const auto solver = factorised(jacobian)) return solved_by(*solver);
            // The band solver can fail on a closed curve whose matrix is still regular. The limit
            // applies to rows, so 100 stands for 50 free points.
            if (!shape_.periodic || rows_ > max_dense_order) return std::nullopt;
            if (const auto dense = dense_lu::factor(jacobian.to_dense())) return solved_by(*dense);
            return std::nullopt;
        }
        // The shortest step is J^T y, where (J J^T) y = residuals. If that product cannot be
        // factored, the general solver below takes over.
        if (!shape_.periodic)
            if (const auto solver = factorised(jacobian.gram()))
                return transposed_product(jacobian, solved_by(*solver));
        dense_vector step(x_.size());
        if (!solve_linear_system(jacobian, residuals_, step)) return std::nullopt;
        return step;
    }

    // The first of 1, 1/2, 1/4 ... times the step that lowers the merit. The curve is left there.
    std::optional<double> search_line(const dense_vector& step, double& merit) {
        double fraction = 1.0;
        // Ten trials go down to 1/512 of the step.
        for (int trial = 0; trial < max_line_search_trials; ++trial, fraction /= 2) {
            dense_vector x = x_;
            add_scaled(x, fraction, step);
            const double trial_merit = evaluate_at(x);
            // Written as a negation so that a merit that is not a number is rejected as well.
            if (!(trial_merit < merit)) continue;
            merit = trial_merit;
            return fraction;
        }
        return std::nullopt;
    }

    const spline_shape& shape_;
    // Belongs to the fitter, which reads it again in correction when this problem is gone.
    std::vector<int>& columns_;
    bspline_record curve_;
    std::vector<condition_term> terms_;
    int rows_ = 0;
    band_widths widths_;
    dense_vector x_;
    // Belongs to the points now in `curve_`, which during a search are not those of `x_`.
    dense_vector residuals_;
};

// Counts a distinct point once, whatever its number of copies: five roles with distinct 0 1 2 0 1,
// none fixed, give 6 coordinates.
int free_coordinates(std::span<const control_point_role> roles) {
    std::vector<bool> is_free(roles.size());
    for (const control_point_role& role : roles)
        if (!role.fixed) is_free[role.distinct] = true;
    return 2 * static_cast<int>(std::ranges::count(is_free, true));
}

} // namespace

condition_balance spline_condition_balance(std::span<const control_point_role> roles,
                                           std::span<const fit_condition> conditions) {
    condition_balance balance{free_coordinates(roles),
                              std::vector(conditions.size(), condition_status::solved)};
    for (const fit_condition& condition : conditions)
        balance.spare_freedoms -= equation_count(condition.type);
    // Also takes care of an empty list, so there is a first weight to read below.
    if (balance.spare_freedoms >= 0) return balance;

    std::vector<int> by_weight(conditions.size());
    std::iota(by_weight.begin(), by_weight.end(), 0);
    std::ranges::stable_sort(by_weight,
                             [&](int a, int b) { return conditions[a].weight < conditions[b].weight; });
    double level = conditions[by_weight.front()].weight;
    for (int i : by_weight) {
        const double weight = conditions[i].weight;
        if (weight > 1.0 - res_epsilon) break;
        // Stops only between levels. With 4 free coordinates and three conditions of two
        // equations, weighted 0.5, 0.5 and 1, the balance starts at -2. Removing the first brings
        // it to 0, yet the second shares its level and goes too, which leaves 2.
        if (std::abs(weight - level) > res_epsilon && balance.spare_freedoms >= 0) break;
        level = weight;
        balance.spare_freedoms += equation_count(conditions[i].type);
        balance.statuses[i] = condition_status::removed;
    }
    // Overwrites the removals as well, since giving those up was not enough.
    if (balance.spare_freedoms < 0) std::ranges::fill(balance.statuses, condition_status::over_defined);
    return balance;
}

// Defined here because destroying the unique_ptr needs the complete banded_solver, which the
// header only declares.
spline_fitter::spline_fitter() = default;
spline_fitter::~spline_fitter() = default;

fit_result spline_fitter::fit(spline_shape& shape, std::span<const control_point_role> roles,
                              std::span<const fit_condition> conditions, bool direct) {
    // Dropped before any early return, so that correction cannot combine old factors with new
    // columns.
    solver_.reset();
    first_rows_.clear();
    if (conditions.empty()) return fit_result::solved;
    fit_problem problem(shape, roles, conditions, columns_, first_rows_);
    row_count_ = problem.rows();
    if (problem.rows() == 0) return fit_result::solved;
    // Equal numbers give a square system and fewer rows leave freedom; only an excess of rows is
    // refused.
    if (problem.unknowns() < problem.rows()) return fit_result::over_defined;
    if (!problem.solve(direct, solver_)) return fit_result::not_solved;
    problem.write_back(shape.points);
    return fit_result::solved;
}

// Solves for the moves that change one condition by `displacement` and ask no change of the
// others. Factors exist only for square systems, which is why `step` can go in indexed by row and
// come out indexed by column.
std::vector<vec2> spline_fitter::correction(int index, vec2 displacement) const {
    if (!solver_ || index < 0 || index >= std::ssize(first_rows_) || first_rows_[index] == no_row) return {};
    dense_vector step(row_count_);
    step[first_rows_[index]] = displacement.x;
    step[first_rows_[index] + 1] = displacement.y;
    solver_->solve(step);
    std::vector<vec2> moves;
    for (int column : columns_)
        moves.push_back(column == no_column ? vec2{} : vec2{step[column], step[column + 1]});
    return moves;
}

} // namespace rkn
