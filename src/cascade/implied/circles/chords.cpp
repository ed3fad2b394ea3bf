/*
 * Collects the chords of a circle by going from each point on it along the lines through that
 * point to the other points of the circle. Each chord is filed under its starting place, and once
 * more in the overall list and by the direction of its line.
 */
#include "cascade/implied/circles/chords.h"

#include "cascade/match/match.h"

#include <algorithm>
#include <unordered_map>

namespace rkn {

bool chord::shares_end_with(const chord& other) const {
    return identical_to_any(a.from, other.a.from, other.b.from) ||
           identical_to_any(b.from, other.a.from, other.b.from);
}

circle_chords::circle_chords(g_node& circle) : circle_chords(incidences(circle)) {}

circle_chords::circle_chords(const link_list& ends) {
    std::unordered_map<int, std::size_t> places;
    // The first place wins when several ends share a cluster, so b_place names the earliest of
    // them.
    for (std::size_t place = 0; place < ends.size(); ++place)
        places.try_emplace(ends[place]->cluster_id(), place);
    from_.resize(ends.size());
    for (std::size_t place = 0; place < ends.size(); ++place) {
        std::vector<chord>& own = from_[place];
        for (link line : lines_through(ends[place])) {
            // The shorter of the two lists is searched.
            const bool long_line = static_cast<std::size_t>(line->incident.attached_count()) > ends.size();
            // Walking the circle's ends instead of a long line's incidences changes only the order
            // found, which the sort below evens out.
            for (link other : long_line ? ends : incidences(line)) {
                const auto found = places.find(other->cluster_id());
                if (found == places.end() || identical(other, ends[place])) continue;
                // Asking again gives the link seen from the end, as `chord` needs, whichever list
                // was walked.
                if (const link second = lies_on(other, line))
                    own.push_back({line, second, place, found->second});
            }
        }
        std::stable_sort(own.begin(), own.end(),
                         [](const chord& x, const chord& y) { return x.b_place < y.b_place; });
        for (const chord& found : own) {
            // Seen from its later end, a chord was already entered: one between places 0 and 2
            // enters at 0 and is skipped at 2, though from_ keeps it at both.
            if (found.b_place < place) continue;
            all_.push_back(found);
            by_direction_[found.line().direction_id()].push_back(found);
        }
    }
}

std::vector<chord> circle_chords::parallel_to(const chord& one) const {
    std::vector<chord> found;
    // The groups keep the direction ids read at construction, while the id looked up is the
    // current one.
    if (const auto same = by_direction_.find(one.line().direction_id()); same != by_direction_.end())
        for (const chord& other : same->second)
            if (parallel(other.line(), one.line()) && !identical(other.line(), one.line()))
                found.push_back(other);
    return found;
}

} // namespace rkn
