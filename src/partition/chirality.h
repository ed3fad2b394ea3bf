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
enum class trial_start;

// Derives the current sign code and alignment afresh; it may run any number of times.
void update_dimension_chirality(d_node& constraint);
// The same for every constraint of the partition.
void update_partition_chirality(partition& p);

// The constraints whose chirality follows the geometry, in the order in which an update of the whole
// partition met them: where a circle lies against a line or curve, where a curve end of the extension may
// flip the side, and where an end is a parametric curve or a spline. Moving the geometry changes no other
// chirality. The list is current while nothing but positions has changed since that update and the
// constraint lists keep the revisions recorded here. Where a relation may derive its chirality into the
// record of another, the order of all the updates matters, and the list is of no use (`all`).
struct geometry_followers {
    // Of the host's constraint list, the engine's own and that of automatic dimensioning: the three lists
    // that a walk over the partition's constraints reads.
    using list_revisions = std::array<std::uint32_t, 3>;

    std::vector<d_node*> constraints;
    list_revisions revisions{};
    bool all = false;

    bool none() const { return !all && constraints.empty(); }
};

// What the last walk that derived the chirality of every constraint of a partition found. Owned by the
// partition and written only by the walks of the whole partition. It is current while `chirality_epoch`
// stands where that walk left it, the constraint lists keep the revisions of its followers, and sides are
// recorded, or not, as they were then. While it is current, deriving the chirality of any constraint but a
// follower writes only what the constraint holds already, so the walks derive the followers alone.
struct chirality_derivation {
    geometry_followers followers;
    std::uint64_t epoch = 0;
    bool recorded_sides = false;
    bool taken = false;
};

// The update of the constraints at a node that the solve has just placed. While the last derivation of the
// whole partition stands and found no followers, updating a constraint of the lists that it walked writes
// only what that constraint holds, and is left out; any other constraint is updated. Whether it stands is
// taken when the update is made, and held while `chirality_epoch` stays where it was then.
class chirality_after_move {
public:
    explicit chirality_after_move(const partition& p);
    void update(d_node& constraint) const {
        if (standing_) return update_while_standing(constraint);
        update_dimension_chirality(constraint);
    }

private:
    void update_while_standing(d_node& constraint) const;
    // Whether the constraint is on one of the lists that the derivation walked. No solve changes their
    // members, so they keep those that the derivation saw while the update lasts.
    bool was_derived(const d_node& constraint) const;

    const partition& partition_;
    std::uint64_t epoch_ = 0;
    bool standing_ = false;
};

// Updates every constraint that is not on a dependent curve, and finds the followers.
geometry_followers update_partition_chirality_unless_dependent(partition& p);
// The same, with each constraint reset for a solve pass (`d_node::reset_status_and_data`) just before its
// update, in the same walk. With `keeps_previous_state`, each of the host's constraints first keeps its
// statuses as the previous ones (`d_node_base::save_previous_status`).
geometry_followers reset_and_update_chirality_unless_dependent(partition& p, trial_start start,
                                                               bool keep_help_positions,
                                                               bool keeps_previous_state);
// After a move, brings up to date what an update of the whole partition would change: the followers
// alone, or the whole partition where they are of no use or the lists have changed.
void update_geometry_followers(partition& p, const geometry_followers& followers);
// As `update_partition_chirality`, but only for the followers where the list is current; then it says true,
// and the rest can follow, as long as the lists stay as they are, in `update_all_but_followers`.
bool update_followers_only(partition& p, const geometry_followers& followers);
void update_all_but_followers(partition& p, const geometry_followers& followers);

// A flip that waits in `chirality_requests` for the next evaluation.
class chirality_request : public ring_member {
public:
    explicit chirality_request(d_node& constraint) : constraint(constraint) {}
    virtual ~chirality_request() = default;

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
