// Lines through mirrored pairs of points, and what they share.
#include "cascade/match/contact_sides.h"
#include "cascade/match/end_record.h"
#include "cascade/symmetry/figures/figures.h"
#include "cascade/symmetry/image_walks.h"
#include "foundation/small_vector.h"
#include "graph/graph_revision.h"
#include "graph/node_predicates.h"
#include "partition/partition.h"
#include "resolution/internal/structure_node.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace rkn {
namespace {

bool is_shared_distance(constraint_ref constraint) { return constraint && constraint->value_link(); }

bool shared_distance_point_on_axis(g_node& a, g_node& b, g_node& axis, rule_context& rule) {
    g_node* through = line_through(a, b);
    if (!through) return false;
    const link_list from_b = links(b, d_type::distance);
    bool added = false;
    for (link own : links(a, d_type::distance)) {
        g_node& middle = own;
        if (!is_shared_distance(own) || !middle.is_point() || !lies_on(middle, through)) continue;
        if (rule.adding() == static_cast<bool>(lies_on(middle, axis))) continue;
        for (link other : from_b) {
            if ((rule.pruning() && !other.attached()) || !is_shared_distance(other) ||
                other.constraint->shared_value_key() != own.constraint->shared_value_key() ||
                !other->is_point() || !identical(other, middle))
                continue;
            if (rule.pruning()) {
                // The image of the distance is the other one, which stays.
                rule.prune(own);
                break;
            }
            if (may_be_joined(axis, middle) && rule.state(d_type::coincident, axis, middle)) {
                added = true;
                break;
            }
        }
    }
    return added;
}

} // namespace

link_list axis_parallel_orbit(g_node& start) {
    struct frame {
        link_list edges;
        link arrival;
        g_node* axis;
        std::size_t next = 0;
    };
    visited_nodes entered;
    entered.add(start);
    link_list found;
    // The walk seldom goes deeper than a few bundles; a frame is large, and growing the stack moves them all.
    constexpr std::size_t usual_depth = 8;
    std::vector<frame> frames;
    frames.reserve(usual_depth);
    frames.push_back({own_links(start), link(), nullptr});
    while (!frames.empty()) {
        frame& top = frames.back();
        if (top.next == top.edges.size()) {
            frames.pop_back();
            continue;
        }
        const link via = top.edges[top.next++];
        if (via == top.arrival) continue;
        if (via.constraint->bundle || via.is(d_type::symmetry_member)) {
            if (!entered.add(via.to)) continue;
            g_node* axis = top.axis;
            if (const auto* parts = node_cast<structure_node>(via.to); parts && parts->is_symmetry()) {
                g_node& about = parts->reference();
                if (axis && !parallel(&about, axis)) continue;
                if (!axis) axis = &about;
            }
            frames.push_back({own_links(via.to), via.reversed(), axis});
        } else if (via.is(d_type::coincident) && via->is_line() &&
                   (identical(via.from, &start) || perpendicular(via.to, top.axis))) {
            found.push_back(via);
        }
    }
    found.reverse();
    return found;
}

bool mirrored_across_perpendicular(node_ref line) {
    for (link point : active_incidences(line))
        if (active_mirrors(point).first_where([&](link member) {
                g_node* axis = axis_of(member);
                return perpendicular(axis, line) && !incidences(axis).empty();
            }))
            return true;
    return false;
}

bool orbit_gate::open(g_node& line) {
    if (rule_.adding() && rule_.changes() != changes_seen_) known_.clear(), changes_seen_ = rule_.changes();
    if (const bool* known = known_.find(&line)) return *known;
    const bool open = mirrored_across_perpendicular(line);
    known_.insert(&line, open);
    return open;
}

junction line_of_pair(node_ref a, node_ref b, bool active_at_a, bool active_at_b) {
    const link_list at_b = active_at_b ? active_incidences(b) : incidences(b);
    for (link line : active_at_a ? active_incidences(a) : incidences(a))
        if (line->is_line())
            if (const link second = at_b.first_to(line)) return {line, second};
    return {};
}

namespace {

bool parallel_lines_through_pairs(g_node& p1, g_node& q1, g_node& p2, g_node& q2, rule_context& rule) {
    g_node* first = line_through(p1, q1);
    if (!first) return false;
    const junction second = find_line_through(p2, q2);
    if (!second) return false;
    if (rule.pruning()) {
        if (parallel(first, second.first)) rule.prune(second.second);
        return false;
    }
    return !parallel(first, second.first) && imply_if_free(rule, d_type::parallel, first, second.first);
}

// The figures of two pairs that one walk has tried and that changed nothing. A figure met again while nothing
// has changed since reads as it did, and changes nothing again.
class tried_figures {
public:
    explicit tried_figures(rule_context& rule) : rule_(rule) {}

