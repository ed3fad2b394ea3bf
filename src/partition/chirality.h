#pragma once

// Which of its possible configurations a dimension holds. The sign code taken from the drawn geometry is
// combined with the flips that the host asked for and with the circles that the solve has turned inside out.

#include "foundation/ring.h"

#include <array>
#include <cstdint>
#include <vector>

namespace rkn {

class d_node;
class g_node;
class partition;

// The constraints of a partition's lists in the order in which the last walk for their sides met them, so
// that the next walk can fetch each constraint, and the ends, geometry and data that it reads, from memory
// well before it reaches it. Owned by the partition and rewritten by that walk. The record of a list is
// current while the list's `revision()` is the one recorded: a member that joins, leaves or moves moves it
// on. The walk follows the live links either way; a stale record only goes unused.
struct constraint_walk_record {
    struct list_record {
        const ring_owner* list = nullptr;
        std::uint32_t revision = 0;
        std::vector<d_node*> members;
    };
    // The host's constraints, the engine's own, and those of automatic dimensioning.
    std::array<list_record, 3> lists;
};

// Derives the current sign code and alignment afresh; it may run any number of times.
void update_dimension_chirality(d_node& constraint);
// Leaves a constraint on a dependent curve alone.
void update_chirality_unless_dependent(d_node& constraint);
// The same for every constraint of the partition.
void update_partition_chirality(partition& p);
void update_partition_chirality_unless_dependent(partition& p);

// A flip that waits in `chirality_requests` for the next evaluation.
class chirality_request : public ring_member {
public:
    explicit chirality_request(d_node& constraint) : constraint(constraint) {}

    virtual bool can_apply() = 0;
    virtual void apply() = 0;

    d_node& constraint;
    bool marked = false;
};

// The values are those of the public RKN_chirality_status.
enum class chirality_outlook : std::uint32_t { unknown, no_change, change };

// Asks to flip a whole distance (no geometry), a constraint at one circle, or one pair of an equal distance.
chirality_outlook partition_change_chirality(partition& p, d_node& constraint, g_node* first, g_node* second);

void apply_chirality_requests(partition& p);
void mark_chirality_requests(partition& p);
void drop_marked_chirality_requests(partition& p);

} // namespace rkn
