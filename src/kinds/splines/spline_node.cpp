/*
 * Keeps the nodes of the control points and the interpolation conditions in step with the curve
 * through solving, status changes and erasure. The conditions live in one owning list, and two
 * lists of plain pointers give them in order and by type; both must be rebuilt whenever the owning
 * list or a type changes. Proxies read the conditions of their original. Many of the overrides do
 * the spline's share and leave the rest to `g_node`, and whether that call comes first or last
 * matters in several of them.
 */
#include "kinds/splines/spline_node.h"

#include <algorithm>
#include <utility>

#include "curves/measure/dependence.h"
#include "geometry/curved/spline_geometry.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_node.h"
#include "graph/walks/marking_walks.h"
#include "host/frustum_calls.h"
#include "kinds/splines/conditions/condition_graph.h"
#include "kinds/splines/spline_refresh.h"

namespace rkn {

spline_g_node::spline_g_node(node_list& list, std::unique_ptr<internal_geometry> geometry)
    : g_node(list, std::move(geometry)) {
    add_class(class_tag);
}

spline_g_node::spline_g_node(node_list& list, std::unique_ptr<internal_geometry> geometry,
                             const spline_g_node& source)
    : spline_g_node(list, std::move(geometry)) {
    given_mask = source.given_mask;
    rigidity = source.rigidity;
    dependence = source.dependence;
    solving_mode = source.solving_mode;
    parameterisation = source.parameterisation;
    control_point_nodes = source.control_point_nodes;
    // The freedoms are worked out afresh, not copied: a point that the source holds only because
    // its node is held geometry is entered here as fixed outright. For a source that its
    // conditions define, they all come out free.
    for (int i = 0; i < std::ssize(control_point_nodes); ++i)
        control_point_freedoms.push_back(source.control_point_is_fixed(i) ? RKN_BS_CP_FREEDOM_FIXED
                                                                          : RKN_BS_CP_FREEDOM_FREE);
}

// Destroys the conditions while the node is still a whole spline, and empties the two pointer
// lists with them.
spline_g_node::~spline_g_node() { set_conditions({}); }

spline_geometry& spline_g_node::curve() const { return *geometry().as_spline(); }

spline_g_node& spline_g_node::original_spline() const { return *node_cast<spline_g_node>(original_node()); }

// An order of 0 means that there is no curve yet, so its parameter range is not asked for.
bool spline_g_node::is_periodic() const { return curve().order() > 0 && !curve().parameter_range().bounded; }

// ---- Control points

int spline_g_node::control_point_count() const { return curve().control_point_count(); }

g_node* spline_g_node::control_point_node(int index) const {
    return index >= 0 && index < std::ssize(control_point_nodes) ? control_point_nodes[index] : nullptr;
}

// The index must be in range: `control_point_node` answers null outside it, but the freedoms are
// read unchecked.
bool spline_g_node::control_point_is_fixed(int index) const {
    if (is_interp_dependent()) return false;
    const g_node* node = control_point_node(index);
    return control_point_freedoms[index] == RKN_BS_CP_FREEDOM_FIXED ||
           (node && node->original_node().is_held_geometry());
}

bool spline_g_node::has_under_defined_control_point() const {
    return std::ranges::any_of(
        control_point_nodes, [](const g_node* node) { return node && node->is(node_status::under_defined); });
}

// The lowest index wins. With nodes {A, B} in one cluster, asking for B gives 1, but 0 with
// `by_cluster`, since A matches first.
std::optional<int> spline_g_node::control_point_index(const g_node& point, bool by_cluster) const {
    if (!point.is_point()) return std::nullopt;
    for (int i = 0; i < std::ssize(control_point_nodes); ++i) {
        const g_node* node = control_point_nodes[i];
        if (node == &point || (node && by_cluster && same_cluster(*node, point))) return i;
    }
    return std::nullopt;
}

// Changes the entries alone; the spline's edges to the old node stay as they are.
void spline_g_node::replace_control_point(const g_node& old_node, g_node& new_node) {
    std::ranges::replace(control_point_nodes, &old_node, &new_node);
}

void spline_g_node::control_point_to_copy(const g_node& node) {
    if (g_node* proxy = node.sub_node_at(0)) replace_control_point(node, *proxy);
}

void spline_g_node::set_control_point_node(int index, g_node& node) {
    // Only this entry changes. Where the old node is a control point at other indices too, those
    // keep it until `replace_control_point` is called. An old entry of null matches no edge below.
    const g_node* old_node = std::exchange(control_point_nodes[index], &node);
    for (half_edge& edge : all_edges())
        if (edge.constraint().is(d_type::dependence) && &edge.constraint().first() == this &&
            &edge.far_node() == old_node)
            edge.partner().move_to(node);
}

void spline_g_node::use_original_control_points() {
    // An entry whose original is internal becomes null, which leaves a plain position.
    for (g_node*& node : control_point_nodes)
        if (node) node = node->original_node().is_internal() ? nullptr : &node->original_node();
}

// ---- Conditions

interpolation_condition* spline_g_node::condition_at(int index, bool by_type) const {
    if (index < 0 || index >= condition_count()) return nullptr;
    return (by_type ? conditions_by_type() : conditions())[index];
}

std::optional<int> spline_g_node::condition_index(const g_node& point) const {
    for (const interpolation_condition* condition : conditions())
        if (condition->point == &point) return condition->index;
    return std::nullopt;
}

bool spline_g_node::is_active(const interpolation_condition& condition) const {
    return is_interp_dependent() || condition.holds_always();
}

double spline_g_node::period_end_parameter() const {
    return is_periodic() ? original_spline().period_end_ : 0.0;
}

void spline_g_node::set_conditions(std::vector<std::unique_ptr<interpolation_condition>> conditions) {
    owned_ = std::move(conditions);
    index_conditions();
}

void spline_g_node::insert_condition(int position, std::unique_ptr<interpolation_condition> condition) {
    // The position runs from 0 to the number of conditions, where the last appends. The index
    // stored in each condition is left alone.
    owned_.insert(owned_.begin() + position, std::move(condition));
    index_conditions();
}

void spline_g_node::index_conditions() {
    in_order_.clear();
    for (const auto& condition : owned_) in_order_.push_back(condition.get());
    by_type_ = in_order_;
    // Stable, so conditions of equal type keep their order: types ranking 2, 0, 2, 1 give the
    // conditions at 1, 3, 0, 2.
    std::ranges::stable_sort(by_type_, {}, &interpolation_condition::type);
}

// ---- Life cycle

std::vector<g_node*> spline_g_node::model_points() const {
    std::vector<g_node*> points = control_point_nodes;
    for (const auto& condition : owned_) points.push_back(condition->point);
    // Nulls must go before the originals are looked up, and internal points after it, since it is
    // the original that counts. A point used twice is listed twice.
    std::erase(points, nullptr);
    for (g_node*& point : points) point = &point->original_node();
    std::erase_if(points, [](const g_node* point) { return point->is_internal(); });
    return points;
}

void spline_g_node::attach_points() {
    for (g_node* point : model_points()) {
        attach_node(*point);
        point->attach_node(*this);
    }
}

// Works from the present lists, so it must run before a control point or condition changes;
// otherwise it would release other points than `attach_points` attached.
void spline_g_node::release_points() {
    for (g_node* point : model_points()) {
        release_node(*point);
        point->release_node(*this);
    }
}

void spline_g_node::release_attachment(g_node& erased) {
    g_node::release_attachment(erased);
    // The tests ask whether an index was found, so a find at index 0 counts too.
    if (control_point_index(erased) || condition_index(erased)) unlink();
}

void spline_g_node::replace_reference(g_node& old_node, g_node& new_node) {
    replace_control_point(old_node, new_node);
    for (const auto& condition : owned_)
        if (condition->point == &old_node) condition->point = &new_node;
}

void spline_g_node::reset_internal_geometry() {
    std::erase_if(owned_, [](const auto& condition) { return condition->added_by_engine; });
    // Must follow the erasure at once, as the pointer lists still name the conditions just
    // destroyed.
    index_conditions();
    for (const auto& condition : owned_) condition->links = {};
    g_node::reset_internal_geometry();
}

void spline_g_node::reset_solving_state() {
    spline_request_host_update(*this);
    for (const auto& condition : owned_) condition->save_d_status();
    g_node::reset_solving_state();
    // A proxy shares its original's curve, so it must not refresh the states saved there.
    if (stands_in()) return;
    curve().refresh_state(spline_slot::saved_a);
    curve().refresh_state(spline_slot::saved_b);
}

void spline_g_node::follow_host() {
    spline_request_host_update(*this);
    for (const auto& condition : owned_) spline_condition_move_point(*condition);
}

void spline_g_node::reset_public_status() {
    follow_host();
    // Cleared after `follow_host`, so that a change the host makes during that call is not carried
    // past the reset.
    host_changed_parameters = false;
    g_node::reset_public_status();
}

void spline_g_node::begin_status(bool keep_first) {
    follow_host();
    g_node::begin_status(keep_first);
}

// ---- Statuses

void spline_g_node::copy_status() {
    for (const auto& condition : owned_) condition->keep_d_status();
    g_node::copy_status();
}

// The conditions' statuses are swapped along with the node's, so that both always describe the
// same moment.
void spline_g_node::swap_first_status() {
    for (const auto& condition : owned_) condition->swap_first_d_status();
    g_node::swap_first_status();
}

void spline_g_node::swap_second_status() {
    for (const auto& condition : owned_) condition->swap_second_d_status();
    g_node::swap_second_status();
}

void spline_g_node::notify_status_change(bool against_previous) {
    if (is_internal()) return;
    g_node::notify_status_change(against_previous);
    bool changed = false;
    // `|=` calls every condition even once a change is found; `||` would leave the later changes
    // untaken. The host then gets one call for the whole spline.
    for (const auto& condition : owned_) changed |= condition->take_d_status_change(against_previous);
    if (changed) frustum_spline_status(geometry().application_pointer());
}

// ---- Position

// With `with_bundles`, a control point's twins drive the curve as it does.
void spline_g_node::mark_drivers(traversal_mark& mark, bool with_bundles) {
    for (g_node* node : control_point_nodes)
        if (node && with_bundles)
            mark_component(*node, mark);
        else if (node)
            mark.set(*node);
    g_node::mark_drivers(mark, with_bundles);
}

// Needs the same `with_bundles` as the marking, or the twins of the control points would stay
// marked.
void spline_g_node::unmark_drivers(traversal_mark& mark, bool with_bundles) {
    g_node::unmark_drivers(mark, with_bundles);
    for (g_node* node : control_point_nodes)
        if (node && with_bundles)
            unmark_component(*node, mark);
        else if (node)
            mark.clear(*node);
}

// A dependent curve has no transform to invert: it goes back to the control points that it had.
void spline_g_node::invert_mode_transform() {
    g_node::invert_mode_transform();
    if (is_dependent_curve(*this)) curve().exchange_state(spline_slot::saved_b);
}

void spline_g_node::swap_inverted_transforms() {
    g_node::swap_inverted_transforms();
    // Uses the other saved state than `invert_mode_transform`; `reset_solving_state` refreshes
    // both.
    if (is_dependent_curve(*this)) curve().exchange_state(spline_slot::saved_a);
}

// Neither argument matters here, as the curve is refitted in the same way whatever they are.
bool spline_g_node::regenerate(bool, bool) { return spline_refit_after_solve(*this); }

} // namespace rkn
