// Equal lengths laid end to end: along one line, around ladders of parallels, and through chains of tangent,
// coincident and mirrored geometry. Where a second chain repeats the shape of a first, its closing length
// follows and is pruned.
#include "cascade/equality/distance/span_rules.h"
#include "cascade/equality/steps.h"
#include "cascade/match/geometry_sides.h"
#include "cascade/match/mirror_queries.h"
#include "geometry/internal_geometry.h"
#include "graph/constraints/kinds/shared_value.h"
#include "resolution/proxy/internal_unknown.h"

#include <optional>

namespace rkn {
namespace {

bool same_key(constraint_ref a, constraint_ref b) {
    return a && b && a->shared_value_key() == b->shared_value_key();
}

// A span p-q across the circle from a point p of a tangent, along `width`, the line at right angles to it.
struct diameter_span {
    g_node& circle;
    const link& tangent;
    const link& p;
    const link& q;
    g_node& width;
};

// The span from r to `across` crosses an equal circle between two further parallels of the tangent, the
// last of them other than `near`.
bool crosses_equal_circle(const diameter_span& figure, const link& r, const link& across, g_node& near) {
    g_node &tangent = figure.tangent, &width = figure.width;
    for (link far : lines_through(r).outside(width, tangent, near).parallel_to(tangent))
        for (link other :
             tangents_of(far, kinds::circle).outside(figure.circle).with_radius_of(figure.circle)) {
            const link_list other_tangents = tangents_of(other);
            if (other_tangents.size() < 2) continue;
            for (link last : other_tangents.of_kind(kinds::line).outside(far, width, tangent))
                if (!identical(last, near) && parallel(last, tangent) && lies_on(last, across)) return true;
        }
    return false;
}

// The spans r-s along the width, in the class of p-q, that an equal circle further on repeats.
int prune_repeated_spans(const diameter_span& figure, const link_list& on_width, g_node& near) {
    int pruned = 0;
    for (link r : on_width.of_kind(kinds::point).outside(figure.p, figure.q))
        for (link s : spans(r, kinds::point)) {
            if (!same_key(s, figure.q) || identical_to_any(s, figure.p, figure.q) ||
                !lies_on(s, figure.width))
                continue;
            if (!scan_incidences(r).at_least(2) || !crosses_equal_circle(figure, r, s, near)) continue;
            pruned += prune(s);
        }
    return pruned;
}

// The tangents of the circle through q parallel to the first, which make p-q its diameter.
int prune_across_diameter(const diameter_span& figure) {
    const link_list at_q = incidences(figure.q), on_width = incidences(figure.width);
    if (at_q.size() < 2 || on_width.size() < 4) return 0;
    int pruned = 0;
    for (link near : at_q.of_kind(kinds::line).outside(figure.width)) {
        if (!parallel(near, figure.tangent) || !touches(near, figure.circle)) continue;
        pruned += prune_repeated_spans(figure, on_width, near);
    }
    return pruned;
}

// Two parallel tangents of the circle, at the ends of a span u across them, measure its diameter. An equal
// circle between two further parallels, with the same span across it, repeats that.
int tangent_chain_prune(g_node& circle) {
    const link_list tangents = tangents_of(circle);
    if (tangents.size() < 2) return 0;
    int pruned = 0;
    for (link tangent : tangents.of_kind(kinds::line))
        for (link p : points_on(tangent))
            for (link q : spans(p, kinds::point)) {
                g_node* width = line_through(p, q);
                if (perpendicular(width, tangent))
                    pruned += prune_across_diameter({circle, tangent, p, q, *width});
            }
    return pruned;
}

// Two pairs of mirror images on perpendiculars of parallel axes, joined by spans of the same two lengths: the
// last span of the second pair is implied.
int symmetric_foot_prune(g_node& point) {
    const link_list members = mirror_links(point);
    int pruned = 0;
    for (link member : members) {
        g_node *axis = axis_of(member), *image = image_across(member);
        const link across = span(point, image);
        g_node* perpendicular_line = across ? line_through(point, image) : nullptr;
        if (!perpendicular(perpendicular_line, axis)) continue;
        for (link a : spans(image, kinds::point).outside(point)) {
            g_node* along = line_through(image, a);
            if (!parallel(along, axis) || identical(along, axis)) continue;
            for (link b : spans(a, kinds::point).outside(point, image)) {
                if (!b.attached()) continue;
                const mirror_image b_image = mirror_image_about(b, axis, detached_edges::included);
                if (!b_image || !span(b, b_image.node)) continue;
                g_node* second_perpendicular = line_through(b, b_image.node);
                if (!perpendicular(second_perpendicular, axis)) continue;
                for (link z : points_on(perpendicular_line).outside(point, image))
                    for (link z_member : mirror_links(z)) {
                        g_node *z_axis = axis_of(z_member), *z_image = image_across(z_member);
                        if (identical(z_axis, axis) || !parallel(z_axis, axis)) continue;
                        if (!same_key(span(z, z_image), across) || !lies_on(z_image, perpendicular_line))
                            continue;
                        for (link w : spans(z_image, kinds::point)) {
                            if (!same_key(w, a) || !parallel(line_through(z_image, w), along)) continue;
                            for (link v : spans(w, kinds::point)) {
                                if (!same_key(v, b) || !lies_on(v, second_perpendicular)) continue;
                                const mirror_image v_image =
                                    mirror_image_about(v, z_axis, detached_edges::included);
                                if (v_image && same_key(span(v, v_image.node), span(b, b_image.node)))
                                    pruned += prune(v);
                            }
                        }
                    }
            }
        }
    }
    return pruned;
}

// Circles touching `inner`, other than the circle and `outside`, whose centres lie on the circle and which
// touch something else as well.
template <class... Outside>
link_list bridges_from(g_node& circle, g_node& inner, const Outside&... outside) {
    return tangents_of(inner, kinds::circle).outside(circle, outside...).where([&](link bridge) {
        g_node* centre = centre_of(bridge);
        return centre && lies_on(centre, circle) && scan_tangents_of(bridge).at_least(2);
    });
}

// A first chain from the concentric circle at the gap `first`, through `bridge`, to the concentric circle
// `far` at the gap `closing`.
struct concentric_chain {
    g_node& circle;
    const link& first;
    const link& bridge;
    const link& far;
    const link& closing;
};

// The chains from the concentric circle at `second`, through another bridge, whose far gap is in first's
// class: that gap is implied.
int prune_exchanged_closings(const concentric_chain& chain, const link& second) {
    int pruned = 0;
    for (link other_bridge :
         bridges_from(chain.circle, *second.to, chain.first, chain.bridge, chain.far, second))
        for (link other_far : tangents_of(other_bridge, kinds::circle)
                                  .outside(chain.circle, chain.first, chain.bridge, chain.far, second)) {
            const link other_closing = span(chain.circle, other_far);
            if (same_key(other_closing, chain.first)) pruned += prune(other_closing);
        }
    return pruned;
}

// The later gaps, in the class of the closing gap, to other concentric circles.
int prune_second_chains(const concentric_chain& chain, const link_list& gaps, std::size_t first_place) {
    int pruned = 0;
    for (std::size_t j = first_place + 1; j < gaps.size(); ++j) {
        const link second = gaps[j];
        if (!second.attached() || second == chain.first || second.constraint == chain.closing.constraint ||
            !same_key(second, chain.closing))
            continue;
        if (!concentric(second, chain.circle) ||
            identical_to_any(second, chain.first, chain.bridge, chain.far))
            continue;
        pruned += prune_exchanged_closings(chain, second);
    }
    return pruned;
}

// Circles concentric with this one at two lengths, joined by a chain through a tangent circle centred on it:
// a second chain of that shape with the two lengths exchanged implies its closing length.
int concentric_tangent_prune(g_node& circle) {
    const link_list gaps = spans(circle);
    if (gaps.size() < 4) return 0;
    int pruned = 0;
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        const link first = gaps[i];
        if (!first.attached() || !concentric(first, circle)) continue;
        for (link bridge : bridges_from(circle, *first.to))
            for (link far : tangents_of(bridge, kinds::circle).outside(first, circle)) {
                if (!concentric(far, circle)) continue;
                const link closing = span(circle, far);
                if (closing) pruned += prune_second_chains({circle, first, bridge, far, closing}, gaps, i);
            }
    }
    return pruned;
}

// ---- Along one line

struct measure {
    int direction_id;
    vec2 along;
};

// The direction along which a span measures: between points, along their line; at a line, across it.
std::optional<measure> measure_direction(const d_node& distance) {
    g_node &x = distance.first(), &y = distance.second();
    const auto curved = [](const g_node& node) {
        return node.kind() == geometry_kind::circle ||
               has_kind(static_cast<kind_mask>(kinds::offset), node.kind());
    };
    if (curved(x) || curved(y)) return std::nullopt;
    if (x.is_point() && y.is_point()) {
        g_node* line = line_through(x, y);
        if (!line) return std::nullopt;
        return measure{line->direction_id(), line->geometry().line_direction()};
    }
    for (g_node* line : {&x, &y})
        if (line->is_line()) return measure{-line->direction_id(), perp(line->geometry().line_direction())};
    return std::nullopt;
}

// Whether a span from `from` to `end` measures along the direction of class `direction_id`.
bool continues_along(g_node& from, g_node& end, int direction_id) {
    if (direction_id == 0) return false;
    if (end.is_line()) return end.direction_id() == -direction_id;
    if (from.is_line()) return from.direction_id() == -direction_id;
    g_node* line = line_through(from, end);
    return line && line->direction_id() == direction_id;
}

// The first span from `from`, not back to `back`, that continues along the direction; of the given length
// when there is one.
link continuation(g_node& from, g_node& back, int direction_id, g_node* length = nullptr) {
    return scan_spans(from).first_where([&](link next) {
        return !identical(next, back) && (!length || length_class(next) == length) &&
               continues_along(from, next, direction_id);
    });
}

// Two lines among the three, or the three on one line.
bool aligned_triple(g_node& a, g_node& b, g_node& c) {
    const int lines = a.is_line() + b.is_line() + c.is_line();
    if (lines >= 2) return true;
    if (lines == 0) return parallel(line_through(a, b), line_through(a, c));
    g_node& line = a.is_line() ? a : b.is_line() ? b : c;
    g_node& first = a.is_line() ? b : a;
    g_node& second = c.is_line() ? b : c;
    return perpendicular(line_through(first, second), line);
}

// ---- Ladders of parallels

// The constraints of a chain of parallelograms, two for each rung that has a span of one length on both
// sides, above the pair of spans that it starts from.
using chain_constraints = std::vector<d_node*>;

// A span from a to p with an equal one from b to q, pushed in the order that the search keeps them.
bool push_matching_pair(const link_list& at_a, g_node& b, g_node& p, g_node& q, chain_constraints& chain) {
    for (link k : at_a) {
        if (!is_span(k) || !identical(k, p)) continue;
        for (link o : members(length_class(k))) {
            if (o.constraint == k.constraint) continue;
            const bool joins =
                (identical(o.from, b) && identical(o, q)) || (identical(o, b) && identical(o.from, q));
            if (!joins) continue;
            chain.push_back(o.constraint);
            chain.push_back(k.constraint);
            return true;
        }
    }
    return false;
}

// One step of the search for a chain: the rungs from a and b along parallel lines. It goes through the lines
// through a, then the points of each line, then the points of the parallel through b, as nested loops would.
class rung_search {
public:
    rung_search(g_node& a, g_node& b, int depth, node_set& visited)
        : depth(depth), a_(a), b_(b), from_a_(all_links(a)), at_b_(incidences(b)), visited_(visited) {}

