// The entries of a profile node and their values.
#include "resolution/profile/profile_node.h"

#include "curves/measure/dependence.h"
#include "geometry/curved/ellipse_terms.h"
#include "geometry/position_record.h"
#include "geometry/relations/profile_measures.h"
#include "graph/node_predicates.h"
#include "graph/queries/collections.h"
#include "graph/unknowns/v_node.h"
#include "host/context.h"
#include "partition/partition.h"
#include "resolution/profile/profile_runs.h"
#include <rkn/extension.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace rkn {
namespace {

// The node that stands for a geometry of the constraint among those that are tied to the profile.
g_node* resolve_member(g_node* geometry, const traversal_mark& tied) {
    // The nearest match wins: the geometry itself, its sub-nodes, the anchor that it moves with,
    // and last the bundles of them all. Null means that nothing tied stands for it, which makes
    // the entry incomplete.
    if (!geometry) return nullptr;
    std::vector<g_node*> own{geometry};
    own.insert(own.end(), geometry->sub_nodes().begin(), geometry->sub_nodes().end());
    for (g_node* node : own)
        if (tied.is_set(*node)) return node;
    if (g_node* anchor = geometry->move().anchor; anchor && tied.is_set(*anchor)) return anchor;
    for (g_node* node : own) {
        node_stack bundle;
        collect_bundle_component(*node, bundle);
        for (g_node* twin : bundle)
            if (tied.is_set(*twin)) return twin;
    }
    return nullptr;
}

template <class Map>
profile_entry mapped_entry(const profile_segment& segment, Map map) {
    // Coincidences are looked up between the mapped nodes, not the stated ones, so they belong to
    // the same graph or model as the entry. With either node missing there is none.
    const auto coincidence = [](g_node* curve, g_node* point) {
        return curve && point ? coincident_d_between(*curve, *point) : nullptr;
    };
    const profile_segment made{segment.forward, map(segment.start), map(segment.end), map(segment.curve)};
    return {made, coincidence(made.curve, made.start), coincidence(made.curve, made.end)};
}

// Links are pointers into the vector, so it must not grow or be copied over afterwards. A closed
// chain starts at 0, where (0 + 4 - 1) % 4 = 3 ties the last of four entries to the first; a
// closed chain of one links to itself. An open chain starts at 1, leaving its outer links unset.
void link_into_chain(std::vector<profile_entry>& entries, bool closed) {
    for (std::size_t i = closed ? 0 : 1, count = entries.size(); i < count; ++i) {
        entries[i].previous = &entries[(i + count - 1) % count];
        entries[i].previous->next = &entries[i];
    }
}

// A point may be missing only where the constraint names none, as on a full circle. A line needs
// both in any case, being measured between them.
bool has_its_geometry(const profile_entry& entry, const profile_segment& stated) {
    if (!entry.curve || (stated.start && !entry.start) || (stated.end && !entry.end)) return false;
    return !entry.curve->is_line() || (entry.start && entry.end);
}

std::optional<double> end_parameter(const internal_geometry& curve, const d_node* coincidence,
                                    const g_node* point) {
    // The place stored with the coincidence goes first, as it gives the parameter directly. Only
    // an ellipse has its parameter worked out from the point; for other curves the caller falls
    // back on the limits.
    if (const position_record* place = coincidence ? coincidence->data()->help_position_on(curve) : nullptr)
        return place->parameter();
    if (!point || !curve.is_ellipse()) return std::nullopt;
    return ellipse_parameter_of_point(curve, point->geometry().point_point() - curve.ellipse_center());
}

// Counter-clockwise on a circle, and along the parameter on another curve.
double curved_value(const profile_entry& entry, bool length_wanted, vec2 reference) {
    const internal_geometry& curve = entry.curve->geometry();
    if (!curve.is_circle()) {
        const parameter_range span = entry_parameters(entry);
        return length_wanted ? curve_measure_length(curve, span.lower, span.upper).value
                             : curve_swept_area(curve, span.lower, span.upper, reference).value;
    }
    const double radius = curve.circle_radius();
    // Without both ends the whole circle counts: radius 3 gives a length of 18.85 or an area of
    // 28.27.
    if (!entry.start || !entry.end) return length_wanted ? two_pi * radius : pi * radius * radius;
    // The ends are put in counter-clockwise order whichever way the entry runs, so the direction
    // has to come back as a sign in `entry_value`.
    const arc_chord arc = counter_clockwise_chord(entry);
    return length_wanted ? arc_length(curve, arc.start, arc.end)
                         : arc_swept_area(curve, arc.start, arc.end, reference);
}

} // namespace

