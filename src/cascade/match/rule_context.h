// What a rule may do to a partition. In the first phase of the cascade a rule adds what its configuration
// implies; in the second it prunes the constraint that the rest of the configuration makes redundant.
#pragma once

#include "graph/node_list.h"

#include "cascade/match/links.h"

#include <initializer_list>
#include <vector>

namespace rkn {

// Constraints that justify a pruning, and so must outlive its images. Absent ones are passed over.
using witnesses = std::vector<constraint_ref>;

// Each answers whether the constraint was taken off its ends, and does nothing to no constraint.
bool prune(constraint_ref constraint);
bool make_redundant(constraint_ref constraint);
// Also prunes its images under symmetries and patterns, and its copies by equal distances.
bool prune_with_images(constraint_ref constraint, const witnesses& keep = {});

// Leaves these to the numeric solve and the status analysis.
void mark_unresolvable(std::initializer_list<node_ref> nodes,
                       std::initializer_list<constraint_ref> constraints = {});

enum class rule_mode { add, prune };

// One run of a rule. It counts the changes really made, which decide whether the cascade starts again.
class rule_context {
public:
    // Without a list to own new constraints the rule prunes.
    explicit rule_context(constraint_ring* implied = nullptr) : implied_(implied) {}
    explicit rule_context(constraint_ring& implied) : implied_(&implied) {}

    rule_mode mode() const { return implied_ ? rule_mode::add : rule_mode::prune; }
    bool adding() const { return mode() == rule_mode::add; }
    bool pruning() const { return mode() == rule_mode::prune; }
    constraint_ring& implied() const { return *implied_; }

    // Adds a constraint and merges the classes that it relates.
    d_node* imply(d_type type, node_ref a, node_ref b);
    // Adds a constraint and merges identity clusters only. `third` is a symmetry's axis, or a midpoint's end.
    d_node* state(d_type type, node_ref a, node_ref b, node_ref third = {});
    // Adds a span to a length class.
    d_node* imply_length(node_ref a, node_ref b, g_node& length);
    // The point at the centre, which is made if there is none.
    g_node& centre_point(node_ref node);

    bool prune(constraint_ref constraint) { return note(rkn::prune(constraint)); }
    bool prune_with_images(constraint_ref constraint, const witnesses& keep = {}) {
        return note(rkn::prune_with_images(constraint, keep));
    }

    // Counts a change made by other means.
    bool note(bool made = true) {
        changes_ += made;
        return made;
    }
    int changes() const { return changes_; }
    bool changed() const { return changes_ > 0; }

private:
    constraint_ring* implied_;
    int changes_ = 0;
};

} // namespace rkn