    struct rung {
        g_node* p;
        g_node* q;
    };

    // The next pair of points to try, marking the lines and points that the loops reach.
    std::optional<rung> next() {
        for (;;) {
            if (p_) {
                while (q_index_ < on_second_.size()) {
                    const link q = on_second_[q_index_++];
                    if (is_a(q, kinds::point) && !identical(q, b_)) return rung{p_, q.to};
                }
                p_ = nullptr;
            }
            if (lines_found_) {
                if (next_point()) continue;
                lines_found_ = false;
            }
            if (!next_lines()) return std::nullopt;
        }
    }
    void skip_point() { p_ = nullptr; }

    const link_list& from_a() const { return from_a_; }
    g_node& b() const { return b_; }

    int depth;
    bool matched = false;

private:
    bool next_point() {
        while (p_index_ < on_first_.size()) {
            const link p = on_first_[p_index_++];
            if (!is_a(p, kinds::point) || identical(p, a_) || visited_.is_set(*p.to)) continue;
            mark(*p.to);
            p_ = p.to;
            q_index_ = 0;
            return true;
        }
        return false;
    }

    bool next_lines() {
        while (line_index_ < from_a_.size()) {
            const link first = from_a_[line_index_++];
            if (!first.is(d_type::coincident) || !is_a(first, kinds::line) || visited_.is_set(*first.to))
                continue;
            mark(*first.to);
            on_first_ = incidences(first);
            if (on_first_.size() < 2) continue;
            const link second = at_b_.first_where([&](link line) {
                return is_a(line, kinds::line) && parallel(line, first) && !visited_.is_set(*line.to);
            });
            if (!second) continue;
            mark(*second.to);
            on_second_ = incidences(second);
            p_index_ = 0;
            lines_found_ = true;
            return true;
        }
        return false;
    }

