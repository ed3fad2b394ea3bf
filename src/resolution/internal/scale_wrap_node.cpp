/*
 * Solves a piece that has a single length in it by scaling the whole piece until that length fits.
 * The constructor walks the piece and makes this node the resolving node of what it reaches. When
 * the solution is applied, the statuses of the ends of the length are read first, then the factor
 * and centre are found from the geometry as it stands, and a second walk scales geometry and
 * variables by them. A distance has two ends to keep in step, a radius only one, and most steps
 * branch on that.
 */
#include "resolution/internal/scale_wrap_node.h"

#include "curves/measure/dimension_values.h"
#include "geometry/relations/kinds.h"
#include "geometry/relations/steps.h"
#include "graph/component_walk.h"
#include "graph/unknowns/r_node.h"
#include "graph/unknowns/v_node.h"
#include "resolution/proxy/internal_unknown.h"
#include "resolution/resolve.h"

#include "curves/pairs/pair_problem.h"

namespace rkn {
namespace {

// Goes wherever a length is passed on. An angle is the same at any size.
class length_visitor : public component_visitor {
public:
    bool accept_variable_node(half_edge&) override { return true; }
    bool accept_term(half_edge&) override { return true; }
    bool enter_internal_unknown(half_edge&) override { return true; }
    // Variables, terms and internal unknowns are always entered, but an entry that has been
    // detached is not followed.
    bool follow_unknown_entry(half_edge& entry) override { return entry.is_attached(); }
};

class owner_writer final : public length_visitor {
public:
    explicit owner_writer(g_node& owner) : owner_(owner) {}
    // The comma makes the result true whatever is stored, so the walk goes on past the node.
    bool visit_node(g_node& node) override { return node.resolving_node = &owner_, true; }
    bool accept_constraint(half_edge& edge) override {
        return edge.is_attached() && !edge.constraint().is_angular();
    }

private:
    g_node& owner_;
};

class scaler final : public length_visitor {
public:
    scaler(double factor, vec2 centre, const d_node_base& length)
        : factor_(factor), centre_(centre), length_(length) {}

    bool visit_node(g_node& node) override {
        // Held geometry stays where the host put it, whatever the piece around it does.
        if (node.is_resolved() || node.is_held_geometry() || node.is_offset_node() ||
            node.is_parametric_or_spline())
            return false;
        // Values that stand for lengths must grow with the geometry: at a factor of 2.5 a variable
        // of 4 becomes 10. An angular variable keeps its value, yet still returns true.
        if (auto* variable = node_cast<v_node>(node)) {
            if (!variable->record().angular) variable->set_value(variable->value() * factor_, true);
        } else if (auto* shared = node_cast<internal_unknown>(node)) {
            shared->scale_value(factor_);
        } else if (!node.is_parameter_like()) {
            scale_g_about(node.geometry(), centre_, factor_, true);
        }
        return true;
    }

