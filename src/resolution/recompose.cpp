#include "resolution/recompose.h"

#include "curves/measure/dependence.h"
#include "curves/pairs/curve_distance.h"
#include "curves/pairs/ellipse_resize.h"
#include "curves/pairs/match.h"
#include "curves/placement/free_circle.h"
#include "curves/placement/replace.h"
#include "geometry/relations/carry.h"
#include "geometry/relations/kinds.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/node_predicates.h"
#include "numeric/circle_inversion.h"
#include "numeric/entries.h"
#include "numeric/subproblem.h"
#include "partition/chirality.h"
#include "partition/counts.h"
#include "resolution/apply_solution.h"
#include "resolution/edge_tests.h"
#include "resolution/order/conditioning.h"

#include <optional>

namespace rkn {
namespace {

using enum readiness;

// Moves the node by what the construction composes, if that succeeds.
template <class Construction>
readiness move_by(g_node& node, Construction construct) {
    transform motion;
    const readiness result = construct(motion);
    if (!is_placed(result) || !motion.is_finite()) return not_placed;
    node.compose_transform(motion, true);
    return result;
}

// Whether the shared parameter is the one that holds the node to the curve at the far end, by a coincidence
// of a point or a tangency of a line that leaves the node one freedom.
bool held_by_shared_parameter(const g_node& node, half_edge& edge, const p_node& parameter) {
    d_node& constraint = edge.constraint();
    if (constraint.configuration() != 1 || &parameter.constraint() != &constraint ||
        &parameter.curve() != &edge.far_node())
        return false;
    if (node.is_point()) return constraint.is(d_type::coincident);
    // A fixed parameter pins the touch of the search already.
    return node.is_line() && constraint.is(d_type::tangent) && !parameter.is_fixed();
}

// The line through its own point that touches the curve at the parameter, keeping the line's sense (or the
// sense the tangency keeps).
std::optional<transform> line_touching_at(const g_node& line, const half_edge& edge,
                                          const p_node& parameter) {
    const internal_geometry& curve = edge.far_node().geometry();
    vec2 direction = curve.derivative_at(parameter.parameter(), parameter.side());
    if (length(direction) < res_epsilon) return std::nullopt;
    const internal_geometry& placed = line.geometry();
    const vec2 through = placed.line_point(), along = placed.line_direction();
    const dimension_data* data = edge.constraint().data();
    const bool reversed = data && data->tangent_kept ? !data->aligned : dot(direction, along) < 0;
    direction = unit(reversed ? -direction : direction);
    transform motion;
    turn_onto(along, direction, through, motion);
    const vec2 place = curve.point_at(parameter.parameter(), parameter.side());
    motion.translate(cross(place - through, direction) * perp(direction));
    return motion;
}

// Where the shared parameter puts the node on the curve at the far end: a point goes to the curve's point
// there, a line touches the curve there. Nothing unless that parameter holds the node to that curve.
std::optional<transform> motion_to_shared_parameter(const g_node& node, half_edge& edge,
                                                    const p_node* parameter) {
    if (!parameter || !held_by_shared_parameter(node, edge, *parameter)) return std::nullopt;
    if (node.is_line()) return line_touching_at(node, edge, *parameter);
    const vec2 place = edge.far_node().geometry().point_at(parameter->parameter(), parameter->side());
    transform motion;
    motion.translate(place - node.geometry().point_point());
    return motion;
}

readiness replace_from_one_edge(g_node& node, half_edge& edge, bool follow, const p_node* parameter) {
    d_node& constraint = edge.constraint();
    const int freedoms = constraint.configuration();
    // Searching the curve from where the node stands would find the place that the parameter has left.
    if (const std::optional<transform> motion = motion_to_shared_parameter(node, edge, parameter)) {
        return move_by(node, [&](transform& t) {
            t = *motion;
            return placed;
        });
    }
    if (freedoms == 1 || is_image_edge(constraint))
        return move_by(
            node, [&](transform& t) { return replace_geometry_one(edge, {.follow_motion = follow}, t); });

    internal_geometry& geometry = node.geometry();
    const internal_geometry& given = edge.far_node().geometry();
    if (const std::optional<int> index = constraint.condition_index()) {
        return move_by(node, [&](transform& t) {
            t.translate(given.spline_control_point(*index) - geometry.generic_point());
            return placed;
        });
    }
    if (freedoms == 2 && (geometry.shape() == shape_class::point || node.is_ellipse())) {
        const vec2 offset = constraint.relation_point(is_first_end(edge));
        const readiness result = move_by(node, [&](transform& t) {
            return placement_translate_to_offset(seen_from_near_end(edge), offset, t);
        });
        if (is_placed(result) && offset == vec2{}) geometry.take_absorbed_scale_of(given);
        return result;
    }
    if (node.is_circle() && freedoms == 3) return place_identical_circle(geometry, given);
    if (node.is_ellipse() && freedoms == 5) return ellipse_make_identical(geometry, given, constraint.data());
    return node.is_parametric_or_spline() ? place_identical_curve(geometry, given) : not_placed;
}

// The centre is given, and the rim constraint gives the radius.
readiness replace_concentric_circle(const half_edge& centre, const half_edge& rim) {
    d_node& constraint = rim.constraint();
    if (is_shared_distance(constraint) && !constraint.target_value()) return not_placed;
    const auto attempt = [&] {
        pair_problem pair = seen_from_near_end(rim);
        pair.value = constraint.current_value();
        return apply_circle_at_centre(centre.far_node().geometry(), rim.node().geometry(), pair);
    };
    if (const readiness result = attempt(); is_placed(result)) return result;

    // Where a contact lay on a circle's very centre, the side that was recorded for it means nothing.
    for (const which_sign side : {which_sign::first, which_sign::second}) {
        if (!constraint.sign.coincides(side)) continue;
        dimension_data& data = *constraint.data();
        const auto toggle = [&, &flip = side == which_sign::first ? data.flip_first_circle
                                                                  : data.flip_second_circle] {
            flip = !flip;
            update_dimension_chirality(constraint);
        };
        toggle();
        const readiness result = attempt();
        toggle();
        if (is_placed(result)) return result;
    }
    return circle_flip_inversion(rim.node()) ? attempt() : not_placed;
}

void follow_far_ends(g_node& circle, const half_edge& a, const half_edge& b) {
    const internal_geometry& geometry = circle.geometry();
    transform motion = merge(a.far_node().geometry().pair_mode_transform(geometry),
                             b.far_node().geometry().pair_mode_transform(geometry));
    motion.offset0 = motion.offset1 = 0;
    circle.compose_transform(motion, true);
}

readiness solve_numerically(g_node& circle, half_edge& a, half_edge& b) {
    subproblem problem(&circle, gather_scope::restricted);
    subproblem_add_members(problem, circle, &a, &b, nullptr, false);
    subproblem_prepare(problem);
    const solve_result result = subdiagram_solve(problem, {.realign = true, .restore_first = true});
    return result == solve_result::solved ? placed : is_solved(result) ? degenerate : not_placed;
}

readiness replace_from_two_edges(g_node& node, half_edge& a, half_edge& b, bool follow) {
    if (node.is_ellipse())
        return move_by(node, [&](transform& t) { return replace_ellipse_by_two(node, a, b, follow, t); });

    if (circle_radius_open(node)) {
        const bool centre_a = half_edge_circle_test(a), centre_b = half_edge_circle_test(b);
        if (a.constraint().configuration() + b.constraint().configuration() == node.freedom_count) {
            if (follow) follow_far_ends(node, a, b);
            if (a.constraint().is(d_type::concentric) && !centre_b) return replace_concentric_circle(a, b);
            return b.constraint().is(d_type::concentric) && !centre_a ? replace_concentric_circle(b, a)
                                                                      : not_placed;
        }
        if (!centre_a || !centre_b) {
            const readiness result = move_by(node, [&](transform& t) {
                return replace_circle_by_two(node, a, b, node.orientation, follow, t);
            });
            const bool on_curve = is_curve_node(a.far_node()) || is_curve_node(b.far_node());
            return !is_placed(result) && on_curve ? solve_numerically(node, a, b) : result;
        }
    }
    return move_by(node, [&](transform& t) {
        return replace_geometry_two(a, b, node.orientation, {.follow_motion = follow}, t);
    });
}

readiness replace_from_edges(g_node& node, const small_vector<half_edge*, 5>& e, bool follow,
                             const p_node* parameter) {
    switch (e.size()) {
    case 0: return !is_dependent_curve(node) || node_reevaluate(node, true) ? placed : not_placed;
    case 1: return replace_from_one_edge(node, *e[0], follow, parameter);
    case 2: return replace_from_two_edges(node, *e[0], *e[1], follow);
    case 3:
        return move_by(node, [&](transform& t) {
            if (node.is_ellipse()) return replace_ellipse_by_three(node, *e[0], *e[1], *e[2], t);
            return node.is_circle()
                       ? replace_geometry_three(node, *e[0], *e[1], *e[2], node.orientation, follow, t)
                       : not_placed;
        });
    case 4:
        return move_by(node, [&](transform& t) {
            return replace_midpoint_of_pairs(*e[0], *e[1], *e[2], *e[3], node.orientation, t);
        });
    default: return not_placed;
    }
}

// Only a spline that interpolates its points passes through them by construction.
bool splines_in_scope() {
    const partition_counts* counts = partition_scope::counts_or_null();
    return !counts || counts->splines > 0;
}

// A far end that failed does not make this node fail, but one that is degenerate makes it so. `slot` is
// the record of the current position mode.
mode_result quality_of(const g_node& node, record_slot slot) {
    return node.mode_word(slot) == mode_result::partial ? mode_result::partial : mode_result::full;
}

mode_result quality_of(const g_node& node) { return quality_of(node, slot_of(current_position_mode())); }

// The parameter is as well placed as the one constraint that gives it.
mode_result shared_parameter_quality(const d_node& constraint) {
    if (!constraint.value_link() || owners_of_shared_value(constraint).attached_count() != 1)
        return mode_result::full;
    const d_node& owner = owners_of_shared_value(constraint).first()->constraint();
    return std::min(quality_of(owner.first()), quality_of(owner.second()));
}

} // namespace

mode_result equal_radius_step(half_edge& edge) {
    internal_geometry& circle = edge.node().geometry();
    const internal_geometry& given = edge.far_node().geometry();
    if (!is_beyond_resolution(circle, given.circle_radius())) return mode_result::failed;
    match_radius(circle, given);
    return quality_of(edge.far_node());
}

mode_result g_node::recompose(bool move) {
    mode_result quality = mode_result::full;
    small_vector<half_edge*, 5> placing;
    const p_node* shared_parameter = nullptr;
    const bool splines = splines_in_scope();
    const record_slot slot = slot_of(current_position_mode());
    for (half_edge& edge : attached_edges()) {
        d_node& constraint = edge.constraint();
        if (constraint.retired) continue;
        switch (constraint.type()) {
        case d_type::equal_radius: quality = std::min(quality, equal_radius_step(edge)); break;
        case d_type::equal_major_radius: match_major_radius(geometry(), edge.far_node().geometry()); break;
        case d_type::equal_minor_radius: match_minor_radius(geometry(), edge.far_node().geometry()); break;
        case d_type::curve_parameter:
            quality = std::min(quality, shared_parameter_quality(constraint));
            if (const p_node* parameter = constraint.valued_p_node()) shared_parameter = parameter;
            continue;
        case d_type::dependence:
        case d_type::simple_dependence:
        case d_type::profile_tie: continue;
        default:
            // A curve that its points drive passes through them: its dependences place it.
            if (splines && coincides_by_construction(constraint)) continue;
            placing.push_back(&edge);
        }
        quality = std::min({quality, quality_of(constraint.far_end(edge), slot), constraint.variable_mode()});
    }
    quality = std::min(quality, as_mode_result(replace_from_edges(*this, placing, move, shared_parameter)));
    line_follow_ups(*this);
    return quality;
}

} // namespace rkn
