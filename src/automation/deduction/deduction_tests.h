// The leaves of constraint deduction: which kinds of geometry a relation can join, the test of one pair of
// geometries as they stand, and the reports to the host.
#pragma once

#include "geometry/geometry_kind.h"
#include "geometry/relations/pairs.h"
#include "graph/constraints/d_type.h"

#include <vector>

namespace rkn {

class g_node;
class internal_geometry;
class partition;

// The kinds that can be the first geometry of a deduced relation, and the pairs that it can join. Both are
// false for every type that deduction does not know.
bool deduction_kind_allowed(d_type type, geometry_kind first);
bool deduction_pair_allowed(d_type type, geometry_kind first, geometry_kind second);

// Tolerances of a deduction: distances against `linear`, directions against `angular`.
struct deduction_tolerances {
    double linear;
    double angular;
};

// Where two geometries meet for a contact relation; the k-th positions of both lists belong together. A
// position is missing where its geometry needs none.
struct contact_places {
    std::vector<position_record> first;
    std::vector<position_record> second;
    int size() const { return static_cast<int>(first.size()); }
};

contact_places coincidence_positions(const internal_geometry& a, const internal_geometry& b,
                                     deduction_tolerances tolerances);
contact_places tangency_positions(const internal_geometry& a, const internal_geometry& b, double linear);
contact_places normal_positions(const internal_geometry& a, const internal_geometry& b, double angular);

// Has ends: the copy of a bounded geometry, or an ellipse, curve or spline limited to a range.
bool geometry_is_bounded(const internal_geometry& geometry);

// How many ways the relation holds between a and b now; each is reported to the host when `report` is set.
int deduce_pair(d_type type, g_node& a, g_node& b, deduction_tolerances tolerances, bool report);

// A relation among three geometries (the third its axis or middle), or between the pairs (a, b) and (c, d).
void report_deduced_geometries(d_type type, g_node& a, g_node& b, g_node& c, g_node* d);

// A class of geometries that share one relation, collected member by member.
class deduction_candidate {
public:
    explicit deduction_candidate(g_node& first) : members_{&first} {}
    void add(g_node& member) { members_.push_back(&member); }
    int size() const { return static_cast<int>(members_.size()); }
    void report(d_type type) const;

private:
    std::vector<g_node*> members_;
};

// Reports again the classes of `type` that an earlier deduction with the same tolerances numbered; answers
// how many.
int report_cached_classes(partition& p, d_type type);

} // namespace rkn
