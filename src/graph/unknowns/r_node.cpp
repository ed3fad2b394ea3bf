/*
 * Measures the radius of one geometry and compares it with a target, which is a held value, the
 * value of a tied variable or, for an internal node, what its carrier hands on. The single
 * half-edge can move to a proxy during a solve while `geometry` keeps the original, so each check
 * chooses which of the two to read, and `restore_ends` brings them together again. Resolution
 * works by detaching that half-edge and then queueing the geometry or the variable; `reset`
 * attaches it again before the next evaluation.
 */
#include "graph/unknowns/r_node.h"

#include "curves/measure/dimension_values.h"
#include "geometry/rounding_reach.h"
#include "graph/component_walk.h"
#include "graph/erased_notices.h"
#include "graph/unknowns/v_node.h"
#include "host/warnings.h"
#include "partition/partition.h"
#include "partition/partitioned_model.h"
#include "resolution/profile/profile_node.h"

#include <cmath>

namespace rkn {
namespace {

// `of_profile` matters only for a profile node, which keeps several radius values; other geometry
// is measured directly.
std::optional<double> measure_on(const r_node& radius, const g_node& on, profile_value of_profile) {
    if (profile_node* profile = node_cast<profile_node>(on)) return profile->value(of_profile);
    return radius_dimension_value(radius.type(), on.geometry());
}

// Its radius is no freedom.
bool radius_is_settled(const g_node& geometry) {
    return geometry.is_fixed_geometry() || geometry.parent_set() ||
           geometry.is(geometry_kind::circle_variant);
}

} // namespace

r_node::r_node(d_type type, g_node& on, radius_ring& owner, value_source source)
    : d_node_base(element_family::radius, owner, type), geometry(&on) {
    set_dimension_data(std::make_unique<dimension_data>(type, source.host_item, std::move(source.holder)));
    data()->extension_owned = source.extension_owned;
    data()->reset_flags();
    edge_.link(on.radius_edges);
    first_half_edge = &edge_;
    register_snapshot();
}

// The erasing is announced while the node is still whole. A variable tied to a profile radius only
// loses its tie, while `release_link` may erase the variable too. The node deletes itself at the
// end, so a caller must not touch it afterwards.
void r_node::unlink() {
    if (!is_internal()) owner_partition()->core.begin_erasing(*this);
    if (v_node* tied = variable()) profile_geometry() ? tied->drop_link() : tied->release_link();
    node().dependants.constraints.remove(*this);
    notify_erased();
    delete this;
}

void r_node::notify_erased() {
    if (!is_internal()) notify_r_erased(*this);
}

g_node& r_node::node() const { return edge_.node(); }

partition* r_node::owner_partition() const { return node().owner_partition(); }

// The qualified call asks for the partition of the list that holds the node, not that of its
// geometry. A node outside `radius_list`, or one without a host item, is internal, and `rebind`
// can change both answers.
bool r_node::is_internal() const {
    const partition* listing = graph_element::owner_partition();
    return !listing || !is_in(listing->radius_list) || !data()->host_item;
}

g_node* r_node::profile_geometry() const { return node().is(geometry_kind::profile) ? &node() : nullptr; }

void r_node::rebind(void* host_item, radius_ring& owner) {
    set_dimension_data(std::make_unique<dimension_data>(type(), host_item, nullptr));
    data()->reset_flags();
    move_to(owner);
    // The host's record is new to the node: what it holds is read now, or the radius would read as nothing
    // until the next evaluation.
    refresh();
}

// Compares with the original geometry, so a half-edge that sits on a proxy makes no difference.
bool r_node::same_dimension_as(dimension_data& other, const g_node& on) const {
    return &on == geometry && data()->same_as(other);
}

int r_node::compare(const d_node_base& other) const {
    return other.is_r_node() ? node().compare(static_cast<const r_node&>(other).node()) : 0;
}

void r_node::plan_walk(walk_plan& plan) { plan.enter(node()); }

void r_node::reset(bool keep_help_positions) {
    marked = false;
    edge_.attach();
    reset_status_words(keep_help_positions);
}

void r_node::restore_ends() {
    if (&node() != geometry) edge_.move_to(geometry->radius_edges);
}

// ---- Status

void r_node::set_change_state(change_longevity state) {
    d_node_base::set_change_state(state);
    saved_public_status = d_status::unknown;
}

// A solved radius is measured again only on request. Other satisfied statuses last only while the
// geometry cannot change size.
bool r_node::status_still_valid(bool recheck) {
    if (is_internal()) return true;
    if (public_status == d_status::solved) return !recheck || check_satisfied();
    return d_status_is_satisfied(public_status) &&
           (radius_is_settled(*geometry) || geometry->is_frozen_geometry());
}

// ---- Value

double r_node::current_value() {
    // A tied variable may be negative but a radius is not: -5 reads as 5.
    return std::abs(variable() ? variable()->value() : data()->current_value());
}

bool r_node::set_held_value(double value) {
    if (variable_link || !data()->holder()) return false;
    data()->set_value(value);
    data()->refresh();
    return true;
}

std::optional<double> r_node::measure() {
    return measure_on(*this, node(), entry ? profile_value::in_subproblem : profile_value::resolved);
}

// An internal radius node has no value of its own: its target is the radius that its carrier hands on.
std::optional<double> r_node::value() {
    // The residual of the radius: 5.2 measured against a target of 5 gives 0.2. It is empty when
    // either number is missing.
    const std::optional<double> measured = measure_on(*this, node(), profile_value::in_subproblem);
    const std::optional<double> target = target_value();
    return measured && target ? std::optional(*measured - *target) : std::nullopt;
}

bool r_node::check_satisfied(check_options how) {
    if (rigid && edge_.is_detached()) return true;
    // Where the solve put the circle, the radius is read on the node that stood for it.
    g_node& circle = how.ends == check_ends::solved ? node() : *geometry;
    const std::optional<double> measured =
        measure_on(*this, circle,
                   how.ends == check_ends::solved ? profile_value::in_subproblem : profile_value::measured);
    const internal_geometry& shape = circle.geometry();
    // A radius held or placed at a size too large to keep the resolution is met to the rounding of its
    // numbers; the host's keeps that of the largest it was told to change from.
    const auto within = [&](double miss) {
        // A miss below the linear resolution passes at once, so the wider tolerance is worked out
        // only for the rest.
        if (miss < res_linear()) return true;
        const double held = std::max(radius_reach(shape, coords::base), geometry->largest_held_radius());
        return miss < length_resolution_brought_back(held, radius_reach(shape, coords::current));
    };
    // A radius that cannot be measured counts as not satisfied.
    const bool holds = measured && within(std::abs(current_value() - *measured));
    if (!holds && how.warn) write_warning("*** WARNING - Internal r_node not satisfied ***");
    return holds;
}

bool r_node::value_fixed_by_ends() {
    if (!variable_link) return true;
    if (const profile_node* profile = node_cast<profile_node>(node())) return profile->all_entries_fixed();
    return radius_is_settled(node());
}

// ---- Resolution

bool r_node::removes_freedom() const { return edge_.is_attached(); }

bool r_node::is_known(bool) const { return !variable_link; }

// The requested status is not used: the node becomes resolved whatever the caller passes.
bool r_node::set_status_and_detach(node_status) {
    edge_.detach();
    set_status(node_status::resolved);
    return true;
}

void r_node::retire_resolved() { set_status_and_detach(node_status::pruned); }

void r_node::resolve_and_detach() { set_status_and_detach(node_status::resolved); }

// The half-edge to the geometry stays attached, so `removes_freedom` still holds for a plain
// radius; only the tie of the variable is detached.
void r_node::resolve_and_release_variable() {
    set_status(node_status::resolved);
    if (variable_link) variable_link->detach();
}

void r_node::notify_ends(node_list& revisit) { edge_.node_or_set().queue_for_resolution(revisit); }

// Detaching comes first, so that the geometry is queued when this radius no longer takes a freedom
// from it.
void r_node::pass_on_unless_resolved(node_list& revisit) {
    if (is_resolved()) return;
    edge_.detach();
    notify_ends(revisit);
}

void r_node::pass_to_unknown(node_list& revisit) {
    if (variable_link && !variable_link->node().is_resolved())
        variable_link->node().queue_for_resolution(revisit);
}

// For a plain radius without a variable this call does nothing. It matters for an internal node,
// whose override passes the radius on to its carrier.
void r_node::pass_if_unlinked(node_list& revisit) {
    if (!variable_link) pass_to_unknown(revisit);
}

} // namespace rkn
