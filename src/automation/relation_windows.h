// Where a relation can hold only between geometry that lies near in some number (a position, a direction, a
// radius), the searches for it test each geometry only against those near it in that number. They find what
// a test of every pair finds, in the same order.
#pragma once

#include "foundation/interval_overlaps.h"
#include "foundation/near_keys.h"
#include "graph/constraints/d_type.h"

#include <optional>
#include <vector>

namespace rkn {

class g_node;

struct relation_tolerances {
    double linear;
    double angular;
};

// The later nodes with which each node may stand in a relation: those near it in a key, or those whose span
// in x comes within a margin of its own.
class pair_window {
public:
    explicit pair_window(near_keys keys) : keys_(std::move(keys)) {}
    pair_window(std::vector<std::pair<double, double>> spans, double margin);

    std::vector<std::size_t> later_near(std::size_t i) const;

private:
    std::optional<near_keys> keys_;
    std::vector<std::pair<double, double>> spans_;
    double margin_ = 0;
    mutable interval_overlaps overlaps_;
};

// The window for the relation of `type` over the nodes, in their order; none where nothing bounds it.
std::optional<pair_window> relation_window(d_type type, const std::vector<g_node*>& nodes,
                                           relation_tolerances tolerances);

} // namespace rkn
