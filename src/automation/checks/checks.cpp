#include "automation/checks/checks.h"

#include "curves/measure/dependence.h"
#include "curves/measure/dimension_values.h"
#include "curves/measure/kind_rules.h"
#include "curves/measure/relation_values.h"
#include "geometry/internal_geometry.h"
#include "geometry/position_mode.h"
#include "graph/constraints/d_node.h"
#include "graph/constraints/measure.h"
#include "graph/constraints/normal/normal.h"
#include "graph/dimensions/value_holder.h"
#include "graph/incident_queries.h"
#include "graph/node_predicates.h"
#include "host/context.h"
#include "kinds/splines/spline_node.h"
#include "kinds/splines/spline_refresh.h"
#include "partition/evaluate.h"
#include "partition/node_passes.h"
#include "partition/partition.h"
#include "partition/solve_passes.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace rkn {
namespace {

constexpr double full_turn = 2 * std::numbers::pi;

// What a check reads: the relation values of the geometry, or the trial constraint's own value.
struct measurement {
    std::optional<double> m, s, t;
};

bool is_direction_type(d_type type) {
    return type == d_type::angle || type == d_type::parallel || type == d_type::perpendicular;
}

double distance_between(const g_node& a, const g_node& b) {
    return relation_value(a.geometry(), b.geometry(), d_type::distance);
}

// Solved in full in both the solved and the trial record: a numeric solve placed it to its own precision.
bool solved_in_full(const g_node& node) {
    return node.mode_word(record_slot::solved) == mode_result::full &&
           node.mode_word(record_slot::trial) == mode_result::full;
}

struct tolerances {
    double linear;
    double angular;
};

tolerances tolerances_for(const partition& p, const small_vector<g_node*, 4>& nodes) {
    bool all_full = true;
    for (const g_node* node : nodes) all_full = all_full && solved_in_full(*node);
    if (!all_full) return {res_linear(), res_angular()};
    const double angular = std::min(1000 * res_epsilon, res_angular());
    return {std::max(10 * const_cast<partition&>(p).settings().length_tolerance, angular), angular};
}

bool differ(std::optional<double> a, std::optional<double> b, double tolerance) {
    return std::abs(*a - *b) > tolerance;
}

bool changed(d_type type, const measurement& a, const measurement& b, tolerances tol) {
    if (is_direction_type(type)) {
        const double d = std::abs(*a.m - *b.m);
        return d > tol.angular && std::abs(d - full_turn) > tol.angular;
    }
    if (type == d_type::symmetric) {
        if (!differ(a.s, a.t, tol.linear) && !differ(b.s, b.t, tol.linear)) return false;
        return differ(a.m, b.m, tol.linear) || differ(a.s, b.s, tol.linear) || differ(a.t, b.t, tol.linear);
    }
    if (type == d_type::equal_distance || type == d_type::midpoint) {
        if (!differ(a.s, a.m, tol.linear) && !differ(b.s, b.m, tol.linear)) return false;
        return differ(a.m, b.m, tol.linear) || differ(a.s, b.s, tol.linear);
    }
    return differ(a.m, b.m, tol.linear);
}

// A line that can only turn about one point it passes through: the jig need not have turned it.
bool line_pivots_on_one_point(g_node& line) {
    if (line.proxied_node() || line.may_have_radius_edges_or_terms() ||
        line.fixed_level() != fixed_state::free)
        return false;
    edge_stack edges;
    collect_active_incident_edges(line, edges);
    int pivots = 0;
    for (half_edge* edge : edges) {
        if (edge->is_detached()) continue;
        const d_node& constraint = edge->constraint<d_node>();
        if (!constraint.is(d_type::coincident) || !edge->far_node().is_point()) return false;
        ++pivots;
    }
    return pivots <= 1;
}

// A point held by one constraint to a line: the jig need not have slid it along.
bool point_slides_on_a_line(g_node& point) {
    const edge_ring& ring = point.incident;
    if (ring.attached_count() != 1 || ring.size() != 2 || point.may_have_radius_edges_or_terms())
        return false;
    const half_edge* first = ring.first();
    return first && first->far_node().is_line();
}

// The cases in which an unchanged value still leaves the constraint free to be added.
bool unmoved_but_free(d_type type, g_node& a, g_node& b, const d_node* trial) {
    const bool undirected = !trial || !distance_direction(const_cast<d_node&>(*trial));
    if (!undirected) return false;
    if (is_direction_type(type) && a.is_line() && b.is_line())
        return line_pivots_on_one_point(a) && line_pivots_on_one_point(b);
    if (type == d_type::distance && a.is_point() && b.is_point())
        return point_slides_on_a_line(a) || point_slides_on_a_line(b);
    return false;
}

// The temporary constraint of a check between two geometries: made on the engine's own list and detached
// at once, so that the solved partition never sees it. The holder goes back to its owner.
class detached_trial {
public:
    detached_trial(partition& p, const check_request& request, g_node& a, g_node& b) : lent_(request.holder) {
        value_source source;
        if (request.item) {
            source.host_item = request.item;
        } else if (request.holder) {
            source.holder.reset(request.holder);
        } else {
            source.holder = request.direction
                                ? std::make_unique<value_holder>(
                                      0.0, directed_distance_record{.type = directed_type::fixed_direction,
                                                                    .direction = *request.direction})
                                : std::make_unique<value_holder>(request.type);
        }
        constraint_ = request.type == d_type::normal
                          ? new normal_d_node(a, b, p.internal_constraint_list, std::move(source))
                          : new d_node(request.type, a, b, p.internal_constraint_list, std::move(source));
        constraint_->detach_halves();
        constraint_->activate();
        constraint_->refresh(true);
        // A coincidence of two ends of one kind measures only whether they are one already; the check needs
        // how far apart they are.
        constraint_->bundle = false;
    }
    ~detached_trial() {
        if (lent_) static_cast<void>(constraint_->data()->take_holder().release());
        constraint_->unlink();
    }
    detached_trial(const detached_trial&) = delete;
    detached_trial& operator=(const detached_trial&) = delete;

