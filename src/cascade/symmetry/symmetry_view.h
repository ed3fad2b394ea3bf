// How the rules look at symmetries.
#pragma once

#include "cascade/match/match.h"
#include "cascade/match/mirror_queries.h"
#include "resolution/internal/structure_node.h"

namespace rkn {

struct symmetry {
    // Of any of its three edges.
    explicit symmetry(constraint_ref edge)
        : parts(*edge->structure()), first(parts.first()), second(parts.second()), axis(parts.reference()) {}

    bool attached() const { return parts.reference_edge().is_attached(); }
    // Attached or pruned: true, and not by the grace of fixed geometry or of a duplicate.
    bool active() const;
    symmetry swapped() const { return {parts, second, first, axis}; }

    structure_node& parts;
    g_node &first, &second, &axis;

private:
    symmetry(structure_node& of, g_node& a, g_node& b, g_node& about)
        : parts(of), first(a), second(b), axis(about) {}
};

enum class symmetries { all, active, attached };

// In ring order. Each is tested when its turn comes, and those that `rule` adds get no turn.
template <class Rule>
void for_each_symmetry(constraint_ring& list, symmetries wanted, Rule&& rule) {
    for (d_node* edge : constraints_of(list, d_type::symmetry_axis))
        if (const symmetry found(edge);
            wanted == symmetries::all || (wanted == symmetries::active ? found.active() : found.attached()))
            rule(found);
}

// The member edges of a node whose symmetries still state that part.
link_list position_mirrors(node_ref node);
link_list direction_mirrors(node_ref node);

// Of several symmetries that say the same, the one with the highest is kept.
double symmetry_priority(const link& member);

// Pruned symmetries count.
inline g_node* image_about(node_ref node, node_ref axis) {
    return mirror_image_about(node, axis, detached_edges::included).node;
}

// A constraint that a reflection carries over to the images of its ends.
bool is_mirrorable(constraint_ref constraint);
// Both are, and they say the same of their ends.
bool are_alike(constraint_ref a, constraint_ref b);

struct like_pair {
    link first, second;

    explicit operator bool() const { return static_cast<bool>(first); }
};

// The first two like constraints, of a and of b, that `accepts` takes and that lead to mirror images.
template <class Accepts>
like_pair find_mirrored_pair(node_ref a, node_ref b, node_ref axis, Accepts&& accepts) {
    const link_list of_b = all_links(b);
    for (link first : all_links(a).where(is_mirrorable))
        for (link second : of_b)
            if (are_alike(first, second) && accepts(first, second) && symmetric_about(first, second, axis))
                return {first, second};
    return {};
}

// Each adds its constraint unless the nodes are held in place, and answers whether it did.
bool imply_if_free(rule_context& rule, d_type type, node_ref a, node_ref b);
bool mirror_if_free(rule_context& rule, node_ref a, node_ref b, node_ref axis);
// Unless the centre lies on the axis already.
bool put_centre_on_axis(rule_context& rule, node_ref node, node_ref axis);

} // namespace rkn
