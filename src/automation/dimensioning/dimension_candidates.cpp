#include "automation/dimensioning/dimension_candidates.h"

#include "automation/checks/checks.h"
#include "curves/measure/dimension_values.h"
#include "curves/measure/relation_values.h"
#include "foundation/heap_sort.h"
#include "foundation/resolutions.h"
#include "geometry/curved/spline_geometry.h"
#include "geometry/internal_geometry.h"
#include "geometry/relations/distances.h"
#include "geometry/relations/pairs.h"
#include "graph/class_ids.h"
#include "graph/g_node.h"
#include "host/context.h"
#include "partition/partition.h"

#include <algorithm>
#include <cmath>

namespace rkn {
namespace {

using gk = geometry_kind;

bool is_circle_kind(const g_node& g) { return g.is(gk::circle) || g.is(gk::circle_variant); }
bool is_under_defined(const g_node& g) { return g.is(node_status::under_defined); }

// A spline points along its chord, or along its first leg where the chord is shorter than the resolution.
// Where both are, it points only where differences below the resolution say, which no placement keeps: an
// angle measured from it would not hold.
bool spline_points_somewhere(const spline_geometry& curve) {
    if (curve.control_point_count() < 2) return false;
    const vec2 start = curve.control_point(0);
    const vec2 chord = curve.control_point(curve.control_point_count() - 1) - start;
    return length(chord) > res_linear() || length(curve.control_point(1) - start) > res_linear();
}

bool has_direction(const g_node& g) {
    switch (g.kind()) {
    case gk::line:
    case gk::ellipse:
    case gk::parametric:
    case gk::linear_pattern: return true;
    case gk::spline: {
        const spline_geometry* curve = g.geometry().as_spline();
        return !curve || spline_points_somewhere(*curve);
    }
    default: return false;
    }
}

// The side of lower kind first; a tie keeps the order given.
std::pair<g_node*, g_node*> lower_kind_first(g_node& a, g_node& b) {
    if (b.offset_root_node().kind() < a.offset_root_node().kind()) return {&b, &a};
    return {&a, &b};
}

int priority_of(d_type type) {
    switch (type) {
    case d_type::radius: return 6;
    case d_type::major_radius: return 5;
    case d_type::minor_radius: return 4;
    case d_type::angle: return 1;
    case d_type::distance: return 0;
    default: return -1;
    }
}

// Offsets of one base measure what their offsets say; a direct offset of the other the more so.
int priority_of(const autodim_candidate& c) {
    int priority = priority_of(c.holder->kind);
    if (!c.second || &c.first->offset_root_node() != &c.second->offset_root_node()) return priority;
    priority += 2;
    if (&c.first->offset_base_node() == c.second || &c.second->offset_base_node() == c.first) ++priority;
    return priority;
}

int line_count(const autodim_candidate& c) {
    return int(c.first->is_line()) + int(c.second && c.second->is_line());
}

bool is_fixed(const g_node* g) { return g && g->is_fixed_geometry(); }

std::pair<const g_node*, const g_node*> in_own_order(const autodim_candidate& c) {
    if (c.second && c.first->order_against(*c.second) == -1) return {c.second, c.first};
    return {c.first, c.second};
}

} // namespace

bool candidate_is_impossible(partition& p, value_holder& holder, g_node& first, g_node* second) {
    check_request request{.type = holder.kind, .nodes = {&first}, .holder = &holder};
    if (second) request.nodes.push_back(second);
    return check_by_trial(p, request) == RKN_CHECK_NOT_POSSIBLE;
}

void candidate_list::push(std::unique_ptr<value_holder> holder, g_node& first, g_node* second) {
    if (candidate_is_impossible(p_, *holder, first, second)) return;
    const double weight = holder->autodim_weight(first, second);
    if (weight < 0.0) return;
    kept_.push_back({weight, std::move(holder), &first, second, created_++});
}

void candidate_list::radius_candidate(d_type type, g_node& g) {
    const bool fits = type == d_type::radius ? is_circle_kind(g) : g.is_ellipse();
    if (!fits) return;
    const std::optional<double> value = radius_dimension_value(type, g.geometry());
    if (value) push(std::make_unique<value_holder>(type, *value), g, nullptr);
}

void candidate_list::pair(d_type type, g_node& a, g_node& b) {
    // A set's member list also holds the copies that solving made; they go with the next solve, and the
    // host could not take a dimension on them.
    if (a.not_application_owned() || b.not_application_owned()) return;
    if (const node_list* members = a.member_list()) {
        for (g_node* m : members->snapshot())
            if (is_under_defined(*m) || is_under_defined(b)) pair(type, *m, b);
        return;
    }
    if (const node_list* members = b.member_list()) {
        for (g_node* m : members->snapshot())
            if (is_under_defined(*m) || is_under_defined(b)) pair(type, a, *m);
        return;
    }
    if (a.parent_set() && a.parent_set() == b.parent_set()) return;
    if (type == d_type::distance) distance_candidates(a, b);
    if (type == d_type::angle) angle_candidate(a, b);
}

void candidate_list::distance_candidates(g_node& a, g_node& b) {
    const auto [first, second] = lower_kind_first(a, b);
    const auto point_or_line = [](const g_node& g) { return g.is_point() || g.is_line(); };
    if (point_or_line(*first) && point_or_line(*second)) {
        if (first->is_line() && second->is_line() && !same_direction_id(*first, *second)) return;
        const point_pair nearest = g_nearest_points(first->geometry(), second->geometry());
        push(std::make_unique<value_holder>(d_type::distance, length(nearest.first - nearest.second)), *first,
             second);
        return;
    }
    if (&first->offset_root_node() == &second->offset_root_node()) {
        const double apart = first->geometry().offset_distance() - second->geometry().offset_distance();
        push(std::make_unique<value_holder>(d_type::distance, std::abs(apart)), *first, second);
        return;
    }
    for (const position_pair& at :
         extreme_distance_pairs(first->geometry(), second->geometry(), pair_search::distance)) {
        auto holder =
            std::make_unique<value_holder>(d_type::distance, length(at.first.point() - at.second.point()));
        if (first->kind() >= gk::circle) holder->set_first_position(at.first, first->geometry());
        if (second->kind() >= gk::circle) holder->set_second_position(at.second, second->geometry());
        push(std::move(holder), *first, second);
    }
}

void candidate_list::angle_candidate(g_node& a, g_node& b) {
    if (!has_direction(a) || !has_direction(b) || same_or_opposite_direction_id(a, b)) return;
    const auto [first, second] = lower_kind_first(a, b);
    push(
        std::make_unique<value_holder>(d_type::angle, direction_angle(first->geometry(), second->geometry())),
        *first, second);
}

void candidate_list::directed_candidates(const directed_distance_record& directed, vec2 along, g_node& a,
                                         g_node& b) {
    const auto [first, second] = lower_kind_first(a, b);
    if (first->is_point() && second->is_point()) {
        const double value =
            std::abs(dot(first->geometry().generic_point() - second->geometry().generic_point(), along));
        push(std::make_unique<value_holder>(value, directed), *first, second);
        return;
    }
    for (const position_pair& at :
         extreme_pairs_along_direction(first->geometry(), second->geometry(), along)) {
        auto holder = std::make_unique<value_holder>(
            std::abs(dot(at.first.point() - at.second.point(), along)), directed);
        if (!first->is_point()) holder->set_first_position(at.first, first->geometry());
        if (!second->is_point()) holder->set_second_position(at.second, second->geometry());
        push(std::move(holder), *first, second);
    }
}

void candidate_list::fixed_direction_candidates(vec2 direction, g_node& a, g_node& b) {
    directed_candidates({.type = directed_type::fixed_direction, .direction = direction}, direction, a, b);
}

void candidate_list::line_direction_candidates(directed_type kind, g_node& line, g_node& a, g_node& b) {
    const vec2 d = line.geometry().line_direction();
    const vec2 along = kind == directed_type::parallel_to_line ? d : vec2{d.y, -d.x};
    directed_candidates({.type = kind, .line = &line}, along, a, b);
}

bool candidate_list::generate_default(const std::vector<g_node*>& geometry) {
    for (g_node* g : geometry)
        if (is_circle_kind(*g)) radius_candidate(d_type::radius, *g);
    for (d_type type : {d_type::major_radius, d_type::minor_radius}) {
        for (g_node* g : geometry) radius_candidate(type, *g);
        if (abort_requested()) return false;
    }
    for (d_type type : {d_type::angle, d_type::distance}) {
        for (std::size_t i = 0; i < geometry.size(); ++i)
            for (std::size_t j = i + 1; j < geometry.size(); ++j) {
                g_node &x = *geometry[i], &y = *geometry[j];
                if (same_cluster(x, y)) continue;
                if (is_under_defined(x) || is_under_defined(y)) pair(type, x, y);
            }
        if (abort_requested()) return false;
    }
    return true;
}

bool autodim_candidate_order(const autodim_candidate& a, const autodim_candidate& b) {
    const double near = res_angular();
    if (std::abs(a.weight - b.weight) > near) return a.weight < b.weight;
    if (const int pa = priority_of(a), pb = priority_of(b); pa != pb) return pa < pb;
    if (const int la = line_count(a), lb = line_count(b); la != lb) return la < lb;
    if (is_fixed(a.first) != is_fixed(b.first)) return is_fixed(b.first);
    if (a.second && b.second && is_fixed(a.second) != is_fixed(b.second)) return is_fixed(b.second);

    const auto [a1, a2] = in_own_order(a);
    const auto [b1, b2] = in_own_order(b);
    int order = 0;
    if (!same_cluster(*a1, *b1))
        order = a1->order_against(*b1);
    else if (a2 && b2 && !same_cluster(*a2, *b2))
        order = a2->order_against(*b2);
    if (order != 0) return order == -1;

    if (std::abs(a.holder->value - b.holder->value) > near) return a.holder->value > b.holder->value;
    if (a.first != b.first) return a.first->get_number() > b.first->get_number();
    if (a.second != b.second && a.second && b.second) return a.second->get_number() > b.second->get_number();
    return a.created > b.created;
}

std::vector<autodim_candidate> candidate_list::take_in_order() {
    heap_sort(kept_, [](const autodim_candidate& a, const autodim_candidate& b) {
        return autodim_candidate_order(b, a);
    });
    return std::move(kept_);
}

} // namespace rkn
