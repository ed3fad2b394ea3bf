/*
 * Builds a hidden copy of the nodes that drive a dependent curve or make up a profile, then
 * replays that copy whenever the sources have moved. Building gathers the driving nodes, lets
 * proxy_builder copy them into the partition shared by the models of a core, and stores the order
 * that place_proxy_nodes finds. A refresh relies on that stored order: it copies positions from
 * the sources first and snaps afterwards. Ending the refresh rebuilds dependent curves, while
 * write_back carries the result over to the sources. Proxy and source find each other through
 * group_original and proxy_of_.
 */
#include "resolution/proxy/proxy_model.h"

#include "curves/measure/dependence.h"
#include "curves/pairs/match.h"
#include "foundation/scoped_value.h"
#include "geometry/curved/spline_geometry.h"
#include "graph/constraints/d_node.h"
#include "kinds/splines/spline_node.h"
#include "partition/partition.h"
#include "partition/partitioned_model.h"
#include "partition/undo.h"
#include "resolution/apply_solution.h"
#include "resolution/proxy/proxy_builder.h"

#include <algorithm>

namespace rkn {
namespace {

// The core has just a weak pointer, so a second model finds the workspace of the first, and a
// fresh one is made once the last model has let go of it.
std::shared_ptr<proxy_workspace> acquire_workspace(partitioned_model& core) {
    std::shared_ptr<proxy_workspace> shared = core.workspace.lock();
    if (!shared) core.workspace = shared = std::make_shared<proxy_workspace>(core);
    return shared;
}

// Makes the workspace current, in the position mode and with the tolerance of the partition that was.
class workspace_scope {
public:
    // The caller's settings are fetched as an argument, before in_workspace_ makes another
    // partition current. Fetched later, they would be the workspace's own.
    explicit workspace_scope(partition& workspace) : workspace_scope(workspace, current_settings()) {}

private:
    workspace_scope(partition& workspace, const partition_settings& caller)
        : in_workspace_(workspace), mode_(caller.mode) {
        workspace.settings().length_tolerance = caller.length_tolerance;
    }

    // Declared before mode_, so the workspace is entered before the mode is set, and left after
    // the mode scope has ended.
    partition_scope in_workspace_;
    position_mode_scope mode_;
};

// The nodes that drive some curves or make up a profile, with what drives those and what they are offsets of.
class dependence_closure {
public:
    // A dependence has the dependent curve first and its driver second. The test on first()
    // therefore skips dependences in which this node is itself the driver.
    void add_drivers_of(g_node& node) {
        for (half_edge& edge : node.all_edges()) {
            const d_node& constraint = edge.constraint();
            const bool drives = node.is(geometry_kind::profile)
                                    ? constraint.is(d_type::profile_tie)
                                    : constraint.is_dependence() && &constraint.first() == &node;
            if (!drives) continue;
            add(edge.far_node());
            add(edge.far_node().offset_root_node());
        }
    }

    // The mark is set before the drivers are followed, so a node reached twice is listed once and
    // a loop of dependences ends. Parameter-like nodes are left out.
    void add(g_node& node) {
        if (node.is_parameter_like() || !seen_.set(node)) return;
        nodes.push_back(&node);
        if (node.is_parametric_or_spline()) add_drivers_of(node);
    }