    void parallel_lines(g_node& p1, g_node& q1, g_node& p2, g_node& q2) {
        const figure tried{&p1, &q1, &p2, &q2};
        if (std::find(tried_.begin(), tried_.end(), tried) != tried_.end()) return;
        const int changes_before = rule_.changes();
        parallel_lines_through_pairs(p1, q1, p2, q2, rule_);
        if (rule_.changes() != changes_before) {
            tried_.clear();
            return;
        }
        tried_.push_back(tried);
    }

private:
    struct figure {
        const g_node *p1, *q1, *p2, *q2;
        bool operator==(const figure&) const = default;
    };
    rule_context& rule_;
    small_vector<figure, 16> tried_;
};

// The first of the incidences on the far side of `from` that leads into the cluster of one of `to`'s.
struct shared_node {
    link own, other;
    explicit operator bool() const { return static_cast<bool>(own); }
};
shared_node first_shared(const link_list& from, const link_list& to, kinds wanted) {
    for (link own : from.of_kind(wanted))
        if (const link other = to.first_to(own)) return {own, other};
    return {};
}

bool axis_foot_rule(g_node& p, g_node& foot, g_node& image, g_node& line, rule_context& rule) {
    const link_list at_p = incidences(p), at_image = incidences(image), at_foot = incidences(foot);
    bool added = false;
    for (link side : at_p.of_kind(kinds::line).outside(line))
        for (link r : incidences(side).of_kind(kinds::point).outside(p, image, foot))
            for (link member : mirror_links(r)) {
                g_node* r_image = image_across(member);
                if (identical_to_any(r_image, p, image, foot)) continue;
                g_node* other_line = line_of_pair(r, r_image, true, true).first.to;
                g_node* other_foot =
                    other_line && !identical(other_line, line) ? meet(other_line, axis_of(member)) : nullptr;
                if (!other_foot) continue;
                const bool par = parallel(line, other_line);
                const bool perp = perpendicular(line, side) || perpendicular(other_line, side);
                if (rule.adding() && perp && par) continue;
                const link_list at_r_image = incidences(r_image), at_other_foot = incidences(other_foot);
                shared_node across = first_shared(at_image, at_r_image, kinds::line);
                const link_list *circle_from = &at_foot, *circle_to = &at_other_foot;
                if (!across) {
                    across = first_shared(at_foot, at_other_foot, kinds::line);
                    circle_from = &at_image, circle_to = &at_r_image;
                }
                if (!across || !parallel(across.own, side) || !(perp || par)) continue;
                const shared_node circle = first_shared(*circle_from, *circle_to, kinds::circle);
                if (!circle || !touches(circle.own, line) || !touches(circle.own, other_line)) continue;
                if (rule.adding()) {
                    added |= perp ? rule.imply(d_type::parallel, line, other_line) != nullptr
                                  : rule.imply(d_type::perpendicular, line, side) != nullptr;
                    continue;
                }
                for (constraint_ref candidate :
                     {constraint_ref(circle.other), constraint_ref(circle.own), constraint_ref(side),
                      constraint_ref(r), constraint_ref(across.other), constraint_ref(across.own)})
                    if (!candidate->retired) {
                        rule.prune(candidate);
                        break;
                    }
            }
    return added;
}

bool equal_circle_tangent_rule(g_node& point, rule_context& rule) {
    const link_list mirrors = mirror_links(point);
    const link_list on = incidences(point);
    if (mirrors.empty() || on.size() < 2) return false;
    bool changed = false;
    for (link circle : on.of_kind(kinds::circle)) {
        g_node* centre = centre_of(circle);
        const link_list circle_tangents = tangents_of(circle);
        if (!centre || circle_tangents.empty()) continue;
        for (link member : mirrors) {
            g_node* axis = axis_of(member);
            for (link other : incidences(image_across(member)).of_kind(kinds::circle)) {
                g_node* other_centre = centre_of(other);
                if (concentric(circle, other) || !same_radius(circle, other) || !other_centre) continue;
                g_node* centres = line_through(centre, other_centre);
                if (!centres) continue;
                for (link tangent : circle_tangents.of_kind(kinds::line).outside(centres)) {
                    const link second = touches(other, tangent);
                    g_node* crossing = perpendicular(tangent, axis) && second && lies_on(tangent, point)
                                           ? meet(axis, tangent)
                                           : nullptr;
                    if (!crossing) continue;
                    const link on_centres = lies_on(crossing, centres);
                    if (rule.pruning()) {
                        changed |= on_centres && rule.prune(on_centres);
                    } else if (!on_centres && !contacts_on_one_side_of_centre_line(end_record(tangent),
                                                                                   end_record(second))) {
                        changed |= rule.imply(d_type::coincident, crossing, centres) != nullptr;
                    }
                }
            }
        }
    }
    return changed;
}

} // namespace

