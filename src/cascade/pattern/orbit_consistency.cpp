// A contact that holds for one instance of a pattern holds for all, so all but one are pruned. Which is kept
// matters: it should be the one nearest to the dimensions, where the solve will start.
#include "cascade/pattern/pattern_view.h"

#include "cascade/implied/rules.h"
#include "cascade/match/image_pruning.h"
#include "graph/constraints/d_predicates.h"
#include "graph/walks/marking_walks.h"
#include "kinds/splines/spline_node.h"
#include "partition/node_passes.h"

#include <algorithm>
#include <tuple>

namespace rkn {

namespace {

// A coincidence that belongs to a bundle is not counted, while a tangency counts either way.
bool is_live_contact(const d_node& constraint) {
    return constraint.is_attached() &&
           (constraint.is(d_type::tangent) || (constraint.is(d_type::coincident) && !constraint.bundle));
}

void prune_copies_of(d_node& contact) {
    // Liveness is tested again here because pruning for an earlier contact may have detached this
    // one since the list was made. The comparison of layouts relies on the order in which
    // `help_layout` declares its values.
    if (!is_live_contact(contact) || contact.help_configuration > help_layout::one_on_circle) return;
    prune_images(contact);
    prune_offset_copies(contact);
}

// The point on the line is where a curve touches it.
bool is_point_of_tangency(d_node& contact) {
    // Turned so that the point comes first. If neither end is a point, the next test refuses the
    // contact.
    const link incidence = contact.first().is_point() ? first_link(contact) : first_link(contact).reversed();
    if (!contact.is(d_type::coincident) || !incidence.from->is_point() || !incidence->is_line()) return false;
    // The curve must hold the point and also touch the line; one of the two alone is not enough.
    return static_cast<bool>(links(incidence.from, d_type::coincident, d_type::dependence)
                                 .of_kind(kinds::curve)
                                 .first_where([&](link curve) { return touches(curve, incidence); }));
}

// The scratch number of each node becomes its distance from a dimension, or else from a dragged node.
void number_by_nearness(partition& part, const traversal_mark& invariant) {
    // Dragged nodes are used only when no constraint has given a starting place.
    bool seeded = false;
    for_each_in(
        [&](d_node& constraint) {
            if (!constraint.is_attached() ||
                (!constraint.is_dimension() && constraint.help_configuration != help_layout::one_on_circle))
                return;
            // Levels start at 1, which leaves 0 to mean that a node was not reached.
            propagate_level(constraint.first(), 1, &invariant);
            seeded = true;
        },
        part.constraint_list, part.internal_constraint_list);
    if (seeded) return;
    for (g_node& node : part.unknown_list)
        if (node.is_moved()) propagate_level(node, 1, &invariant);
}

struct ranked_contact {
    d_node* constraint;
    int key; // 0 for none

    // Compared from left to right, with false before true. A contact with a `has_p_node_edge`
    // therefore leads whatever its key. Among otherwise equal contacts, keys -17, 3 and 0 come in
    // that order, as 0 means no level and goes last.
    auto rank() const {
        const help_layout layout = constraint->help_configuration;
        const bool side_open = layout == help_layout::one_on_circle || layout == help_layout::two_on_circles;
        return std::tuple(!constraint->has_p_node_edge, !side_open, key == 0, key,
                          is_internal_constraint(*constraint));
    }
    bool operator<(const ranked_contact& other) const {
        if (rank() != other.rank()) return rank() < other.rank();
        return other.constraint->first().order_against(constraint->first()) == 1;
    }
};

std::vector<ranked_contact> ranked_contacts(partition& part) {
    // One invariant node marks its whole component. The marks must be complete before the
    // numbering, which takes them as an argument.
    node_set invariant;
    const std::vector<pattern_node*> patterns = patterns_of(part);
    for (g_node& node : part.unknown_list)
        for (pattern_node* pattern : patterns)
            if (!invariant.is_set(node) && invariant_under_pattern(node, *pattern))
                mark_component(node, invariant);
    number_by_nearness(part, invariant);

    std::vector<ranked_contact> contacts;
    for_each_in(
        [&](d_node& contact) {
            if (!is_live_contact(contact)) return;
            const bool hosts = !is_internal_constraint(contact);
            const auto level = [&](const g_node& end) {
                // Adds 10 to an invariant end of a contact that is not internal, so the other end
                // usually decides. Levels 2 and 3 with the first end invariant become 12 and 3,
                // and the key is 3.
                return end.number + (hosts && invariant.is_set(end) ? 10 : 0);
            };
            const int first = level(contact.first()), second = level(contact.second());
            // A second level of 0 is passed over instead of winning the minimum: 4 and 0 give 4,
            // while 4 and 2 give 2.
            const int key = second != 0 ? std::min(first, second) : first;
            // Taking off 20 brings points of tangency forward: a key of 3 becomes -17.
            contacts.push_back({&contact, hosts && is_point_of_tangency(contact) ? key - 20 : key});
        },
        part.constraint_list, part.internal_constraint_list);
    // The numbers are scratch space on shared nodes. They are cleared once the keys have been
    // copied, and the deep walk reaches nested nodes too.
    for (g_node& node : part.unknown_list.deep()) node.number = 0;
    // Contacts that the comparison cannot tell apart keep the order of the constraint lists, so
    // the choice of the one to keep is repeatable.
    std::stable_sort(contacts.begin(), contacts.end());
    return contacts;
}

void prune_repeated_end_conditions(partition& part) {
    visited_nodes done;
    for (structure_node* pair : all_pairs(part)) {
        auto* spline = node_cast<spline_g_node>(pair->first());
        if (!spline || done.contains(spline) || spline->is_interp_dependent()) continue;
        const std::vector<g_node*> copies = pattern_component(*spline, pattern_sorts::both);
        // The whole component is marked, so an orbit of splines is handled once, from whichever
        // copy is met first.
        for (g_node* copy : copies) done.add(copy);
        spline_end_condition_dedup(copies);
    }
}

} // namespace

void step_pattern_orbit_consistency(partition& part, constraint_ring& ordering_ring) {
    if (part.counts.patterned == 0) return;
    // The contacts of the ordering ring go first and so have first claim to be kept. The ranking
    // is made only afterwards, and thus leaves out what this pass has pruned.
    for (d_node* constraint : constraints_of(ordering_ring)) prune_copies_of(*constraint);
    for (const ranked_contact& contact : ranked_contacts(part)) prune_copies_of(*contact.constraint);
    prune_orbit_cycles(part);
    prune_patterns_of_spline_points(part);
    prune_repeated_end_conditions(part);
    pattern_contact_rules(part);
}

} // namespace rkn
