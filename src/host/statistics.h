// Counters of the work that the last evaluation did. Nothing reports them; they are there for a debugger and
// for tests.
#pragma once

#include <array>
#include <cstddef>

namespace rkn {

enum class counter {
    average_nr1_steps, // iterations of the one-unknown curve solves
    worst_nr1_steps,
    average_nr2_steps, // of the two-unknown ones
    worst_nr2_steps,
    average_num_subdiagram_steps, // of the numeric solves
    worst_num_subdiagram_steps,
    max_subdiagram_size,
    n_jig_compute_fails,
    n_split_marker_g_nodes,
    num_occ_used,
    last_chance_solv_used,
    number_of_chains,
    nr1_tot_loops,
    nr1_calls,
    nr2_tot_loops,
    nr2_calls,
    subdiagram_num_tot_loops,
    subdiagram_num_calls,
};

// Frozen between evaluations, when updates are ignored.
class statistics {
public:
    int get(counter key) const { return values_[static_cast<std::size_t>(key)]; }
    void set(counter key, int value) {
        if (!frozen_) values_[static_cast<std::size_t>(key)] = value;
    }
    void add(counter key, int amount = 1) { set(key, get(key) + amount); }
    void raise_to(counter key, int value) {
        if (value > get(key)) set(key, value);
    }

    void reset() {
        values_ = {};
        frozen_ = false;
    }
    void freeze() {
        average(counter::average_nr1_steps, counter::nr1_tot_loops, counter::nr1_calls);
        average(counter::average_nr2_steps, counter::nr2_tot_loops, counter::nr2_calls);
        average(counter::average_num_subdiagram_steps, counter::subdiagram_num_tot_loops,
                counter::subdiagram_num_calls);
        frozen_ = true;
    }

private:
    void average(counter result, counter total, counter calls) {
        set(result, get(calls) ? get(total) / get(calls) : 0);
    }

    std::array<int, static_cast<std::size_t>(counter::subdiagram_num_calls) + 1> values_{};
    bool frozen_ = true;
};

} // namespace rkn
