// When the graph is split at a pair of nodes, each side gets a relation between its copies of the pair. The
// relations form a ring: the side that is solved first measures the pair, and the others take that value.
#pragma once

#include "graph/constraints/d_node.h"

namespace rkn {

class relation_d_node final : public d_node {
public:
    relation_d_node(d_type type, g_node& first, g_node& second, constraint_ring& owner);

    // Puts `member` into the ring, after this one.
    void link_after(relation_d_node& member);
    // This relation if it is active, else the next if that is.
    relation_d_node* carrier();
    // Whether a right angle between two lines follows from what holds on the other side.
    bool closure();
    // The scalable set that a length would lie in.
    g_node* governing_scalable_set();
    // Whether another relation of the ring measures a length within a scalable set, so that this one only
    // hands that set its size.
    bool links_to_scalable_set() const;
    // Another relation of the ring that lies between two members of a set that keeps its size, which holds it
    // as the set stands; null when there is none.
    const relation_d_node* held_in_a_set() const;

    void unlink() override;
    relation_d_node* relation() override { return this; }
    bool walk_through() const override { return true; }
    bool acts_on_centre(const g_node& node) const override;
    void plan_walk(walk_plan& plan) override;
    bool ends_in_same_cluster() override;
    std::optional<double> target_value() override;
    vec2 relation_point(bool reversed) override;
    dimension_data& sign_record() override;
    mode_result variable_mode() override;
    void release_unknown() override;
    void attach_unknown() override;
    void pass_to_unknown(node_list& revisit) override;
    void attach_if_unknown_owner() override { attach_unknown(); }
    void detach_if_unknown_owner() override;

    relation_d_node* next_relation = this;
    bool active = true;
    g_node* split_marker = nullptr; // the node that records the split
    bool stepping = false;          // `trial_value` stands in for the measured one
    double trial_value = -1.0;

private:
    relation_d_node* only_active_member();

    [[no_unique_address]] unknown_owned_count counted_;
};

// Undoes the split: merges the ends of `split` into those of the relation after it, and erases both.
void merge_relation_ring(relation_d_node& split);

} // namespace rkn