    void mark(g_node& node) {
        for (g_node* member : bundle_of(node)) visited_.set(*member);
    }

    g_node& a_;
    g_node& b_;
    link_list from_a_, at_b_, on_first_, on_second_;
    std::size_t line_index_ = 0, p_index_ = 0, q_index_ = 0;
    g_node* p_ = nullptr;
    bool lines_found_ = false;
    node_set& visited_;
};

// Searches rungs from a and b until both ends reach the starting points again. A chain may have one rung
// without a pair of equal spans, never two in a row. `steps` counts the rungs tried along the chain.
bool find_parallel_chain(g_node& a, g_node& b, const visited_nodes& targets, node_set& visited,
                         chain_constraints& chain, int& steps) {
    std::vector<rung_search> levels;
    levels.emplace_back(a, b, 0, visited);
    while (!levels.empty()) {
        rung_search& level = levels.back();
        const std::optional<rung_search::rung> tried = level.next();
        if (!tried) {
            levels.pop_back();
            if (levels.empty()) break;
            rung_search& parent = levels.back();
            --steps;
            if (parent.matched)
                chain.resize(chain.size() - 2);
            else
                --parent.depth;
            continue;
        }
        chain_constraints pair;
        const bool matched = push_matching_pair(level.from_a(), level.b(), *tried->p, *tried->q, pair);
        ++steps;
        if (targets.contains(tried->p) && targets.contains(tried->q)) {
            if (matched) chain.insert(chain.end(), pair.begin(), pair.end());
            return true;
        }
        if (visited.is_set(*tried->q)) continue;
        for (g_node* member : bundle_of(tried->q)) visited.set(*member);
        if (!matched) {
            if (level.depth == 1) {
                --steps;
                level.skip_point();
                continue;
            }
            ++level.depth;
        } else {
            chain.insert(chain.end(), pair.begin(), pair.end());
        }
        level.matched = matched;
        const int depth = level.depth;
        levels.emplace_back(*tried->p, *tried->q, depth, visited);
    }
    return false;
}

int owners_of(const d_node& constraint) {
    const auto* unknown = constraint.shared_unknown();
    return unknown ? unknown->owners.attached_count() : 0;
}

} // namespace

