// Closed figures in nets of lines of a few directions. Where the other incidences of such a figure hold, its
// last point must fall on its last line.
#include "cascade/implied/lines/line_nets.h"

#include "cascade/match/match.h"

#include <vector>

namespace rkn {
namespace {

bool retired(const link& incidence) { return incidence.constraint->retired; }

// The incidences lead to lines of three identity clusters, leaving out those that an analysis retired.
bool on_three_lines(const link_list& incidences_of_node) {
    if (incidences_of_node.size() < 3) return false;
    g_node* kept[3] = {};
    int found = 0;
    for (link line : incidences_of_node) {
        if (retired(line) || !line->is_line()) continue;
        if (found > 0 && identical(line, kept[0])) continue;
        if (found > 1 && identical(line, kept[1])) continue;
        kept[found++] = line.to;
        if (found == 3) return true;
    }
    return false;
}

bool on_three_lines(node_ref node) { return on_three_lines(incidences(node)); }

// The lines through a node that no analysis retired, when it lies on three or more things at all.
link_list active_lines_of_point(node_ref node) {
    const link_list through = incidences(node);
    if (through.size() < 3) return {};
    return through.where([](link line) { return line->is_line() && !retired(line); });
}

bool has_line_through(node_ref a, node_ref b, node_ref direction) {
    g_node* line = line_through(a, b);
    return line && parallel(line, direction);
}

// The first node of the line, outside `beside`'s cluster, whose line to `beside` runs along `direction`.
link first_towards(node_ref line, node_ref beside, node_ref direction) {
    return incidences(line).outside(beside).first_where(
        [&](link node) { return has_line_through(node, beside, direction); });
}

struct hexagon_side {
    link line; // seen from the corner before
    link next; // the next corner, seen from the line
};

// The corners P, Q, R, S found; the rest of the hexagon, T and U, and its closing side from U back to P.
int close_hexagon(g_node& p, const link& l1, const link& q, const link& l2, const link& r, const link& l3,
                  const link& s) {
    int count = 0;
    for (link l4 : lines_through(s).parallel_to(l1)) {
        const link t = first_towards(l4, q, l3);
        if (!t || identical_to_any(l4, l1, l2, l3) || identical_to_any(t, p, r, s) || !on_three_lines(t))
            continue;
        for (link l5 : incidences(t)) {
            if (!l5->is_line() || !parallel(l5, l2)) continue;
            const link u = first_towards(l5, r, l1);
            if (!u || identical_to_any(l5, l1, l2, l3, l4) || identical_to_any(u, p, q, s, t) ||
                !on_three_lines(u))
                continue;
            for (link l6 : lines_through(u).parallel_to(l3)) {
                const link v = first_towards(l6, s, l2);
                if (!v || !identical(v, p)) continue;
                if (l6->cluster_id() >= 1 && identical_to_any(l6, l1, l2, l3, l4)) continue;
                witnesses keep = {t, u, v, q, r, s, l1, l2, l3, l4, l5};
                for (const junction& across :
                     {find_line_through(p, s), find_line_through(q, t), find_line_through(r, u)})
                    keep.insert(keep.end(), {across.first, across.second});
                if (prune_with_images(l6, keep)) ++count;
                break;
            }
        }
    }
    return count;
}

// One node of each of two chains walked side by side through the lattice, with the lines through it.
struct lattice_place {
    g_node* x;
    g_node* y;
    link_list x_lines;
    link_list y_lines;
    link y_step; // the incidence by which `y` was reached, seen from the node before
};

// A step of the walk: it lists, lazily and in the order of the nested loops it stands for, the pairs of nodes
// that follow its place, one along each direction of the pair it walks.
class lattice_step {
public:
    lattice_step(lattice_place place, g_node& x_direction, g_node& y_direction)
        : place_(std::move(place)), x_direction_(&x_direction), y_direction_(&y_direction) {}

    const lattice_place& place() const { return place_; }

