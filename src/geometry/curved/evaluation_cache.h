// The last few evaluations of a host's curve. Solvers return to the ends of the range often, so those two
// are kept apart from the ring of recent ones.
#pragma once

#include "geometry/curved/curve_frame.h"

#include <array>
#include <cmath>
#include <optional>

namespace rkn {

class evaluation_cache {
public:
    struct entry {
        curve_frame frame;
        frame_parts known;
    };

    bool enabled() const { return enabled_; }
    void set_enabled(bool on) {
        enabled_ = on;
        if (on) clear();
    }
    void clear() {
        entries_ = {};
        next_ = 0;
    }

    const entry* find(double t, double resolution) const {
        for (const auto& e : entries_)
            if (e && std::abs(t - e->frame.t) < resolution) return &*e;
        return nullptr;
    }

    void store(const entry& e, const curve_range& range, double resolution) {
        if (std::abs(e.frame.t - range.lower) < resolution) {
            entries_[lower_end] = e;
        } else if (std::abs(e.frame.t - range.upper) < resolution) {
            entries_[upper_end] = e;
        } else {
            entries_[ring_start + next_] = e;
            next_ = (next_ + 1) % ring_size;
        }
    }

private:
    static constexpr int lower_end = 0, upper_end = 1, ring_start = 2, ring_size = 3;

    std::array<std::optional<entry>, ring_start + ring_size> entries_;
    int next_ = 0;
    bool enabled_ = false;
};

} // namespace rkn
