// A walk over a long list of constraints that fetches each one, and the ends, data and geometry that the
// visit reads, from memory well before it gets there, by the record of the walk before it.
#pragma once

#include "foundation/prefetch.h"
#include "foundation/ring.h"
#include "geometry/internal_geometry.h"
#include "graph/constraints/d_node.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rkn {

// The members of constraint lists in the order in which the last walk met them: a guess at what the next
// walk will meet. Owned by the partition of the lists and rewritten by every walk over a long list. The
// record of a list is current while the list's `revision()` and size are the ones recorded, since a member
// that joins, leaves or moves moves the revision on. A stale record goes unused. `walk_constraint_list`
// follows the live links either way; `walk_constraints_by_record` takes the members of a current record
// instead, so its visit must add, move and erase none.
struct constraint_walk_record {
    struct list_record {
        const ring_owner* list = nullptr;
        std::uint32_t revision = 0;
        std::vector<d_node*> members;
        // Most members lie far from the one before in memory. Members made one after the other lie close,
        // and the processor's own fetching serves them better than fetching by the record.
        bool scattered = false;
        // Most members lie close below the one before: a list that took each new member at its front, and is
        // walked from the newest. The processor's own fetching serves a walk that follows the links down
        // through memory poorly, so that walk fetches by the record all the same.
        bool descending = false;
    };
    // The host's constraints, the engine's own, and those of automatic dimensioning.
    std::array<list_record, 3> lists;
    // The members of one type in ring order, as the last search for that type found them, where they were
    // few enough to keep. They stand while the list's revision and size and the revision of constraint types
    // are those noted here, since a member that joins, leaves, moves or takes another type moves one of them
    // on. One for each slot.
    static constexpr std::size_t typed_room = 16;
    // Only the size is set when made, as the others are read only where it matches.
    struct typed_members {
        typed_members() {}
        int size = -1; // none kept
        std::uint32_t revision;
        std::uint64_t types;
        d_type type;
        std::uint8_t count;
        std::array<d_node*, typed_room> members;
    };
    static constexpr std::size_t typed_slots = 8;
    // For each list, by the slot of the type.
    std::array<std::array<typed_members, typed_slots>, 3> typed;
};

// What a visit reads besides the constraint, and so what the walk fetches ahead of it.
enum class walk_reads {
    ends_and_geometry, // the rings of its ends, its data, its end nodes and their geometry
    // Its data, its end nodes and their geometry, the ends read as `d_node::first()` and `second()` read
    // them: a visit that reads them so for every constraint that has ends, and neither the rings nor the
    // half-edges.
    ends_at_constraint,
    // The same, with the whole of each end's geometry: a visit that measures the constraint, which reads the
    // positions that lie past the first lines.
    ends_measured,
    data_only,    // only its data
    nothing_else, // neither its data nor its ends
};

