#pragma once

// Which of its possible configurations a dimension holds. The sign code taken from the drawn geometry is
// combined with the flips that the host asked for and with the circles that the solve has turned inside out.

#include "foundation/ring.h"

#include <cstdint>

namespace rkn {

class d_node;
class g_node;
class partition;

// Derives the current sign code and alignment afresh; it may run any number of times.
void update_dimension_chirality(d_node& constraint);
// Leaves a constraint on a dependent curve alone.
void update_chirality_unless_dependent(d_node& constraint);
// The same for every constraint of the partition.
void update_partition_chirality(partition& p);
// Answers whether the chirality of some constraint follows the geometry: where a circle lies against a line
// or curve, a curve end of the extension that may flip the side, or a parametric curve or spline at an end.
// When none does, moving the geometry leaves every chirality as this update made it.
bool update_partition_chirality_unless_dependent(partition& p);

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
