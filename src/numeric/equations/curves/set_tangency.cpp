// A tangency between curves of two sets. The sets often hold points that mark where the curves meet; a
// constraint between those points already makes the curves touch, and only their tangents are left to agree.
#include "geometry/relations/pair_positions.h"
#include "numeric/entries.h"
#include "numeric/equations/curves/curve_contact.h"
#include "numeric/equations/equation_makers.h"
#include "numeric/equations/moving_shape.h"
#include "numeric/solve/linearisation.h"

namespace rkn {
namespace {

// The parameter of a point that is close to the contact.
std::optional<double> parameter_near_contact(parameter_unknown& contact, const g_node& point) {
    // Two tests, the cheap one first: a point far from the current contact is dropped by plain
    // distance, and only a nearer one gets the search for its position on the curve. That search
    // starts at the contact's own parameter, so it looks at the branch of the curve around it.
    const curve_frame frame = contact.frame();
    if (distance(point.geometry().generic_point(), frame.point) > 0.005 * res_linear() / res_angular())
        return std::nullopt;
    position_record on_curve(contact.curve, frame.t), on_point(point.geometry());
    if (!g_distance_positions_near({contact.curve, on_curve}, {point.geometry(), on_point}))
        return std::nullopt;
    return on_curve.parameter();
}

// Works in three states. With no points matched it is an ordinary contact of two curves. With a
// point matched at one end, row 0 holds that contact's parameter. With a junction, the rows before
// the last tie the contacts to the joined points and the last keeps the base formula.
class set_tangency_equation final : public curve_contact_equation {
public:
    set_tangency_equation(const equation_site& site, d_node& tangent)
        : curve_contact_equation(site, tangent, equation_form::set_tangency) {}

    void first_derivatives(linearisation& jacobian) override {
        for (int row = 0; row < row_count; ++row) {
            const std::optional<int> end = pinned_end(row);
            // The formula of such a row is empty and its derivative is a single 1 in the contact's
            // column, so the row asks for no change of that parameter.
            if (end && !junction_)
                jacobian.add(first_row + row, at(*end).column, 1.0);
            else if (end)
                add_row_gradient(jacobian, row);
            else
                add_derivatives_of_row(jacobian, row);
        }
    }

    // A point matched at one end alone is a state in between, so small rows are not enough for
    // convergence until a junction is found or the points are dropped.
    bool converged(std::span<const double> rows, tolerances within) const override {
        return (junction_ || (!points_[0] && !points_[1])) && curve_contact_equation::converged(rows, within);
    }

    // Returns true when the equation has changed its form. A junction, once found, is kept and
    // ends all later searches.
    bool match_end_points() override {
        if (junction_) return false;
        bool matched = false;
        for (int i = 0; i < 2; ++i)
            if (at(i).fixed && !points_[i]) matched |= (points_[i] = point_at_contact(at(i))) != nullptr;
        // The search runs over the points of the first set; if its contact already has a point,
        // only that one may be the junction's end.
        for (g_node& point : *edge.first().parent_set()->member_list())
            if (point.is_point() && (!points_[0] || points_[0] == &point) && find_junction_at(point))
                return true;
        // Points at both ends without a constraint that joins them do not make the curves touch,
        // so both are given up and the rows become those of an ordinary contact again.
        if (points_[0] && points_[1]) points_ = {};
        return matched;
    }

private:
    static g_node* point_at_contact(parameter_unknown& contact) {
        for (g_node& point : *contact.node.parent_set()->member_list()) {
            const std::optional<double> t =
                point.is_point() ? parameter_near_contact(contact, point) : std::nullopt;
            // Being near is not enough: the point's parameter must agree with the contact's to
            // within the angular resolution.
            if (t && std::abs(*t - contact.t) < res_angular()) return &point;
        }
        return nullptr;
    }

    bool find_junction_at(g_node& point) {
        // A usable joint has an entry in the system and leads to a point of the second set. If a
        // point is already matched there, the far node has to share its cluster.
        for (half_edge& joint : point.all_edges()) {
            g_node& other = joint.far_node();
            if (!joint.constraint().bundle || !has_entry(joint.constraint()) ||
                other.parent_set() != edge.second().parent_set() ||
                (points_[1] && !same_cluster(other, *points_[1])))
                continue;
            const std::optional<double> first = points_[0] ? at(0).t : parameter_near_contact(at(0), point);
            const std::optional<double> second = points_[1] ? at(1).t : parameter_near_contact(at(1), other);
            if (!first || !second) return false;
            // Free contacts jump to the parameters of the joined points, so the next step starts
            // from the junction. Fixed ones keep their value.
            if (!at(0).fixed) at(0).t = *first;
            if (!at(1).fixed) at(1).t = *second;
            junction_ = &joint;
            return true;
        }
        return false;
    }

    // The end whose parameter the row ties to a point of its set.
    std::optional<int> pinned_end(int row) const {
        // The last row is never pinned, since it has to bring the tangents into agreement. With
        // three rows, rows 0 and 1 pin ends 0 and 1; with two rows, only end 0 is pinned.
        if (junction_) return row < 2 && row + 1 < row_count ? std::optional(row) : std::nullopt;
        if (row != 0 || (!points_[0] && !points_[1])) return std::nullopt;
        return points_[0] ? 0 : 1;
    }

    jet formula(row_shapes& shapes, int row) const override {
        const std::optional<int> end = pinned_end(row);
        if (!end) return curve_contact_equation::formula(shapes, row);
        if (!junction_) return {};
        moving_shape& curve = shapes[*end];
        const g_node& point = *end == 0 ? junction_->node() : junction_->far_node();
        // Zero when the contact is at the foot of the point on the curve. Only the offset along
        // the tangent counts, so the point may lie a little off the curve.
        return dot(curve.carried(point.geometry().generic_point()) - curve.curve_point(), curve.tangent());
    }

    std::array<g_node*, 2> points_{}; // of the sets, at contacts that are no longer unknowns
    half_edge* junction_ = nullptr;   // joins such points; at the first set's
};

} // namespace

constraint_equation* add_set_tangency(const equation_site& site, d_node& tangent) {
    return add_equation<set_tangency_equation>(site, tangent);
}

} // namespace rkn