namespace walk_fetch {

// How many constraints ahead of the walk each stage of fetching works: enough for one trip to memory. A
// constraint is fetched first, then the rings of its ends and its data, then its end nodes, then their
// geometry, each stage reading only what the one before has brought in.
constexpr std::size_t stage_distance = 5;
// Members further apart than a page are far from each other; a list is scattered when a quarter are.
constexpr std::uintptr_t far_apart = 4096;
constexpr std::size_t scattered_share = 4;
// A list is descending when more than half of its members lie close below the one before.
constexpr std::size_t descending_share = 2;

// These are forced inline, as `fetch_lines` is.
// The half-edges of a constraint whose ends are linked into live rings, or null.
[[gnu::always_inline]] inline const half_edge* linked_edge(const d_node& constraint) {
    const half_edge* const edge = constraint.first_half_edge;
    return edge && edge->is_linked() && edge->has_partner() && edge->partner().is_linked() ? edge : nullptr;
}

[[gnu::always_inline]] inline void rings_and_data(const d_node& constraint) {
    if (const half_edge* edge = linked_edge(constraint)) {
        fetch_lines(edge->owner());
        fetch_lines(edge->partner().owner());
    }
    if (constraint.data()) fetch_lines(constraint.data(), 2 * cache_line);
}

[[gnu::always_inline]] inline void end_nodes(const d_node& constraint) {
    if (const half_edge* edge = linked_edge(constraint)) {
        fetch_lines(&edge->node(), 2 * cache_line);
        fetch_lines(&edge->far_node(), 2 * cache_line);
    }
}

[[gnu::always_inline]] inline void end_geometry(const d_node& constraint) {
    if (const half_edge* edge = linked_edge(constraint))
        for (const g_node* end : {&edge->node(), &edge->far_node()})
            if (!end->is_parameter_like()) fetch_lines(&end->geometry().inversion);
}

[[gnu::always_inline]] inline void ahead(const std::vector<d_node*>& members, std::size_t step) {
    const std::size_t count = members.size();
    if (step + 4 * stage_distance < count) fetch_lines(members[step + 4 * stage_distance], sizeof(d_node));
    if (step + 3 * stage_distance < count) rings_and_data(*members[step + 3 * stage_distance]);
    if (step + 2 * stage_distance < count) end_nodes(*members[step + 2 * stage_distance]);
    if (step + stage_distance < count) end_geometry(*members[step + stage_distance]);
}

// The lines of a constraint that lie before its half-edges.
[[gnu::always_inline]] inline std::size_t bytes_before_half_edges(const d_node& constraint) {
    return static_cast<std::size_t>(reinterpret_cast<const char*>(&constraint.first_edge()) -
                                    reinterpret_cast<const char*>(&constraint));
}

[[gnu::always_inline]] inline void data_and_end_nodes(const d_node& constraint) {
    if (constraint.data()) fetch_lines(constraint.data(), 2 * cache_line);
    if (!constraint.has_ends()) return;
    fetch_lines(&constraint.first(), 2 * cache_line);
    fetch_lines(&constraint.second(), 2 * cache_line);
}

[[gnu::always_inline]] inline void geometry_of_ends(const d_node& constraint) {
    if (constraint.has_ends())
        for (const g_node* end : {&constraint.first(), &constraint.second()})
            if (!end->is_parameter_like()) fetch_lines(&end->geometry().inversion);
}

// The geometry of a kind holds its positions after what all kinds share.
constexpr std::size_t measured_geometry_bytes = sizeof(internal_geometry) + cache_line;

[[gnu::always_inline]] inline void whole_geometry_of_ends(const d_node& constraint) {
    if (constraint.has_ends())
        for (const g_node* end : {&constraint.first(), &constraint.second()})
            if (!end->is_parameter_like()) fetch_lines(&end->geometry(), measured_geometry_bytes);
}

// For a visit that reads its ends from the constraint, not from its half-edges: one stage fewer.
template <walk_reads reads = walk_reads::ends_at_constraint>
[[gnu::always_inline]] inline void ahead_at_constraint(const std::vector<d_node*>& members,
                                                       std::size_t step) {
    const std::size_t count = members.size();
    if (step + 3 * stage_distance < count) {
        const d_node& constraint = *members[step + 3 * stage_distance];
        fetch_lines(&constraint, bytes_before_half_edges(constraint));
    }
    if (step + 2 * stage_distance < count) data_and_end_nodes(*members[step + 2 * stage_distance]);
    if (step + stage_distance >= count) return;
    if constexpr (reads == walk_reads::ends_measured)
        whole_geometry_of_ends(*members[step + stage_distance]);
    else
        geometry_of_ends(*members[step + stage_distance]);
}

// The same for a walk that takes the members from its record and reads no link to the next: it fetches only
// the line of the constraint's type, the address of its data and its ends, and leaves the first line alone.
[[gnu::always_inline]] inline void ahead_at_constraint_by_record(const std::vector<d_node*>& members,
                                                                 std::size_t step) {
    const std::size_t count = members.size();
    if (step + 3 * stage_distance < count) fetch_lines(&members[step + 3 * stage_distance]->sign);
    if (step + 2 * stage_distance < count) data_and_end_nodes(*members[step + 2 * stage_distance]);
    if (step + stage_distance < count) geometry_of_ends(*members[step + stage_distance]);
}

// For a visit that reads the constraint and its data but not its ends.
[[gnu::always_inline]] inline void ahead_shallow(const std::vector<d_node*>& members, std::size_t step) {
    const std::size_t count = members.size();
    if (step + 2 * stage_distance < count) fetch_lines(members[step + 2 * stage_distance], sizeof(d_node));
    if (step + stage_distance < count && members[step + stage_distance]->data())
        fetch_lines(members[step + stage_distance]->data(), 2 * cache_line);
}

// For a visit that reads the constraint alone; asking for the data's address would read a line of its own.
[[gnu::always_inline]] inline void ahead_constraint(const std::vector<d_node*>& members, std::size_t step) {
    if (step + stage_distance < members.size()) fetch_lines(members[step + stage_distance], sizeof(d_node));
}

template <walk_reads reads>
[[gnu::always_inline]] inline void ahead_for(const std::vector<d_node*>& members, std::size_t step) {
    if constexpr (reads == walk_reads::ends_and_geometry)
        ahead(members, step);
    else if constexpr (reads == walk_reads::ends_at_constraint || reads == walk_reads::ends_measured)
        ahead_at_constraint<reads>(members, step);
    else if constexpr (reads == walk_reads::data_only)
        ahead_shallow(members, step);
    else
        ahead_constraint(members, step);
}

inline bool is_scattered(const std::vector<d_node*>& members) {
    std::size_t far = 0;
    for (std::size_t i = 1; i < members.size(); ++i) {
        const auto a = reinterpret_cast<std::uintptr_t>(members[i - 1]);
        const auto b = reinterpret_cast<std::uintptr_t>(members[i]);
        far += (a > b ? a - b : b - a) > far_apart ? 1 : 0;
    }
    return far * scattered_share > members.size();
}

inline bool is_descending(const std::vector<d_node*>& members) {
    std::size_t below = 0;
    for (std::size_t i = 1; i < members.size(); ++i) {
        const auto a = reinterpret_cast<std::uintptr_t>(members[i - 1]);
        const auto b = reinterpret_cast<std::uintptr_t>(members[i]);
        below += b < a && a - b <= far_apart ? 1 : 0;
    }
    return below * descending_share > members.size();
}

} // namespace walk_fetch

