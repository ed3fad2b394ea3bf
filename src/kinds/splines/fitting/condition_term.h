// One interpolation condition as equation rows over the control points of a B-spline curve.
// A term is plain numerics: the spline fit and the numeric solve both build their rows from it.
#pragma once

#include <span>
#include <vector>

#include "foundation/vec2.h"

namespace rkn {

class bspline_record;

// What a term asks of the curve C at its parameter.
enum class term_kind {
    position,           // C = target, two rows
    first_derivative,   // C' = target, two rows
    second_derivative,  // C'' = target, two rows
    curvature,          // the signed curvature = target.x
    tangent_direction,  // C' points along target
    tangent_length,     // |C'| = target.x
    first_derivative_x, // this and the next three: one component = target.x
    first_derivative_y,
    second_derivative_x,
    second_derivative_y,
};

// Factors that make direction and curvature rows commensurate with lengths.
struct term_scales {
    double angle = 1.0;
    double curvature = 1.0;
};

// The column of a control point that has no unknowns.
inline constexpr int no_column = -1;

class condition_term {
public:
    // `columns` gives, per control point, the column of its x unknown (y is the next) or `no_column`.
    // It and the curve must outlive the term; control points may move, knots and weights may not.
    condition_term(term_kind kind, int row, const std::vector<int>& columns, const bspline_record& curve,
                   double parameter, vec2 target, term_scales scales = {});

    int row() const { return row_; }
    int row_count() const { return row_count_; }
    // The control points on which the curve depends at the parameter.
    int first_point() const { return first_point_; }
    int last_point() const { return last_point_; }
    // Whether the derivatives are independent of where the control points are.
    bool is_linear() const;

    void set_scales(term_scales scales) { scales_ = scales; }

    // The term's rows for the curve as it now is; y is 0 for a term of one row.
    vec2 residual() const;
    // Writes the term's rows of a residual vector and nothing else.
    void write_residual(std::span<double> residuals) const;
    bool is_satisfied(std::span<const double> residuals) const;

    // The gradient of the term's row (0 or 1) with respect to each control point from the first to the last.
    std::vector<vec2> gradients(int term_row) const;

    // Calls add(row, column, value) for each derivative with respect to an unknown.
    template <class Add>
    void add_derivatives(Add add) const {
        for (int r = 0; r < row_count_; ++r) {
            const std::vector<vec2> gradient = gradients(r);
            for (int i = first_point_; i <= last_point_; ++i) {
                const int column = (*columns_)[i];
                if (column == no_column) continue;
                add(row_ + r, column, gradient[i - first_point_].x);
                add(row_ + r, column + 1, gradient[i - first_point_].y);
            }
        }
    }

private:
    // How much C, C' and C'' move when one control point does.
    struct share {
        double position = 0.0;
        double first = 0.0;
        double second = 0.0;
    };

    vec2 gradient_of(const share& point, int term_row, vec2 first, vec2 second) const;

    term_kind kind_;
    int row_;
    int row_count_;
    const std::vector<int>* columns_;
    const bspline_record* curve_;
    double parameter_;
    vec2 target_;
    term_scales scales_;
    int first_point_ = 0;
    int last_point_ = 0;
    std::vector<share> shares_;
};

} // namespace rkn
