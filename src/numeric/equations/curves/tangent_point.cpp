/*
 * Places a point where two geometries touch, with rows that stand in for one or both of the
 * point's incidences. The factory at the end chooses among three forms: a plain angle condition
 * for lines and circles, a condition at the contact on a curve, and a midpoint between two
 * contacts. Where contacts are needed, they are normally borrowed from the tangency's own equation
 * through acquire_unknowns(), so that both equations move the same parameters. After solving, the
 * contacts found are written back to the constraint records by store_parameters().
 */
#include "numeric/equations/curves/tangent_point.h"

#include "curves/measure/curve_parameters.h"
#include "curves/measure/help_positions.h"
#include "numeric/entries.h"
#include "numeric/equations/curves/parameter_unknown.h"
#include "numeric/equations/edge_equation.h"
#include "numeric/equations/images.h"
#include "numeric/equations/moving_shape.h"

namespace rkn {
namespace {

// Common part of the three forms: which nodes and constraints are involved, and how contacts are
// looked up. A derived class supplies the rows and fills `contacts` if its formula needs them.
class tangent_point_equation : public constraint_equation {
public:
    bool joins_first() const override { return true; }
    bool waits_in_pass(admission_pass pass) const override { return pass != admission_pass::tangencies; }

    // Nodes are compared by their roots, so an offset of one of the three counts as the same
    // geometry.
    bool touches_node(const g_node& node) const override {
        return same_root(*group.first, node) || same_root(*group.second, node) ||
               same_root(*group.point, node);
    }

    // The contact's curve is reduced to its offset root but the argument is not, so a match needs
    // the root node itself. Contacts not yet acquired are null and are skipped.
    parameter_unknown* unknown_of_node(const g_node& node) const override {
        for (parameter_unknown* contact : contacts)
            if (contact && &contact->node.offset_root_node() == &node) return contact;
        return nullptr;
    }

    // The rows express several constraints at once, so a conflict is reported on all that take
    // part: the incidences that have an entry here, the tangency, and an incidence of the point
    // with the second geometry if one is found.
    void mark_over_defined() override {
        for (const half_edge* incidence : {group.on_first, group.on_second})
            if (subproblem_has_entry(sub, incidence->constraint()))
                mark_constraint_over_defined(incidence->constraint());
        mark_constraint_over_defined(tangency());
        if (d_node* incidence = incidence_with(sub, *group.point, *group.second))
            mark_constraint_over_defined(*incidence);
    }

protected:
    tangent_point_equation(const equation_site& site, equation_form form, const tangency_group& nodes,
                           d_node& replaced, int rows)
        : constraint_equation(site, form, rows), group(nodes) {
        bind(replaced);
    }

    row_subjects subjects() const override {
        // The formulas index their shapes in this order: 0 is the point, 1 the first geometry, 2
        // the second.
        return {{{group.point}, {group.first, contacts[0]}, {group.second, contacts[1]}}};
    }
    d_node& tangency() const { return group.touching->constraint(); }
    // Passing `this` leaves the present equation out of the search, so the result is a contact
    // held by another one, or null if there is none.
    parameter_unknown* contact_of_tangency(int end) const {
        return find_shared_unknown(sub, end == 0 ? *group.touching : group.touching->partner(), this);
    }

    tangency_group group;
    // Plain pointers. A contact belongs either to this equation, through add_unknown(), or to the
    // equation it is shared with.
    std::array<parameter_unknown*, 2> contacts{};
};

// The radius to the point is square to the line, or in line with the other circle's.
class point_at_circle_tangency final : public tangent_point_equation {
public:
    point_at_circle_tangency(const equation_site& site, const tangency_group& nodes, d_node& replaced)
        : tangent_point_equation(site, equation_form::point_at_tangency, nodes, replaced, 1) {}

    bool converged(std::span<const double> rows, tolerances within) const override {
        return all_below(rows, within.angular);
    }

private:
    jet formula(row_shapes& shapes, int) const override {
        const auto radial = [&](const moving_shape& circle) {
            return unit(shapes[0].point() - circle.point());
        };
        const moving_shape &first = shapes[1], &second = shapes[2];
        if (first.is_line()) return angle_scale() * dot(radial(second), first.direction());
        if (second.is_line()) return angle_scale() * dot(radial(first), second.direction());
        // The cross product is zero for parallel radii whether they point the same way or opposite
        // ways, so circles that touch from inside and from outside are both covered: (1,0) with
        // (-1,0) gives 0.
        return angle_scale() * cross(radial(first), radial(second));
    }
};

// The point is at the contact on the first geometry, a curve.
class point_at_curve_tangency final : public tangent_point_equation {
public:
    point_at_curve_tangency(const equation_site& site, const tangency_group& nodes, d_node& replaced)
        : tangent_point_equation(site, equation_form::point_at_curve_tangency, nodes, replaced, 1) {
        // If the tangency has an equation here, its contact is picked up later by
        // acquire_unknowns(). Otherwise no equation would move a contact, so one is measured now
        // from the tangency's record and kept fixed.
        if (!tangency().retired && subproblem_has_entry(sub, tangency())) return;
        const dimension_data& data = tangency().sign_record();
        const internal_geometry &curve = group.first->geometry(), &other = group.second->geometry();
        contacts[0] = &add_unknown(std::make_unique<parameter_unknown>(
            *group.first, measure_distance_entry(curve, &data, other).t, data.side_on(curve)));
        contacts[0]->fixed = true;

        const std::optional<double> contact = data.help_parameter_on(other),
                                    place = second_incidence().help_parameter_on(other);
        // The tangency and the incidence each record a place on the second geometry. If both are
        // known and lie further apart than its parameter resolution, the data is flagged as
        // inexact. The flag is only ever raised, never cleared.
        sub.inexact_data |= contact && place && std::abs(*contact - *place) > other.parameter_resolution();
    }

