// An outline of tangent arcs and lines, and a second outline that runs beside it, concentric and parallel.
// The gap between them is carried round from each piece to the next, so when both close one tangency is too
// many.
#include "cascade/implied/rules.h"
#include "cascade/match/geometry_sides.h"
#include "cascade/match/image_pruning.h"
#include "cascade/match/match.h"
#include "foundation/short_stable_sort.h"
#include "geometry/relations/distances.h"
#include "host/context.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace rkn {
namespace {

constexpr kinds shaped_curve = kinds::ellipse | kinds::parametric | kinds::spline;

// A cycle closes at least this many steps after the pair that it comes back to.
constexpr int least_cycle_steps = 3;

// A piece of the first outline and the piece of the second beside it. Where the second has a corner, a point.
struct piece_pair {
    g_node* first = nullptr;
    g_node* second = nullptr;
};

bool has_enough_contacts(g_node& node) {
    if (is_a(node, shaped_curve)) return false;
    if (node.is_circle()) return scan_tangents_of(node).at_least(2);
    if (node.is_point()) return scan_incidences(node).any();
    return link_query(node, d_type::coincident, d_type::tangent).at_least(2);
}

vec2 towards(g_node& geometry, vec2 from) { return g_closest_point(from, geometry.geometry()).point - from; }

// Whether two circles lie on one side of a line or circle.
bool on_one_side(g_node& piece, g_node& a, g_node& b) {
    if (piece.is_line()) return dot(towards(piece, position_of(a)), towards(piece, position_of(b))) > 0;
    const auto gap = [&](g_node& circle) {
        return distance(position_of(circle), position_of(piece)) - radius_of(piece);
    };
    return gap(a) * gap(b) > 0;
}

// Whether the pairs before and after `here` meet its two pieces alike, so that the gap keeps its sense.
bool contact_sides_agree(piece_pair before, piece_pair here, piece_pair after) {
    if (!before.first || here.second->is_point()) return true;
    if (before.first->is_circle() && after.first->is_circle()) {
        const bool first_side = on_one_side(*here.first, *before.first, *after.first);
        if (before.second->is_point() || after.second->is_point()) return first_side;
        return first_side == on_one_side(*here.second, *before.second, *after.second);
    }
    const auto alignment = [&](piece_pair other) {
        return dot(towards(*other.first, position_of(here.first)),
                   towards(*other.second, position_of(here.second)));
    };
    return alignment(before) * alignment(after) > 0;
}

class cycle_search {
public:
    ~cycle_search() {
        for (d_node* constraint : to_reattach_) constraint->reattach();
    }

    bool reached(int location) const { return reached_.contains(location); }

    void run(piece_pair start) {
        depths_.clear();
        enter(start, {});
        while (!levels_.empty() && !abort_requested()) {
            level& top = levels_.back();
            if (top.next == top.steps.size())
                leave();
            else if (const step next = top.steps[top.next++]; next.first.attached() && next.second.attached())
                take(next);
        }
        levels_.clear();
    }

private:
    // The two constraints that lead to the next pair, and the nodes of its clusters from which to go on.
    struct step {
        link first;
        link second;
        piece_pair onward;
    };

    struct level {
        piece_pair pair;
        std::vector<step> steps;
        std::size_t next = 0;

        const step& taken() const { return steps[next - 1]; }
    };

    int depth() const { return static_cast<int>(levels_.size()); }

    // Positive on the first outline, negative on the second, zero off the path.
    int depth_of(const g_node* node) const {
        const auto found = depths_.find(node->cluster_id());
        return found == depths_.end() ? 0 : found->second;
    }

    static std::vector<step> steps_from(piece_pair here, piece_pair before) {
        std::vector<step> steps;
        for (link first : own_links(here.first)) {
            if (!first.is(d_type::tangent) || is_a(first, shaped_curve) ||
                !scan_tangents_of(first).at_least(2))
                continue;
            if (here.first->is_line() && first->is_line()) continue;
            for (link second : own_links(here.second)) {
                const bool is_contact =
                    second.is(d_type::coincident) || (second.is(d_type::tangent) && !here.second->is_point());
                if (!is_contact || !runs_beside(first, second) || !has_enough_contacts(second) ||
                    !contact_sides_agree(before, here, {first.to, second.to}))
                    continue;
                for (g_node* x : bundle_of(first))
                    for (g_node* y : bundle_of(second)) steps.push_back({first, second, {x, y}});
            }
        }
        return steps;
    }

    void enter(piece_pair pair, piece_pair before) {
        levels_.push_back({pair, steps_from(pair, before)});
        depths_[pair.first->cluster_id()] = depth();
        depths_.try_emplace(pair.second->cluster_id(), -depth());
        if (!pair.first->is_line()) reached_.insert(pair.first->location_id());
    }

    void leave() {
        const piece_pair pair = levels_.back().pair;
        if (depth_of(pair.second) == -depth()) depths_.erase(pair.second->cluster_id());
        depths_.erase(pair.first->cluster_id());
        levels_.pop_back();
    }

    void take(const step& next) {
        const piece_pair here = levels_.back().pair;
        const int first = depth_of(next.onward.first), second = depth_of(next.onward.second);
        if (first == 0) return enter(next.onward, here);
        if (first < 0 || second >= 0 || depth() - first < least_cycle_steps) return;
        const bool back_at_start = second == -1 && !next.onward.second->is_point();
        if (!back_at_start || contact_sides_agree(here, next.onward, levels_[1].pair)) close_cycle(first);
    }

