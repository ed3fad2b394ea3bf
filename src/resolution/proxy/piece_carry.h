// How a split marker carries its piece onto the geometry that its copies stand for, and the rules by which
// it judges whether the copies, and the sets that the carry meets, have landed there.
#pragma once

#include "foundation/transform.h"
#include "graph/g_node.h"
#include "graph/resolution_codes.h"

#include <array>
#include <initializer_list>
#include <optional>
#include <vector>

namespace rkn {

class partition;

// Whether the pass has given the node its place in the order of resolution.
inline bool ordered_in_this_pass(const g_node& node) { return node.serial != g_node::no_serial; }

// Whether the pass places the node: in its own place in the order, or with the node that resolves it, as a
// sub-problem does its members.
inline bool has_a_place_in_this_pass(const g_node& node) {
    return ordered_in_this_pass(node) || (node.resolving_node && ordered_in_this_pass(*node.resolving_node));
}

// How a split moves its piece, as the walk that moves it takes it: the walk leaves the sources in
// `left_alone` where they are.
struct piece_motion {
    transform motion;
    bool keeps_direction;
    const g_node* pivot;
    bool spare_invariant;
    mode_result quality;
    std::array<const g_node*, 2> left_alone;
    bool carries_failures = false;
};

// What the motion of a split did to the sets it carried, as the check of its copies judges it.
struct carried_sets {
    // The walk met a member that a failure put back, which holds its set where it is: nothing has moved.
    bool held_back = false;
    // Each set that the motion carried has kept its place against the geometry that its copies stand for.
    bool kept_in_place = true;
    // The motion by which the piece went, where a drag's carry kept only its slide along the fixed lines that
    // hold a rigid set it met.
    std::optional<transform> slid;
};

// A copy in a set that a carry took off the member of another set that it sat on, while the pass left that
// set unplaced. The two sets are one body through the member; what places the other set later in the pass
// may bring it along, and where nothing does, the carried set has parted from it.
struct copy_carried_off_a_member {
    g_node* copy;
    const g_node* member;
};

// For the length of a pass over the plan: notes the copies that its carries take off members of sets it
// leaves unplaced, and after it takes back each set whose copy still lies off its member while that member
// is where the pass found it. Nothing placed the other set, so the carried set goes back to it whole,
// reported not changed, and the constraints that the carry met are measured where it stands.
class carries_off_members {
public:
    explicit carries_off_members(partition& p);
    ~carries_off_members();
    carries_off_members(const carries_off_members&) = delete;
    carries_off_members& operator=(const carries_off_members&) = delete;

    void take_back_sets_left_apart() const;

private:
    partition& partition_;
    std::vector<copy_carried_off_a_member>* outer_;
    std::vector<copy_carried_off_a_member> noted_;
};

// Carries the piece from `starts`, and with it each other set that its split has placed already and that
// holds the geometry of two of `starts` through copies of its own, unless a failure has put back a member of
// a set that the walk would carry the set away from: then nothing moves. The copies in sets that the walk
// meets are judged as soon as it has moved them, before anything else touches what it carried.
carried_sets carry_piece(const piece_motion& how, std::initializer_list<g_node*> starts);

// A copy that a split binds, and the geometry it stands for.
struct bound_copy {
    g_node* copy;
    g_node* source;
};

// The copy check of a split, once its motion is carried: whether the copies have landed on the geometry they
// stand for. A piece that a failure held back as a whole has landed where it is, so far as the sets go (each
// marker still asks whether its copies meet their geometry there); else every set the motion carried has kept
// its place against its copies' geometry, and each copy outside sets matches what it stands for.
bool check_split_copies(const g_node& marker, std::initializer_list<bound_copy> copies,
                        const carried_sets& sets);

// A piece that stays where a failure left it keeps its copy in the set where it was: the geometry the copy
// stands for must not have been placed elsewhere, in this pass (in its own place in the order or with the
// node that resolves it) or by the host's move of it, or the set has lost it. Nor may the copy itself have
// been placed in this pass, by the part of its piece that the failure left free: then it is not where the
// failure left it, and must meet what it stands for where it is. A line of a set holds its place in the set
// as much as its direction, so its copy there meets it only along it, unless one of the two carries a
// direction alone. Nor does a copy of a line meet it pointing the other way: the piece's constraints are read
// at the copy, and an angle that holds there would be half a turn off at the line that the host reads.
bool stays_on_its_source(const g_node& copy, const g_node& source);

// The members that left a set at the place of one of its copies left with that copy, and the pass places them
// on their own. Each that it has placed already must lie where its copy in the set lies: else the set has
// been placed apart from a member of its own, and has lost its shape. A motion that brought the bound copy
// onto its geometry says nothing of the others at its place, so each is judged. A copy of a set that a piece
// holds lies where the piece was placed until the split that made it carries it onto the set it stands for,
// later in the pass: its members cannot be judged against their geometry before then, and are not, for the
// copy goes onto that set, whose own split judges its members there.
bool placed_members_on_their_copies(const g_node& copy);

// A copy in a set of geometry that has left it, lying apart from that geometry by the resolution or more.
// The motion that brings it there may be below the rounding of a large drawing, yet the set is judged by the
// sizes of its own members, and would part from the geometry. A line carried by its direction alone is apart
// only when it has turned; a circle or an ellipse is apart when its centre is, a copy of a circle whose
// radius is kept elsewhere standing for the centre alone.
bool apart_from_its_copy(const g_node& copy, const g_node& source);

// Whether a line or its copy carries a direction alone, and no place.
bool either_carries_direction_alone(const g_node& copy, const g_node& source);

// A copy in a set must lie on the geometry it stands for once that geometry is left where it was, outside any
// set, by a pass that could not place it: nothing will bring the two together after this. The carry that
// took the copy off it while it was still to be solved counted on its own solve to follow the copy, as a
// line that takes its direction from its copy does, until that solve finds the direction over defined.
// (A set whose fixed member a drag has taken out and moved is put back whole by the drag.) For a copy of a
// whole set the same holds of each copy in the set it stands for: a set placed apart from its copy in a
// piece that a failure left where it was must not leave behind the geometry outside it that the piece holds,
// as a control point of the set's spline.
bool meets_geometry_left_unplaced(const g_node& copy, const g_node& source);

// A line of a set that a split may not turn, left turned away from the line it stands for: the motion that
// keeps directions cannot bring it there, and the set stands at another angle to that line than its shape.
bool left_turned_from(const g_node& copy, const g_node& source, bool keeps_direction);

// Whether the copy's set is a rigid set of the host's that stands where its fixed geometry does not let it:
// its copy of fixed geometry that the host leaves where it is lies off that geometry.
bool set_left_off_fixed_geometry(const g_node& copy);

// A rigid set that a constraint ties the copy to, standing where its fixed geometry does not let it: a carry
// of the copy's piece may have turned it off that geometry.
bool ties_a_set_left_off_fixed_geometry(const g_node& copy);

} // namespace rkn
