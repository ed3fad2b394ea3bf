#include "graph/constraints/sides.h"

#include "curves/measure/curve_parameters.h"
#include "curves/measure/help_positions.h"
#include "curves/measure/relation_values.h"
#include "curves/pairs/pair_sides.h"
#include "curves/solve/curve_solution.h"
#include "geometry/internal_geometry.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/kinds/directed_distance.h"
#include "graph/constraints/measure.h"
#include "host/frustum_calls.h"
#include "partition/chirality.h"
#include "partition/counts.h"
#include "resolution/internal/structure_node.h"
#include "resolution/proxy/internal_unknown.h"
#include "resolution/resolve.h"

#include <algorithm>

namespace rkn {
namespace {

sign_code chirality_of(d_node& edge) {
    const internal_geometry &first = edge.first().geometry(), &second = edge.second().geometry();
    const vec2 u = first.generic_direction(), v = second.generic_direction();
    edge.drawn_square = dot(u, v) == 0;
    edge.drawn_parallel = cross(u, v) == 0;
    return sign_code{chirality_of_directions(u, v)};
}

// A length shared with others must stay a length from the inner geometry outwards. Two circles drawn apart
// keep the gap between their rims: taken as nested, their length could be met only by one growing round the
// other.
sign_code nested_shared_distance(const d_node& edge, sign_code code) {
    g_node &a = edge.first(), &b = edge.second();
    if (a.is_circle() && b.is_circle() && code != circle_pair::apart) {
        const double excess = a.geometry().circle_radius() - b.geometry().circle_radius();
        if (excess > res_linear()) return circle_pair::second_inside;
        if (excess < -res_linear()) return circle_pair::first_inside;
    }
    if (!circle_with_linked_point(a, b)) return code;
    return a.is_circle() ? circle_pair::second_inside : circle_pair::first_inside;
}

// Nothing for a constraint that has no sides.
std::optional<sign_code> present_sign(d_node& edge) {
    if (edge.related_ends) return sign_code{};
    if (edge.merges(relation_class::direction) || is_line_line_constraint(edge)) return chirality_of(edge);
    if (edge.walk_through()) return sign_code{};
    if (edge.bundle) {
        const bool oriented = edge.first().is_ellipse() || edge.first().is_parametric_or_spline();
        return oriented ? std::optional(chirality_of(edge)) : std::nullopt;
    }
    if (edge.measure_kind() != d_type::distance || edge.is(d_type::normal)) return std::nullopt;
    const sign_code code = sign_code_of_pair(edge.first().geometry(), edge.second().geometry(), *edge.data());
    return code.is_table() && is_shared_distance(edge) ? nested_shared_distance(edge, code) : code;
}

bool is_at_first(const d_node& edge, const g_node* node) {
    return node == &edge.first() || node == edge.end_1();
}

bool is_at_second(const d_node& edge, const g_node* node) {
    return node == &edge.second() || node == edge.end_2();
}

bool has_tangent(const g_node& node) { return node.is_circle() || is_oriented_curve(node.kind()); }

void toggle(chirality_field<bool>& flag) { flag = !flag; }

bool touches_parametric_curve(const d_node& edge) {
    const bool has_places = (edge.measure_kind() == d_type::distance && !edge.is(d_type::normal)) ||
                            edge.is_equal_derivative() || edge.is(d_type::curve_length);
    return has_places && &edge.first().offset_root_node() != &edge.second().offset_root_node() &&
           (edge.first().is_parametric_or_spline() || edge.second().is_parametric_or_spline());
}

// Of a distance between a circle and a point or another circle that no help position puts on a rim, a shared
// length or one of its own value, the geometry that a nested side puts inside: the point, or the smaller
// circle (the first of two alike). Null for any other constraint.
const internal_geometry* inner_of_length_to_circle(const d_node& edge) {
    const g_node &a = edge.first(), &b = edge.second();
    if (!is_point_or_circle(a.kind()) || !is_point_or_circle(b.kind()) || !(a.is_circle() || b.is_circle()) ||
        !edge.is(d_type::distance) || edge.data()->help_position_count() != 0)
        return nullptr;
    if (a.is_point() || b.is_point()) return &(a.is_point() ? a : b).geometry();
    const internal_geometry &first = a.geometry(), &second = b.geometry();
    return first.circle_radius() > second.circle_radius() ? &second : &first;
}

// A point is measured as a circle of no radius.
vec2 centre_of(const internal_geometry& point_or_circle) {
    return point_or_circle.is_point() ? point_or_circle.point_point() : point_or_circle.circle_center();
}

double radius_of(const internal_geometry& point_or_circle) {
    return point_or_circle.is_point() ? 0.0 : point_or_circle.circle_radius();
}

sign_code side_shown(const d_node& edge) {
    return sign_code_of_pair(edge.first().geometry(), edge.second().geometry(), *edge.data());
}

bool recorded_inside(const d_node& edge) {
    return edge.stored_sign == circle_pair::first_inside || edge.stored_sign == circle_pair::second_inside;
}

// How a next evaluation measures the length of a point or circle that the other circle has left: between the
// near rims.
double to_near_rim(const d_node& edge) {
    const internal_geometry &a = edge.first().geometry(), &b = edge.second().geometry();
    return std::abs(distance(centre_of(a), centre_of(b)) - (radius_of(a) + radius_of(b)));
}

// Whether the lengths that share the unknown agree as a next evaluation measures them: those of `outside` to
// their near rims, the others as they are measured now.
bool shared_lengths_agree_as_next_measured(const internal_unknown& unknown,
                                           const std::vector<d_node*>& outside) {
    std::optional<double> common;
    for (const half_edge& owner : unknown.owners.all()) {
        d_node& length = owner.constraint();
        const std::optional<double> value = std::ranges::find(outside, &length) != outside.end()
                                                ? std::optional(to_near_rim(length))
                                                : length.measured_value();
        if (!value) return false;
        if (!common) common = std::abs(*value);
        if (std::abs(std::abs(*value) - *common) >= res_linear()) return false;
    }
    return true;
}

// Whether the length, measured as a next evaluation measures it (those of `outside` between their near rims),
// agrees with what it must equal: the lengths that share its value, or else its own value. A length that its
// circle left outside is met as it was solved only where the next evaluation finds it so too.
bool meets_what_it_equals_as_next_measured(d_node& length, const std::vector<d_node*>& outside) {
    if (!is_shared_distance(length))
        return std::abs(to_near_rim(length) - std::abs(length.current_value())) < res_linear();
    const internal_unknown* unknown = length.shared_unknown();
    return !unknown || shared_lengths_agree_as_next_measured(*unknown, outside);
}

} // namespace

help_layout layout_of(const d_node& edge) {
    const auto [low, high] = std::minmax({edge.first().kind(), edge.second().kind()});
    switch (edge.data()->help_position_count()) {
    case 0: return help_layout::none;
    case 1: {
        const bool simple = (low <= geometry_kind::line && high == geometry_kind::circle) ||
                            (low == geometry_kind::line && high == geometry_kind::ellipse);
        return simple ? help_layout::one_on_circle : help_layout::general;
    }
    default:
        return low == geometry_kind::circle && high == low ? help_layout::two_on_circles
                                                           : help_layout::general;
    }
}

pair_problem pair_of(d_node& edge) {
    return {.placed = &edge.first().geometry(),
            .given = &edge.second().geometry(),
            .dimension = edge.data(),
            .signs = edge.sign};
}

void d_node_setup_flags(d_node& edge) {
    edge.sign = sign_code{};
    edge.drawn_square = edge.drawn_parallel = false;
    const std::optional<sign_code> code = present_sign(edge);
    if (!code) return;
    edge.sign = *code;
    if (records_sides()) edge.stored_sign = *code;
}

void refresh_sign_code(d_node& edge) {
    if (edge.is(d_type::curve_length) || edge.is(d_type::curve_parameter) || edge.is(d_type::profile_tie) ||
        is_spline_condition_d_type(edge.type()))
        return;
    if (edge.related_ends)
        edge.data()->record_sign(offset_order(edge.first().geometry().offset_distance(),
                                              edge.second().geometry().offset_distance()));
    else if (!places_without_record(edge))
        place_by_one_constraint(edge.first_edge());

    const auto keep_as_initial = [](d_node& part) { part.data()->record_sign(part.data()->current_sign()); };
    if (!edge.structure()) return keep_as_initial(edge);
    for (d_node* part : edge.structure()->edges()) keep_as_initial(*part);
}

std::vector<length_inside_circle>
lengths_recorded_inside_circles(std::initializer_list<constraint_ring*> rings) {
    std::vector<length_inside_circle> found;
    for (constraint_ring* ring : rings)
        for (d_node& edge : *ring) {
            const internal_geometry* inner = inner_of_length_to_circle(edge);
            if (inner && recorded_inside(edge) && side_shown(edge) == edge.stored_sign)
                found.push_back({&edge, centre_of(*inner)});
        }
    return found;
}

void sides_taken_from_trial::keep(d_node& edge) {
    kept_.push_back({&edge, edge.sign, edge.stored_sign, edge.drawn_square, edge.drawn_parallel});
}

void sides_taken_from_trial::put_back_after_real_pass(bool solved) const {
    for (const kept_sides& kept : kept_) {
        if (solved && !status_is_failed(kept.edge->status())) continue;
        kept.edge->sign = kept.sign;
        kept.edge->stored_sign = kept.stored_sign;
        kept.edge->drawn_square = kept.drawn_square;
        kept.edge->drawn_parallel = kept.drawn_parallel;
    }
}

// Recorded inside, the length of a point or circle that is now outside is met only on the rim beyond the
// centre; the next evaluation records the side that the pair shows and measures between the near rims, which
// moves the geometry unless what the length must equal agrees there too. Such a length takes the side it
// shows where the outer circle left the inner geometry; one that moved out itself is left as the solve has
// it.
sides_taken_from_trial rederive_sides_left_outside(const std::vector<length_inside_circle>& before) {
    sides_taken_from_trial taken;
    if (!records_sides()) return taken;
    std::vector<d_node*> outside, left;
    for (const auto& [edge, inner_at] : before) {
        const internal_geometry* now = inner_of_length_to_circle(*edge);
        if (!now || side_shown(*edge) != circle_pair::apart) continue;
        outside.push_back(edge);
        if (distance(centre_of(*now), inner_at) < res_linear()) left.push_back(edge);
    }
    for (d_node* edge : left) {
        if (meets_what_it_equals_as_next_measured(*edge, outside)) continue;
        taken.keep(*edge);
        d_node_setup_flags(*edge);
    }
    return taken;
}

void set_current_sign(d_node& edge, sign_code code) {
    if (records_sides()) edge.sign = code;
}

sign_code toggle_end_flag(d_node& edge, const g_node* node) {
    which_sign which = which_sign::all;
    if (is_at_first(edge, node)) {
        toggle(edge.data()->first_end_flipped);
        which = which_sign::first;
    } else if (is_at_second(edge, node)) {
        toggle(edge.data()->second_end_flipped);
        which = which_sign::second;
    }
    return edge.sign = edge.sign.negated(which);
}

void set_tangent_alignment(d_node& edge, const d_node* source) {
    if (!edge.is(d_type::tangent) || !has_tangent(edge.first()) || !has_tangent(edge.second())) return;
    void* const item = (source ? *source : edge).application_pointer();
    if (!item || is_line_line_constraint(edge)) return;

    // The two enumerations agree on the values that they share.
    const int answer =
        source ? int{frustum_equal_derivative_alignment(item)} : int{frustum_tangent_alignment(item)};
    dimension_data& data = *edge.data();
    if (answer == RKN_TAN_ALIGNMENT_EQUAL || answer == RKN_TAN_ALIGNMENT_OPPOSITE) {
        data.tangent_kept = data.tangent_prescribed = true;
        data.tangent_equal = answer == RKN_TAN_ALIGNMENT_EQUAL;
    } else if (answer == RKN_TAN_ALIGNMENT_CURRENT) {
        data.tangent_kept = true;
        data.tangent_prescribed = false;
    } else if (answer == RKN_TAN_ALIGNMENT_FREE && !source) {
        data.tangent_kept = false;
    }
}

void flip_help_side(d_node& edge, const g_node* node) {
    const bool at_first = node && node->is_circle() && is_at_first(edge, node);
    const bool at_second = node && node->is_circle() && !at_first && is_at_second(edge, node);
    dimension_data& data = *edge.data();
    if (implied_distance_d_node* implied = implied_distance_of(edge)) {
        if (at_first || at_second)
            flip_help_side(at_first ? *implied->first_value_edge : *implied->second_value_edge, node);
        else
            flip_help_side(*implied, nullptr);
    } else {
        toggle(at_first ? data.flip_first_circle : at_second ? data.flip_second_circle : data.flip_side);
    }
    update_dimension_chirality(edge);
}

void clear_help_flags(d_node& edge) {
    dimension_data& data = *edge.data();
    data.flip_side = data.flip_first_circle = data.flip_second_circle = false;
    if (implied_distance_d_node* implied = implied_distance_of(edge)) {
        clear_help_flags(*implied->first_value_edge);
        clear_help_flags(*implied->second_value_edge);
        clear_help_flags(*implied);
    }
    update_dimension_chirality(edge);
}

bool tangent_flip_changes_sign(d_node& edge) {
    const bool first_is_circle = edge.first().is_circle(), second_is_circle = edge.second().is_circle();
    if (!edge.is(d_type::tangent) || (!first_is_circle && !second_is_circle)) return false;
    const sign_triple signs = edge.sign.signs();
    if ((first_is_circle && signs.first == 1) || (second_is_circle && signs.second == -1)) return false;

    const sign_snapshot before(edge.data());
    const sign_code side = edge.data()->current_sign();
    second_is_circle ? capture_side_line_point(pair_of(edge)) : capture_side_point_line(pair_of(edge));
    const bool changed = edge.data()->current_sign() != side;
    before.restore();
    return changed;
}

void d_node::compute_help_configuration() {
    if (data()->is_one_sided()) return;
    help_configuration = layout_of(*this);
    if (help_configuration != help_layout::none &&
        touch_agrees_with_sign_code(first().geometry(), second().geometry(), sign, *data()))
        help_configuration = help_layout::none;
}

void refresh_curve_dimension_records(d_node& edge, bool forget) {
    if (!touches_parametric_curve(edge) || edge.data()->help_position_count() == 0) return;
    if (forget) {
        for (help_position* help : edge.data()->helps()) help->record().set_limit(limit_reached::none);
        return;
    }
    const pair_problem pair = pair_of(edge);
    curve_solution solution(edge.data());
    if (pair.placed->is_curve() && pair.given->is_curve())
        measure_distance(*pair.placed, *pair.given, edge.data(), &solution);
    else if (pair.placed->is_curve())
        curve_parameter_of_point(*pair.placed, edge.data(), *pair.given, &solution);
    else
        curve_parameter_of_point(*pair.given, edge.data(), *pair.placed, &solution);
    for (const internal_geometry* end : {pair.placed, pair.given})
        if (end->is_curve()) mark_help_limit_side(pair, *end, solution);
}

} // namespace rkn
