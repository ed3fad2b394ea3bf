// Rules that start from one length class and look at its members.
#include "cascade/equality/distance/span_rules.h"
#include "cascade/match/geometry_sides.h"
#include "graph/constraints/kinds/shared_value.h"
#include "resolution/proxy/internal_unknown.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace rkn {
namespace {

// The members of a class that are segments: they join two points of a line.
class segments {
public:
    struct segment {
        link ends;
        g_node* line;
    };

    explicit segments(g_node& length) {
        for (link member : members(length)) {
            if (!member.from->is_point() || !member->is_point()) continue;
            g_node* line = line_through(member.from, member);
            if (!line) continue;
            places_[member.constraint] = all_.size();
            all_.push_back({member, line});
        }
    }

    const std::vector<segment>& all() const { return all_; }

    // Those that come after `first` and have an end at one of the points.
    std::vector<segment> later_at(const segment& first, const std::vector<g_node*>& points) const {
        // Only places above the first segment's own count, so a pair is met once, from its earlier
        // member. `first` must come from all() of the same object, or at() throws.
        const std::size_t own = places_.at(first.ends.constraint);
        std::vector<std::size_t> found;
        for (g_node* point : points)
            for (link other : spans(point))
                if (auto place = places_.find(other.constraint);
                    place != places_.end() && place->second > own)
                    found.push_back(place->second);
        // A segment with both ends among the points is found twice. Sorting brings the copies
        // together for unique and restores member order: places 5, 3, 5 become 3, 5.
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        std::vector<segment> later;
        for (std::size_t place : found) later.push_back(all_[place]);
        return later;
    }

private:
    std::vector<segment> all_;
    std::unordered_map<const d_node*, std::size_t> places_;
};
using segment = segments::segment;

// Gathers the other classes that a figure shows to have the same length.
class equal_class_search {
public:
    explicit equal_class_search(g_node& length) : length_(length) {}

    void look_around(const link& member) {
        g_node &a = *member.from, &b = *member.to;
        if (a.is_point() && b.is_point()) {
            across_gap(a, b);
            across_parallelogram(a, b);
        } else if (a.is_point()) {
            from_point_to_line(a, b);
        } else if (a.is_line() && b.is_point()) {
            from_point_to_line(b, a);
        } else if (a.is_line() && b.is_line()) {
            between_parallels(a, b);
        }
    }

    const std::vector<g_node*>& found() const { return found_; }

private:
    // Spans without a class and the starting class itself are passed over, and each other class is
    // taken once. merge_equal_classes_rule relies on this, as it merges whatever is in found_.
    void consider(const link& equal) {
        g_node* other = length_class(equal);
        if (other && other != &length_ && seen_.insert(other).second) found_.push_back(other);
    }

    // Parallels are equally far apart everywhere, so three sorts of span share that length:
    // between points of both lines at right angles to them, from the second line to a point of the
    // first, and the reverse. Callers must pass parallel lines, since that is not tested here.
    void between_parallels(g_node& first, g_node& second) {
        if (!searched_.contains(first, second)) {
            searched_.add(first, second);
            for (link foot : incidences(first))
                for (link height : spans(foot))
                    if (lies_on(height, second) && perpendicular(line_through(foot, height), first))
                        consider(span(foot, height));
            for (link point : spans(second, kinds::point))
                if (lies_on(point, first)) consider(point);
            for (link point : spans(first, kinds::point))
                if (lies_on(point, second)) consider(point);
        }
    }

    // A point is as far from a line as a parallel through the point is. For the line y = 0 and the
    // point (2, 3), the parallel is y = 3 and the gap is 3.
    void from_point_to_line(g_node& point, g_node& line) {
        const link through = lines_through(point).parallel_to(line).first();
        if (!through) return;
        consider(span(through, line));
        between_parallels(through, line);
    }

    void across_gap(g_node& a, g_node& b) {
        g_node* crossing = line_through(a, b);
        // Perpendiculars to a-b at its two ends are parallels exactly as far apart as a and b: for
        // (0, 0) and (5, 0) they are x = 0 and x = 5. The first pair found ends the search.
        for (link first : lines_through(a).perpendicular_to(crossing))
            if (const link second = lines_through(b).parallel_to(first).first()) {
                consider(span(first, second));
                return between_parallels(first, second);
            }
    }

