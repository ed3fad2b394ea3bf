// Groups of geometry whose rigid motion since they were recorded is worked out after every evaluation.
#pragma once

#include "foundation/transform.h"
#include "graph/graph_element.h"

#include <functional>
#include <list>
#include <vector>

namespace rkn {

class internal_geometry;

enum class tracking_outcome { none, no_geometry, failed, unmoved, moved };

struct tracking_record {
    node_stack nodes;
    tracking_outcome outcome = tracking_outcome::none;
    transform motion; // valid when the outcome is `unmoved` or `moved`
    // Tells whoever indexes the record that it is going.
    std::function<void(tracking_record&)> on_release;
};

class tracking_list {
public:
    ~tracking_list();

    tracking_record& add() { return records_.emplace_back(); }
    auto begin() { return records_.begin(); }
    auto end() { return records_.end(); }

    void update_transforms();
    void remove_records_of(const g_node& erased);

private:
    std::list<tracking_record> records_;
};

// Each geometry once; a dependent curve is represented by what drives it.
std::vector<internal_geometry*> collect_tracked_geometries(const tracking_record& record);

} // namespace rkn
