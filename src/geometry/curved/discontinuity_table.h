// The discontinuities of a host's curve, merged and in order, and the parameter gaps that some of them are.
#pragma once

#include "geometry/curved/curve_frame.h"

#include <optional>
#include <vector>

namespace rkn {

class discontinuity_table {
public:
    explicit discontinuity_table(const internal_geometry& curve) : curve_(curve) {}
    // The copy behaves as a curve without gaps until it is rebuilt.
    discontinuity_table(const internal_geometry& curve, const discontinuity_table& source);

    void rebuild();

    // These two leave out the discontinuities that an enabled extension replaces.
    int count() const;
    curve_frame side_data(int i, discontinuity_side side, frame_parts wanted) const;

    bool has_gaps() const { return has_gaps_; }
    double gapless_parameter(double raw) const;
    double raw_parameter(double gapless) const;
    std::optional<parameter_gap> gap_at(double t) const;
    double normalise_parameter(double t) const;

private:
    struct side_entry {
        int number = 0; // the host's
        curve_frame frame;
        frame_parts known{false, false, false};
    };
    struct entry {
        side_entry lower;
        side_entry upper;
        double gapless = 0.0; // the lower parameter less all earlier gaps
    };
    struct visible_entries {
        int first = 0;
        int end = 0;
    };

    std::vector<entry> reported_entries() const;
    void merge(const std::vector<entry>& reported);
    visible_entries visible() const;
    const entry* last_entry_from(double t) const;
    double end_gap_snap(double t) const;
    double total_gap() const { return entries_.back().upper.frame.t - entries_.back().gapless; }

    const internal_geometry& curve_;
    mutable std::vector<entry> entries_; // the frames fill in as they are asked for
    bool has_gaps_ = false;
};

} // namespace rkn
