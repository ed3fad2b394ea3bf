// Searches and prunings that several rules about equal distances share.
#pragma once

#include "cascade/match/links.h"

#include <span>
#include <vector>

namespace rkn {

// Whether a constraint of their own, not only their class, makes the radii equal.
bool equal_radius_linked(g_node& a, g_node& b);

// Whether bundles, parallels and mirrorings in axes perpendicular to `direction` lead from `start` to
// `target`.
bool reaches_cluster_keeping_direction(g_node& start, g_node& target, g_node& direction);

// A line that touches a circle at a point of both.
struct tangent_contact {
    g_node* circle;
    g_node* centre;
    g_node* point;
    link tangency; // from the circle to the line
    int radius_class;
};
enum class contacts_wanted { all, with_spans }; // spans at the centre and at the point
// Adds the contacts of a circle that are not listed yet.
void collect_tangent_contacts(g_node& circle, contacts_wanted wanted, std::vector<tangent_contact>& contacts);

// The span from c to d that is as long as the one from a to b.
link matching_span(node_ref a, node_ref b, node_ref c, node_ref d);

// An axis that mirrors a into b and passes through `point`.
g_node* symmetry_axis_through(node_ref a, node_ref b, node_ref point);

// The anchor of the first of the node's points that has one. Any other incidence ends the search.
g_node* coincident_point_fixed_anchor(node_ref node);

bool share_coincident_point(node_ref a, node_ref b, node_ref c);

// The images of a span are pruned by the rules that know them.
bool prune_and_rewalk(d_node& constraint);

// Prunes the span from `middle` to c that is as long as one from `middle` to a.
bool prune_equal_span(node_ref a, node_ref middle, node_ref c);

// Keeps the first span of each class and clears the entries of the others. Gives the number pruned.
int prune_duplicate_spans(std::span<d_node*> listed);

// For a span between the centres of two equal circles on one side of a tangent: prunes the equal span between
// their points of contact.
void prune_tangent_point_distances(const link& between_centres);

} // namespace rkn
