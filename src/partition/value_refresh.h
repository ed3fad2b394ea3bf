// The record by which a partition reads its constraints' values from the host again without reading the
// constraints themselves.
#pragma once

#include "foundation/prefetch.h"
#include "graph/constraints/d_node.h"

#include <cstdint>
#include <vector>

namespace rkn {

// The host's constraints of a partition in ring order, each with the data that its value is read into, so
// that a walk that only reads the values again (`refresh(false)`) goes from one data to the next and reads a
// constraint only where its distance may be directed. Owned by the partition; the walk that tells the host
// of the values writes it, where it finds it stale, as the last walk over the list in an evaluation. Only
// lists of `fetch_ahead_from` constraints or more are recorded. Current while the list's `revision()` and
// size and `dimension_data_epoch` are those recorded: a constraint that joins, leaves or moves moves the
// revision on, and a constraint's data changes only by `set_dimension_data`, which moves the epoch on.
class value_refresh_record {
public:
    bool is_current(const constraint_ring& list) const {
        return recorded_ && revision_ == list.revision() && epoch_ == dimension_data_epoch &&
               entries_.size() == static_cast<std::size_t>(list.size());
    }
    // Whether a walk over `list` is to record it: it is long, and the record stale.
    bool wants_record_of(const constraint_ring& list) const {
        return list.size() >= fetch_ahead_from && !is_current(list);
    }
    // Such a walk starts the record afresh, notes every member in ring order, and ends it. A walk that
    // changes the list or any data on its way leaves no record.
    void start(const constraint_ring& list);
    void note(d_node& constraint) {
        entries_.push_back({&constraint, constraint.refreshes_data_alone() ? constraint.data() : nullptr});
    }
    void end(const constraint_ring& list);
    // Does what `refresh(false)` does for each constraint of the list that the record is current for, in
    // ring order.
    void refresh_values() const;

private:
    struct entry {
        d_node* constraint;
        // Null where the constraint's `refresh` does more than read this data again
        // (`refreshes_data_alone`): that constraint is refreshed itself.
        dimension_data* data;
    };
    bool recorded_ = false;
    std::uint32_t revision_ = 0;
    std::uint64_t epoch_ = 0;
    std::vector<entry> entries_;
};

} // namespace rkn
