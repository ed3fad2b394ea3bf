// The dimensions that automatic dimensioning proposes: radii, angles and distances with their current values,
// each checked, weighed by the host and ordered.
#pragma once

#include "foundation/vec2.h"
#include "graph/constraints/d_type.h"
#include "graph/dimensions/value_holder.h"

#include <memory>
#include <vector>

namespace rkn {

class g_node;
class partition;

struct autodim_candidate {
    double weight;
    std::unique_ptr<value_holder> holder; // until it becomes the trial constraint
    g_node* first;
    g_node* second; // none for a radius
    int created;    // the last tie-break of the order
};

// Collects the candidates of one run, in the order in which they are to be tried.
class candidate_list {
public:
    explicit candidate_list(partition& p) : p_(p) {}

    // Checks, weighs and keeps one candidate, or drops it.
    void push(std::unique_ptr<value_holder> holder, g_node& first, g_node* second);

    // The generators, which the masks use too.
    void radius_candidate(d_type type, g_node& g);
    void pair(d_type type, g_node& a, g_node& b);
    void fixed_direction_candidates(vec2 direction, g_node& a, g_node& b);
    void line_direction_candidates(directed_type kind, g_node& line, g_node& a, g_node& b);

    // The default rules over the geometry of the run; false on abort.
    bool generate_default(const std::vector<g_node*>& geometry);

    // Sorted, first to be tried first.
    std::vector<autodim_candidate> take_in_order();

private:
    void distance_candidates(g_node& a, g_node& b);
    void angle_candidate(g_node& a, g_node& b);
    void directed_candidates(const directed_distance_record& directed, vec2 along, g_node& a, g_node& b);

    partition& p_;
    std::vector<autodim_candidate> kept_;
    int created_ = 0;
};

// True when a is to be tried after b.
bool autodim_candidate_order(const autodim_candidate& a, const autodim_candidate& b);

// The check that decides whether a candidate is worth a trial; also asked again before the trial.
bool candidate_is_impossible(partition& p, value_holder& holder, g_node& first, g_node* second);

} // namespace rkn