// Whether the record holds the members of `list` as they stand, by the rule above.
inline bool record_is_current(const constraint_ring& list,
                              const constraint_walk_record::list_record& record) {
    return record.list == &list && record.revision == list.revision() &&
           record.members.size() == static_cast<std::size_t>(list.size());
}

// Visits the constraints of the list in ring order, as a range-for over it does, and records them for the
// next walk. Fetching stops for the rest of a walk whose visit changes the list.
template <walk_reads reads = walk_reads::ends_and_geometry, class Visit>
void walk_constraint_list(constraint_ring& list, constraint_walk_record::list_record& record, Visit visit) {
    if (list.size() < fetch_ahead_from) {
        for (d_node& constraint : list) visit(constraint);
        return;
    }
    const std::uint32_t revision = list.revision();
    const bool current = record_is_current(list, record);
    if (!current) {
        record = {&list, revision, {}};
        record.members.reserve(static_cast<std::size_t>(list.size()));
    }
    std::size_t step = 0;
    for (d_node& constraint : list) {
        if (!current)
            record.members.push_back(&constraint);
        else if ((record.scattered || record.descending) && list.revision() == revision)
            walk_fetch::ahead_for<reads>(record.members, step++);
        visit(constraint);
    }
    if (list.revision() != revision)
        record = {};
    else if (!current) {
        record.scattered = walk_fetch::is_scattered(record.members);
        record.descending = walk_fetch::is_descending(record.members);
    }
}

// The same visits, for a visit that adds, moves or erases no constraint of any list, and reads no ends or
// reads them at the constraint. While the record is current the members are taken from it, so the walk reads
// no constraint's link to the next: a visit that reads nothing else on a constraint's first line leaves that
// line where it is. A stale record is made afresh by `walk_constraint_list`.
template <walk_reads reads = walk_reads::data_only, class Visit>
void walk_constraints_by_record(constraint_ring& list, constraint_walk_record::list_record& record,
                                Visit visit) {
    static_assert(reads == walk_reads::data_only || reads == walk_reads::nothing_else ||
                  reads == walk_reads::ends_at_constraint);
    if (!record_is_current(list, record)) return walk_constraint_list<reads>(list, record, visit);
    for (std::size_t step = 0; step < record.members.size(); ++step) {
        if (record.scattered) {
            if constexpr (reads == walk_reads::ends_at_constraint)
                walk_fetch::ahead_at_constraint_by_record(record.members, step);
            else
                walk_fetch::ahead_for<reads>(record.members, step);
        }
        visit(*record.members[step]);
        assert(list.revision() == record.revision);
    }
}

} // namespace rkn
