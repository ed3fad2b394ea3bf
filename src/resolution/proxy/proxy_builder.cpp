/*
 * Copies curves and the points lying on them into the part's unknown list, so that they can be
 * solved there as proxies of the source nodes. A star is a curve's proxy with the proxies of the
 * points on it, each tied to it by an incidence or, for a control point, by the dependence made
 * with the spline. All copying goes through find_or_create_proxy, whose makers end in adopt; adopt
 * records the source in the model's map, so a node met again yields the same proxy. Pruning works
 * on the finished list, so it belongs after the stars are added.
 */
#include "resolution/proxy/proxy_builder.h"

#include "core/snapshot/records.h"
#include "curves/search/ellipse_search.h"
#include "geometry/basic_geometry.h"
#include "geometry/curved/ellipse.h"
#include "geometry/curved/ellipse_terms.h"
#include "geometry/curved/spline_geometry.h"
#include "graph/constraints/kinds/internal_edges.h"
#include "graph/implied_constraints.h"
#include "graph/queries/collections.h"
#include "kinds/offsets/offset_geometry.h"
#include "kinds/offsets/offset_node.h"
#include "kinds/splines/spline_node.h"
#include "partition/partition.h"

#include <algorithm>
#include <unordered_set>

namespace rkn {
namespace {

// Wraps whichever node class the geometry needs, so plain, offset and spline proxies all answer
// the same queries. The original is null until adopt sets it, and stays null for a control point
// that had no node of its own.
template <class Base>
class group_proxy final : public Base {
public:
    template <class... Arguments>
    explicit group_proxy(Arguments&&... arguments) : Base(std::forward<Arguments>(arguments)...) {
        this->add_class(node_class::group_proxy);
    }

    bool not_application_owned() const override { return true; }
    g_node* group_original() const override { return source_; }
    void set_group_original(g_node* source) override { source_ = source; }

private:
    g_node* source_ = nullptr;
};

// A coincidence that starts with its place on the curve already recorded. It keeps a reference to
// the source constraint, which must therefore outlive any call to proxied_d_node.
class group_proxy_d_node final : public d_node {
public:
    group_proxy_d_node(d_node& source, g_node& curve, g_node& point, double parameter, constraint_ring& owner)
        : d_node(d_type::coincident, curve, point, owner,
                 {holder_at(d_type::coincident, position_record(curve.geometry(), parameter),
                            curve.geometry())}),
          source_(source) {}