    void across_parallelogram(g_node& a, g_node& b) {
        g_node* base = line_through(a, b);
        if (!base) return;
        for (link left : lines_through(a).outside(base)) {
            // Left sides at right angles to the base are left to across_gap, which reaches those
            // rectangles through between_parallels.
            if (perpendicular(left, base)) continue;
            for (link right : lines_through(b).parallel_to(left).outside(left, base))
                for (link corner : points_on(left).outside(a))
                    for (link side : spans(corner, kinds::point).outside(b))
                        if (lies_on(side, right) && parallel(line_through(corner, side), base))
                            consider(side);
        }
    }

    g_node& length_;
    cluster_pairs searched_;
    std::unordered_set<const g_node*> seen_;
    std::vector<g_node*> found_;
};

struct outer_ends {
    g_node* first;
    g_node* second;
};

// The order matters: `first` belongs to a and `second` to b. For a = P-Q and b = Q-R, b.from is
// a.to, which gives P and R. Segments without a common end give nullopt.
std::optional<outer_ends> ends_away_from_corner(const link& a, const link& b) {
    if (identical(b.from, a.from)) return outer_ends{a.to, b.to};
    if (identical(b.from, a.to)) return outer_ends{a.from, b.to};
    if (identical(b.to, a.from)) return outer_ends{a.to, b.from};
    if (identical(b.to, a.to)) return outer_ends{a.from, b.from};
    return std::nullopt;
}

// A kite with one pair of parallel sides is a rhombus. Gives the class of its other two sides.
g_node* complete_rhombus(const segment& first, const segment& second, rule_context& rule) {
    const auto ends = ends_away_from_corner(first.ends, second.ends);
    if (!ends || identical(first.line, second.line)) return nullptr;
    for (link third : spans(ends->first)) {
        g_node* third_line = line_through(ends->first, third);
        // A third side already as long as the first would leave nothing to merge. Skipping it also
        // lets the loop in rhombus_rule come to an end.
        if (same_length(third, first.ends) || !third_line) continue;
        const bool closes = static_cast<bool>(spans(third).inside(ends->second).first_where([&](link fourth) {
            return same_length(fourth, third);
        }));
        g_node* fourth_line = closes ? line_through(third, ends->second) : nullptr;
        // Goes on only when exactly one pair of opposite sides is parallel. With none, the kite
        // need not be a rhombus; with both, there is no parallel left to state.
        if (!fourth_line || parallel(third_line, second.line) == parallel(first.line, fourth_line)) continue;
        const auto [a, b] = parallel(third_line, second.line) ? std::pair(first.line, fourth_line)
                                                              : std::pair(second.line, third_line);
        if (!may_be_joined(a, b)) continue;
        rule.imply(d_type::parallel, a, b);
        return length_class(third);
    }
    return nullptr;
}

g_node* find_rhombus(g_node& length, rule_context& rule) {
    const segments sides(length);
    for (const segment& first : sides.all())
        for (const segment& second : sides.later_at(first, {first.ends.from, first.ends.to}))
            if (g_node* other = complete_rhombus(first, second, rule)) return other;
    return nullptr;
}

void imply_parallel(node_ref a, node_ref b, rule_context& rule) {
    if (may_be_joined(a, b) && !perpendicular(a, b)) rule.imply(d_type::parallel, a, b);
}

// The equal sides ab and cd lie on `first` and `second`; ac and bd are the other two.
void close_parallelogram(g_node& a, g_node& b, g_node& c, g_node& d, g_node& first, g_node& second,
                         rule_context& rule) {
    g_node *left = line_through(a, c), *right = line_through(b, d);
    if (!left || !right || identical(left, right) || parallel(first, second) == parallel(left, right)) return;
    if (parallel(first, second)) {
        // Equal parallel sides can also be joined crosswise, and then ac and bd are the diagonals.
        // For a (0, 0), b (4, 0), c (1, 2), d (5, 2) they are parallel; with c and d exchanged
        // they cross.
        if (!opposite_sides_of_crossing(left, a, c, right, b, d)) imply_parallel(left, right, rule);
    } else if (!opposite_sides_of_crossing(first, a, b, second, c, d) &&
               !lines_lean_apart(left, first, second)) {
        // Here the equal sides are legs between two parallels, which an isosceles trapezium has as
        // well: a (0, 0), b (1, 3), c (6, 0), d (5, 3) gives equal legs that are not parallel.
        // Hence the test for leaning apart.
        imply_parallel(first, second, rule);
    }
}

bool imply_radius(g_node& tangent, g_node& diameter, g_node& length, rule_context& rule) {
    for (link circle : tangents_of(tangent, kinds::circle))
        for (link centre : points_on(diameter).concentric_with(circle)) {
            const auto in_class = [&](link radius) { return length_class(radius) == &length; };
            // A centre with a span to the circle in this class already has its radius stated, so
            // the search moves on instead of stating it again.
            if (spans(centre).inside(circle).first_where(in_class)) continue;
            rule.imply_length(centre, circle, length);
            return true;
        }
    return false;
}

} // namespace

