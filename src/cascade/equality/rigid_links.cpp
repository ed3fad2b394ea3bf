/*
 * Sorts the rigid distances by value, cuts them into runs of equal ones and treats each run by its
 * first member, the head. In the first phase each other member is tied to the head by an
 * equal-distance link, whose spans are noted in `made`; in the second the other members are
 * pruned. Undoing reads `made`, so the same list must be handed from the linking call to the
 * undoing one.
 */
#include "cascade/equality/rigid_links.h"

#include "cascade/match/match.h"
#include "foundation/resolutions.h"
#include "graph/constraints/kinds/equal_distance.h"
#include "graph/constraints/kinds/shared_value.h"
#include "partition/partition.h"

#include <algorithm>
#include <cmath>

namespace rkn {
namespace {

struct rigid_distance {
    d_node* constraint;
    double value;
};

bool may_be_rigid_end(const g_node& node) {
    return node.kind() == geometry_kind::point || node.kind() == geometry_kind::line ||
           node.kind() == geometry_kind::circle;
}

// What a rigid distance says is measured between ends of these kinds; between circles only the distance of
// concentric ones.
bool measures_rigid_length(const d_node& constraint) {
    if (!constraint.rigid || !constraint.is(d_type::distance)) return false;
    g_node &a = constraint.first(), &b = constraint.second();
    if (!may_be_rigid_end(a) || !may_be_rigid_end(b)) return false;
    return !a.is_circle() || !b.is_circle() || concentric(a, b);
}

enum class zero_lengths { kept, pruned };

// The rigid distances between geometry that does not coincide, in ascending order of value; among equal
// values, in the order of the list.
std::vector<rigid_distance> rigid_distances(constraint_ring& given, zero_lengths zeros) {
    std::vector<rigid_distance> found;
    for (d_node* constraint : constraints_of(given)) {
        if (!measures_rigid_length(*constraint)) continue;
        // The ends are read from the listed constraint, but the value comes from the tail of its
        // chain, and the tail is also what gets linked or pruned.
        d_node& rigid = constraint->chain_tail();
        g_node &a = constraint->first(), &b = constraint->second();
        const double value = rigid.current_value();
        // A distance between coinciding ends never joins a run, whatever its value. It is pruned
        // here only on request and only when its value is zero within the linear resolution.
        if (!lies_on(a, b) && !identical(a, b))
            found.push_back({&rigid, value});
        else if (zeros == zero_lengths::pruned && std::abs(value) < res_linear())
            prune(rigid);
    }
    // List order decides only between exactly equal values; otherwise the head of a run is its
    // smallest value, even if it stands later in the list.
    std::stable_sort(found.begin(), found.end(),
                     [](const rigid_distance& a, const rigid_distance& b) { return a.value < b.value; });
    return found;
}

// Calls `later(head, member)` for each rigid distance within the linear resolution of the first of its run.
// A run is measured from its first value, so a slow drift of values starts new runs.
template <class Later>
void for_each_in_runs(const std::vector<rigid_distance>& sorted, Later&& later) {
    const rigid_distance* head = nullptr;
    for (const rigid_distance& distance : sorted) {
        // With a resolution of r, the values 0, 0.8r and 1.6r give two runs: the second joins the
        // first, but the third lies 1.6r from the head and becomes a new head, though it is only
        // 0.8r from its neighbour.
        if (!head || std::abs(distance.value - head->value) > res_linear())
            head = &distance;
        else
            later(*head->constraint, *distance.constraint);
    }
}

bool between_same_pair(const d_node& a, const d_node& b) {
    return (identical(b.first(), a.first()) && identical(b.second(), a.second())) ||
           (identical(b.second(), a.first()) && identical(b.first(), a.second()));
}

} // namespace

bool link_rigid_dimensions(node_list& nodes, constraint_ring& given, constraint_ring& implied,
                           rigid_links& made) {
    if (current_counts().rigid_dimensions == 0 || given.empty()) return false;
    partition& part = current_partition();
    bool linked = false;
    for_each_in_runs(rigid_distances(given, zero_lengths::kept), [&](d_node& head, d_node& member) {
        g_node &a = head.first(), &b = head.second(), &c = member.first(), &d = member.second();
        // No link is made where it would say nothing new: both distances join the same two nodes,
        // in either order, or the pairs are already known to be equal.
        if (between_same_pair(head, member) || equal_distance_pairs(a, b, c, d)) return;
        auto& link = *new equal_distance_d_node(a, b, c, d, implied);
        link.reset();
        link.decompose(nodes, implied, part.internal_variable_counter);
        // The link node itself is detached once it is decomposed, and its status ends as redundant
        // rather than pruned. The two spans noted below are what the undoing step works with.
        link.set_status_and_detach(node_status::pruned);
        link.set_status(node_status::redundant);
        made.push_back({&head, &member, link.first_value, link.second_value});
        linked = true;
    });
    return linked;
}

void prune_rigid_dimensions(node_list&, constraint_ring& given) {
    if (current_counts().rigid_dimensions == 0 || given.empty()) return;
    // Collecting already prunes the zero lengths, so that happens even when no value repeats. For
    // values 10, 10 and 25 the second 10 goes, while the first and the 25 stay as heads.
    for_each_in_runs(rigid_distances(given, zero_lengths::pruned),
                     [](d_node&, d_node& member) { prune(member); });
}

void undo_rigid_links(rigid_links& made) {
    for (auto link = made.rbegin(); link != made.rend(); ++link) {
        const auto pruned = [](const d_node* constraint) { return constraint->is(node_status::pruned); };
        // When a span or the head was pruned in the meantime, the tie no longer stands whole, so
        // the linked distance is not reattached and its span is left as it is.
        if (pruned(link->linked_span) || pruned(link->head_span) || pruned(link->head)) continue;
        link->linked->reattach();
        link->linked_span->set_status_and_detach(node_status::pruned);
    }
    made.clear();
}

} // namespace rkn
