// The frame that all evaluating calls share: poll the host, bring the partitions up to date, read the host's
// values, solve each partition, and publish the results.
#pragma once

#include "core/engine_core.h"
#include "host/journal/writer.h"
#include "partition/evaluate.h"

namespace rkn {

// The passes visit the partition pushed last first.
using partition_stack = stack<partition*>;

// A null array or a negative count is an empty list.
inline node_span listed_nodes(int n, g_node* const* nodes) {
    return nodes && n > 0 ? node_span(nodes, n) : node_span();
}

inline solving_mode engine_mode(RKN_solving_mode mode) { return static_cast<solving_mode>(mode); }

// Evaluations, the automatic operations and the direct phases start with every traversal mark free, unless a
// callback of another call made this one: the walks of that call still hold their marks.
void reset_marks_of_new_work();

// Pushed in ring order.
partition_stack all_partitions(engine_core& core);
// The partitions that hold the nodes or their copies, the first one met on top.
partition_stack partitions_holding(node_span nodes);

// Reads every geometry again from whoever owns it, a node with copies in other partitions once.
void sync_geometry(const partition_stack& partitions, bool forget_inversion_answers);
void read_host_values(engine_core& core, const partition_stack& partitions, evaluation_flow flow);
// Tells the host what the evaluation found; then, unless asked not to, reads again the geometry that the host
// was told to move.
void publish_results(const partition_stack& partitions, bool read_again = true);

class evaluation_call {
public:
    explicit evaluation_call(engine_core& core);
    ~evaluation_call();

    // False when the host aborts.
    bool begin();
    // When the host names the nodes to move, the analysis need not choose any.
    void note_listed(node_span listed) { core_.full_analysis_enabled &= listed.empty(); }

    // Embeds a dump in the journal now, and another when the call completes, if the journal's options ask for
    // them.
    void dump_around_full_evaluation(dump_moment start);
    void dump_around_incremental_evaluation(dump_moment start, bool mode_changed = false);

    // Runs `solve(part)` inside each partition. False when the host aborts.
    template <class Partitions, class Solve>
    bool solve_each(const Partitions& partitions, Solve&& solve) {
        for (partition* part : partitions) {
            const partition_scope scope(*part);
            solve(*part);
            if (abort_requested()) return false;
        }
        return true;
    }

    // Counts a partition towards the evaluation type. The pool, which stays empty, has no say.
    void count(const partition& part, bool incremental);
    void count_skipped() { ++counted_, ++incremental_; }

    // Publishes, and answers the evaluation type.
    RKN_evaluation_type complete(const partition_stack& partitions);

private:
    void dump_around(dump_moment start);

    engine_core& core_;
    scoped_value<bool> full_analysis_;
    std::optional<dump_moment> closing_dump_;
    int counted_ = 0;
    int incremental_ = 0;
};

} // namespace rkn