// When one member joins geometry that coincides, so do all.
void zero_distance_rule(g_node& length, rule_context& rule) {
    const auto same_sort = [](link member) { return member.from->kind() == member->kind(); };
    const link_list all = members(length);
    // Ends of the same kind join by being identical, ends of different kinds by one lying on the
    // other. One such member shows that the class length is zero; without one the rule does
    // nothing.
    const link witness = all.first_where([&](link member) {
        return same_sort(member) ? identical(member.from, member)
                                 : static_cast<bool>(lies_on(member.from, member));
    });
    if (!witness) return;
    node_cast<internal_unknown>(&length)->zero_witness = witness.constraint;
    for (link member : all) {
        if (member == witness || !may_be_joined(member.from, member)) continue;
        if (!same_sort(member) && &member.from->offset_root_node() != &member->offset_root_node())
            rule.imply(d_type::coincident, member.from, member);
        else if (!identical(member.from, member))
            rule.imply(d_type::identical, member.from, member);
        else
            continue;
        if (shared_value_d_node* joined = member.constraint->shared_value())
            joined->ends_joined_as_zero = true;
    }
    for (link member : all) rule.prune(member);
}

void merge_equal_classes_rule(g_node& length, length_class_walk& classes, rule_context& rule) {
    equal_class_search search(length);
    for (link member : members(length)) search.look_around(member);
    // The search over all members ends before the first merge changes the class. Classes merge in
    // reverse order of discovery: if B was found before C, C goes in first.
    for (auto other = search.found().rbegin(); other != search.found().rend(); ++other) {
        classes.merge(length, **other);
        rule.note();
    }
}

void rhombus_rule(g_node& length, length_class_walk& classes, rule_context& rule) {
    while (g_node* other = find_rhombus(length, rule)) classes.merge(length, *other);
}

// A circle that touches one of two parallels and is centred on the other has their distance as its radius.
void tangent_centre_rule(g_node& length, rule_context& rule) {
    for (link gap : members(length)) {
        if (!gap.from->is_line() || !gap->is_line()) continue;
        // Either line may be the one that the circle touches, so both orders are tried. One stated
        // radius ends the rule for this call.
        if (imply_radius(*gap.from, gap, length, rule) || imply_radius(gap, *gap.from, length, rule)) return;
    }
}

// A quadrilateral with two equal opposite sides and one pair of parallel sides is a parallelogram, unless it
// is drawn crossed or as a trapezium.
void parallelogram_rule(g_node& length, rule_context& rule) {
    const segments sides(length);
    if (sides.all().size() < 2) return;
    for (const segment& first : sides.all()) {
        g_node &a = *first.ends.from, &b = *first.ends.to;
        if (identical(a, b)) continue;
        // One end of the second segment must be joined to a by a line, since close_parallelogram
        // needs the line ac. Points may repeat here, because later_at drops repeated segments.
        std::vector<g_node*> beside_a;
        for (link line : lines_through(a).outside(first.line))
            for (link point : points_on(line)) beside_a.push_back(point.to);
        for (const segment& second : sides.later_at(first, beside_a)) {
            g_node &c = *second.ends.from, &d = *second.ends.to;
            if (identical(first.line, second.line) || identical_to_any(c, a, b, d) ||
                identical_to_any(d, a, b))
                continue;
            // Either end of the second segment may be the one next to a, so both pairings are
            // tried.
            close_parallelogram(a, b, c, d, *first.line, *second.line, rule);
            close_parallelogram(a, b, d, c, *first.line, *second.line, rule);
        }
    }
}

} // namespace rkn
