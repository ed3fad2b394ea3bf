#include "automation/constraining/autoconstrain.h"

#include "automation/constraining/constraint_trials.h"
#include "automation/dimensioning/autodimension.h"
#include "foundation/heap_sort.h"
#include "graph/class_ids.h"
#include "graph/g_node.h"
#include "host/context.h"
#include "partition/evaluate.h"
#include "partition/partition.h"
#include "partition/partitioned_model.h"

#include <algorithm>
#include <set>

namespace rkn {
namespace {

struct constraint_class {
    int bit;
    d_type type;
};

// Tried in this order.
constexpr constraint_class classes[] = {
    {1, d_type::identical},        {2, d_type::symmetric},      {4, d_type::coincident},
    {8, d_type::concentric},       {16, d_type::parallel},      {32, d_type::perpendicular},
    {64, d_type::tangent},         {128, d_type::equal_radius}, {256, d_type::normal},
    {512, d_type::equal_distance},
};
constexpr int all_classes = 1023;

// The number of different amounts that the jigs of a model take.
constexpr int usual_jig_count = 10;

bool has_centre(const g_node& g) {
    using gk = geometry_kind;
    return g.is_point() || g.is(gk::circle) || g.is(gk::ellipse) || g.is(gk::circle_variant) ||
           g.is(gk::circular_pattern);
}
bool is_oriented(const g_node& g) {
    using gk = geometry_kind;
    return g.is_line() || g.is(gk::ellipse) || g.is(gk::parametric) || g.is(gk::spline) ||
           g.is(gk::linear_pattern);
}

// The geometry of a list, sets replaced by their members.
void flatten(g_node& g, std::vector<g_node*>& out) {
    if (const node_list* members = g.member_list()) {
        for (g_node* member : members->snapshot()) flatten(*member, out);
        return;
    }
    if (!g.is_variable() && !g.not_application_owned() && !g.is_set() &&
        std::find(out.begin(), out.end(), &g) == out.end())
        out.push_back(&g);
}

// The classes that the first geometries can take part in.
int classes_for_first(std::span<g_node* const> first, int asked) {
    int open = 1 | 2 | 4 | 512;
    for (g_node* g : first) {
        if (!g) continue;
        if (has_centre(*g)) open |= 8;
        if (is_oriented(*g)) open |= 16 | 32;
        if (g->is_line() || g->is_circle() || g->offset_root_node().geometry().shape() == shape_class::curve)
            open |= 64 | 256;
        if (g->is_circle()) open |= 128;
        if (open == all_classes) break;
    }
    return asked & open;
}

// Under the least-constraints option one geometry stands for each class that the ids already record, and
// only the first of each identity cluster takes part.
// A point that already shares its location with a circle or other centred geometry comes last, so that the
// centred geometry stands for the location.
std::vector<g_node*> centred_geometry_first(const std::vector<g_node*>& geometry) {
    std::set<int> centres;
    for (const g_node* g : geometry)
        if (!g->is_point() && g->location_id() != 0) centres.insert(g->location_id());
    std::vector<g_node*> ordered, last;
    for (g_node* g : geometry)
        (g->is_point() && centres.contains(g->location_id()) ? last : ordered).push_back(g);
    ordered.insert(ordered.end(), last.begin(), last.end());
    return ordered;
}

// The first geometries leave out splines as well from an identical pass.
std::vector<g_node*> representatives(d_type type, const std::vector<g_node*>& given,
                                     std::map<int, std::vector<g_node*>>& cluster_members,
                                     bool first = false) {
    const std::vector<g_node*> geometry = type == d_type::concentric ? centred_geometry_first(given) : given;
    std::vector<g_node*> kept;
    std::set<int> clusters, classes_seen;
    const bool by_class = type == d_type::concentric || type == d_type::parallel ||
                          type == d_type::perpendicular || type == d_type::equal_radius;
    const d_type id_type = type == d_type::perpendicular ? d_type::parallel : type;
    for (g_node* g : geometry) {
        const int cluster = g->cluster_id();
        if (cluster > 0) cluster_members[cluster].push_back(g);
        if (cluster > 0 && !clusters.insert(cluster).second) continue;
        if (by_class) {
            const int id = class_id_for_d_type(*g, id_type);
            if (id != 0 && !classes_seen.insert(id).second) continue;
        }
        if ((type == d_type::tangent && g->is_point()) ||
            (type == d_type::identical &&
             (g->is(geometry_kind::parametric) || (first && g->is(geometry_kind::spline)))))
            continue;
        kept.push_back(g);
    }
    return kept;
}

std::vector<g_node*> pass_geometry(partition& p, const autoconstrain_request& request) {
    std::vector<g_node*> geometry;
    if (!request.working().empty()) {
        for (g_node* g : request.working())
            if (g) flatten(*g, geometry);
    } else {
        for (node_list* list : {&p.resolved_list, &p.unknown_list, &p.unresolved_list})
            for (g_node& g : *list) flatten(g, geometry);
        heap_sort(geometry,
                  [](const g_node* a, const g_node* b) { return a->get_number() < b->get_number(); });
    }
    // The preferred geometry leads, in the order given, and the first geometries lead that.
    std::vector<g_node*> leading;
    for (auto* list : {&request.lists[0], &request.lists[2]})
        for (g_node* g : *list)
            if (g && std::find(geometry.begin(), geometry.end(), g) != geometry.end() &&
                std::find(leading.begin(), leading.end(), g) == leading.end())
                leading.push_back(g);
    std::erase_if(geometry,
                  [&](g_node* g) { return std::find(leading.begin(), leading.end(), g) != leading.end(); });
    geometry.insert(geometry.begin(), leading.begin(), leading.end());
    return geometry;
}

// One pass for one class of constraint; false when a solve failed, and the pass cleaned up after itself.
// The solve refits a spline's curve to the control points that it moves, while the search reads the geometry
// as the host has it: the host's curves stand in for the spline's meanwhile.
bool run_pass(partition& p, const autoconstrain_request& request, d_type type, int pass_index,
              spline_curves_before_automation& host_curves) {
    autocon_pass pass{.p = p,
                      .request = request,
                      .type = type,
                      .geometry = {},
                      .first_geometry = {},
                      .candidates = {},
                      .cluster_members = {}};
    p.kind = evaluation_kind::autoconstrain;
    p.automatic_candidate = nullptr;
    // The older way tells its two passes apart by their jigs.
    if (current_options().autocon_v49) p.core.jig_counter.reset(pass_index + usual_jig_count);
    if (!autocon_solve(p)) return false;
    const int unsolved_at_start = unsolved_constraint_count(p);
    if (type != d_type::equal_distance) {
        std::vector<g_node*> geometry = pass_geometry(p, request);
        for (g_node* g : request.first())
            if (g) flatten(*g, pass.first_geometry);
        const bool least = !current_options().autocon_max_constraints;
        std::map<int, std::vector<g_node*>> unused;
        pass.geometry = least ? representatives(type, geometry, pass.cluster_members) : std::move(geometry);
        if (least && !pass.first_geometry.empty())
            pass.first_geometry = representatives(type, pass.first_geometry, unused, true);
    }
    set_position_mode(position_mode::original);
    host_curves.exchange(p);
    autocon_search(pass);
    host_curves.exchange(p);
    const bool applied = autocon_apply(pass, unsolved_at_start);
    if (applied && !pass.reports_each()) autocon_report_classes(pass);
    p.clear_status_data();
    while (d_node* left = p.autodim_constraint_list.first()) left->unlink();
    p.invalidate();
    set_position_mode(position_mode::original);
    return applied;
}

} // namespace

RKN_autocon_result autoconstrain_partition(partition& p, const autoconstrain_request& request,
                                           spline_curves_before_automation& host_curves) {
    if (abort_requested()) return RKN_AUTOCON_ABORTED;
    const int asked =
        request.first().empty() ? request.classes : classes_for_first(request.first(), request.classes);
    const bool twice = current_options().autocon_v49 && !current_options().autocon_max_constraints;
    for (const constraint_class& each : classes) {
        if (!(asked & each.bit)) continue;
        if (each.type == d_type::symmetric && request.axes().empty()) continue;
        if (each.type == d_type::equal_distance && request.pairs().empty()) continue;
        for (int pass = 0; pass < (twice ? 2 : 1); ++pass)
            if (!run_pass(p, request, each.type, pass, host_curves)) break;
        if (abort_requested()) break;
    }
    p.core.jig_counter.reset(usual_jig_count);
    p.kind = evaluation_kind::none;
    return abort_requested() ? RKN_AUTOCON_ABORTED : RKN_AUTOCON_SUCCEEDED;
}

} // namespace rkn
