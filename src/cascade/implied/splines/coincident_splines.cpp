// A coincidence between two splines says that they are one curve.
#include "cascade/implied/rules.h"
#include "cascade/match/match.h"
#include "curves/measure/dependence.h"
#include "geometry/curved/spline_geometry.h"
#include "graph/queries/collections.h"
#include "graph/queries/relation_queries.h"
#include "graph/walks/marking_walks.h"
#include "kinds/splines/conditions/related_splines.h"
#include "kinds/splines/spline_node.h"
#include "kinds/splines/spline_queries.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rkn {
namespace {

// Two splines joined by a coincidence. Each is asked for its defining items with the other in
// view, so that index i means the matching item on both sides. The count comes from `a` alone, so
// the items of `b` may be read by it once the two are known to be the same curve.
struct spline_pair {
    spline_g_node &a, &b;
    d_node& coincidence;

    int item_count() const { return spline_defining_count(a, &b); }
    defining_item of_a(int index) const { return spline_defining_node(a, index, &b); }
    defining_item of_b(int index) const { return spline_defining_node(b, index, &a); }
    bool both_fixed() const { return is_anchor(a) && is_anchor(b); }
};

// The pairs are gathered into a list first, so the rules can imply and prune while they go through
// it.
std::vector<spline_pair> coincident_splines(constraint_ring& constraints) {
    std::vector<spline_pair> pairs;
    if (current_counts().splines < 2) return pairs;
    for (d_node* coincidence : constraints_of(constraints, d_type::coincident)) {
        auto *a = node_cast<spline_g_node>(coincidence->first()),
             *b = node_cast<spline_g_node>(coincidence->second());
        if (a && b && !coincidence->is(node_status::pruned)) pairs.push_back({*a, *b, *coincidence});
    }
    return pairs;
}

// More of the two is held than a curve of their rigidity can follow.
bool spline_anchor_conflict(const spline_pair& pair) {
    spline_g_node &a = pair.a, &b = pair.b;
    const bool a_held = find_fixed_through_bundles(a, &b), b_held = find_fixed_through_bundles(b, &a);
    // Linked defining nodes count only for a spline that is not held itself. One such node is too
    // many beside a held spline, two are too many if either side is rigid, and three if either is
    // scalable. One on each spline makes 2: a scalable pair can still follow that, a rigid one
    // cannot.
    const int anchors = (a_held ? 0 : spline_count_linked_defining_nodes(a, b)) +
                        (b_held ? 0 : spline_count_linked_defining_nodes(b, a));
    const node_barrier not_a = [&](const g_node&node) { return &node == &a; },
                       not_b = [&](const g_node&node) { return &node == &b; };
    return (anchors > 0 && (a_held || b_held)) ||
           (anchors > 1 && (spline_find_rigid(a, nullptr, not_b) || spline_find_rigid(b, nullptr, not_a))) ||
           (anchors > 2 &&
            (spline_find_scalable(a, nullptr, not_b) || spline_find_scalable(b, nullptr, not_a)));
}

// A single matching pair is enough to refuse the coincidence, when each of its nodes is tied to
// fixed geometry in its own right. Items without a node on both sides are passed over.
bool spline_members_anchored(const spline_pair& pair) {
    for (int i = 0; i < pair.item_count(); ++i) {
        g_node *first = pair.of_a(i).node, *second = pair.of_b(i).node;
        if (first && second && find_fixed_through_bundles(*first, second) &&
            find_fixed_through_bundles(*second, first))
            return true;
    }
    return false;
}

// The curve test comes first because the member test walks both splines by a common index. Two
// anchored splines cannot move, so for them the curves alone decide.
bool can_coincide(const spline_pair& pair) {
    return same_spline_curve(pair.a, pair.b) == spline_match::same &&
           (pair.both_fixed() || (!spline_anchor_conflict(pair) && !spline_members_anchored(pair)));
}

// Splines that keep their shape need only one point in common, or two if one of them can be scaled.
void identical_spline_points(const spline_pair& pair, rule_context& rule) {
    // Pairs that are identical already count towards the number wanted. With a scalable spline and
    // one such pair, 2 drops to 1 and one more identity is implied.
    int wanted = pair.a.is_scalable() || pair.b.is_scalable() ? 2 : 1;
    std::vector<std::pair<g_node*, g_node*>> apart;
    for (int i = 0; i < pair.item_count(); ++i) {
        g_node *first = pair.of_a(i).node, *second = pair.of_b(i).node;
        if (!is_a(first, kinds::point) || !is_a(second, kinds::point)) continue;
        if (identical(first, second))
            --wanted;
        else
            apart.emplace_back(first, second);
    }
    // An identity just implied may have made a later pair identical too. That pair still counts,
    // but gets no constraint of its own.
    for (auto next = apart.begin(); next != apart.end() && wanted > 0; ++next, --wanted)
        if (!identical(next->first, next->second)) rule.imply(d_type::identical, next->first, next->second);
}

// A spline that can bend is not settled by a point or two, so the items are matched one by one.
// Nodes are made identical unless both items are conditions; two conditions are made identical if
// their durations are exactly equal, and otherwise the splines are marked unresolvable.
void identify_all_members(const spline_pair& pair, rule_context& rule) {
    for (int i = 0; i < pair.item_count(); ++i) {
        const defining_item first = pair.of_a(i), second = pair.of_b(i);
        if (!first.condition || !second.condition) {
            if (may_be_joined(first.node, second.node) && !identical(first.node, second.node))
                rule.imply(d_type::identical, first.node, second.node);
        } else if (first.condition->duration == second.condition->duration) {
            rule.note(spline_conditions_make_identical(*first.condition, *second.condition));
        } else {
            mark_unresolvable({pair.a, pair.b});
        }
    }
}

// The constraint of a condition that asks for no second derivative there.
d_node* natural_end_condition(const spline_g_node& spline, double parameter) {
    // Pruned conditions are skipped, so one that has been taken out cannot pass for the one to
    // keep.
    for (const interpolation_condition* condition : spline.conditions())
        if (condition->type == condition_type::second_derivative &&
            length(condition->vector) <= res_epsilon && condition->constraint() &&
            !condition->constraint()->is(node_status::pruned) &&
            std::abs(condition->parameter - parameter) <= spline.geometry().parameter_resolution())
            return condition->constraint();
    return nullptr;
}

// A bundle may hold splines of different curves. With S1 and S2 alike and S3 different, S1 and S2
// form a group and are marked done; S3 is looked at in its own turn and dropped as a group of one.
void same_curve_spline_groups(node_list& nodes) {
    visited_nodes done;
    for (g_node* node : nodes_of(nodes, kinds::spline)) {
        const auto* spline = node_cast<spline_g_node>(node);
        if (!spline || done.contains(node)) continue;
        node_stack bundle;
        collect_bundle_component(*node, bundle);
        std::vector<g_node*> group;
        for (g_node* twin : bundle)
            if (const auto* other = node_cast<spline_g_node>(twin);
                other && same_spline_curve(*other, *spline) == spline_match::same)
                group.push_back(twin);
        if (group.size() < 2) continue;
        spline_end_condition_dedup(group);
        for (g_node* twin : group) done.add(twin);
    }
}

} // namespace

