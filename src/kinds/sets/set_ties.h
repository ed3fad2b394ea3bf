// What holds a set in place: the constraints that leave its members, and the few positions they act on.
#pragma once

#include "graph/constraints/d_node.h"
#include "graph/node_predicates.h"

#include <array>

namespace rkn {

class set_g_node;

// A live constraint is one that is attached and that no analysis has retired.
inline bool has_live_constraint(const g_node& member) { return !has_only_retired_edges(member); }
inline bool is_effectively_free(const g_node& member) { return member.fixed_level() == fixed_state::free; }
// The half-edge at the member; null when it has none.
half_edge* first_live_edge(const g_node& member);
// The same for the first member that has one.
half_edge* first_live_edge_of_members(const set_g_node& set);
// The member lies where a fixed member of the set lies, by their ids.
bool drawn_on_a_fixed_member(const set_g_node& set, const g_node& member);
// A stand-in relation between two members that no motion of their set can change.
bool is_member_internal(const d_node& constraint);
// A copy that the ties to a fixed member put on it holds the set as the member would, once those ties are
// solved, or gone with a piece cut out at the set, and leave it no live constraint, unless a drag moves the
// member. (A proxy left by a split is not such a copy: its marker carries the set onto the member later.)
bool holds_for_its_source(const g_node& member);
// A tie between two nodes alone: no size within one group, no relation, variable or shared value, and no
// third end or middle that would take part in placing either.
bool is_two_ended_tie(d_node& constraint);

// The distinct positions at which members are tied. Only the first two are kept.
struct set_anchors {
    // `held`: the member is fixed, or stands for one that is.
    void add(g_node& tied, bool held);
    // The ids put the member where an anchor lies, but the set holds it elsewhere: its ties contradict
    // each other.
    bool lies_apart_from_its_place(const g_node& member) const;
    // Counts the angular constraints again, now that the anchors are known. A line that has one may become
    // the second anchor. Answers false where such a line lies apart from the anchor that the ids put it on.
    [[nodiscard]] bool recount_angular_holds(const set_g_node& set);

    g_node& first() const { return *kept[0]; }
    g_node& second() const { return *kept[1]; }
    bool both_held() const { return !is_effectively_free(first()) && !is_effectively_free(second()); }
    // The first anchor can carry the set while angular constraints turn it.
    bool first_allows_turning() const;
    // Two points in one place give the set no direction, nor a size.
    bool two_at_one_place() const;

    std::array<g_node*, 2> kept{};
    std::array<bool, 2> sized{}; // something other than a point or a line lies there
    int count = 0;
    int fixed = 0;

    int angular = 0;
    int angular_on_anchor = 0;
    int axis_edges = 0;
    bool lines_only = true; // every angular constraint that counts is on a line
    const d_node* last_angular = nullptr;

private:
    int index_at(const g_node& member) const;
};

} // namespace rkn