void shared_distance_axis_rule(constraint_ring& ring, rule_context& rule) {
    // Only a constraint that owns an unknown shares its value: while none lives, no distance is shared.
    if (unknown_owned_count::live() == 0) return;
    const typed_constraints edges = constraints_of(ring, d_type::symmetry_axis);
    for (int each = edges.size(); each-- > 0;) {
        const symmetry pair(edges[each]);
        if (!pair.attached() || !pair.active() || !pair.first.is_point() ||
            identical(pair.first, pair.second))
            continue;
        if (lies_on(pair.first, pair.axis) || lies_on(pair.second, pair.axis)) continue;
        shared_distance_point_on_axis(pair.first, pair.second, pair.axis, rule);
    }
}

void coincidence_walk(constraint_ring& ring, rule_context& rule) {
    orbit_gate gate(rule);
    constraint_ring& symmetries = current_partition().internal_constraint_list;
    sole_axis axes;
    for (d_node* incidence : constraints_of(ring, d_type::coincident))
        if (incidence->is_attached() && !incidence->bundle) {
            parallel_pairs_rule(*incidence, rule, &gate);
            if (!axes.of(symmetries, rule)) perpendicular_pairs_rule(*incidence, rule);
        }
}

namespace {

// The pairs r, r' mirrored across an axis of the orbit square to `second_line`, r on that line, with which
// the pair q, q' makes the figure of parallel lines.
void pairs_on_second_line(g_node& q, g_node& q_image, node_ref second_line, const link_list& orbit_lines,
                          tried_figures& figures) {
    const link_list on_second = active_incidences(second_line);
    for (link second_across : orbit_lines.perpendicular_to(second_line))
        for (link r : on_second.outside(q, q_image))
            for (link r_member :
                 active_mirrors(r).where([&](link m) { return identical(axis_of(m), second_across); })) {
                g_node* r_image = image_across(r_member);
                if (identical_to_any(r_image, q, q_image, r)) continue;
                figures.parallel_lines(q, r, q_image, *r_image);
                figures.parallel_lines(q, *r_image, q_image, r);
            }
}

} // namespace

// Two lines through mirror images about parallel axes, and two across them, make a figure that the
// reflections carry over to the other pair of points.
void parallel_pairs_rule(d_node& incidence, rule_context& rule, orbit_gate* gate) {
    g_node& point = incidence.first().is_point() ? incidence.first() : incidence.second();
    g_node& line = incidence.first().is_point() ? incidence.second() : incidence.first();
    if (!point.is_point() || !line.is_line() ||
        !(gate ? gate->open(line) : mirrored_across_perpendicular(line)))
        return;
    const link_list orbit = axis_parallel_orbit(point);
    if (orbit.size() < 4) return;
    const link_list on_line = active_incidences(line);
    const link_list orbit_lines = orbit.of_kind(kinds::line);
    tried_figures figures(rule);
    for (link across : orbit.perpendicular_to(line))
        for (link q : on_line)
            for (link member :
                 active_mirrors(q).where([&](link m) { return identical(axis_of(m), across); })) {
                g_node* q_image = image_across(member);
                if (identical(q_image, q)) continue;
                for (link second_line : orbit_lines.outside(line, across))
                    pairs_on_second_line(q, *q_image, second_line, orbit_lines, figures);
            }
}

