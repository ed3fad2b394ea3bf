// A count of the changes to the graph that caches of its structure read. A cache keeps the count it was built
// at and is stale once the two differ.
#pragma once

#include "graph/node_status.h"

#include <cstdint>

namespace rkn {

// Moves when a half-edge is linked, unlinked, attached, detached or moved to another ring, when a
// constraint's ends are classified again, and when a node's kind or fixed state is set.
inline std::uint64_t graph_revision = 0;

inline void note_graph_change() { ++graph_revision; }

// Moves whenever a node's identity cluster is set, which the graph's revision does not count: a cache of what
// reads the clusters keeps both counts.
inline std::uint64_t cluster_revision = 0;

// Moves whenever a constraint takes another type in place, which neither the graph's revision nor the
// revision of its list counts: a cache of the members of a type keeps it too.
inline std::uint64_t constraint_type_revision = 0;

class g_node;

// A node's fixed state, which notes each change. Only the node sets it, as it keeps a copy.
class fixity_field {
public:
    explicit fixity_field(fixed_state state) : state_(state) { note_graph_change(); }
    fixity_field(const fixity_field& other) : fixity_field(other.state_) {}
    operator fixed_state() const { return state_; }

private:
    friend class g_node;

    fixity_field& operator=(const fixity_field& other) { return *this = other.state_; }
    fixity_field& operator=(fixed_state state) {
        state_ = state;
        note_graph_change();
        return *this;
    }

    fixed_state state_;
};

} // namespace rkn
