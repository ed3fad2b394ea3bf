#pragma once

// Takes an evaluation back, answers how far it moved a geometry, and reads the host's values again before the
// next.

#include "foundation/small_vector.h"
#include "foundation/transform.h"
#include "graph/g_node_update.h"
#include "partition/evaluation_state.h"

#include <array>
#include <optional>
#include <vector>

namespace rkn {

class partition;
class node_set;

// The values are those of the public RKN_undo_mode.
enum class undo_mode : std::uint32_t { to_initial, to_previous };

// A second undo to the initial positions redoes the evaluation.
void partition_undo_evaluation(partition& p, undo_mode mode);
// For a partition that an undo takes nothing back in, which has read the host's values: a constraint that
// reads solved but does not hold at the value the host holds now is not solved, and with `tell_host` the host
// hears of it. The geometry stays.
void partition_lower_statuses_left_by_undo(partition& p, bool tell_host);
// Takes back the move that the partition in scope solved, as a step of a drag is taken back. A move solves in
// its records alone, without a step before them: the partition is read, and its curves follow their points,
// in the mode it solved in.
void partition_take_back_move(partition& p);
// False for a partition that has no previous step to go back to.
bool partition_takes_part_in_undo(const partition& p, undo_mode mode);
// Whether the undo leaves the partition's fixed geometry, and every set that holds some, where it is: an undo
// to the start after an edit.
bool partition_keeps_fixed_geometry_in_undo(const partition& p, undo_mode mode);

// While a curve regenerates, a proxy may stand where the host believes its original to be.
g_node& answering_node(const partition& p, g_node& node);

struct enquired_transform {
    transform motion;
    bool inverted_circle = false;
};

// The motion of a geometry that the host has not been told of yet.
std::optional<enquired_transform> partition_enquire_transform(partition& p, g_node& node);
// Its motion since the last full evaluation began.
enquired_transform partition_transform_from_initial(partition& p, g_node& node);

void refresh_dimension_values(partition& p, evaluation_flow flow);

// Reads every geometry from the host. One that has copies elsewhere is entered in `refreshed`, and read only
// once. With `forget_inversion_answers`, every node's geometry, offsets and copies too, also forgets whether
// the host lets it turn inside out, so that the next question asks the host again.
void partition_sync_geometry(partition& p, node_set& refreshed, bool forget_inversion_answers = false);

// The circles and ellipses of a scalable set land together on an undo, or none does: where the read from the
// host rewrote the shrink of some of them into translations with offsets, which lead them back to their own
// digits, while another, whose step back keeps the scale as theirs did, had to keep the shrink as a scale,
// whose undo grows the host's rounding with the set, the rewritten ones keep the shrink again. Their step
// backs then stay alike, so that a later pass, composed after them, and its undo and redo bring the set back
// in its shape. A member whose step back already scales, as an earlier pass that kept a scale left it, has
// no say: its records went otherwise before.
void land_scalable_sets_together(partition& p);

// What `partition_sync_geometry` reads, noted node by node by walks that visit the partitions' nodes as it
// does, so that a later read of the same partitions goes straight to the geometry, without a second walk over
// the nodes. Owned by whoever walks; it holds while no node joins, leaves or moves in the partitions' lists
// and none gains copies, offsets or another original, which is so for the passes that tell the host what an
// evaluation changed, and it goes when they end.
class host_reads {
public:
    // What the walk would do for `node`: a node whose read reads nothing (a parameter, an offset, which is
    // read with its base) is left out.
    void note(g_node& node) {
        if (node.is_offset_node()) return;
        if (propagates_alone(node)) {
            note_radius_dimension(node);
            return alone_.push_back(&node.geometry());
        }
        note_propagation(node);
    }
    // Makes room for the ends of `count` partitions, before the first is noted.
    void expect_partitions(std::size_t count) { partition_ends_.reserve(count); }
    // Makes room for the notes of `p`'s nodes, but for the members of its sets, before they are noted.
    void expect_partition(const partition& p);
    // Ends the partition `p`, whose nodes were noted last.
    void end_partition(const partition& p);
    // The same reads as `partition_sync_geometry` without `forget_inversion_answers`, in the same order, for
    // `p`, the partition that was noted `index`-th.
    void read_partition(const partition& p, std::size_t index, node_set& refreshed) const;

private:
    // Any other node that reads the host is asked to propagate, before the `before`-th shape that reads
    // alone, once for all partitions when it has copies (`shared`).
    struct propagation {
        std::size_t before;
        g_node* original;
        bool shared;
    };
    struct partition_end {
        std::size_t alone, others;
        // Those of the partition's lists of nodes, by which debug builds check that the notes still hold.
        std::array<std::uint32_t, 3> list_revisions;
    };
    void note_propagation(g_node& node);

    std::vector<internal_geometry*> alone_; // of the shapes that `propagates_alone`, read in place
    // Few nodes of a small model propagate, and their notes then stay inside.
    small_vector<propagation, 8> others_;
    std::vector<partition_end> partition_ends_;
};

} // namespace rkn
