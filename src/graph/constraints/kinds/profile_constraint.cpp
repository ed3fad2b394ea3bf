/*
 * Links constraints that have no ends of their own to items of the extension object and to chains
 * of curves. set_chain stores a chain as linked entries and registers the constraint with each
 * geometry in it; release_entries takes both back. create_profile_nodes then gives a profile
 * constraint the node that measures it, with a tie to each geometry and, for a variable value, a
 * radius. Changing the chain first forgets the partition's evaluation.
 */
#include "graph/constraints/kinds/profile_constraint.h"

#include "graph/constraints/kinds/internal_edges.h"
#include "graph/erased_notices.h"
#include "graph/node_predicates.h"
#include "graph/unknowns/r_node.h"
#include "graph/unknowns/v_node.h"
#include "host/context.h"
#include "host/routed_calls.h"
#include "partition/partition.h"
#include "partition/partitioned_model.h"
#include "resolution/profile/profile_node.h"
#include <rkn/extension.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace rkn {
namespace {

template <class Visit>
void for_each_geometry(const profile_segment& segment, Visit visit) {
    // Null members are skipped. A point shared by neighbouring segments is visited once for each
    // of them when a whole chain is walked.
    for (g_node* node : {segment.start, segment.curve, segment.end})
        if (node) visit(*node);
}

d_node* coincidence(const g_node* curve, const g_node* point) {
    return curve && point ? coincident_d_between(*curve, *point) : nullptr;
}

// The profile's value becomes a radius of its node, so that the variable is tied as to any radius.
void tie_variable(profile_constraint& constraint, partition& part) {
    // The profile node must exist already, since the radius is made on it. Variable and radius
    // both receive the target, so they start out equal.
    auto& radius = *new r_node(d_type::distance, *constraint.profile, part.internal_radius_list,
                               {std::make_unique<value_holder>(d_type::distance)});
    v_node& variable = *constraint.value_variable;
    variable.tie_to(radius);
    variable.record().load(constraint.target);
    radius.data()->set_value(constraint.target);
}

} // namespace

extension_d_node::extension_d_node(void* own_item, constraint_ring& owner)
    : d_node(owner), item(own_item),
      answer(current_context->extension ? current_context->extension->constraint_answer(own_item) : nullptr) {
}

// The object deletes itself, so nothing may use it afterwards. The partition and the host are told
// first, while it is still whole.
void extension_d_node::unlink() {
    if (partition* part = owner_partition()) part->core.begin_erasing(*this);
    notify_erased();
    delete this;
}

void extension_d_node::set_application_pointer(void* pointer) {
    if (extension* owner = current_context->extension) owner->constraint_pointer_changed(item, pointer, this);
}

// The item and the host's pointer are notified separately, and either is left out when null.
void extension_d_node::notify_status(bool against_previous) {
    const d_node_status from = for_host(reported_status(against_previous)), to = for_host(public_status);
    if (item) routed_d_status(from, to, item_ref::of(item, true));
    if (answer) routed_d_status(from, to, item_ref::of(answer));
}

void extension_d_node::notify_erased() { notify_d_erased(*this); }

bool profile_entry::all_fixed() const {
    bool fixed = true;
    for_each_geometry(*this, [&](const g_node& node) { fixed &= node.is_fixed_geometry(); });
    return fixed;
}

profile_constraint::profile_constraint(profile_measure what, void* own_item, constraint_ring& owner)
    : extension_d_node(own_item, owner), what_(what) {}

// The geometries list this constraint among their dependants and would otherwise keep a dangling
// entry.
profile_constraint::~profile_constraint() { release_entries(); }

void profile_constraint::unlink() {
    // Must come before the base call, which deletes this object and would leave the variable with
    // a dead owner.
    if (value_variable) std::exchange(value_variable, nullptr)->owner_object = nullptr;
    extension_d_node::unlink();
}

void profile_constraint::release_entries() {
    // The entries name the nodes to deregister from, so they are cleared only after this loop.
    for (const profile_entry& entry : entries)
        for_each_geometry(entry, [&](g_node& node) { node.dependants.constraints.remove(*this); });
    entries.clear();
    entry_items.clear();
}