parameter_range entry_parameters(const profile_entry& entry) {
    const internal_geometry& curve = entry.curve->geometry();
    // An ellipse is given one full turn as its limits, which stand in for ends that are missing.
    const curve_range limits = curve.is_ellipse() ? curve_range{0, two_pi, false} : curve.parameter_range();
    const std::optional<double> start = end_parameter(curve, entry.start_coincidence, entry.start);
    const std::optional<double> end = end_parameter(curve, entry.end_coincidence, entry.end);
    // For an entry that runs backwards start and end change places, so the span goes up in the
    // curve's own sense.
    parameter_range span{(entry.forward ? start : end).value_or(limits.lower),
                         (entry.forward ? end : start).value_or(limits.upper)};
    // A span across the seam of a periodic curve gets one period more: on an ellipse, 5 to 1
    // becomes 5 to 7.28. The resolution keeps two ends that nearly coincide from being taken for a
    // full lap.
    if (!limits.bounded && span.lower > span.upper + curve.parameter_resolution())
        span.upper += curve.is_ellipse() ? two_pi : curve.parametric_period();
    return span;
}

// The constraint is held by reference, so it has to outlive the node.
profile_node::profile_node(profile_constraint& served, node_list& list)
    : g_node(list, geometry_kind::profile), source(served) {
    add_class(class_tag);
}

bool profile_node::prepare() {
    members_.clear();
    proxies_.clear();
    // Only nodes joined to the profile by a tie may stand for the geometry that the constraint
    // names.
    node_set tied;
    for (half_edge& edge : all_edges())
        if (edge.constraint().is(d_type::profile_tie)) tied.set(edge.far_node());
    complete_ = true;
    for (const profile_entry& stated : source.entries) {
        members_.push_back(mapped_entry(stated, [&](g_node* node) { return resolve_member(node, tied); }));
        // Proxies are made from the member entry just added, not from the stated one. Entry i
        // therefore means the same piece of the chain in all three lists, which `reverse_entry`
        // and `entry_value` rely on. Without a model the proxy entries name the members
        // themselves.
        proxies_.push_back(mapped_entry(members_.back(), [&](g_node* node) {
            return node && rare().model ? &rare().model->proxy_or_self(*node) : node;
        }));
        complete_ &= has_its_geometry(members_.back(), stated);
    }
    // Linked only when both lists are full, because adding an entry can move the earlier ones in
    // memory.
    link_into_chain(members_, source.form.closed);
    link_into_chain(proxies_, source.form.closed);
    // Needs the finished entries, since the trial stretches the curve along the chord of its ends.
    // Splines are never flagged; their control points can be stretched.
    for (profile_entry& entry : members_)
        entry.flagged = entry.curve && !entry.curve->is(geometry_kind::spline) &&
                        is_dependent_curve(*entry.curve) && !follows_stretching(entry);
    return true;
}

// The groups, the plan and `complete_` are left as they are; `solvability` and `prepare` set them
// anew.
void profile_node::reset_state() {
    busy = false;
    members_.clear();
    proxies_.clear();
}

// Follows the links rather than the indices, so {4, 1} in a closed chain of five gives 4, 0, 1.
// The last entry must be reachable from the first, or the walk leaves an open chain.
std::vector<profile_entry*> profile_node::entries_of(profile_run run) {
    std::vector<profile_entry*> found{&members_[run.first]};
    while (found.back() != &members_[run.last]) found.push_back(found.back()->next);
    return found;
}

int profile_node::entry_index(const profile_entry& entry) const {
    // `std::less` orders pointers into different arrays too, where a plain `<` gives no dependable
    // answer. So an entry of another list can be asked about.
    const std::less<const profile_entry*> before;
    const bool listed = !before(&entry, members_.data()) && before(&entry, members_.data() + members_.size());
    return listed ? static_cast<int>(&entry - members_.data()) : -1;
}

profile_node::membership profile_node::entry_of_member(const g_node& node) {
    // A corner belongs to two entries and is reported as the end of the earlier one. The closing
    // corner of a closed chain is found as the start of entry 0.
    for (profile_entry& entry : members_) {
        if (entry.start == &node) return {&entry, role::start};
        if (entry.curve == &node) return {&entry, role::curve};
        if (entry.end == &node) return {&entry, role::end};
    }
    return {};
}

std::vector<g_node*> profile_node::collect_members() const {
    std::vector<g_node*> found;
    node_set seen;
    const auto add = [&](g_node* node) {
        if (node && seen.set(*node)) found.push_back(node);
    };
    for (const profile_entry& entry : members_) add(entry.start), add(entry.curve), add(entry.end);
    for (const profile_entry& entry : members_)
        for (g_node* driver : defining_nodes_of_curve(entry.curve)) add(driver);
    return found;
}

