#pragma once

// Keeps the model cut into independent partitions. New nodes enter the first partition, the pool; a
// constraint merges the partitions that it links; before an evaluation whatever was touched is folded into
// the pool, which is then split into its connected components.

namespace rkn {

class partitioned_model;
class partition;

// Brings the partitions up to date. False when there was nothing to do.
bool evaluate_partitions(partitioned_model& core);

// The first partition itself while partitioning is off.
partition& new_partition(partitioned_model& core);

// The partition will be folded into the pool and split again before the next evaluation.
void note_touched_partition(partitioned_model& core, partition& touched);

struct merged_partition {
    partition& target; // holds every node of the partitions given; the others are deleted
    bool merged;       // false when they were one already
};

merged_partition merge_partitions(partitioned_model& core, partition& first, partition& second,
                                  partition* third = nullptr, partition* fourth = nullptr);
merged_partition merge_all_partitions(partitioned_model& core);

// Moves the host's nodes and the chirality requests to another partition, and deletes the emptied one.
void fold_partition(partition& folded, partition& into);

// Leaves at most one representative of each shared fixed line in the partition.
void merge_duplicate_copies(partition& p);

} // namespace rkn