    // On a second curve the point is fixed, and so gives the tangency its place there.
    void mark_related(contact_takeovers& takeovers) override {
        if (!is_curve_node(*group.second) || !subproblem_has_entry(sub, tangency())) return;
        takeovers.tangencies.set(tangency());
        ++takeovers.counts[&group.touching->far_node()];
    }

    bool acquire_unknowns() override {
        // A contact made in the constructor needs no partner. Otherwise the tangency's contact on
        // the first curve is required, and if the second geometry is a curve too, the one there as
        // well; a missing contact makes the acquisition fail.
        if (contacts[0]) return true;
        contacts[0] = contact_of_tangency(0);
        if (!contacts[0] || !is_curve_node(*group.second)) return contacts[0] != nullptr;
        taken_over_ = contact_of_tangency(1);
        // The second contact is moved to where the point lies on that curve, so the tangency
        // continues from the point's place.
        if (taken_over_)
            taken_over_->t =
                measure_distance_entry(group.second->geometry(), &second_incidence(), group.point->geometry())
                    .t;
        return taken_over_ != nullptr;
    }

    bool converged(std::span<const double> rows, tolerances within) const override {
        return all_below(rows, group.second->is_line() ? within.linear : within.angular);
    }

    void store_parameters() override {
        // The first contact goes to the point's incidence with the first curve. A contact taken
        // over on the second curve goes to the tangency's record instead.
        store_found_parameter(group.first->geometry(), &group.on_first->constraint().sign_record(),
                              contacts[0]->t);
        if (taken_over_)
            store_found_parameter(group.second->geometry(), &tangency().sign_record(), taken_over_->t);
    }

private:
    dimension_data& second_incidence() const { return group.on_second->constraint().sign_record(); }

    jet formula(row_shapes& shapes, int) const override {
        moving_shape &point = shapes[0], &curve = shapes[1], &other = shapes[2];
        // Only the distance along the line counts. With the point at (3,1), the contact at (1,1)
        // and direction (1,0) the row is 2.
        if (other.is_line()) return dot(point.point() - curve.curve_point(), other.direction());
        // The radius to the point has to be square to the curve's tangent at the contact, as it is
        // where a circle touches the curve.
        if (other.is_circle())
            return angle_scale() * dot(unit(point.point() - other.point()), curve.tangent());
        return length(point.point() - curve.curve_point());
    }

    parameter_unknown* taken_over_ = nullptr;
};

// The point is midway between the contacts on two curves.
class point_at_contact_pair final : public tangent_point_equation {
public:
    // Two rows replace two incidences. The base class binds the one passed in as `replaced`, and
    // the one on the second curve is bound here.
    point_at_contact_pair(const equation_site& site, const tangency_group& nodes, d_node& replaced)
        : tangent_point_equation(site, equation_form::point_at_contact_pair, nodes, replaced, 2) {
        bind(group.on_second->constraint());
    }

    // Both contacts have to come from the tangency's equation, since the formula reads a curve
    // point on each side.
    bool acquire_unknowns() override {
        contacts = {contact_of_tangency(0), contact_of_tangency(1)};
        return contacts[0] && contacts[1];
    }

    bool converged(std::span<const double> rows, tolerances within) const override {
        return all_below(rows, within.linear);
    }

    void store_parameters() override {
        store_found_parameter(contacts[0]->curve, &group.on_first->constraint().sign_record(),
                              contacts[0]->t);
        store_found_parameter(contacts[1]->curve, &group.on_second->constraint().sign_record(),
                              contacts[1]->t);
    }

private:
    jet formula(row_shapes& shapes, int row) const override {
        // Contacts at (2,0) and (2,0.2) put the point at (2,0.1), so a gap left between the curves
        // is shared evenly.
        return (shapes[0].point() - 0.5 * (shapes[1].curve_point() + shapes[2].curve_point()))[row];
    }
};

} // namespace

// The pair form is tested first and needs a tangency whose contacts can be shared. After that only
// the first geometry is examined, so a group with a single curve node must have it in first place.
constraint_equation* add_tangent_point(const equation_site& site, const tangency_group& group,
                                       d_node& replaced, bool both_incidences) {
    if (both_incidences) return add_equation<point_at_contact_pair>(site, group, replaced);
    if (is_curve_node(*group.first)) return add_equation<point_at_curve_tangency>(site, group, replaced);
    return add_equation<point_at_circle_tangency>(site, group, replaced);
}

} // namespace rkn
