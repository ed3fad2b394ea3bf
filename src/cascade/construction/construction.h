// One run of constructions, from the fixed geometry or from one set, and the work on one node within it.
#pragma once

#include "cascade/construction/known_aspects.h"
#include "cascade/match/incidence_memo.h"

#include <span>

namespace rkn {

class pattern_node;

struct construction_run : knowledge {
    std::vector<g_node*> revisit; // what the last construction may have helped to determine
    witnesses used;               // the constraints that have placed something
    incidence_memo incidences;    // for the order in which each node's constraints are tried

    // The contacts between a known node and others repeat themselves in its images.
    void prune_images_of_contacts(g_node& node);
};

// The verdicts of one construction. They take effect only if it ends without a conflict.
struct findings {
    std::vector<d_node*> redundant, direction_verified, position_verified;

    // False for a conflict.
    bool note(verdict found, constraint_ref constraint);
    void apply() const;
};

// The constraints that a construction tries; a node has seldom more than a few.
using construction_links = small_vector<link, 8>;

// Links run from the node, or from one that is bundled with it.
class node_construction {
public:
    // The bundle as `bundle_nodes` gives it.
    node_construction(construction_run& within, g_node& built, const node_stack& bundle)
        : run(within), node(built), bundle_(movable_bundle(bundle)), offered_(is_offered(bundle)) {}

    void construct();
    verdict classify(const link& edge);
    // False where `classify` would find that the constraint does nothing, and change nothing to find it.
    bool may_act(const link& edge) const;
    // The other end has the aspect, and the node has not.
    bool can_take(const link& edge, known aspect) const;

    void move(const transform& motion) const;
    // Moves the node, which gains the aspect.
    void place(const transform& motion, known aspect) const { move(motion), run.propagate(node, aspect); }

    construction_run& run;
    g_node& node;
    findings found;

private:
    bool classify_all(std::span<const link> edges, bool first_pass);
    bool solve_locally();
    bool place_by(std::span<const link> edges, transform& motion);
    void forget() const;
    bool is_offered(const node_stack& bundle) const;

    construction_nodes bundle_;
    bool offered_; // to one of the bundle
    construction_links deferred_;
    construction_nodes waiting_; // neighbours whose constraints could do nothing yet
};

verdict construct_symmetric_member(const node_construction& work, const link& edge);
verdict construct_symmetry_axis(const node_construction& work, const link& edge);
verdict construct_pattern_member_edge(const node_construction& work, const link& edge);
// False for a conflict.
bool solve_linear_pattern_locally(node_construction& work);
void circular_pattern_centre_step(node_list& nodes, knowledge& so_far);
// Constructs, in turn, every node that what the run knows may help to place: at first those of `beside`
// where it is given, then what their constructions lead to.
// `nodes_now`, where given, holds the nodes of the list as `nodes_of` gives them now.
void known_geometry_worklist(node_list& nodes, construction_run& run, const node_set* beside = nullptr,
                             const node_snapshot* nodes_now = nullptr);

} // namespace rkn