    d_node& constraint() const { return *constraint_; }

private:
    d_node* constraint_ = nullptr;
    value_holder* lent_;
};

// A curve that other nodes drive takes the shape that they give it in the current mode: a spline from its
// control points, any other curve by its own regeneration.
void regenerate_in_mode(g_node& curve) {
    spline_g_node* spline = node_cast<spline_g_node>(curve);
    if (spline && !spline->is_interp_dependent()) return spline_write_control_points(*spline, true);
    curve.regenerate(false, false);
}

class trial_check {
public:
    trial_check(partition& p, const check_request& request) : p_(p), request_(request) {}
    RKN_check_result run();

private:
    measurement measure() const;
    // Every measurement happens in a mode, and the check ends in the solved one.
    void set_mode(position_mode mode) const { set_position_mode(mode); }
    // The curves among the nodes that other nodes drive, brought to the current mode.
    void refresh_driven_curves() const {
        for (g_node* node : request_.nodes) check_refresh_dependent_curve(*node);
    }

    partition& p_;
    const check_request& request_;
    std::unique_ptr<detached_trial> trial_;
};

measurement trial_check::measure() const {
    const auto& g = request_.nodes;
    switch (request_.type) {
    case d_type::symmetric:
        return {distance_between(*g[0], *g[1]), distance_between(*g[0], *g[2]),
                distance_between(*g[1], *g[2])};
    case d_type::midpoint: return {distance_between(*g[0], *g[2]), distance_between(*g[1], *g[2]), {}};
    case d_type::equal_distance: return {distance_between(*g[0], *g[1]), distance_between(*g[2], *g[3]), {}};
    default: break;
    }
    if (g.size() == 1) return {radius_dimension_value(request_.type, g[0]->geometry()), {}, {}};
    return {trial_->constraint().measured_value(), {}, {}};
}

RKN_check_result trial_check::run() {
    const auto& g = request_.nodes;
    // What the analysis left without a status, the solutions do not place.
    const auto solvable = [&] {
        return g.size() < 2 || (is_solvable_node_kind(*g[0]) && is_solvable_node_kind(*g[1]));
    };
    if (!solvable()) return RKN_CHECK_NOT_EVALUATED;
    const bool by_relation_values = request_.type == d_type::symmetric || request_.type == d_type::midpoint ||
                                    request_.type == d_type::equal_distance;
    if (g.size() >= 2 && !by_relation_values)
        trial_ = std::make_unique<detached_trial>(p_, request_, *g[0], *g[1]);
    const bool constraining = p_.kind == evaluation_kind::autoconstrain;
    const position_mode solved = constraining ? position_mode::solved : position_mode::original;

    set_mode(solved);
    const measurement before = measure();
    if (!before.m) return set_mode(position_mode::original), RKN_CHECK_UNKNOWN;

    if (std::exchange(p_.statuses_stale, false)) {
        set_mode(position_mode::incremental_trial);
        check_resolve_partition(p_);
        if (!solvable()) return set_mode(position_mode::original), RKN_CHECK_NOT_EVALUATED;
    }
    // A radius of geometry that the analysis left below well defined is not free to be given.
    if (g.size() == 1 && g[0]->status() < node_status::well_defined)
        return set_mode(position_mode::original), RKN_CHECK_NOT_POSSIBLE;
    set_mode(constraining ? position_mode::trial : position_mode::trial_from_solved);
    refresh_driven_curves();
    const measurement jigged = measure();
    set_mode(position_mode::original);
    refresh_driven_curves();
    if (!jigged.m) return RKN_CHECK_UNKNOWN;
    // The solves of automatic constraining keep a second jigged solution, unless the host asks for the older
    // way.
    std::optional<measurement> second;
    if (constraining && !current_options().autocon_v49) {
        set_mode(position_mode::second_trial);
        refresh_driven_curves();
        second = measure();
        set_mode(position_mode::original);
        refresh_driven_curves();
        if (!second->m) return RKN_CHECK_UNKNOWN;
    }

    const tolerances tol = tolerances_for(p_, g);
    const bool free = changed(request_.type, before, jigged, tol) ||
                      (second && changed(request_.type, before, *second, tol));
    if (free) return RKN_CHECK_POSSIBLE;
    if (g.size() == 2 &&
        unmoved_but_free(request_.type, *g[0], *g[1], trial_ ? &trial_->constraint() : nullptr))
        return RKN_CHECK_POSSIBLE;
    return RKN_CHECK_NOT_POSSIBLE;
}

} // namespace