    std::vector<g_node*> nodes;

private:
    node_set seen_;
};

void move_onto(internal_geometry& g, const internal_geometry& target) {
    transform motion;
    transform_by_kind(g, target, motion);
    g.compose_mode_transform(motion);
}

// The cache is cleared first, so that the limits belong to the drivers as they are now. With
// limits 0 and 6, a place at 6.5 becomes 6 on a bounded curve and 0.5 on a periodic one.
void bring_places_into_range(g_node& curve) {
    internal_geometry& g = curve.geometry();
    g.cache_clear();
    const curve_range range = g.parameter_limits();
    for (half_edge& edge : curve.all_edges())
        if (position_record* place =
                edge.both_detached() ? nullptr : edge.constraint().data()->help_position_on(g))
            place->set_mode_parameter(range.bounded
                                          ? std::clamp(place->parameter(), range.lower, range.upper)
                                          : wrap_into_period(place->parameter(), {range.lower, range.upper}));
}

// The source must be a spline with at least as many control points as the proxy, since both are
// read by the same index.
void refresh_spline_proxy(spline_g_node& proxy, const internal_geometry& source) {
    const spline_geometry& model = *source.as_spline();
    std::vector<double> weights, knots;
    for (int i = 0; i < proxy.control_point_count(); ++i) {
        internal_geometry& control = proxy.control_point_node(i)->geometry();
        // Shifts by the difference: a control point at (1, 2) whose source is at (4, 6) moves by
        // (3, 4).
        control.translate_mode_transform(source.spline_control_point(i) - control.point_point());
        weights.push_back(model.weight(i));
    }
    for (int j = 0; j < model.knot_count(); ++j) knots.push_back(model.knot(j));
    proxy.curve().set_knots(knots);
    proxy.curve().set_weights(weights);
}

// A dependent curve gets its shape from its drivers, so just the places on it are adjusted. Other
// proxies are moved onto their source.
void update_from_original(g_node& proxy, const internal_geometry& source) {
    internal_geometry& g = proxy.geometry();
    if (is_dependent_curve(proxy))
        bring_places_into_range(proxy);
    else
        move_onto(g, source);
    // Brings the line's own reference point onto the source's too, so that the two also agree in
    // position along the line.
    if (g.is_line()) g.translate_mode_transform(source.line_point() - g.line_point());
    if (auto* spline = node_cast<spline_g_node>(proxy)) refresh_spline_proxy(*spline, source);
}

// Searches depth first, the node itself before its sub-nodes, and gives null when there is none.
g_node* first_dependent_curve(g_node& node) {
    if (is_dependent_curve(node)) return &node;
    for (g_node* sub_node : node.sub_nodes())
        if (g_node* found = first_dependent_curve(*sub_node)) return found;
    return nullptr;
}

} // namespace

proxy_workspace::proxy_workspace(partitioned_model& core) : part(std::make_unique<partition>(core)) {}
proxy_workspace::~proxy_workspace() = default;

proxy_model::proxy_model(g_node& owner)
    : owner_(owner), workspace_(acquire_workspace(owner.owner_partition()->core)),
      proxies_(workspace_->part.get()), constraints_(workspace_->part.get()) {}

proxy_model::~proxy_model() { release_nodes(); }

void proxy_model::release_nodes() {
    partition& part = *workspace_->part;
    const partition_scope scope(part);
    // Noted before anything is unlinked, so that the truncation below drops just the entries that
    // this release adds and keeps those already pending.
    const int erasures_in_progress = part.core.pending_nodes.size();
    for (g_node* node : proxies_.snapshot())
        if (node->is_parameter_like())
            node->unlink();
        else
            node->forget_host_item();
    constraints_.unlink_members();
    proxies_.unlink_members();
    part.core.pending_nodes.truncate(erasures_in_progress);
    proxy_of_.clear();
    // The workspace is shared, so the pointer is cleared only if it names this model. Another
    // model may be the running one.
    if (part.group_proxy_model == this) part.group_proxy_model = nullptr;
}

bool proxy_model::solve() {
    dependence_closure closure;
    closure.add_drivers_of(owner_);
    return build(closure.nodes, {});
}

// One closure serves both sets, so a node in both is copied once. Fixity goes to the nodes in
// held, not to the drivers found through them.
bool proxy_model::solve_from_sets(const std::vector<g_node*>& held, const std::vector<g_node*>& movable) {
    dependence_closure closure;
    for (const std::vector<g_node*>* set : {&held, &movable})
        for (g_node* node : *set) closure.add(*node);
    return build(closure.nodes, held);
}

// The old proxies go first, so the workspace lists hold the new ones alone when they are read at
// the end. On false the model is left without proxies.
bool proxy_model::build(const std::vector<g_node*>& nodes, const std::vector<g_node*>& held) {
    release_nodes();
    partition& part = *workspace_->part;
    const workspace_scope scope(part);
    proxy_builder builder(*this);
    if (!builder.add_stars(nodes)) return false;
    // Fixity must be set before the placing, which reads it to decide how a proxy may be placed.
    // Held nodes without a proxy are passed over.
    for (g_node* node : held)
        if (g_node* proxy = proxy_for(*node)) proxy->set_fixity(fixed_state::fixed);
    builder.prune_redundant();
    place_proxy_nodes(part, serves_profile());
    // The order of the resolved list becomes the order of snapping.
    for (g_node* node : part.resolved_list.snapshot()) proxies_.push_back(*node);
    for (d_node* constraint : part.internal_constraint_list.snapshot()) constraints_.push_back(*constraint);
    return true;
}

// While the node stack is in use, another node may answer for a source. The old key stays in
// proxy_of_, so that proxy_for finds the proxy from either node.
void proxy_model::follow_working_copies() {
    partition& home = *owner_.owner_partition();
    if (home.node_stack.empty()) return;
    for (g_node& proxy : proxies_)
        if (g_node* source = proxy.group_original()) {
            g_node& working = answering_node(home, *source);
            proxy.set_group_original(&working);
            proxy_of_[&working] = &proxy;
        }
}

// Places on curves are copied before the workspace becomes current, so they are read under the
// caller's settings. They matter because the search for a foot starts from them.
void proxy_model::refresh() {
    owner_.owner_partition()->group_proxy_model = workspace_->part->group_proxy_model = this;
    follow_working_copies();
    for (d_node& incidence : constraints_)
        if (const d_node* source = incidence.proxied_d_node())
            if (const position_record* place =
                    source->data()->help_position_on(incidence.first().group_original()->geometry()))
                incidence.data()->follow_position_on(incidence.first().geometry(), *place);

    const workspace_scope scope(*workspace_->part);
    // Positions are copied for the whole model before any snapping, because a snap reads its
    // neighbours' geometry, which must not be left over from the last refresh.
    for (g_node& proxy : proxies_)
        if (const g_node* source = proxy.group_original()) update_from_original(proxy, source->geometry());
    for (g_node* proxy : proxies_.snapshot()) proxy->snap_to_neighbours(serves_profile());
}

// The owner's partition stops using the model before the curves are rebuilt, so the rebuilding
// works from the sources again.
void proxy_model::end_refresh(bool with_frame) {
    owner_.owner_partition()->group_proxy_model = nullptr;
    for (g_node& proxy : proxies_) {
        g_node* curve = proxy.is(geometry_kind::parametric) && is_dependent_curve(proxy)
                            ? first_dependent_curve(*proxy.group_original())
                            : nullptr;
        if (!curve) continue;
        if (!with_frame) {
            curve->regenerate(false, false);
            continue;
        }
        const transform motion = curve->geometry().mode_transform();
        // The frame cancels the curve's own motion during the re-evaluation, and the motion is put
        // back afterwards. For a curve shifted by (5, 0) the frame is a shift by (-5, 0). A motion
        // without an inverse leaves the identity.
        const scoped_value<transform> in_frame(workspace_->frame, inverse(motion).value_or(transform()));
        node_reevaluate(*curve, false);
        curve->geometry().compose_mode_transform(motion);
    }
}

// Takes two passes, because a dependent curve is re-evaluated from its drivers, and these must
// have reached their final positions by then.
void proxy_model::write_back() {
    for (g_node& proxy : proxies_)
        if (g_node* source = proxy.group_original(); source && !is_dependent_curve(*source))
            move_onto(source->geometry(), proxy.geometry());
    for (g_node& proxy : proxies_)
        if (g_node* source = proxy.group_original(); source && is_dependent_curve(*source))
            node_reevaluate(*source, true);
}

g_node* proxy_model::proxy_for(const g_node& source) const {
    const auto found = proxy_of_.find(&source);
    return found == proxy_of_.end() ? nullptr : found->second;
}

void attach_proxy_model(g_node& node) {
    if (!node.is(geometry_kind::profile) && !is_dependent_curve(node)) return;
    std::unique_ptr<proxy_model>& model = node.rare_for_writing().model;
    // The new model is constructed before the old one is destroyed, so a workspace held by the old
    // one alone survives the exchange.
    model = std::make_unique<proxy_model>(node);
    if (!model->solve()) model.reset();
}

// The dependences are gathered first, since detaching them alters the edges being walked. The test
// on first() takes a dependence from its dependent end, so it is not listed again from its driver.
void replace_simple_dependences(partition& part) {
    std::vector<d_node*> simple;
    for (g_node& node : part.unknown_list)
        for (half_edge& edge : node.attached_edges())
            if (edge.is(d_type::simple_dependence) && &edge.constraint().first() == &node)
                simple.push_back(&edge.constraint());
    for (d_node* source : simple) {
        auto* dependence =
            new d_node(d_type::dependence, source->first(), source->second(), part.internal_constraint_list);
        dependence->reset();
        dependence->proxy_dependence = true;
        source->set_status_and_detach(node_status::pruned);
    }
}

transform proxy_frame(const partitioned_model& core) {
    const std::shared_ptr<proxy_workspace> shared = core.workspace.lock();
    return shared ? shared->frame : transform();
}

void collect_curve_component(g_node& node, std::vector<g_node*>& nodes) {
    if (node.is_line()) return;
    node_set reached;
    reached.set(node);
    nodes.push_back(&node);
    // Walks breadth first by index, because the vector grows meanwhile. It starts at the node just
    // added, so entries that the caller already had are not expanded. An attached partner shows
    // that the far node still depends on this edge.
    for (std::size_t next = nodes.size() - 1; next < nodes.size(); ++next)
        for (half_edge& edge : nodes[next]->all_edges())
            if (edge.partner().is_attached() && reached.set(edge.far_node()))
                nodes.push_back(&edge.far_node());
}

} // namespace rkn