    // Prunes the tangency at the circle with the fewest constraints, and goes back to where the cycle began.
    void close_cycle(int start_depth) {
        witnesses path;
        for (const level& passed : levels_)
            path.insert(path.end(), {passed.taken().first, passed.taken().second});
        link chosen;
        const auto consider = [&](link contact) {
            const int count = contact.from->incident.attached_count();
            if (contact.from->is_circle() && (!chosen || count <= chosen.from->incident.attached_count()))
                chosen = contact;
        };
        consider(levels_.back().taken().first);
        while (depth() > start_depth) {
            leave();
            consider(levels_.back().taken().first);
            consider(levels_.back().taken().second);
        }
        if (!chosen) return;
        take_out(*chosen.constraint);
        prune_images(*chosen.constraint, path);
        prune_offset_copies(*chosen.constraint);
        // Another cycle may start with the same step.
        if (level& start = levels_.back(); chosen != start.taken().first && chosen != start.taken().second)
            --start.next;
    }

    // A constraint between fixed geometry only leaves the graph for the length of the pass.
    void take_out(d_node& constraint) {
        if (prune(constraint)) return;
        constraint.set_status(node_status::pruned);
        constraint.detach_halves();
        to_reattach_.push_back(&constraint);
    }

    std::vector<level> levels_;
    std::unordered_map<int, int> depths_;
    std::unordered_set<int> reached_;
    std::vector<d_node*> to_reattach_;
};

using bucket = std::span<g_node* const>;

// How many classes ahead the pass over them all asks for their first members: each step is a few
// instructions, and one trip to memory lasts some tens of them.
constexpr std::size_t class_fetch_distance = 16;

// The location classes of two or more, from left to right and then upwards.
std::vector<bucket> starting_classes(const class_buckets& buckets) {
    // Each class with the place of its first member, read once rather than at every comparison.
    struct placed_class {
        bucket members;
        vec2 place;
    };
    std::vector<placed_class> classes;
    const std::size_t last_id = buckets.size() / 2;
    const auto first_of_class = [&](std::size_t id) -> const g_node* {
        return id <= last_id && buckets[id].size() >= 2 ? buckets[id].front() : nullptr;
    };
    for (std::size_t id = 1; id <= last_id; ++id) {
        // The first member of a class, and then its geometry, are fetched some classes before they are read.
        if (const g_node* first = first_of_class(id + 2 * class_fetch_distance))
            node_fetch::node_itself(first);
        if (const g_node* first = first_of_class(id + class_fetch_distance)) fetch_lines(&first->geometry());
        if (buckets[id].size() >= 2 && is_a(buckets[id].front(), kinds::point | kinds::circle))
            classes.push_back({buckets[id], position_of(buckets[id].front())});
    }
    short_stable_sort(classes.begin(), classes.end(), [](auto& a, auto& b) { return a.place.x < b.place.x; });
    for (auto column = classes.begin(); column != classes.end();) {
        const double right = column->place.x + res_linear();
        const auto next =
            std::find_if(column + 1, classes.end(), [&](auto& other) { return other.place.x >= right; });
        short_stable_sort(column, next, [](auto& a, auto& b) { return a.place.y < b.place.y; });
        column = next;
    }
    std::vector<bucket> ordered;
    ordered.reserve(classes.size());
    for (const placed_class& placed : classes) ordered.push_back(placed.members);
    return ordered;
}

void search_from(bucket members, cycle_search& search) {
    for (std::size_t i = 0; i < members.size(); ++i) {
        g_node* x = members[i];
        if (!x->is_circle() || !scan_tangents_of(x).at_least(2)) continue;
        for (std::size_t j = 0; j < members.size(); ++j) {
            g_node* y = members[j];
            if (!is_a(y, kinds::point | kinds::circle) || identical(x, y) || !has_enough_contacts(*y))
                continue;
            const bool from_x = y->is_point() || (radius_of(x) > radius_of(y)) == (i < j);
            search.run(from_x ? piece_pair{x, y} : piece_pair{y, x});
        }
    }
}

// Visits the classes in order, the first and last members of each fetched from memory in stages some classes
// before its turn.
template <class Visit>
void fetched_ahead(const std::vector<bucket>& classes, Visit visit) {
    const std::size_t fetched = classes.size() < fetch_ahead_from ? 0 : classes.size();
    for (std::size_t place = 0; place < classes.size(); ++place) {
        for (const bool last : {false, true})
            node_fetch::in_stages([&](std::size_t steps) -> const g_node* {
                if (place + steps >= fetched) return nullptr;
                return last ? classes[place + steps].back() : classes[place + steps].front();
            });
        visit(classes[place]);
    }
}

} // namespace

void tangency_cycle_pass(const class_buckets& buckets) {
    if (current_counts().tangents == 0) return;
    const std::vector<bucket> classes = starting_classes(buckets);
    if (classes.size() < 2) return;
    cycle_search search;
    fetched_ahead(classes, [&](bucket members) {
        if (!search.reached(members.front()->location_id())) search_from(members, search);
    });
}

} // namespace rkn
