// A dimension can be met in several configurations. These find the one that the sketch shows, record it in
// the constraint, and flip it on request.
#pragma once

#include "graph/constraints/d_node.h"

#include <initializer_list>
#include <vector>

namespace rkn {

struct pair_problem;

// The constraint as the measurements see it.
pair_problem pair_of(d_node& edge);

// The side on which the second of two offsets of one curve runs from the first.
inline sign_code offset_order(double first, double second) { return sign_code{second >= first ? 1u : 2u}; }

// What its help positions leave to be placed, whether or not its sign code settles that.
help_layout layout_of(const d_node& edge);

// Finds the constraint's sign code from the present positions.
void d_node_setup_flags(d_node& edge);
// Records the present sides in the constraint's data.
void refresh_sign_code(d_node& edge);
// A length between a circle and a point or a smaller circle that it holds, nested as the configuration of the
// pair records its side, and where the point, or the inner circle's centre, lies.
struct length_inside_circle {
    d_node* length;
    vec2 inner_at;
};
// Those lengths of the rings whose point or inner circle lies inside the other circle, where their recorded
// side has it.
std::vector<length_inside_circle>
lengths_recorded_inside_circles(std::initializer_list<constraint_ring*> rings);
// The sides that a trial worked out again for the real pass, as they were before.
class sides_taken_from_trial {
public:
    void keep(d_node& edge);
    // A real pass that fails leaves the geometry where the sides were read, and all of them come back; one
    // that solves gives them back to the lengths that it reports unmet, whose geometry it leaves where the
    // trial began.
    void put_back_after_real_pass(bool solved) const;

private:
    struct kept_sides {
        d_node* edge;
        chirality_sign sign, stored_sign;
        bool drawn_square, drawn_parallel;
    };
    std::vector<kept_sides> kept_;
};
// After a solve, each of those lengths whose outer circle has moved off the inner geometry, that staying, has
// its sides worked out again from the present positions, unless it agrees where it is next measured with what
// it must equal: the lengths that share its value, or else its own value. The answer keeps the sides they
// had.
sides_taken_from_trial rederive_sides_left_outside(const std::vector<length_inside_circle>& before);
// These two do nothing while the partition does not record sides. The first sets the stored code too.
void set_current_sign(d_node& edge, sign_code code);
// Flips the side at the end where `node` is, or all sides, and returns the new code.
sign_code toggle_end_flag(d_node& edge, const g_node* node);
// Asks the host how two tangent curves are aligned, or how those of the equal-derivative `source` are.
void set_tangent_alignment(d_node& edge, const d_node* source = nullptr);
// Flips the side on the circle `node`, or else that of the whole dimension.
void flip_help_side(d_node& edge, const g_node* node);
void clear_help_flags(d_node& edge);
// Whether a tangency to a circle now touches on the other side.
bool tangent_flip_changes_sign(d_node& edge);
// Whether a distance between a line and a circle that it crosses is met only at the rim beyond the circle's
// centre, the centre having crossed to the side of the line that the sides do not name. The rows of the
// distance hold there; the check does not.
bool met_beyond_the_centre(d_node& edge);
// Forgets, or else measures again, the curve pieces on which the help positions lie.
void refresh_curve_dimension_records(d_node& edge, bool forget);

} // namespace rkn
