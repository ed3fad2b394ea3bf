#include "partition/satisfaction.h"

#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "partition/partition.h"

namespace rkn {
namespace {

template <class Ring>
bool resolved_members_hold(Ring& ring, check_pass pass) {
    for (auto& member : ring)
        if (member.is(node_status::resolved) && !member.check_satisfied({.pass = pass})) return false;
    return true;
}

} // namespace

bool partition_satisfied(partition& part, check_pass pass) {
    return resolved_members_hold(part.constraint_list, pass) &&
           resolved_members_hold(part.radius_list, pass) && resolved_members_hold(part.equation_list, pass);
}

} // namespace rkn
