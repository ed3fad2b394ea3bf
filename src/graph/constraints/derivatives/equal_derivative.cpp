/*
 * Splits each equality of direction, curvature or derivatives into a shared unknown and two links,
 * which the solver handles in its place. The alignment must be settled before the links are made,
 * because they copy it. Afterwards the equality is detached as redundant but stays the source of
 * its links: it supplies their help positions and takes its reported status partly from the
 * unknown. Once solved, the equality and the links each search the curves for the parameters where
 * the condition holds and move their help positions there.
 */
#include "graph/constraints/derivatives/equal_derivative.h"

#include "curves/measure/curve_parameters.h"
#include "curves/measure/kind_rules.h"
#include "geometry/curved/curvature.h"
#include "geometry/relations/curve_length.h"
#include "graph/constraints/kinds/internal_edges.h"
#include "graph/constraints/measure.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/node_predicates.h"
#include "host/frustum_calls.h"
#include "partition/partition.h"
#include "resolution/proxy/internal_unknown.h"

#include <algorithm>
#include <cmath>

namespace rkn {
namespace {

d_type link_type(d_type compared) {
    switch (compared) {
    case d_type::equal_direction: return d_type::derivative_direction;
    case d_type::equal_curvature: return d_type::curvature;
    case d_type::equal_first_derivative: return d_type::first_derivative;
    default: return d_type::second_derivative;
    }
}

// The kind of unknown must agree with link_type and is_scalar_link: direction and curvature are
// read as one value, the two derivatives as a vector.
internal_unknown* make_unknown(d_type compared, node_list& list, int number) {
    switch (compared) {
    case d_type::equal_direction: return new angle_unknown(list, number);
    case d_type::equal_curvature: return new magnitude_unknown(list, number);
    case d_type::equal_first_derivative: return new first_derivative_unknown(list, number);
    default: return new second_derivative_unknown(list, number);
    }
}

std::unique_ptr<value_holder> holder_for_link(const half_edge& source_end) {
    internal_geometry& curve = source_end.node().geometry();
    // Only a curve has a place to search for, so a link on a line or circle has no holder of its
    // own.
    if (!curve.is_curve()) return nullptr;
    return holder_at(link_type(source_end.constraint().type()),
                     position_record(curve, help_parameter_for_end(source_end).value_or(0.0)), curve);
}

bool is_scalar_link(const d_node& link) {
    return link.is(d_type::derivative_direction) || link.is(d_type::curvature);
}

// The parameter that a solve has settled at this end.
std::optional<double> settled_parameter(const half_edge& end) {
    // A help position that is not held, or that has not changed, does not count as settled, and
    // its end is left open to the search.
    help_position* help = help_for_end(end);
    return help && help->record().is_held() && help->changed ? help_parameter_for_end(end) : std::nullopt;
}

bool nearly_equal(vec2 a, vec2 b, double tolerance) {
    return std::abs(a.x - b.x) < tolerance && std::abs(a.y - b.y) < tolerance;
}

} // namespace

// For a direction on a curve this is the first derivative at its full length, so callers may rely
// on its direction but not on its size. A line has only a direction, and a circle gives nothing.
std::optional<vec2> compared_vector(d_type type, const internal_geometry& geometry, double t,
                                    eval_side side) {
    if (!geometry.is_curve())
        return geometry.is_line() && type == d_type::equal_direction
                   ? std::optional(geometry.line_direction())
                   : std::nullopt;
    return type == d_type::equal_second_derivative ? geometry.second_derivative_at(t, side)
                                                   : geometry.derivative_at(t, side);
}

equal_derivative_d_node::equal_derivative_d_node(d_type type, g_node& first, g_node& second,
                                                 constraint_ring& owner, void* host_item)
    : d_node(type, first, second, owner, {nullptr, host_item}) {}

bool equal_derivative_d_node::currently_aligned() {
    const internal_geometry &a = first().geometry(), &b = second().geometry();
    const double s = help_parameter_for_end(first_edge()).value_or(0.0),
                 t = help_parameter_for_end(second_edge()).value_or(0.0);
    const eval_side side_a = help_side_for_end(first_edge()), side_b = help_side_for_end(second_edge());
    // A dot product of zero counts as aligned. Derivatives (2, 0) and (-1, 1) give -2, so they are
    // not.
    if (!is(d_type::equal_curvature))
        return dot(compared_vector(type(), a, s, side_a).value_or(vec2{}),
                   compared_vector(type(), b, t, side_b).value_or(vec2{})) >= 0;

    // The sign of the radius or of the curvature tells which way the curve bends. The radius grows
    // without bound as a curve straightens, so above the limit the curvatures are compared
    // instead. With a linear resolution of 1e-8 and an angular one of 1e-11 the limit would be 10.
    const double radius = radius_of_curvature_at(a, s, side_a);
    if (std::abs(radius) < res_linear() * 0.01 / res_angular())
        return radius * radius_of_curvature_at(b, t, side_b) >= 0;
    return curvature_at(a, s, side_a) * curvature_at(b, t, side_b) >= 0;
}

void equal_derivative_d_node::decompose(partition& part) {
    const RKN_ed_alignment asked = frustum_equal_derivative_alignment(application_pointer());
    // Must come before the links are built, since the second link copies this flag. If the host
    // asks for the current alignment, the present geometry decides.
    data()->aligned =
        asked == RKN_ED_ALIGNMENT_CURRENT ? currently_aligned() : asked == RKN_ED_ALIGNMENT_EQUAL;
    unknown = make_unknown(type(), part.unknown_list, part.internal_variable_counter++);
    unknown->reset_solving_state();
    for (half_edge* end : {&first_edge(), &second_edge()}) {
        auto& link = *new equal_derivative_link(*end, *unknown, part.internal_constraint_list);
        link.reset();
        // The link's parameter is derived from that of the equality, so what is known about the
        // original also reaches the link.
        if (p_node* parameter = p_node_at(*end))
            make_derived_p_node_at(link.first_edge(), {*parameter}, part.unknown_list,
                                   part.internal_constraint_list);
    }
    // Detached last, because the loop above still works from its edges. The two links now state
    // the condition.
    set_status_and_detach(node_status::redundant);
}

void equal_derivative_d_node::restore_ends() {
    // Without this, worse_status would go on reading the status of an unknown that no longer
    // stands for the constraint.
    unknown = nullptr;
    d_node::restore_ends();
}

d_status equal_derivative_d_node::worse_status(d_status status) {
    const d_status own = d_node::worse_status(status);
    // The unknown may be over-defined while the constraint itself looks solved, so the worse of
    // the two is reported.
    return unknown ? worse_d_status(d_status_of(unknown->public_g_status()), own) : own;
}

fixity equal_derivative_d_node::ends_fixed_relation() { return two_node_fixity(first(), second()); }

// An end that a solve has settled keeps its parameter, and the other is searched for against it.
help_parameters equal_derivative_d_node::help_points() {
    help_parameters ends{settled_parameter(first_edge()), settled_parameter(second_edge())};
    // An open end has a help position that no solve has settled. A line has none, so it is neither
    // settled nor open.
    const bool first_open = !ends.first && help_for_end(first_edge()),
               second_open = !ends.second && help_for_end(second_edge());
    const internal_geometry &a = first().geometry(), &b = second().geometry();
    if (first_open && second_open) {
        // With both ends open the two parameters are searched for together. If that fails, both
        // are returned empty and no help position moves.
        const auto both = solve_derivative_condition_pair(a, b, *data(), curvature_form);
        return both.found ? help_parameters{both.first, both.second, true} : ends;
    }
    if (!first_open && !second_open) return ends;
    // One end is open, and the other is settled or has no parameter. If the first is settled at
    // 0.3, only the second is searched for, and 0.3 is returned unchanged beside the result.
    const auto one = solve_derivative_condition(first_open ? a : b, *data(), first_open ? b : a, first_open,
                                                curvature_form);
    if (one.found) (first_open ? ends.first : ends.second) = one.t;
    ends.found = one.found;
    return ends;
}

void equal_derivative_d_node::update_help_points() {
    // After decomposition the status is redundant, which public_d_status turns into solved, so a
    // decomposed equality passes this test.
    if (data()->help_position_count() == 0 || public_d_status(status()) != d_status::solved) return;
    const help_parameters ends = help_points();
    // A parameter is returned only for an end that has a help position, so the pointer is not null
    // here.
    if (ends.first) move_help_to(*help_for_end(first_edge()), *ends.first);
    if (ends.second) move_help_to(*help_for_end(second_edge()), *ends.second);
}

void decompose_equal_derivatives(partition& part) {
    if (part.counts.equal_derivatives == 0) return;
    // The links go to the internal list, so this loop does not meet what it creates. The unknowns
    // are prepared once all the equalities have been split.
    for (d_node& edge : part.constraint_list)
        if (edge.is_equal_derivative() && edge.is_attached())
            static_cast<equal_derivative_d_node&>(edge).decompose(part);
    prepare_internal_unknowns(part);
}

bool all_p_nodes_free_and_linked(d_node& equal_derivative) {
    if (!is_curve_node(equal_derivative.first()) || !is_curve_node(equal_derivative.second())) return false;
    for (const p_node* parameter : p_nodes_of(equal_derivative)) {
        // A curve end without a parameter holds nothing and does not count against the pair.
        // Otherwise one fixed parameter, or one related parameter on a constraint that is not a
        // link, is enough for false.
        if (!parameter) continue;
        stack<p_node*> related;
        collect_related_p_nodes(*parameter, related, true);
        const auto holds_it = [](const p_node* other) {
            return other->is_fixed() || !other->constraint().derivative_link();
        };
        if (parameter->is_fixed() || std::any_of(related.begin(), related.end(), holds_it)) return false;
    }
    return true;
}

// ---- The link

equal_derivative_link::equal_derivative_link(half_edge& end, internal_unknown& unknown,
                                             constraint_ring& owner)
    : shared_value_d_node(link_type(end.constraint().type()), end.node(), end.far_node(), unknown, owner,
                          &end.constraint(), holder_for_link(end)),
      source_end(end) {
    // Only the second link can carry the reversal. For an equality that is not aligned, the first
    // link says a = u and the second b = -u, so a = -b; reversing both would give a = b.
    data()->aligned = end_of(end) == which_end::first || source->data()->aligned;
}

// decompose puts two links on the unknown, so the next member is the other one, and the partner of
// the partner is this link again.
equal_derivative_link* equal_derivative_link::partner() const {
    return static_cast<half_edge*>(value_link()->next_member())->constraint().derivative_link();
}

bool equal_derivative_link::as_curvature() const {
    return static_cast<equal_derivative_d_node*>(source)->curvature_form;
}

std::optional<double> equal_derivative_link::parameter_for_value() {
    // Without a help position there is nowhere to start the search. A result therefore also means
    // that the first edge has a help position to move.
    if (data()->help_position_count() == 0) return std::nullopt;
    const internal_geometry& curve = first().geometry();
    const found_parameter found =
        is_scalar_link(*this)
            ? solve_spline_scalar_condition(curve, *data(), shared_unknown()->value, as_curvature())
            : solve_spline_vector_condition(curve, *data(),
                                            static_cast<vector_unknown*>(shared_unknown())->vector);
    return found.found ? std::optional(found.t) : std::nullopt;
}

bool equal_derivative_link::same_quantity_at(double s, double t, double linear, double angular) {
    const internal_geometry& curve = first().geometry();
    // Nearness is measured along the curve, not in parameter, since an equal step in parameter can
    // cover very different lengths. If the length cannot be found, the places count as different.
    const std::optional<double> between = curve_length_between(curve, s, t);
    if (!between || std::abs(*between) > linear) return false;
    switch (type()) {
    case d_type::derivative_direction:
        // The remainder takes out whole turns: angles of 3.14 and -3.14 differ by 6.28, which
        // leaves about -0.003.
        return std::abs(std::remainder(angle_of(curve.derivative_at(s)) - angle_of(curve.derivative_at(t)),
                                       two_pi)) < angular;
    case d_type::curvature:
        if (as_curvature()) return std::abs(curvature_at(curve, s) - curvature_at(curve, t)) < linear;
        return std::abs(radius_of_curvature_at(curve, s) - radius_of_curvature_at(curve, t)) < linear;
    case d_type::first_derivative:
        return nearly_equal(curve.derivative_at(s), curve.derivative_at(t), linear);
    default: return nearly_equal(curve.second_derivative_at(s), curve.second_derivative_at(t), linear);
    }
}

bool equal_derivative_link::set_status_and_detach(node_status status) {
    // The constraints that tie the link's parameter exist for its sake and go with it. They are
    // marked pruned whatever status the link takes, and are looked up before the link itself is
    // detached.
    if (const p_node* parameter = p_node_at(first_edge());
        has_p_node_edge && parameter && parameter->own_edge)
        parameter->own_constraint()->set_status_and_detach(node_status::pruned);
    if (p_node_edge_at_end)
        for (d_node* shared : shared_parameter_edges(*this))
            shared->set_status_and_detach(node_status::pruned);
    return shared_value_d_node::set_status_and_detach(status);
}

void equal_derivative_link::set_position_state(bool state) {
    // The equality is told as well, so that it and its link agree on the state.
    source->set_position_state(state);
    d_node::set_position_state(state);
}

namespace {

int equations_of(const d_node& link) {
    return freedoms_removed_by_kind(link.first().geometry(), link.second().geometry(), link.type());
}

} // namespace

// A link to a curve brings a parameter along, which takes back one freedom.
int equal_derivative_link::configuration() {
    // If the kind removes 2 freedoms, a link on a curve counts 1; on a line or circle it counts
    // the full 2.
    const int equations = equations_of(*this);
    return first().geometry().shape() == shape_class::curve ? equations - 1 : equations;
}

// Where both parameters are free and only links hold them, one link stands for the pair.
void equal_derivative_link::prepare() {
    // For a kind with one equation, each link on a curve would normally count 1 - 1 = 0. Here the
    // first link counts 1 and the second 0, so the pair is counted once. Vector links keep the
    // usual count.
    if (is_scalar_link(*this) && all_p_nodes_free_and_linked(*source))
        freedoms_removed = end_of(source_end) == which_end::first ? equations_of(*this) : 0;
    else
        freedoms_removed = configuration();
}

void equal_derivative_link::reset_status_and_data(trial_start start, bool keep_help_positions) {
    // The base reset comes first, and then the link's help position is set again from that of the
    // equality. A held position takes just the parameter; one that is not held follows the given
    // record. A link on a line has no position and stops here.
    d_node::reset_status_and_data(start, keep_help_positions);
    help_position* own = help_for_end(first_edge());
    const position_record* given = help_position_for_end(source_end);
    if (!own || !given) return;
    if (own->record().is_held())
        own->hold_at(given->parameter());
    else
        own->follow(*given);
}

void equal_derivative_link::update_help_points() {
    if (public_d_status(status()) != d_status::solved) return;
    if (const std::optional<double> t = parameter_for_value()) move_help_to(*help_for_end(first_edge()), *t);
}

std::optional<std::array<half_edge*, 4>> match_pairs_of_four(std::array<half_edge*, 4> edges) {
    const auto unknown_of = [](const half_edge* end) { return end->constraint().shared_unknown(); };
    // Edges without a shared value could have no unknown to compare, so a single one of them rules
    // out a match.
    if (!std::all_of(edges.begin(), edges.end(),
                     [](const half_edge* end) { return end->constraint().value_link(); }))
        return std::nullopt;
    const auto partner = std::find_if(edges.begin() + 1, edges.end(), [&](const half_edge* end) {
        return unknown_of(end) == unknown_of(edges[0]);
    });
    if (partner == edges.end()) return std::nullopt;
    // Brings the partner next to the first edge and keeps the order of the rest. Unknowns u, v, u,
    // v become u, u, v, v and match; u, v, w, u become u, u, v, w and give nothing.
    std::rotate(edges.begin() + 1, partner, partner + 1);
    return unknown_of(edges[2]) == unknown_of(edges[3]) ? std::optional(edges) : std::nullopt;
}

} // namespace rkn
