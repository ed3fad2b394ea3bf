#pragma once

// A dimension that the host has changed by a great deal can be imposed in steps, so that the geometry follows
// it instead of jumping to another solution.

#include "graph/g_node.h"

#include <vector>

namespace rkn {

// Moves a group of dimensions from what they measure to what they ask for, all by the same fraction.
class stepped_values {
public:
    enum class pace {
        doubling, // for growing lengths: each step is twice the one before
        halving,  // for shrinking lengths: each step is half of what is left
        even,
    };

    explicit stepped_values(pace how) : pace_(how) {}

    void add(d_node_base& dimension, double measured, double target, int steps);
    bool empty() const { return entries_.empty(); }

    void restart();
    // False, with nothing written, when the targets have been reached already.
    bool advance();
    void finish();

private:
    struct entry {
        d_node_base* dimension;
        double measured;
        double target;
    };

    void go_to(int step);

    std::vector<entry> entries_;
    pace pace_;
    int step_ = 0;
    int step_count_ = 0;
};

class value_stepping {
public:
    enum class quantity { lengths, angles };

    // Lists the dimensions whose change is large. They stand at their targets until `restart`.
    value_stepping(partition& p, quantity stepped);
    // False where the partition's counts show that no dimension can be listed.
    static bool may_have_work(const partition& p, quantity stepped);

    bool has_work() const { return !growing_.empty() || !shrinking_.empty() || !turning_.empty(); }
    void restart();
    bool advance();
    void finish();

private:
    void consider_length(d_node_base& dimension, double measured, double target);
    void consider_angle(d_node_base& dimension, double measured, double target);

    stepped_values growing_{stepped_values::pace::doubling};
    stepped_values shrinking_{stepped_values::pace::halving};
    stepped_values turning_{stepped_values::pace::even};
};

// Makes the partition's two steppers anew from the host's positions.
void prepare_stepping(partition& p);

// The statuses and attachments that a solve pass changes, so that another can start as it did.
class partition_state {
public:
    explicit partition_state(partition& p);
    void restore() const;

private:
    struct node_state {
        g_node* node;
        node_status status;
        mode_result mode_word;
        bool proxy_flag;
        bool changed;
    };

    std::vector<node_state> nodes_;
    std::vector<std::pair<half_edge*, bool>> attachments_;
    std::vector<std::pair<graph_element*, node_status>> statuses_;
    std::vector<std::pair<g_node*, bool>> bound_flags_; // the proxy flags of the copies that markers bind
};

} // namespace rkn