    bool accept_constraint(half_edge& edge) override {
        // A constraint with both halves detached is passed over, except the wrapped length itself,
        // recognised by its address: the walk can still cross from one end of a distance to the
        // other while its halves are detached.
        return !edge.constraint().is_angular() && (!edge.both_detached() || &edge.holder() == &length_);
    }

private:
    double factor_;
    vec2 centre_;
    const d_node_base& length_;
};

} // namespace

// Both `length` and `piece` are kept by reference and must outlive the node.
scale_wrap_node::scale_wrap_node(d_node_base& length, g_node& piece, node_list& resolved)
    : internal_node(resolved, class_tag, internal_node_kind::scale_wrap), length_(length), piece_(piece) {
    owner_writer writer(*this);
    visit_component(piece, writer);
    set_status(node_status::resolved);
    if (distance()) place_by_one_constraint(distance()->first_edge());
}

// Null when the length is a radius.
d_node* scale_wrap_node::distance() const { return length_.as_d_node(); }

g_node& scale_wrap_node::first_end() const { return length_.first_half_edge->node(); }

// The worse of the two ends decides, as statuses are ordered. With `report` set the result is also
// written back, so that both ends of a distance agree: if one has failed, both are lowered to not
// changed.
node_status scale_wrap_node::status_of_ends(bool report) {
    d_node* between = distance();
    const node_status status =
        between ? std::min(between->first().status(), between->second().status()) : first_end().status();
    if (!report || status >= node_status::resolved) return status;
    if (status_is_failed(status)) length_.set_status(node_status::not_changed);
    if (between)
        for (g_node* end : {&between->first(), &between->second()})
            end->lower_status(status_is_failed(status) ? node_status::not_changed : status);
    return status;
}

std::optional<scale_wrap_node::scaling> scale_wrap_node::find_scaling() const {
    const internal_geometry& geometry = first_end().geometry();
    if (d_node* between = distance()) {
        const double measured = between->measure().value_or(0), wanted = between->current_value();
        // A missing measure counts as 0 and is refused here. A length near zero would give a
        // useless factor, and opposite signs a negative one.
        if (std::abs(measured) < res_linear() || std::abs(wanted) < res_linear() || measured * wanted < 0)
            return std::nullopt;
        // With points at (0,0) and (4,0) and a wanted distance of 10, the factor is 2.5 about
        // (2,0), which puts them at (-3,0) and (7,0).
        return scaling{wanted / measured,
                       (geometry.generic_point() + between->second().geometry().generic_point()) / 2};
    }
    const double measured = radius_dimension_value(length_.type(), geometry).value_or(0);
    const double wanted = length_.target_value().value_or(-1);
    // For anything but a circle, a missing target becomes -1 and fails this test.
    const bool possible =
        geometry.is_circle() ? is_beyond_resolution(geometry, wanted) : wanted >= res_linear();
    if (std::abs(measured) < res_linear() || !possible) return std::nullopt;
    return scaling{wanted / measured, geometry.generic_point()};
}

bool scale_wrap_node::apply_solution(const solve_request& request) {
    const bool waiting = is_resolved();
    const node_status ends = waiting ? status_of_ends(request.report) : node_status::unknown;
    demote_resolved();
    if (!waiting) return true;
    if (ends < node_status::resolved) {
        if (request.report && ends == node_status::non_algebraic) length_.set_status(ends);
        if (request.report && status_is_failed(ends)) set_not_changed(true);
        return true;
    }

    // Ends that still stand at resolved give no scaling, and the call returns false.
    const std::optional<scaling> found = ends != node_status::resolved ? find_scaling() : std::nullopt;
    if (!found) return false;
    // A factor this close to 1 leaves the piece untouched and unmarked, but still counts as
    // success.
    if (std::abs(found->factor - 1) >= res_epsilon) {
        if (request.mark_changed) mark_changed();
        scaler visitor(found->factor, found->centre, length_);
        visit_component(piece_, visitor);
    }
    return true;
}

void scale_wrap_node::set_not_changed(bool move_back) {
    // Only the single end of a radius is lowered here; in `apply_solution` the ends of a distance
    // have already been lowered by `status_of_ends`.
    if (!distance()) first_end().lower_status(node_status::not_changed);
    length_.lower_status(node_status::not_changed);
    g_node::set_not_changed(move_back);
}

void scale_wrap_node::spread_status(node_status code) {
    length_.lower_status(code);
    if (d_node* between = distance())
        propagate_status_code(between->first(), between->second(), code);
    else
        first_end().lower_status(code);
}

void scale_wrap_node::walk_parameters(bool move_back, g_node* second, bool strict, traversal_mark* mark) {
    // For a distance its own second end replaces the one passed in, which counts only for a
    // radius.
    first_end().walk_parameters(move_back, distance() ? &distance()->second() : second, strict, mark);
}

void scale_wrap_node::refresh_marked_component(traversal_mark& mark) {
    first_end().refresh_marked_component(mark);
    if (distance()) distance()->second().refresh_marked_component(mark);
}

void scale_wrap_node::notify_constraints() { length_.attach_unknown(); }

void scale_wrap_node::detach_constraints() {
    // A radius has no pair of halves to take out, so this and `attach_constraints` do nothing for
    // it.
    if (!distance()) return;
    distance()->detach_halves();
    distance()->detach_if_unknown_owner();
}

void scale_wrap_node::attach_constraints() {
    if (!distance()) return;
    distance()->attach_halves();
    distance()->attach_if_unknown_owner();
}

} // namespace rkn