void profile_node::collect_member_unknowns(g_node& node, std::vector<g_node*>& nodes) const {
    // With a model the unknowns are the whole component of the curve there; without one the node
    // is its own unknown.
    if (rare().model)
        collect_curve_component(node, nodes);
    else
        nodes.push_back(&node);
}

const std::vector<profile_entry>& profile_node::list_for(profile_value list) const {
    return list == profile_value::measured   ? source.entries
           : list == profile_value::resolved ? members_
                                             : proxies_;
}

bool profile_node::all_entries_fixed(profile_value list) const {
    // True for an empty chain.
    return std::ranges::all_of(list_for(list), &profile_entry::all_fixed);
}

void profile_node::reverse_entry(profile_entry& entry) {
    const int found = entry_index(entry);
    // Only a member entry is accepted; a proxy or a stated entry changes nothing.
    if (found < 0) return;
    const auto i = static_cast<std::size_t>(found);
    // The direction is kept in all three lists, and they must turn together, or the chain would be
    // measured differently depending on the list.
    source.entries[i].forward = proxies_[i].forward = entry.forward = !entry.forward;
    if (extension* owner = current_context->extension)
        owner->profile_entry_reversed(source.entry_items[i], entry.forward);
}

v_node* profile_node::target_variable() const {
    const half_edge* carrier = radius_edges.first();
    return carrier && carrier->is_attached() ? carrier->holder().variable() : nullptr;
}

double profile_node::target() const { return target_variable() ? target_variable()->value() : source.target; }

vec2 profile_node::reference_point() const {
    // Points alone decide where there are any; other geometry counts only if no point is tied, and
    // with nothing usable the origin is taken. Ties to (0, 0), (4, 0), (4, 2) and (0, 2) give (2,
    // 1).
    for (const bool points_only : {true, false}) {
        vec2 sum;
        int count = 0;
        for (half_edge& edge : all_edges())
            if (const g_node& node = edge.far_node();
                edge.constraint().is(d_type::profile_tie) &&
                (points_only ? node.is_point() : !node.is_parameter_like()))
                sum += node.geometry().generic_point(), ++count;
        if (count > 0) return sum / count;
    }
    return {};
}

double profile_node::entry_value(const profile_entry& entry, vec2 reference) const {
    // Lengths are never signed.
    const double sign = is_area() ? area_sign() : 1;
    const g_node* curve = entry.curve;
    if (!curve) return 0;
    if (curve->is_line()) {
        if (!entry.start || !entry.end) return 0;
        // The chord already runs from start to end, so a line's area takes its sign from the way
        // the chain goes, without a look at `forward`.
        const arc_chord side = chord_of(entry);
        return is_length() ? side.length() : sign * segment_swept_area(side.start, side.end, reference);
    }
    if (is_offset(curve->kind())) {
        // The extension measures by item, so the entry is looked for by address in each list to
        // get its index. `source` is a reference that stays mutable in a const method; without
        // `as_const` the three pointers would differ in type and the list would not compile.
        for (const std::vector<profile_entry>* list : {&members_, &proxies_, &std::as_const(source).entries})
            for (std::size_t i = 0; i < list->size(); ++i)
                if (&(*list)[i] == &entry && current_context->extension)
                    return sign * current_context->extension->profile_entry_value(source.entry_items[i]);
        return 0;
    }
    if (!curve->is_circle() && !is_curve(curve->kind())) return 0;
    // `curved_value` measures counter-clockwise or along the parameter, so an area entry that runs
    // the other way is subtracted.
    return (is_area() && !entry.forward ? -sign : sign) * curved_value(entry, is_length(), reference);
}

double profile_node::value(profile_value list) {
    // All entries must be swept about the same point, or their areas would not add up to the one
    // enclosed.
    const vec2 reference = is_area() ? reference_point() : vec2{};
    double sum = 0;
    for (const profile_entry& entry : list_for(list)) sum += entry_value(entry, reference);
    return sum;
}

double profile_node::equation_value() {
    // Has to live until the value is taken, as the proxies are only snapped while it does.
    const evaluation snapped(*this);
    extension* owner = current_context->extension;
    return value_is_external() && owner ? owner->profile_value(source.item)
                                        : value(profile_value::in_subproblem);
}

// The model is refreshed only if the profile has one, its partition has no group model and
// regeneration is not suspended. `busy` is set in any case.
profile_node::evaluation::evaluation(profile_node& profile)
    : profile_(profile), entered_(profile.rare().model && !profile.owner_partition()->group_proxy_model &&
                                  !current_context->regeneration_suspended) {
    if (entered_) profile.rare().model->refresh();
    profile.busy = true;
}

profile_node::evaluation::~evaluation() {
    profile_.busy = false;
    // Goes by what the constructor did, not by the conditions as they are now, so that each
    // refresh is ended once.
    if (entered_) profile_.rare().model->end_refresh(true);
}

} // namespace rkn