void check_refresh_dependent_curve(g_node& node) {
    g_node& root = node.offset_root_node();
    if (is_dependent_curve(root)) return regenerate_in_mode(root);
    for (g_node* below : node.sub_nodes()) {
        g_node& below_root = below->offset_root_node();
        if (is_dependent_curve(below_root)) return regenerate_in_mode(below_root);
    }
}

void check_resolve_partition(partition& p) {
    partition_begin_solve_pass(p, 1);
    refresh_curve_dimension_records(p);
    jig_partition(p);
    partition_solve_stepped(p, {.report_failures = false});
    // The jigged solve leaves the splines that follow other nodes in its own shape.
    const position_mode_scope as_drawn(position_mode::original);
    refresh_spline_data(p);
    refresh_dependent_splines(p);
}

RKN_check_result check_single_geometry(partition& p, const check_request& request) {
    g_node& g = *request.nodes[0];
    if (p.stage != solve_stage::published && p.kind != evaluation_kind::autodimension &&
        p.kind != evaluation_kind::autoconstrain)
        return RKN_CHECK_NOT_EVALUATED;
    if (g.status() < node_status::well_defined) return RKN_CHECK_NOT_EVALUATED;
    if (g.is(node_status::well_defined) || g.is_fixed_geometry()) return RKN_CHECK_NOT_POSSIBLE;
    if (!d_type_applies(request.type, g.geometry(), nullptr)) return RKN_CHECK_UNKNOWN;
    return check_by_trial(p, request);
}

RKN_check_result check_by_trial(partition& p, const check_request& request) {
    return trial_check(p, request).run();
}

namespace {

bool constraining(const partition& p) { return p.kind == evaluation_kind::autoconstrain; }

internal_geometry& shape(const check_request& request, int i) { return request.nodes[i]->geometry(); }

} // namespace

RKN_check_result check_pair(partition& p, check_request request) {
    if (const std::optional<RKN_check_result> verdict = quick_verdict(request, constraining(p)))
        return *verdict;
    if (!d_type_applies(request.type, shape(request, 0), &shape(request, 1))) return RKN_CHECK_UNKNOWN;
    return check_by_trial(p, request);
}

RKN_check_result check_symmetric_or_midpoint(partition& p, check_request request) {
    const auto& g = request.nodes;
    if (g[2] == g[0] || g[2] == g[1] ||
        (request.type != d_type::symmetric && request.type != d_type::midpoint))
        return RKN_CHECK_NOT_POSSIBLE;
    if (const std::optional<RKN_check_result> verdict = quick_verdict(request, constraining(p)))
        return *verdict;
    if (!symmetric_pair_allowed(request.type, shape(request, 0), shape(request, 1), shape(request, 2)))
        return RKN_CHECK_UNKNOWN;
    return check_by_trial(p, request);
}

RKN_check_result check_equal_distance_pairs(partition& p, check_request request) {
    const auto& g = request.nodes;
    if (g[0] == g[1] || g[2] == g[3] || request.type != d_type::equal_distance) return RKN_CHECK_NOT_POSSIBLE;
    if (const std::optional<RKN_check_result> verdict = quick_verdict(request, constraining(p)))
        return *verdict;
    if (!equal_distance_pairs_valid(request.type, shape(request, 0), shape(request, 1), shape(request, 2),
                                    shape(request, 3)))
        return RKN_CHECK_UNKNOWN;
    return check_by_trial(p, request);
}

} // namespace rkn
