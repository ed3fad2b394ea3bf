#include "partition/analysis/implied_relations.h"

#include "foundation/small_vector.h"
#include "geometry/internal_geometry.h"
#include "geometry/relations/identity_tests.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_node.h"
#include "graph/implied_constraints.h"
#include "graph/node_predicates.h"
#include "kinds/splines/spline_node.h"
#include "kinds/splines/spline_queries.h"

#include <algorithm>
#include <numeric>

namespace rkn {
namespace {

// A number that two nodes have nearly in common whenever they stand in the relation sought.
struct search_key {
    double value = 0;
    double slack = 0;
};

search_key position_key(const g_node& node) {
    const vec2 p = node.geometry().generic_point();
    constexpr vec2 unlikely_direction{0.8191520443, 0.5735764364};
    return {dot(p, unlikely_direction), 2 * res_linear()};
}

search_key identity_key(const g_node& node) {
    if (!node.is_line()) return shape_has_centre(node) ? position_key(node) : search_key{};
    const vec2 p = node.geometry().line_point();
    constexpr vec2 unlikely_point{0.3141592653, 0.2718281828};
    return {std::abs(cross(node.geometry().line_direction(), p - unlikely_point)),
            2 * (res_linear() + res_angular() * (length(p) + 1))};
}

search_key direction_key(const g_node& node) {
    const vec2 d = node.geometry().generic_direction();
    return {std::abs(d.x * d.y), 2 * res_angular()};
}

// `takes_part(node)` tells whether a node takes part; `settles(a, b)` is true when the second node needs no
// further comparison: it has been related to the first, or is passed over. Both are called where they are
// written, with no function object to build on each search.
template <class TakesPart, class Settles>
struct pair_sweep {
    TakesPart takes_part;
    Settles settles;
    search_key (*key)(const g_node&) = nullptr; // none when a node may be settled by one that is far from it
    bool points_first = false;
};
template <class TakesPart, class Settles, class... Rest>
pair_sweep(TakesPart, Settles, Rest...) -> pair_sweep<TakesPart, Settles>;

// A sweep keeps its lists inside itself up to this many nodes, which most partitions are within.
constexpr int sweep_room = 64;
using sweep_nodes = small_vector<g_node*, sweep_room>;
using sweep_places = small_vector<int, sweep_room>;

// A sweep of up to this many nodes compares each with every later one, which costs less than sorting the
// keys and finds the same neighbours in the same order.
constexpr int sorted_index_from = 17;

// For each node, the later ones whose keys are close to its own, in list order.
class neighbour_index {
public:
    neighbour_index(const sweep_nodes& nodes, search_key (*key)(const g_node&)) : keys_(nodes.size(), 0.0) {
        for (int i = 0; key && i < nodes.size(); ++i) {
            const search_key found = key(*nodes[i]);
            if (!std::isfinite(found.value + found.slack)) continue;
            keys_[i] = found.value;
            slack_ = std::max(slack_, found.slack);
        }
        if (nodes.size() < sorted_index_from) return;
        by_key_.resize(nodes.size(), 0);
        std::iota(by_key_.begin(), by_key_.end(), 0);
        // Equal keys stay in list order, as a stable sort would leave them, without its buffer.
        std::sort(by_key_.begin(), by_key_.end(),
                  [&](int a, int b) { return keys_[a] < keys_[b] || (keys_[a] == keys_[b] && a < b); });
    }