void profile_constraint::set_chain(profile_form new_form, std::span<const profile_segment> segments,
                                   std::span<void* const> items) {
    const auto same = [](const profile_segment& a, const profile_segment& b) { return a == b; };
    if (new_form == form &&
        std::equal(segments.begin(), segments.end(), entries.begin(), entries.end(), same))
        return;
    // Done while the old entries are still in place, and only for a real change: an equal chain
    // has returned above and keeps the evaluation.
    owner_partition()->forget_evaluation();
    form = new_form;
    release_entries();
    entry_items.assign(items.begin(), items.end());
    for (const profile_segment& segment : segments) {
        entries.push_back(
            {segment, coincidence(segment.curve, segment.start), coincidence(segment.curve, segment.end)});
        for_each_geometry(segment, [&](g_node& node) { node.dependants.constraints.add(*this); });
    }
    // Linking waits until all entries are stored, because push_back can move them and spoil the
    // pointers. In a closed chain of three, entry 0 gets (0 + 3 - 1) % 3 = 2 as its previous; an
    // open chain starts at 1, so its two ends keep null. A closed chain of one becomes its own
    // neighbour.
    for (std::size_t i = form.closed ? 0 : 1, count = entries.size(); i < count; ++i) {
        entries[i].previous = &entries[(i + count - 1) % count];
        entries[i].previous->next = &entries[i];
    }
}

std::vector<g_node*> profile_constraint::geometries() const {
    std::vector<g_node*> found;
    node_set seen;
    for (const profile_entry& entry : entries)
        for_each_geometry(entry, [&](g_node& node) {
            if (seen.set(node)) found.push_back(&node);
        });
    return found;
}

// Without an item of the host's the value stays as it was set.
double profile_constraint::host_value() const { return answer ? frustum_dimension_value(answer) : target; }

// `host_item` and `owner` count only on the first call; later calls return the variable that
// exists.
v_node& profile_constraint::get_or_make_variable(void* host_item, node_list& owner) {
    if (value_variable) return *value_variable;
    value_variable = new v_node(owner, std::make_unique<vnode_record>(host_item, true), false);
    value_variable->record().base_value = target;
    value_variable->owner_object = this;
    return *value_variable;
}

bool profile_constraint::check_satisfied(check_options) {
    // A variable value can adapt to the chain, so there is nothing to violate.
    if (value_variable) return true;
    if (!profile) return false;
    const double measured = static_cast<profile_node*>(profile)->value(profile_value::measured);
    if (std::abs(target - measured) < res_linear()) return true;
    // Areas may also agree by their square roots, which are lengths and suit a linear tolerance:
    // 10000 and 10000.1 differ by 0.1, their roots by only about 0.0005.
    return is_area() && std::abs(std::sqrt(std::abs(target)) - std::sqrt(std::abs(measured))) < res_linear();
}

extension_d_node& make_extension_constraint(partition& part, void* item) {
    return *new extension_d_node(item, part.extension_constraint_list);
}

profile_constraint& make_profile_constraint(partition& part, profile_measure what, void* item) {
    part.forget_evaluation();
    auto& constraint = *new profile_constraint(what, item, part.extension_constraint_list);
    constraint.refresh();
    return constraint;
}

// Can be called repeatedly, since constraints that already have a node are passed over, as are
// extension constraints of other kinds.
void create_profile_nodes(partition& part) {
    for (d_node& edge : part.extension_constraint_list) {
        auto* constraint = edge.is_profile_constraint() ? static_cast<profile_constraint*>(&edge) : nullptr;
        if (!constraint || constraint->profile) continue;
        auto& node = *new profile_node(*constraint, part.unknown_list);
        // Set before tie_variable runs, which reaches the node through the constraint.
        constraint->profile = &node;
        node.reset_solving_state();
        ++part.counts.profiles;
        for (g_node* geometry : constraint->geometries())
            new profile_tie_edge(node, *geometry, part.internal_constraint_list);
        if (constraint->value_variable) tie_variable(*constraint, part);
        if (!node.rare().model) attach_proxy_model(node);
    }
}

} // namespace rkn
