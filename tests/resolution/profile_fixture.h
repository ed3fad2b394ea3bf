// Constraints on the length of a chain of curves, or on the area that it encloses. Only the direct interface
// makes them, so tests make them in the partition as it would, and give the value by a host item that the
// host does not report on.
#pragma once

#include "core/engine_core.h"
#include "graph/constraints/kinds/profile_constraint.h"
#include "partition/partition.h"
#include "support/engine_of.h"
#include "support/host.h"

namespace rkn::test {

// A profile over the segments, its value given by the item `name`.
inline profile_constraint& add_profile(host& h, const std::string& name, profile_measure what, double value,
                                       std::vector<profile_segment> segments, bool closed) {
    item& wanted = h.add_item({.name = name, .value = value}, sketch::role::variable);
    partition& part = *segments.front().curve->owner_partition();
    const call_scope scope(core_of(part));
    return *within(part, [&](partition& in) {
        profile_constraint* made = &make_profile_constraint(in, what, nullptr);
        made->answer = &wanted;
        made->refresh();
        const std::vector<void*> items(segments.size(), nullptr);
        made->set_chain({.closed = closed, .positive = true}, segments, items);
        return made;
    });
}

} // namespace rkn::test