    // Into `found`, which is emptied first, so that one buffer serves a whole sweep. Every key is finite, so
    // a node is a neighbour exactly when its key lies between the two bounds, both included.
    void later_neighbours(int i, sweep_places& found) const {
        const double low = keys_[i] - slack_, high = keys_[i] + slack_;
        found.clear();
        if (by_key_.empty()) {
            for (int j = i + 1; j < keys_.size(); ++j)
                if (keys_[j] >= low && keys_[j] <= high) found.push_back(j);
            return;
        }
        const int* at = std::lower_bound(by_key_.begin(), by_key_.end(), low,
                                         [&](int j, double key) { return keys_[j] < key; });
        for (; at != by_key_.end() && keys_[*at] <= high; ++at)
            if (*at > i) found.push_back(*at);
        std::sort(found.begin(), found.end());
    }

private:
    small_vector<double, sweep_room> keys_;
    sweep_places by_key_; // empty below `sorted_index_from` nodes
    double slack_ = 0;
};

template <class TakesPart, class Settles>
void sweep(node_list& list, const pair_sweep<TakesPart, Settles>& how) {
    sweep_nodes order, nodes;
    order.reserve(list.size());
    nodes.reserve(list.size());
    for (g_node& node : list) (how.takes_part(node) ? nodes : order).push_back(&node);
    // A pair needs two nodes that take part; without, the list only takes the order that the sweep leaves.
    if (nodes.size() < 2) {
        for (g_node* node : nodes) order.push_back(node);
        for (g_node* node : order) list.push_back(*node);
        return;
    }
    if (how.points_first)
        std::stable_partition(nodes.begin(), nodes.end(), [](g_node* node) { return node->is_point(); });

    const neighbour_index index(nodes, how.key);
    small_vector<bool, sweep_room> settled(nodes.size(), false);
    sweep_places neighbours;
    for (int i = 0; i < nodes.size(); ++i) {
        if (settled[i]) continue;
        order.push_back(nodes[i]);
        index.later_neighbours(i, neighbours);
        for (const int j : neighbours)
            if (!settled[j] && how.settles(*nodes[i], *nodes[j])) {
                settled[j] = true;
                order.push_back(nodes[j]);
            }
    }
    for (g_node* node : order) list.push_back(*node);
}

// A search relates pairs, and leaves a list of fewer than two nodes as it is.
bool holds_a_pair(const node_list& list) { return list.size() >= 2; }

bool is_free_standing(const g_node& node) {
    return node.incident.attached_count() == 0 && !node.is_fixed_geometry();
}

bool is_frozen_in(const node_list& list, const g_node& node) {
    return (list.owner_node() ? node.fixity : node.fixed_level()) == fixed_state::frozen;
}

// Such a pair is related as fixed geometry already.
bool both_fixed_in_set(const node_list& list, const g_node& a, const g_node& b) {
    return list.owner_node() && a.is_fixed_geometry() && b.is_fixed_geometry();
}

bool is_passed_over(const node_list& list, const g_node& a, const g_node& b) {
    return is_frozen_in(list, a) || is_frozen_in(list, b) || both_fixed_in_set(list, a, b);
}

bool passes_over_some(const node_list& list) {
    return std::any_of(list.begin(), list.end(), [&](const g_node& node) {
        return is_frozen_in(list, node) || (list.owner_node() && node.is_fixed_geometry());
    });
}

bool splines_identical(const spline_g_node& a, const spline_g_node& b) {
    const spline_match match = same_spline_curve(a, b);
    const internal_geometry &first = a.geometry(), &second = b.geometry();
    if (match == spline_match::different || !directions_parallel(first, second)) return false;
    const bool same_sense = match == spline_match::same;
    if ((dot(first.generic_direction(), second.generic_direction()) > 0) != same_sense) return false;
    const int n = first.spline_control_point_count();
    for (int i = 0; i < n; ++i)
        if (distance(first.spline_control_point(i), second.spline_control_point(same_sense ? i : n - 1 - i)) >
            res_linear())
            return false;
    return true;
}

bool drawn_identical(const g_node& a, const g_node& b) {
    const auto *first = node_cast<spline_g_node>(a), *second = node_cast<spline_g_node>(b);
    if (first && second) return splines_identical(*first, *second);
    return !a.is_parameter_like() && !b.is_parameter_like() &&
           geometries_identical(a.geometry(), b.geometry());
}

// A radius in a scalable set keeps its ratio only to the other radii of that set.
bool scale_apart(const g_node& a, const g_node& b) {
    const auto scales = [](const g_node* set) { return set && set->is(geometry_kind::scalable_set); };
    return a.dependants.set != b.dependants.set && (scales(a.dependants.set) || scales(b.dependants.set));
}

} // namespace

d_node& add_retired(g_node& a, g_node& b, d_type type, constraint_ring& implied, bool merge) {
    d_node& added = make_internal_d_node(a, b, type, implied, nullptr, merge);
    added.retired = true;
    return added;
}

void add_retired_identity(g_node& a, g_node& b, const node_list& list, constraint_ring& implied, bool merge) {
    d_node* last = &add_retired(a, b, d_type::coincident, implied, merge);
    if (a.is_line()) last = &add_retired(a, b, d_type::parallel, implied, merge);
    if (list.owner_node())
        last->set_status(node_status::between_set_members);
    else if (a.is_fixed_geometry() && b.is_fixed_geometry())
        last->set_status(node_status::between_fixed);
}

void implied_identities(node_list& nodes, constraint_ring& implied, bool unconstrained_too, bool merge) {
    if (!holds_a_pair(nodes)) return;
    const auto takes_part = [&](const g_node& node) { return unconstrained_too || !is_free_standing(node); };
    const auto settles = [&](g_node& a, g_node& b) {
        if (both_fixed_in_set(nodes, a, b)) return true;
        if (!drawn_identical(a, b)) return false;
        add_retired_identity(a, b, nodes, implied, merge);
        return true;
    };
    sweep(nodes, pair_sweep{takes_part, settles, passes_over_some(nodes) ? nullptr : identity_key});
}

void implied_directions(node_list& nodes, constraint_ring& implied, bool unconstrained_too) {
    const auto takes_part = [&](const g_node& node) {
        return shape_has_direction(node) && (unconstrained_too || !is_free_standing(node));
    };
    const auto settles = [&](g_node& a, g_node& b) {
        if (is_passed_over(nodes, a, b) || (nodes.owner_node() && a.is_line() && same_cluster(a, b)))
            return true;
        const bool parallel = directions_parallel(a.geometry(), b.geometry());
        if (!parallel && !directions_perpendicular(a.geometry(), b.geometry())) return false;
        add_retired(a, b, parallel ? d_type::parallel : d_type::perpendicular, implied);
        return true;
    };
    if (!holds_a_pair(nodes)) return;
    sweep(nodes, pair_sweep{takes_part, settles, passes_over_some(nodes) ? nullptr : direction_key});
}

void implied_centres(node_list& nodes, constraint_ring& implied, bool unconstrained_too) {
    const auto takes_part = [&](const g_node& node) {
        return shape_has_centre(node) && (unconstrained_too || !is_free_standing(node));
    };
    const auto settles = [&](g_node& a, g_node& b) {
        if (is_passed_over(nodes, a, b) || geometries_identical(a.geometry(), b.geometry())) return true;
        if (!points_coincide(a.geometry(), b.geometry())) return false;
        add_retired(a, b, d_type::concentric, implied);
        return true;
    };
    if (!holds_a_pair(nodes)) return;
    sweep(nodes, pair_sweep{takes_part, settles, passes_over_some(nodes) ? nullptr : position_key, true});
}

bool may_have_equal_radius(const g_node& node) { return node.is(geometry_kind::circle); }

void implied_equal_radii(node_list& nodes, constraint_ring& implied) {
    const auto takes_part = [](const g_node& node) {
        return may_have_equal_radius(node) && !is_free_standing(node);
    };
    const auto settles = [&](g_node& a, g_node& b) {
        if (!a.dependants.set && !b.dependants.set) return true;
        if (is_passed_over(nodes, a, b) || geometries_identical(a.geometry(), b.geometry())) return true;
        if (scale_apart(a, b) || !same_radii(a.geometry(), b.geometry())) return false;
        add_retired(a, b, d_type::equal_radius, implied);
        return true;
    };
    if (!holds_a_pair(nodes)) return;
    sweep(nodes, pair_sweep{takes_part, settles});
}

} // namespace rkn