namespace {

// One side of the figure: r, a point of l0, and r2, its image across an axis a2 through q, with m the line
// through both of them and q.
struct mirrored_side {
    link r;
    g_node* a2;
    g_node* r2;
    g_node* m;
    link q_on_m;
};

// A third point t of l0 closes the figure when the lines u = r2 t and v = r3 t meet at right angles, as m
// and n do.
bool closes_at_third_point(const mirrored_side& side, g_node* r3, g_node* n, const link_list& on_l0,
                           rule_context& rule) {
    for (link t : on_l0.outside(side.r)) {
        g_node *u = line_through(side.r2, t), *v = line_through(r3, t);
        if (!u || !v || !perpendicular(side.m, n) || !perpendicular(u, v)) continue;
        if (rule.pruning()) {
            if (perpendicular(side.m, u)) rule.prune(side.q_on_m);
        } else if (!perpendicular(side.m, u)) {
            imply_if_free(rule, d_type::perpendicular, side.m, u);
        }
        return true;
    }
    return false;
}

// r3, r's image across another axis, one through q's image, gives the line n = r r3 through q's image; the
// figure then closes at a third point of l0.
bool closes_across_second_axis(const mirrored_side& side, g_node* q_image, const link_list& r_mirrors,
                               const link_list& on_l0, rule_context& rule) {
    for (link r_third : r_mirrors) {
        g_node* r3 = image_across(r_third);
        if (identical(axis_of(r_third), side.a2) || !lies_on(q_image, axis_of(r_third)) || !r3->is_point())
            continue;
        g_node* n = line_through(side.r, r3);
        if (!n || !lies_on(q_image, n)) continue;
        if (closes_at_third_point(side, r3, n, on_l0, rule)) return true;
    }
    return false;
}

// Whether the figure closes at r, a point of l0: r's image across an axis through q gives the line m through
// q, its image across another axis through q's image the line n through that, and a third point t of l0 the
// lines u and v, all at right angles.
bool closes_at(link r, link q, g_node* q_image, const link_list& on_l0, rule_context& rule) {
    const link_list r_mirrors = mirror_links(r);
    for (link r_member : r_mirrors) {
        g_node* a2 = axis_of(r_member);
        g_node* r2 = image_across(r_member);
        g_node* m = lies_on(q, a2) && r2->is_point() ? line_through(r, r2) : nullptr;
        const link q_on_m = lies_on(q, m);
        if (!q_on_m) continue;
        if (closes_across_second_axis({r, a2, r2, m, q_on_m}, q_image, r_mirrors, on_l0, rule)) return true;
    }
    return false;
}

// q and its image across an axis through p0 both lie on l1, and the figure closes about them at a point of
// l0. `on_l0` gives l0's points other than p0.
template <class Points>
bool closes_about(link q, g_node& p0, const link& l1, const Points& on_l0, rule_context& rule) {
    for (link member : mirror_links(q)) {
        g_node* q_image = image_across(member);
        if (!lies_on(p0, axis_of(member)) || identical(q_image, q) || !lies_on(q_image, l1)) continue;
        for (link r : on_l0())
            if (closes_at(r, q, q_image, on_l0(), rule)) return true;
    }
    return false;
}

} // namespace

// The first configuration that passes every test settles the rule, so until then nothing changes and what
// the walk reads once holds for the rest of it. The figure has mirrors about two axes, and so a caller whose
// symmetries share one axis need not ask.
void perpendicular_pairs_rule(d_node& incidence, rule_context& rule) {
    g_node& p0 = incidence.first().is_point() ? incidence.first() : incidence.second();
    g_node& l0 = incidence.first().is_point() ? incidence.second() : incidence.first();
    if (!p0.is_point() || !l0.is_line()) return;
    std::optional<link_list> on_l0_walked;
    const auto on_l0 = [&]() -> const link_list& {
        return on_l0_walked ? *on_l0_walked : on_l0_walked.emplace(points_on(l0).outside(p0));
    };
    for (link l1 : lines_through(p0).outside(l0))
        for (link q : points_on(l1).outside(p0))
            if (closes_about(q, p0, l1, on_l0, rule)) return;
}

void axis_foot_walk(node_list& nodes, rule_context& rule) {
    // An axis without incidences meets no line at a point. Most pairs share their axis with the pair before
    // them, and its incidences change only with the graph.
    struct {
        g_node* axis = nullptr;
        int changes = 0;
        std::uint64_t revision = 0;
        bool met = false;
    } last;
    const auto is_met = [&](g_node* axis) {
        if (axis != last.axis || rule.changes() != last.changes || graph_revision != last.revision)
            last = {axis, rule.changes(), graph_revision, !incidences(axis).empty()};
        return last.met;
    };
    for (g_node* point : nodes_of(nodes, kinds::point))
        for (link member : mirror_links(point)) {
            g_node* axis = axis_of(member);
            if (!is_met(axis)) continue;
            g_node* image = image_across(member);
            g_node* line = line_of_pair(point, image, true, true).first.to;
            if (g_node* foot = line ? meet(line, axis) : nullptr)
                axis_foot_rule(*point, *foot, *image, *line, rule);
        }
}

void equal_circle_tangent_walk(node_list& nodes, rule_context& rule) {
    if (current_counts().symmetries == 0 || current_counts().tangents == 0) return;
    for_each_bundle(nodes, kinds::point, [&](g_node& point) { equal_circle_tangent_rule(point, rule); });
}

} // namespace rkn
