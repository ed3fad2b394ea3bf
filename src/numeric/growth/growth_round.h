// The growing set of a growth search, and the rounds that make a sub-problem of it.
#pragma once

#include "numeric/growth/growth_lists.h"

namespace rkn {

class split_marker;
class subproblem;

class growth_set {
public:
    explicit growth_set(g_node& failed_node);
    ~growth_set();
    growth_set(const growth_set&) = delete;
    growth_set& operator=(const growth_set&) = delete;

    // Grows by one round and refills the sub-problem. False when the search has to be given up.
    bool grow(subproblem& sub);
    // Whether the last round added something for good.
    bool has_grown() const { return core_.changed; }
    // The internal constraints that tie geometry to its copies in sets while the search lasts.
    const std::vector<d_node*>& seed_links() const { return seed_links_; }
    // Takes out of the sub-problem, for the rest of the search, the ties that hold copies of whole sets on
    // their sets. False when it has none.
    bool let_set_copies_go(subproblem& sub);

    node_set chains;  // on the constraints of step chains
    node_set dropped; // nodes that the round reached but left out; they follow from the members
    // Variables and splits that the members disturb. Each is solved again after the sub-problem, so that a
    // split carries its copy back onto the source that the solve moved.
    node_set touched;

private:
    void mark_step_chains();
    void link_members_to_sets();
    void link_to_copy(g_node& node, g_node& copy);
    void hold_copy(g_node& fixed, g_node& copy);
    void hold_moved_scalable_sets(const growth_contents& selected);
    void hold_moved_set_copies(const growth_contents& selected);

    bool close_new_members();
    bool seed_is_trivial() const;
    bool walk(growth_lists& round);
    growth_contents select(const growth_lists& round);
    bool is_dropped(d_node_base& constraint) const;
    void fill(subproblem& sub, const growth_contents& selected, const growth_lists& round) const;
    bool check_splits(const growth_lists& round);
    bool check_split(split_marker& split, const growth_lists& round);

    g_node& failed_node_;
    partition& part_;
    growth_lists core_;               // the seed and its closure; what walks find is for one round only
    std::vector<d_node*> seed_links_; // tie geometry to its copies in sets, while the search lasts
    node_set seed_joined_;            // the relations that those links replace
    std::vector<d_node*> set_holds_;  // those of the links that hold a scalable set to members that left it
    std::vector<d_node*> copy_holds_; // those that hold the copy of a whole set on the set
    node_set held_set_copies_;        // the splits at a whole set whose copy the set holds
    bool set_copies_let_go_ = false;
    std::vector<d_node*> held_links_; // tie the copies in sets of fixed geometry that left them
    int round_ = 0;
    int closed_count_ = 0;
    bool permissive_ = false;
};

} // namespace rkn
