// The construction of a set, which moves as one body. Links run from its members outwards.
#pragma once

#include "cascade/construction/construction.h"

namespace rkn {

class set_g_node;

// Whether the identity joins a member to another copy of the same geometry that lies in another set: a
// control point of a spline, kept by the set of the spline and by its own set alike. Such an identity holds
// the spline's shape across the two sets, so it is never pruned as redundant: while either set may still
// move, grow or turn in a solve of its own, pruned, it would let go.
bool joins_copies_in_two_sets(const link& identity);

class set_construction {
public:
    set_construction(construction_run& run, set_g_node& set) : run_(run), set_(set) {}

    void construct();

private:
    // ---- One constraint at a time
    void seed_from_fixed_members();
    bool classify_all(const std::vector<link>& edges, bool first_pass);
    verdict classify(const link& edge);
    verdict verify_or_defer(const link& edge) const;
    verdict by_concentric(const link& edge);
    verdict by_direction(const link& edge);
    verdict by_identity(const link& edge);
    verdict by_mirror(const link& edge);
    std::vector<g_node*> known_lines() const;
    void revisit_neighbours_of(const std::vector<g_node*>& members);
    void move(const transform& motion);
    void spend(const link& edge);
    void forget();

    // ---- From the constraints that had to wait
    // False when they cannot all hold.
    bool place_rigid_set();
    void place_scalable_set();
    void preplace_on_lines();
    void take_direction_from_points();
    void order_by_freedoms();
    bool place_on_parallel_lines(const std::vector<link>& edges);
    void place_by_one_identity(const link& edge);
    enum class closed_form { placed, none, impossible };
    closed_form place_in_closed_form(const std::vector<link>& edges);
    bool solve_numerically(const std::vector<link>& edges);

    construction_run& run_;
    set_g_node& set_;
    std::vector<link> deferred_; // the last is used first
    findings found_;
};

} // namespace rkn
