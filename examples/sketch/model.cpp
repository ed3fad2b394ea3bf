/*
 * Keeps the items of a sketch and makes a solver node for each. Every add function stores the item
 * first and then gives its address to the solver, which reads it through the callbacks; a refused
 * item stays in the model with an empty handle. Constraints take their ends through connect, and
 * help points may arrive before or after the constraint they belong to. Erasing goes through
 * forget, which marks an item but does not remove it, so pointers to items stay good as long as
 * the model lives.
 */
#include "model.h"

#include "callbacks.h"

#include <algorithm>
#include <utility>

namespace sketch {
namespace {

constexpr double linear_resolution = 1e-8;
constexpr double model_size = 1000;

// Empty when one of them has no node.
std::vector<g_node*> nodes_of(const std::vector<item*>& geometry) {
    std::vector<g_node*> nodes;
    for (item* one : geometry) nodes.push_back(one->as<g_node>());
    // All or nothing: if one of three ends was refused, passing on the other two would make a
    // different constraint.
    if (std::count(nodes.begin(), nodes.end(), nullptr) > 0) nodes.clear();
    return nodes;
}

std::vector<double> clamped_uniform_knots(int degree, int control_points) {
    std::vector<double> knots;
    const double spans = control_points - degree;
    // Gives control_points + degree + 1 knots, with each end repeated degree + 1 times. Degree 3
    // with 5 control points has 2 spans and gives 0 0 0 0 0.5 1 1 1 1. The number of control
    // points must be greater than the degree, or the division is by zero or less.
    for (int i = 0; i <= control_points + degree; ++i)
        knots.push_back(std::clamp((i - degree) / spans, 0.0, 1.0));
    return knots;
}

} // namespace

model::model() : solver_(nullptr, linear_resolution, model_size, this, ZEL_BUILT_IN_SOLVER) {
    RKN_frustum_functions table = callbacks();
    solver_.register_frustum_functions(&table);
}

// Also finds erased items, so a caller that needs a living one has to look at `erased`.
item* model::find(const std::string& name) const {
    const auto found = by_name_.find(name);
    return found == by_name_.end() ? nullptr : found->second;
}

item& model::keep(item made, role its_role) {
    made.owner = this;
    made.role = its_role;
    // A deque does not move its elements when it grows at the end, so the address given to the
    // solver and to the name map stays valid. A second item with the same name takes over the
    // name, while the first stays in the list.
    item& kept = items_.emplace_back(std::move(made));
    by_name_[kept.name] = &kept;
    return kept;
}

item& model::add_shape(item shape) {
    item& kept = keep(std::move(shape), role::shape);
    kept.node = unless_refused(solver_.add_g(&kept));
    return kept;
}

item& model::add_spline(std::string name, int degree, const std::vector<item*>& control_points) {
    item& kept = keep({.name = std::move(name), .g_type = RKN_SPLINE}, role::group);
    std::vector<g_node*> nodes = nodes_of(control_points);
    const int count = static_cast<int>(nodes.size());
    // Also covers a control point without a node, because the list is then empty and the count 0.
    // The item is returned with no node, as a refused one.
    if (degree < 1 || degree >= count) return kept;
    std::vector<double> knots = clamped_uniform_knots(degree, count);

    RKN_bs_data data{};
    // Each bit stands for a field filled in below, so the two lists have to change together. The
    // data points into `knots` and `nodes`, which must live until the call is over.
    data.mask = RKN_BS_RIGIDITY | RKN_BS_PERIODICITY | RKN_BS_RATIONALITY | RKN_BS_DEGREE |
                RKN_BS_KNOT_VECTOR | RKN_BS_CP_N | RKN_BS_CP_G_NODES;
    data.rigidity = RKN_BS_RIGIDITY_FLEXIBLE;
    data.periodicity = RKN_BS_PERIODICITY_NON_PER;
    data.rationality = RKN_BS_RATIONALITY_NON_RAT;
    data.degree = degree;
    data.knot_vector = knots.data();
    data.cp_n = count;
    data.cp_g_nodes = nodes.data();
    kept.node = unless_refused(solver_.add_spline_g(&kept, &data, nullptr));
    return kept;
}

item& model::add_set(std::string name, RKN_g_type type, const std::vector<item*>& members) {
    item& kept = keep({.name = std::move(name), .g_type = type}, role::group);
    const std::vector<g_node*> nodes = nodes_of(members);
    // The sizes differ only when some member has no node. An empty list of members passes and
    // makes an empty set.
    if (nodes.size() != members.size()) return kept;
    kept.node = unless_refused(solver_.add_g(&kept));
    for (item* member : members)
        if (solver_.move_to_set(member->as<g_node>(), kept.as<g_node>()) &&
            !std::ranges::count(kept.members, member))
            kept.members.push_back(member);
    return kept;
}

item& model::add_pattern(std::string name, item& reference) {
    item& kept = keep({.name = std::move(name)}, role::group);
    kept.node = unless_refused(solver_.add_pattern(&kept, reference.as<g_node>()));
    return kept;
}

item& model::add_constraint(item constraint, const std::vector<item*>& ends) {
    // Help points that came before the constraint wait under its name. They are moved in before
    // the constraint is connected and used up, so a later one of that name does not get them.
    if (const auto early = early_help_points_.find(constraint.name); early != early_help_points_.end()) {
        constraint.help_points = std::move(early->second);
        early_help_points_.erase(early);
    }
    return connect(keep(std::move(constraint), role::constraint), ends);
}

void model::add_help_point(const std::string& constraint, const item& geometry, xy point) {
    item* made = find(constraint);
    auto& points =
        made && made->role == role::constraint ? made->help_points : early_help_points_[constraint];
    // One help point for each geometry: a new one replaces the old.
    std::erase_if(points, [&](const auto& help) { return help.first == &geometry; });
    points.emplace_back(&geometry, point);
    if (!made || made->role != role::constraint || made->erased || !made->other_names.empty()) return;
    erase(*made);
    // erase has marked the item as gone, so the mark is taken back before it is connected again.
    // The item keeps its address, name and values; only the node is new, and it is empty if the
    // library refuses this time.
    made->erased = false;
    connect(*made, std::vector<item*>(made->ends));
}

item& model::connect(item& kept, const std::vector<item*>& ends) {
    kept.ends = ends;
    // The number of ends picks the call: one makes a radius, two to four a dimension. With any
    // other number, or an end without a node, no call is made and the handle stays empty.
    const std::vector<g_node*> g = nodes_of(ends);
    if (g.size() == 1) kept.node = unless_refused(solver_.add_r(&kept, g[0]));
    if (g.size() == 2) kept.node = unless_refused(solver_.add_d(&kept, g[0], g[1]));
    if (g.size() == 3) kept.node = unless_refused(solver_.add_d(&kept, g[0], g[1], g[2]));
    if (g.size() == 4) kept.node = unless_refused(solver_.add_d(&kept, g[0], g[1], g[2], g[3]));
    return kept;
}

item& model::add_variable(std::string name, double start) {
    item& kept = keep({.name = std::move(name), .value = start}, role::variable);
    kept.node = unless_refused(solver_.add_v(&kept));
    return kept;
}

item& model::add_variable(std::string name, item& dimension) {
    item& kept = keep({.name = std::move(name), .value = dimension.value}, role::variable);
    r_node* radius = dimension.as<r_node>();
    kept.node =
        unless_refused(radius ? solver_.add_v(&kept, radius) : solver_.add_v(&kept, dimension.as<d_node>()));
    if (v_node* variable = kept.as<v_node>()) {
        // Searches from the oldest item, so later names gather on the first. If v1, v2 and v3 all
        // ask for the variable of one dimension, v1 lists v2 and v3, and erasing v1 forgets all
        // three.
        const auto first = std::find_if(items_.begin(), items_.end(), [&](const item& other) {
            return &other != &kept && !other.erased && other.as<v_node>() == variable;
        });
        if (first != items_.end()) first->other_names.push_back(&kept);
    }
    return kept;
}

item& model::add_equation(std::string name, double constant, const std::vector<term>& terms) {
    item& kept = keep({.name = std::move(name), .value = constant}, role::equation);
    // Adding a variable to an equation a second time would take it out, so its coefficients are added up
    // first.
    std::vector<term> merged;
    for (const term& t : terms) {
        if (!t.variable->as<v_node>()) return kept;
        // Compares nodes, not items, since two names can share a node. If a and b name the same
        // variable, 2a + 3b becomes one term with coefficient 5.
        const auto same = std::find_if(merged.begin(), merged.end(),
                                       [&](const term& m) { return m.variable->node == t.variable->node; });
        if (same == merged.end())
            merged.push_back(t);
        else
            same->coefficient += t.coefficient;
    }
    kept.node = unless_refused(solver_.add_e(&kept, constant));
    for (const term& t : merged)
        solver_.add_v_to_e(t.coefficient, kept.as<e_node>(), t.variable->as<v_node>());
    return kept;
}

void model::erase(item& erased) {
    // The lambda takes the node by value, because the library may call forget on this same item
    // during the erase and so empty the handle. An item without a node skips the solver.
    std::visit(
        [&](auto node) {
            if constexpr (std::is_pointer_v<decltype(node)>) solver_.erase(node);
        },
        erased.node);
    forget(erased);
}

void model::forget(item& gone) {
    gone.node = {};
    gone.erased = true;
    // The list is emptied before the loop, so forgetting an item a second time, as erase does
    // after the callback, changes nothing more.
    for (item* name : std::exchange(gone.other_names, {})) forget(*name);
}

} // namespace sketch