bool rule_coincident_splines(constraint_ring& constraints, constraint_ring& implied) {
    rule_context rule(implied);
    // One bending spline in the pair is enough to need all members matched.
    const auto bends = [](spline_g_node& spline) { return spline.is_flexible() && !is_anchor(spline); };
    for (const spline_pair& pair : coincident_splines(constraints)) {
        // A pair that cannot coincide gets no identities, and its sets are marked along with it.
        if (!can_coincide(pair))
            mark_unresolvable({pair.a, pair.b, set_of(pair.a), set_of(pair.b)}, {pair.coincidence});
        else if (bends(pair.a) || bends(pair.b))
            identify_all_members(pair, rule);
        else
            identical_spline_points(pair, rule);
    }
    return rule.changed();
}

void spline_end_condition_dedup(const std::vector<g_node*>& splines) {
    std::vector<g_node*> ordered = splines;
    // Independent curves go first, so that the condition kept is one of theirs where they have
    // any. The order is otherwise unchanged.
    std::stable_partition(ordered.begin(), ordered.end(),
                          [](g_node* spline) { return !is_dependent_curve(*spline); });
    if (ordered.empty()) return;
    const curve_range range = ordered.front()->geometry().parameter_limits();
    for (double end : {range.upper, range.lower}) {
        bool have_one = false;
        for (g_node* node : ordered) {
            const auto* spline = node_cast<spline_g_node>(node);
            const curve_range own = node->geometry().parameter_limits();
            // Matching by end needs equal limits. A spline with other limits, or one that is
            // interpolation dependent, neither supplies the condition to keep nor loses its own.
            if (!spline || spline->is_interp_dependent() || std::abs(own.upper - range.upper) > res_epsilon ||
                std::abs(own.lower - range.lower) > res_epsilon)
                continue;
            // The exchange answers false for the first condition found, which stays, and true for
            // later ones, which are pruned. A spline without a condition leaves the flag alone,
            // and each end starts afresh.
            if (d_node* condition = natural_end_condition(*spline, end);
                condition && std::exchange(have_one, true))
                prune(condition);
        }
    }
}

// The identical points now say all, but for the direction of rigid splines.
void rule_same_curve_splines(constraint_ring& constraints, node_list& nodes, constraint_ring& implied) {
    if (current_counts().splines < 2) return;
    same_curve_spline_groups(nodes);
    rule_context rule(implied);
    const auto keeps_size = [](spline_g_node& spline) { return spline.is_rigid() || spline.is_fixed(); };
    for (const spline_pair& pair : coincident_splines(constraints)) {
        // Pairs that are fixed or cannot coincide keep their coincidence.
        if (pair.both_fixed() || !can_coincide(pair)) continue;
        prune(pair.coincidence);
        // Two splines of fixed size were given one common point, about which they could still
        // turn; the parallel stops that unless an angular connection does so already. A scalable
        // pair has two points, which settle the direction.
        if (keeps_size(pair.a) && keeps_size(pair.b) && !connected_by_angular(pair.a, pair.b))
            rule.imply(d_type::parallel, pair.a, pair.b);
    }
}

} // namespace rkn
