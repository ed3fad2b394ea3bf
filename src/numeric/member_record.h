// What a numeric sub-problem knows about each of its nodes. While a sub-problem is assembled, its
// geometry nodes point at their member record and its constraints at their entry.
#pragma once

#include "numeric/derivative_record.h"

#include <cstdint>

namespace rkn {

class constraint_equation;
class d_node_base;
class g_node;
struct member_record;

enum class freedom_state : std::uint8_t {
    free,     // an unknown
    of_fixed, // belongs to a fixed member
    gauge,    // held so that the sub-problem cannot move as a whole
    unused,   // nothing acts on it
    held,     // withdrawn by the solve
};

struct freedom {
    bool is_unknown() const { return state == freedom_state::free; }

    member_record* owner = nullptr; // the record whose freedom this one shares; its own when unshared
    int slot = 0;                   // after numbering: the unknown's column, or a negative constant's number
    freedom_state state = freedom_state::free;
};

enum class member_role : std::uint8_t {
    moving,  // its freedoms are unknowns
    fixed,   // a reference that stays where it is
    carried, // lies in a set, whose record has the unknowns
};

struct member_record {
    member_record() = default;
    explicit member_record(g_node& member) : node(&member) {}

    bool is_moving() const { return role == member_role::moving; }
    bool has_unknown(int i) const { return i >= 0 && i < freedom_count && freedoms[i].is_unknown(); }
    bool owns(int i) const { return i >= 0 && i < freedom_count && freedoms[i].owner == this; }
    int column(int i) const { return freedoms[i].slot; }

    g_node* node = nullptr;
    member_role role = member_role::moving;
    int index = 0; // among the members, or among the fixed members
    int freedom_count = 0;
    std::array<freedom, max_freedoms> freedoms{};
    // During assembly: an earlier record of the same original node, or of a twin point held on its spot.
    // A copy is let go once the freedoms are numbered; a twin stays merged for the analysis that follows.
    member_record* merged_into = nullptr;
    bool rotation_reversed = false;   // shares its rotation with a kind that turns the other way
    bool inverted = false;            // the solve has turned this circle inside out
    bool reflected = false;           // its last radius step was reflected through zero
    bool held_at_least_scale = false; // a step of this scalable set would have shrunk it to nothing
    derivative_record derivatives;
};

enum class entry_state : std::uint8_t {
    value_bound = 1, // dependent on the others: it takes the value that they give it
    to_solve = 2,
};

// One constraint, radius or equation of a sub-problem.
struct constraint_entry {
    constraint_entry() = default;
    constraint_entry(d_node_base& constraint, entry_state start = entry_state::to_solve)
        : node(&constraint), state(start) {}

    d_node_base* node = nullptr;
    entry_state state = entry_state::to_solve;
    bool without_equation = false; // repeats another entry, or is released for this attempt
    int served_by = -1;            // the entry that it repeats, if one is known
    constraint_equation* equation = nullptr;
};

} // namespace rkn
