// The lines that join two points of a circle.
#pragma once

#include "cascade/match/links.h"

#include <unordered_map>
#include <vector>

namespace rkn {

struct chord {
    link a; // the incidences of its ends with the line, seen from the ends
    link b;
    std::size_t a_place; // of the ends among the incidences of the circle
    std::size_t b_place;

    g_node& line() const { return *a.to; }
    bool attached() const { return a.attached() && b.attached(); }
    chord reversed() const { return {b, a, b_place, a_place}; }
    bool shares_end_with(const chord& other) const;
};

class circle_chords {
public:
    explicit circle_chords(g_node& circle);
    // From the circle's incidences as they stand.
    explicit circle_chords(const link_list& ends);

    // Each chord once, from its earlier end, in the order of its ends.
    const std::vector<chord>& all() const { return all_; }
    // Those that start at the end in that place, in the order of their other ends.
    const std::vector<chord>& from(std::size_t place) const { return from_[place]; }
    std::size_t place_count() const { return from_.size(); }
    // Those on other lines that were parallel to it when the chords were collected.
    std::vector<chord> parallel_to(const chord& one) const;

private:
    std::vector<chord> all_;
    std::vector<std::vector<chord>> from_;
    std::unordered_map<int, std::vector<chord>> by_direction_;
};

} // namespace rkn