int prune_aligned_equal_distances(const link& side, rule_context& rule) {
    d_node& distance = *side.constraint;
    const std::optional<measure> own = measure_direction(distance);
    if (!own) return 0;
    int pruned = 0;
    g_node &x = distance.first(), &y = distance.second();
    for (link other : members(length_class(distance))) {
        if (other.constraint == &distance) continue;
        const std::optional<measure> theirs = measure_direction(*other.constraint);
        if (!theirs) continue;
        link onward = continuation(x, y, own->direction_id);
        g_node *b = &x, *a = &y;
        if (!onward) {
            onward = continuation(y, x, own->direction_id);
            std::swap(a, b);
        }
        if (!onward) continue;
        g_node *x2 = &other.constraint->first(), *y2 = &other.constraint->second();
        link matching = continuation(*x2, *y2, theirs->direction_id, length_class(onward));
        g_node *b2 = x2, *a2 = y2;
        if (!matching) {
            matching = continuation(*y2, *x2, theirs->direction_id, length_class(onward));
            std::swap(a2, b2);
        }
        if (!matching) continue;
        g_node &z = *onward.to, &w = *matching.to;
        if (!aligned_triple(*a, *b, z) || !aligned_triple(*a2, *b2, w) || identical(b, b2)) continue;
        if (!projection_orders_agree({a, b, &z}, own->along, {a2, b2, &w}, theirs->along)) continue;
        if ((identical(a, a2) && identical(z, w)) || (identical(a, w) && identical(z, a2)))
            pruned += rule.prune(span(b2, w));
        else if (equal_distance_pairs(*a, z, *a2, w) && !equal_distance_pairs(*a, *b, *a2, w))
            pruned += rule.prune(span(a2, w));
    }
    return pruned;
}

