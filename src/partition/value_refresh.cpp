/*
 * Keeps a flat array of constraint and data pairs, filled between `start` and `end` and then
 * replayed; `refresh_values` does not check currency itself, so its caller must.
 */
#include "partition/value_refresh.h"

#include "partition/constraint_walk.h"

#include <cassert>

namespace rkn {

void value_refresh_record::start(const constraint_ring& list) {
    recorded_ = false;
    revision_ = list.revision();
    epoch_ = dimension_data_epoch;
    entries_.clear();
    entries_.reserve(static_cast<std::size_t>(list.size()));
}

void value_refresh_record::end(const constraint_ring& list) {
    recorded_ = true;
    // `is_current` tests `recorded_` too, so the flag is raised first; a changed revision, epoch
    // or size then lowers it again.
    recorded_ = is_current(list);
}

void value_refresh_record::refresh_values() const {
    // Each data is fetched some steps before it is read; what the read touches may straddle two lines.
    constexpr std::size_t fetch_distance = walk_fetch::stage_distance;
    for (std::size_t step = 0; step < entries_.size(); ++step) {
        // The last steps have nothing left to fetch: at a distance of 4, ten entries fetch ahead
        // in steps 0 to 5.
        if (step + fetch_distance < entries_.size())
            if (const dimension_data* ahead = entries_[step + fetch_distance].data)
                fetch_lines(ahead, 2 * cache_line);
        const entry& at = entries_[step];
        if (!at.data) {
            at.constraint->refresh(false);
            continue;
        }
        assert(at.constraint->data() == at.data && at.constraint->refreshes_data_alone());
        at.constraint->refresh_value(*at.data);
    }
}

} // namespace rkn