    d_node* proxied_d_node() const override { return &source_; }

private:
    d_node& source_;
};

// Keeps the concrete type, since the offset and spline nodes are built from their own geometry
// classes. The bounds are rebuilt only once the copied extensions are in.
template <class Geometry>
std::unique_ptr<Geometry> with_extensions_of(const g_node& source, std::unique_ptr<Geometry> copy) {
    copy->extensions()->copy_from(source.geometry(), *copy);
    copy->rebuild_parameter_bounds();
    return copy;
}

std::unique_ptr<internal_geometry> ellipse_like(const g_node& source) {
    const internal_geometry& g = source.geometry();
    auto copy = std::make_unique<internal_ellipse>(nullptr, g.ellipse_center(), g.ellipse_direction(),
                                                   g.ellipse_major_radius(), g.ellipse_minor_radius());
    copy->forget_host_item();
    return with_extensions_of(source, std::move(copy));
}

// The driver stands second in a dependence and the dependent curve first, the order in which
// add_dependence builds them.
bool drives(const g_node& driver, const g_node& curve) {
    const edge_range edges = curve.all_edges();
    return std::any_of(edges.begin(), edges.end(), [&](const half_edge& edge) {
        return edge.constraint().is_dependence() && &edge.constraint().second() == &driver;
    });
}

// An id of zero or less identifies nothing, so two nodes that both have 0 are not the same.
bool same_identity(const g_node& a, const g_node& b) {
    return a.cluster_id() > 0 && a.cluster_id() == b.cluster_id();
}

// Prefers the parameter that the source incidence already holds. Failing that, only an ellipse, or
// an offset whose root is one, gets a place: that of the root's nearest point to the proxy point,
// or 0.0 if the search finds none. No value means that the incidence is made without a starting
// place.
std::optional<double> place_on_curve(const half_edge& incidence, const g_node& curve, const g_node& point) {
    if (const position_record* place =
            incidence.constraint().data()->help_position_on(incidence.node().geometry());
        place && place->on_curve())
        return place->parameter();
    const internal_geometry& root = curve.offset_root_node().geometry();
    if (!root.is_ellipse()) return std::nullopt;
    const closest_point foot = ellipse_nearest_point(point.geometry().point_point(), root);
    return foot.found ? ellipse_parameter_of_point(root, foot.point - root.ellipse_center()) : 0.0;
}

} // namespace

bool proxy_builder::add_stars(const std::vector<g_node*>& nodes) {
    node_set collected;
    for (g_node* node : nodes) collected.set(*node);
    bool any = false;
    for (g_node* curve : nodes) {
        if (!(curve->is_line() || curve->is_circle() || is_curve(curve->kind())) || model_.proxy_for(*curve))
            continue;
        std::vector<half_edge*> incidences;
        node_set taken;
        // The point is marked as taken last, after the other tests pass, so a point with two
        // coincidences on the curve counts once and cannot make a star by itself.
        for (half_edge& edge : curve->all_edges())
            if (g_node& point = edge.far_node(); edge.constraint().is(d_type::coincident) &&
                                                 point.is_point() && collected.is_set(point) &&
                                                 taken.set(point))
                incidences.push_back(&edge);
        if (incidences.size() < 2) continue;
        add_star(*curve, incidences);
        any = true;
    }
    return any;
}

void proxy_builder::add_star(g_node& curve, const std::vector<half_edge*>& incidences) {
    g_node& hub = *find_or_create_proxy(curve);
    for (half_edge* incidence : incidences) {
        g_node& source = incidence->far_node();
        // Must be read before the next line, which puts the source into the map. Only a new proxy
        // looks back at its twins, so of new proxies a, b and c, b links to a, then c to both, and
        // no pair is linked twice.
        const bool is_new = !model_.proxy_for(source);
        g_node& point = *find_or_create_proxy(source);
        if (is_new) link_identical_proxies(source, point);
        star_points_.set(point);
        if (!drives(point, hub)) add_incidence(*incidence, hub, point);
    }
}

void proxy_builder::link_identical_proxies(g_node& point, g_node& proxy) {
    node_stack bundle;
    collect_bundle_component(point, bundle);
    // Only twins already in a star are linked; one that comes later makes the link from its own
    // side.
    for (g_node* twin : bundle)
        if (g_node* other = model_.proxy_for(*twin);
            other && star_points_.is_set(*other) && !same_identity(proxy, *other))
            add_internal_d_node(proxy, d_type::identical, *other, part_.internal_constraint_list);
}

void proxy_builder::add_incidence(half_edge& source, g_node& curve, g_node& point) {
    constraint_ring& owner = part_.internal_constraint_list;
    const std::optional<double> place = place_on_curve(source, curve, point);
    // Without a place the constraint is a plain internal one, with no source constraint to report.
    d_node* made = place ? new group_proxy_d_node(source.constraint(), curve, point, *place, owner)
                         : &make_internal_d_node(curve, point, d_type::coincident, owner);
    made->reset();
}

void proxy_builder::add_dependence(g_node& curve, g_node& driver) {
    make_internal_d_node(curve, driver, d_type::dependence, part_.internal_constraint_list).reset();
}

// Drops a curve's second and later coincidences with points of one cluster, and constraints
// between two fixed nodes. With far nodes in clusters 7, 7 and 9, the second 7 goes; ids of zero
// or less never count as repeats. Points are looked at only when the model serves a profile, and
// then only for the fixed pairs.
void proxy_builder::prune_redundant() {
    for (g_node& node : part_.unknown_list) {
        if (node.is_point() && !model_.serves_profile()) continue;
        std::vector<d_node*> redundant;
        std::unordered_set<int> clusters_on_curve;
        for (half_edge& edge : node.attached_edges()) {
            const g_node& other = edge.far_node();
            const bool is_incidence = !node.is_point() && edge.constraint().is(d_type::coincident);
            const bool repeats = is_incidence && other.cluster_id() > 0 &&
                                 !clusters_on_curve.insert(other.cluster_id()).second;
            if (repeats || (node.is_fixed_geometry() && other.is_fixed_geometry()))
                redundant.push_back(&edge.constraint());
        }
        // Detached after the walk, because detaching changes the edges that the loop above is
        // going through.
        for (d_node* constraint : redundant) constraint->set_status_and_detach(node_status::pruned);
    }
}

// Gives null for parameter-like sources and for geometry of no kind handled here, so a caller that
// may pass such a node must test the result.
g_node* proxy_builder::find_or_create_proxy(g_node& source) {
    if (g_node* known = model_.proxy_for(source)) return known;
    if (source.is_parameter_like()) return nullptr;
    const internal_geometry& g = source.geometry();
    if (g.is_point()) return &make_plain(std::make_unique<internal_point>(g.point_point()), &source);
    if (g.is_line())
        return &make_plain(std::make_unique<internal_line>(g.line_point(), g.line_direction()), &source);
    if (g.is_circle())
        return &make_plain(std::make_unique<internal_circle>(g.circle_center(), g.circle_radius()), &source);
    if (g.is_ellipse()) return &make_plain(ellipse_like(source), &source);
    if (g.is_offset()) return &make_offset(source);
    if (g.is(geometry_kind::parametric)) return &make_parametric(source);
    return g.is(geometry_kind::spline) ? &make_spline(source) : nullptr;
}

g_node& proxy_builder::adopt(g_node& proxy, g_node* source) {
    proxy.set_group_original(source);
    if (source) model_.proxy_of_[source] = &proxy;
    proxy.reset_solving_state();
    // Each proxy starts in a cluster of its own: if the last id was 4, this one gets 5.
    proxy.set_cluster_id(++model_.workspace_->last_proxy_id);
    take_g_snapshot(proxy.geometry());
    return proxy;
}

g_node& proxy_builder::make_plain(std::unique_ptr<internal_geometry> geometry, g_node* source) {
    return adopt(*new group_proxy<g_node>(part_.unknown_list, std::move(geometry)), source);
}

// Only the host can evaluate such a curve, so the copy keeps the host's item.
g_node& proxy_builder::make_parametric(g_node& source) {
    const auto& curve = static_cast<const internal_parametric&>(source.geometry().copy_source());
    g_node& proxy =
        make_plain(with_extensions_of(source, std::make_unique<internal_parametric>(curve)), &source);
    // Follows only the dependences in which the source is the dependent side. The proxy is already
    // in the map, so a chain of drivers that leads back to this source finds it instead of copying
    // it again.
    for (half_edge& edge : source.attached_edges())
        if (edge.constraint().is_dependence() && &edge.constraint().first() == &source)
            if (g_node* driver = find_or_create_proxy(edge.far_node())) add_dependence(proxy, *driver);
    return proxy;
}

g_node& proxy_builder::make_offset(g_node& source) {
    // Root and base are copied first because the offset's copy is built on their proxies'
    // geometry. Where both are the same node, the second call returns the first proxy.
    g_node& root = *find_or_create_proxy(source.offset_root_node());
    g_node& base = *find_or_create_proxy(source.offset_base_node());
    auto copy = std::make_unique<offset_geometry>(source.geometry(), base.geometry(), root.geometry());
    return adopt(*new group_proxy<offset_g_node>(part_.unknown_list,
                                                 with_extensions_of(source, std::move(copy)), base),
                 &source);
}

// Whatever defines the source, its proxy is a flexible spline that follows its control points.
g_node& proxy_builder::make_spline(g_node& source) {
    const spline_g_node& model = *node_cast<spline_g_node>(source);
    auto copy = std::make_unique<spline_geometry>(model.curve());
    copy->forget_host_item();
    auto& proxy =
        *new group_proxy<spline_g_node>(part_.unknown_list, with_extensions_of(source, std::move(copy)));
    proxy.given_mask = RKN_BS_RATIONALITY | RKN_BS_DEGREE | RKN_BS_KNOT_VECTOR | RKN_BS_CP_N |
                       RKN_BS_RIGIDITY | RKN_BS_CP_G_NODES | RKN_BS_CP_WEIGHTS;
    // A control point without a node still needs one here, so it gets a point at its present
    // position with no original.
    for (int i = 0; i < model.control_point_count(); ++i) {
        g_node* control = model.control_point_node(i);
        proxy.control_point_nodes.push_back(
            control ? find_or_create_proxy(*control)
                    : &make_plain(std::make_unique<internal_point>(source.geometry().spline_control_point(i)),
                                  nullptr));
    }
    proxy.control_point_freedoms.resize(proxy.control_point_nodes.size(), RKN_BS_CP_FREEDOM_FREE);
    adopt(proxy, &source);
    // A control node used twice, as in P, Q, P, drives the spline through one dependence: the
    // second P finds the first's. These dependences are also what keeps add_star from adding an
    // incidence for a control point.
    for (g_node* control : proxy.control_point_nodes)
        if (!drives(*control, proxy)) add_dependence(proxy, *control);
    return proxy;
}

} // namespace rkn