int prune_parallel_distance_chain(const link& side, node_set& examined, rule_context& rule) {
    d_node& distance = *side.constraint;
    examined.set(distance);
    g_node &x = distance.first(), &y = distance.second();
    g_node* line = x.is_point() && y.is_point() ? line_through(x, y) : nullptr;
    if (!line) return 0;
    int pruned = 0;
    for (link other : members(length_class(distance))) {
        if (other.constraint == &distance) continue;
        examined.set(*other.constraint);
        g_node &x2 = other.constraint->first(), &y2 = other.constraint->second();
        g_node* other_line = x2.is_point() && y2.is_point() ? line_through(x2, y2) : nullptr;
        if (!parallel(other_line, line)) continue;
        visited_nodes targets;
        for (g_node* end : {&x, &y, &x2, &y2}) targets.add_bundle(end);
        chain_constraints chain;
        int steps = 0;
        const auto search_from = [&](g_node& a, g_node& b) {
            chain = {&distance, other.constraint};
            steps = 0;
            node_set visited;
            visited.set(*line);
            visited.set(*other_line);
            return find_parallel_chain(a, b, targets, visited, chain, steps);
        };
        if (!search_from(x, x2) && !search_from(x, y2)) continue;
        for (int left = static_cast<int>(chain.size()) - 2 * steps + 2; left >= 1 && chain.size() >= 2;) {
            d_node *a = chain.back(), *b = chain[chain.size() - 2];
            chain.resize(chain.size() - 2);
            if (owners_of(*a) >= 3) continue;
            pruned += rule.prune(a) + rule.prune(b);
            left -= 2;
        }
        if (!distance.is_attached() || !other.constraint->is_attached()) break;
    }
    return pruned;
}

bool prune_equal_distance_chains(node_list& nodes) {
    if (current_counts().equal_distances == 0) return false;
    int pruned = 0;
    for_each_bundle(nodes, kinds::point | kinds::circle, [&](g_node& node) {
        if (node.is_point())
            pruned += symmetric_foot_prune(node);
        else
            pruned += tangent_chain_prune(node) + concentric_tangent_prune(node);
    });
    return pruned > 0;
}

} // namespace rkn