    // The next pair whose nodes lie on one line parallel to `across`, looking at the marks as it comes to
    // each node.
    std::optional<lattice_place> next(const visited_nodes& stepped_on, node_ref across) {
        for (; x_line_ < place_.x_lines.size(); ++x_line_, x_node_ = 0, x_nodes_ready_ = false) {
            if (!x_nodes_ready_) {
                const link h = place_.x_lines[x_line_];
                if (!parallel(h, x_direction_)) continue;
                x_nodes_ = incidences(h);
                x_nodes_ready_ = true;
            }
            for (; x_node_ < x_nodes_.size(); ++x_node_, y_line_ = 0, x_ready_ = false) {
                if (!x_ready_) {
                    const link x2 = x_nodes_[x_node_];
                    if (identical(x2, place_.x) || stepped_on.contains(x2)) continue;
                    x2_lines_ = active_lines_of_point(x2);
                    if (x2_lines_.size() < 3) continue;
                    x_ready_ = true;
                }
                for (; y_line_ < place_.y_lines.size(); ++y_line_, y_node_ = 0, y_nodes_ready_ = false) {
                    if (!y_nodes_ready_) {
                        const link h = place_.y_lines[y_line_];
                        if (!parallel(h, y_direction_)) continue;
                        y_nodes_ = incidences(h);
                        y_nodes_ready_ = true;
                    }
                    for (; y_node_ < y_nodes_.size(); ++y_node_, k_line_ = 0, y_ready_ = false) {
                        if (!y_ready_) {
                            const link y2 = y_nodes_[y_node_];
                            if (identical(y2, place_.y) || stepped_on.contains(y2)) continue;
                            y2_lines_ = active_lines_of_point(y2);
                            if (y2_lines_.size() < 3) continue;
                            y_ready_ = true;
                        }
                        while (k_line_ < x2_lines_.size()) {
                            const link k = x2_lines_[k_line_++];
                            if (parallel(k, across) && y2_lines_.first_to(k))
                                return lattice_place{x_nodes_[x_node_].to, y_nodes_[y_node_].to, x2_lines_,
                                                     y2_lines_, place_.y_lines[y_line_]};
                        }
                    }
                }
            }
        }
        return std::nullopt;
    }

private:
    lattice_place place_;
    g_node* x_direction_;
    g_node* y_direction_;
    std::size_t x_line_ = 0, x_node_ = 0, y_line_ = 0, y_node_ = 0, k_line_ = 0;
    bool x_nodes_ready_ = false, x_ready_ = false, y_nodes_ready_ = false, y_ready_ = false;
    link_list x_nodes_, y_nodes_, x2_lines_, y2_lines_;
};

// Walks from Q and S two chains of parallelograms, stepping along f and g, then a and d, in turn, until they
// reach P and R on one parallel of c. No node is stepped on twice in one search. Gives the incidences of the
// second chain, last step first.
std::optional<witnesses> lattice_walk(lattice_place start, g_node& f, g_node& g, g_node& a, g_node& d,
                                      node_ref p, node_ref r, node_ref c) {
    visited_nodes stepped_on;
    const auto step_onto = [&](const lattice_place& place) {
        stepped_on.add_bundle(*place.x);
        stepped_on.add_bundle(*place.y);
    };
    std::vector<lattice_step> path;
    step_onto(start);
    path.emplace_back(std::move(start), f, g);
    while (!path.empty()) {
        std::optional<lattice_place> next = path.back().next(stepped_on, c);
        if (!next) {
            path.pop_back();
            continue;
        }
        if (identical(next->x, p) && identical(next->y, r)) {
            witnesses steps{next->y_step};
            for (auto step = path.rbegin(); step + 1 != path.rend(); ++step)
                steps.push_back(step->place().y_step);
            return steps;
        }
        const bool even = path.size() % 2 == 0;
        step_onto(*next);
        path.emplace_back(std::move(*next), even ? f : a, even ? g : d);
    }
    return std::nullopt;
}

} // namespace

int hexagon_closure(g_node& p) { return hexagon_closure(p, incidences(p)); }

int hexagon_closure(g_node& p, const link_list& through) {
    if (!on_three_lines(through)) return 0;
    int count = 0;
    for (link l1 : through.of_kind(kinds::line))
        for (link q : incidences(l1).outside(p)) {
            if (!on_three_lines(q)) continue;
            for (link l2 : lines_through(q)) {
                if (parallel(l2, l1) || lies_on(p, l2)) continue;
                for (link r : incidences(l2).outside(p, q)) {
                    if (lies_on(r, l1) || !on_three_lines(r)) continue;
                    for (link l3 : lines_through(r)) {
                        if (parallel(l3, l1) || parallel(l3, l2)) continue;
                        for (link s : points_on(l3).outside(p, q, r))
                            if (on_three_lines(s)) count += close_hexagon(p, l1, q, l2, r, l3, s);
                    }
                }
            }
        }
    return count;
}

namespace {

// The start of a chain: P on a and c, Q on a and b, R on c and d, S on d and b, with b parallel to c. Tries
// each pair of further lines f through P and g through R, and prunes R's incidence with g where a chain of
// parallelograms closes.
int close_lattice_from(g_node& p, const link_list& p_lines, const link& a, const link& c, const link& q,
                       const link_list& q_lines, const link& r, const link_list& r_lines, const link& d,
                       const link& s, const link_list& s_lines) {
    int count = 0;
    for (link f : p_lines.after(a)) {
        if (parallel(f, c)) continue;
        for (link g : r_lines.after(d)) {
            if (parallel(g, c)) continue;
            std::optional<witnesses> path =
                lattice_walk({q.to, s.to, q_lines, s_lines, {}}, f, g, a, d, p, r, c);
            if (!path) continue;
            path->push_back(f);
            if (prune_with_images(g, *path)) ++count;
            break;
        }
    }
    return count;
}

} // namespace

int lattice_closure(g_node& p) {
    const link_list p_lines = active_lines_of_point(p);
    if (p_lines.size() < 3) return 0;
    int count = 0;
    for (link a : p_lines)
        for (link q : incidences(a).outside(p)) {
            const link_list q_lines = active_lines_of_point(q);
            if (q_lines.size() < 3) continue;
            for (link b : q_lines.outside(a))
                for (link c : p_lines.parallel_to(b))
                    for (link r : incidences(c).outside(p)) {
                        const link_list r_lines = active_lines_of_point(r);
                        if (r_lines.size() < 3) continue;
                        for (link d : r_lines.outside(c))
                            for (link s : incidences(d).outside(r, q)) {
                                const link_list s_lines = active_lines_of_point(s);
                                if (s_lines.size() >= 3 && s_lines.first_to(b))
                                    count += close_lattice_from(p, p_lines, a, c, q, q_lines, r, r_lines, d,
                                                                s, s_lines);
                            }
                    }
        }
    return count;
}

} // namespace rkn
