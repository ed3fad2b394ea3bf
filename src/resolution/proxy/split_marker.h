// A split marker records that a node, or a pair of nodes, was split between two pieces of the graph. When its
// turn comes it moves the piece with the copies so that they land on their sources.
#pragma once

#include "graph/g_node.h"

namespace rkn {

class r_node;
class relation_d_node;
struct carried_sets;
struct piece_motion;

enum class split_verdict { undecided, stay_apart, merge };

class split_marker : public g_node {
public:
    static constexpr node_class class_tag = node_class::split_marker;

    bool is_split_pair() const { return is_a(node_class::split_marker_pair); }
    // The copy, or the first node of a pair that is one; null when neither is.
    virtual g_node* bound_node() const = 0;
    virtual g_node* bound_node_at(int i) const = 0;
    virtual g_node* proxied_at(int i) const = 0;
    // The nodes that the split holds apart from the nodes they stand for, and that merging it hands back to
    // them, pushed in the order in which they were made. These are not always the copies that the split
    // made: see the pair's.
    virtual node_stack held_apart() const = 0;

    // Moves the piece and says whether the copies have landed. `motion` receives the move.
    virtual bool bound_transform(const solve_request& request, transform* motion = nullptr) = 0;
    // Whether a source has moved off its copy since the marker last carried the piece onto it. A pass that
    // solves again only what it found to follow from a change must then carry the piece once more, or the
    // piece stays where the source no longer is.
    virtual bool left_behind() = 0;
    // Whether the split has helped. If so, and `revisit` is given, the nodes at the split go there.
    virtual bool keeps_split(node_list* revisit = nullptr) = 0;
    virtual split_verdict split_state() { return split_verdict::undecided; }
    // Joins the pieces again and erases the marker.
    virtual void merge_split() = 0;

    bool is_internal() const override { return true; }
    bool not_application_owned() const override { return true; }
    bool apply_solution(const solve_request& request) override { return bound_transform(request); }
    void record_statistics() override;

    // Angular constraints may join the two pieces, so the moved one is not turned. ("The walk key".)
    bool keeps_direction;
    relation_d_node* relation; // on the side of the copies; a single marker may have none

protected:
    split_marker(node_list& list, bool keeps_direction, relation_d_node* relation);
    void demote_if_resolved();
    // The copy leads to the marker from its making until the split is merged.
    void bind(g_node& copy) { copy.set_binding_split(this); }
    void release(g_node& copy) const {
        if (copy.binding_split() == this) copy.set_binding_split(nullptr);
    }
};

class single_split_marker final : public split_marker {
public:
    single_split_marker(g_node& copy, node_list& list, bool keeps_direction,
                        relation_d_node* relation = nullptr);

    g_node* bound_node() const override { return &copy_; }
    g_node* bound_node_at(int i) const override { return i == 0 ? &copy_ : nullptr; }
    g_node* proxied_at(int i) const override { return i == 0 ? copy_.proxied_node() : nullptr; }
    // The copy, and for a copied offset the copy of its root.
    node_stack held_apart() const override;
    bool bound_transform(const solve_request& request, transform* motion = nullptr) override;
    bool left_behind() override;
    bool keeps_split(node_list* revisit = nullptr) override;
    void merge_split() override;

    bool proxy_flag() const override { return copy_.proxy_flag(); }
    void clear_bound_flags() override { copy_.set_proxy_flag(false); }
    void demote_resolved() override;
    void walk_parameters(bool move_back, g_node* second, bool strict, traversal_mark* mark) override;
    void refresh_marked_component(traversal_mark& mark) override;
    void spread_status(node_status code) override;

private:
    transform motion_onto_source() const;
    piece_motion piece_carried_by(const transform& motion, const solve_request& request) const;
    // Whether the copy has landed on its geometry, once the carry has done what it did to the sets.
    bool copy_has_landed(const carried_sets& carried);
    g_node& copy_;
};

class pair_split_marker final : public split_marker {
public:
    static constexpr node_class class_tag = node_class::split_marker_pair;
    // A node that is no copy is shared by the two pieces.
    pair_split_marker(relation_d_node& relation, g_node& first, bool first_is_copy, g_node& second,
                      bool second_is_copy, node_list& list, bool keeps_direction);

    g_node* bound_node() const override;
    g_node* bound_node_at(int i) const override;
    g_node* proxied_at(int i) const override;
    // The ends of the relation inside that are not those outside. Where the split was made, those are the
    // ends that it copied; a later split, of the graph or of a set, may since have moved an end of either
    // relation onto a copy of its own. Which ends this split copied, as its carry needs, the flags
    // (`first_is_copy_`, `second_is_copy_`) still say.
    node_stack held_apart() const override;
    bool bound_transform(const solve_request& request, transform* motion = nullptr) override;
    bool left_behind() override;
    bool keeps_split(node_list* revisit = nullptr) override;
    split_verdict split_state() override;
    void merge_split() override;

    bool proxy_flag() const override { return bound_node() && bound_node()->proxy_flag(); }
    void clear_bound_flags() override;
    void demote_resolved() override;
    void detach_constraints() override;
    void walk_parameters(bool move_back, g_node* second, bool strict, traversal_mark* mark) override;
    void refresh_marked_component(traversal_mark& mark) override;
    void spread_status(node_status code) override;

private:
    // Composes into `motion` what carries the copies onto their sources; false when nothing does.
    bool motion_onto_sources(transform& motion);
    // The node that the two pieces share, which the carry keeps where it is; null when both are copies.
    const g_node* shared_node() const;
    piece_motion piece_carried_by(const transform& motion, const solve_request& request) const;
    void distrust_the_side_that_failed();
    // Whether the copies have landed on their geometry, once the carry, if the piece `moved`, has done what
    // it did to the sets.
    bool copies_have_landed(bool moved, const carried_sets& carried);
    // Whether the carry has taken the scalable set of a copy off a fixed point that it holds.
    bool carried_off_fixed_points() const;
    // Brings the free sources onto their copies, which the carry took by `slide` in place of `motion`.
    void bring_sources_onto_slid_copies(const transform& motion, const transform& slide);
    node_stack ends_of_both_sides() const;
    g_node& first_;
    g_node& second_;
    bool first_is_copy_;
    bool second_is_copy_;
};

// Whether splitting a node into these two has made either of them solvable.
bool copies_stay_apart(g_node& a, g_node& b);

// Whether a split that has not yet landed its copies binds a member of the set: when its turn comes, it
// places the set, which the pass then leaves neither unplaced nor where it was.
bool placed_by_a_split_still_to_land(const g_node& set);

// While it lives, the radii that a component shares with other pieces are settled as if it were solved first.
class shared_radius_trial {
public:
    explicit shared_radius_trial(g_node& node);
    ~shared_radius_trial();
    shared_radius_trial(const shared_radius_trial&) = delete;
    shared_radius_trial& operator=(const shared_radius_trial&) = delete;

private:
    stack<r_node*> records_;
};

} // namespace rkn
