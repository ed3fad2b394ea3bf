// The candidates of one pass of automatic constraining: pairs (or triples, or pairs of pairs) of geometry
// that already satisfy a constraint of the pass's type within the call's tolerances.
#pragma once

#include "graph/constraints/d_type.h"
#include "graph/dimensions/value_holder.h"

#include <rkn/enums.h>

#include <array>
#include <map>
#include <memory>
#include <span>
#include <vector>

namespace rkn {

class d_node;
class g_node;
class partition;

// What the host asked of automatic constraining.
struct autoconstrain_request {
    double linear_tolerance;
    double angular_tolerance;
    int classes;
    // First geometries, working geometries, preferred geometries, symmetry axes, first pairs, pairs.
    std::array<std::span<g_node* const>, 6> lists;

    std::span<g_node* const> first() const { return lists[0]; }
    std::span<g_node* const> working() const { return lists[1]; }
    std::span<g_node* const> preferred() const { return lists[2]; }
    std::span<g_node* const> axes() const { return lists[3]; }
    std::span<g_node* const> first_pairs() const { return lists[4]; }
    std::span<g_node* const> pairs() const { return lists[5]; }
};

struct autocon_candidate {
    std::unique_ptr<value_holder> holder; // until the trial constraint takes it
    double weight = 0;
    double rank = 0;
    bool deviation_known = false;
    double deviation = 0;
    std::array<g_node*, 4>
        nodes{}; // the third is the axis of a symmetric one; third and fourth a second pair
    d_node* trial = nullptr;
    int created = 0; // the last tie-break of the orders

    int arity() const { return nodes[3] ? 4 : nodes[2] ? 3 : 2; }
};

// One pass: one type of constraint over the geometry that takes part.
struct autocon_pass {
    partition& p;
    const autoconstrain_request& request;
    d_type type;
    std::vector<g_node*> geometry;       // in the order of the pass
    std::vector<g_node*> first_geometry; // those of the first geometries that take part
    std::vector<autocon_candidate> candidates;
    // The geometry of each identity cluster that the pass met, by cluster id, the representative first.
    std::map<int, std::vector<g_node*>> cluster_members;
    int created = 0;

    double linear() const { return request.linear_tolerance; }
    double angular() const { return request.angular_tolerance; }
    // Accepted constraints are reported one by one; the others as classes at the end of the pass.
    bool reports_each() const;
    double rank_of(std::initializer_list<g_node*> nodes) const;
};

// The relation that a class type's star is built on, as the geometry stands.
bool relation_holds(const autocon_pass& pass, const g_node& a, const g_node& b);

// The check of a candidate for its number of geometries, with its holder lent.
RKN_check_result check_candidate(partition& p, value_holder& holder, const std::array<g_node*, 4>& nodes);

// Every candidate of the pass, onto `pass.candidates`.
void autocon_search(autocon_pass& pass);

} // namespace rkn
