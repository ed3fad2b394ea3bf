// Lines whose place the fixed geometry already settles, and what follows from that place before any solve.
#include "cascade/implied/rules.h"
#include "cascade/match/anchor_index.h"
#include "cascade/match/geometry_sides.h"
#include "cascade/match/match.h"
#include "cascade/match/mirror_queries.h"
#include "cascade/match/placed_copy.h"
#include "foundation/small_vector.h"
#include "geometry/relations/identity_tests.h"
#include "geometry/relations/symmetry_tests.h"
#include "graph/implied_constraints.h"
#include "graph/incident_queries.h"
#include "graph/queries/configuration_tests.h"
#include "graph/walks/marking_walks.h"
#include "graph/walks/relation_regions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace rkn {
namespace {

constexpr vec2 vertical{0, 1};

bool directions_parallel(vec2 a, vec2 b) { return std::abs(cross(a, b)) < res_angular(); }
bool directions_perpendicular(vec2 a, vec2 b) { return std::abs(dot(a, b)) < res_angular(); }

// The first fixed line of the partition that runs vertically.
g_node* fixed_vertical_line(const node_snapshot& lines) {
    for (g_node* line : lines)
        if (line->is_fixed_geometry() && directions_parallel(direction_of(line), vertical)) return line;
    return nullptr;
}

// The line touches a circle at a point through which a parallel of `reference` passes: the direction through
// its fixed points may then be a coincidence of the drawing rather than a consequence.
bool tangent_point_on_parallel(g_node& line, g_node& reference) {
    for (link circle : tangents_of(line, kinds::circle))
        for (link point : points_on(circle))
            if (lies_on(point, line) && !lines_through(point).parallel_to(reference).empty()) return true;
    return false;
}

// A free line through two distinct fixed points has their direction: when that is the vertical's or at a
// right angle to it, the line is parallel or perpendicular to the fixed vertical line.
void align_with_vertical(g_node& line, g_node& reference, rule_context& rule) {
    const link_list through = incidences(line);
    if (through.size() < 2) return;
    std::optional<vec2> first;
    for (link point : through) {
        g_node* anchor = point->is_point() ? anchor_of(point) : nullptr;
        if (!anchor) continue;
        const vec2 at = position_of(anchor);
        if (!first) {
            first = at;
            continue;
        }
        if (distance(at, *first) <= res_linear()) continue;
        const vec2 along = unit(at - *first), axis = direction_of(reference);
        if (directions_parallel(along, axis))
            rule.imply(d_type::parallel, line, reference);
        else if (directions_perpendicular(along, axis) && !tangent_point_on_parallel(line, reference))
            rule.imply(d_type::perpendicular, line, reference);
        return;
    }
}

// ---- Fixed points on a line that its links place

bool is_offset_link(d_node& constraint) {
    return constraint.measure_kind() == d_type::distance && constraint.configuration() == 1;
}

// Curves are followed only as they are; a stand-in constraint is never made to one.
bool is_curve_like(node_ref node) { return is_a(node, kinds::parametric | kinds::spline | kinds::offset); }

struct unlinking {
    void operator()(d_node* constraint) const { constraint->unlink(); }
};

// The two links that place a line: one holds its direction to fixed geometry, the other its offset.
struct placing_links {
    small_vector<half_edge*, 2> edges; // in the order found: one for each link
    // For each link, the fixed geometry that its stand-in is to be made to, or null where it stands itself.
    small_vector<g_node*, 2> stand_in_anchors;
    std::vector<std::unique_ptr<d_node, unlinking>> stand_ins;
    bool direction = false, offset = false;
    visited_nodes known;             // the fixed points known to lie on the line, with their bundles
    small_vector<g_node*, 8> points; // the same, in the order found

    bool complete() const { return direction && offset; }
    void know(g_node& point) {
        if (known.contains(point)) return;
        known.add_bundle(point);
        points.push_back(&point);
    }

    // The link itself, or, where its far end only stands for fixed geometry of its own kind, the same
    // constraint made straight to that geometry, so that the placement sees what is fixed. The stand-in is
    // made only once the placement is to be tried.
    void take(half_edge& edge, g_node& anchor) {
        g_node& far = edge.far_node();
        const bool stands_for_anchor = &far != &anchor && far.kind() == anchor.kind() &&
                                       identical(far, anchor) && !is_curve_like(anchor);
        stand_in_anchors.push_back(stands_for_anchor ? &anchor : nullptr);
        edges.push_back(&edge);
    }

    void make_stand_ins(g_node& line, constraint_ring& owner) {
        for (int i = 0; i < edges.size(); ++i) {
            g_node* anchor = stand_in_anchors[i];
            if (!anchor) continue;
            d_node& link = edges[i]->constraint();
            d_node* stand_in = new d_node(link.type(), line, *anchor, owner);
            stand_ins.emplace_back(stand_in);
            stand_in->reset();
            stand_in->sign_record().copy_signs_from(link.sign_record());
            edges[i] = &stand_in->first_edge();
        }
    }
};

// A constraint of the line's bundle that may hold it: one without a value, to geometry.
bool may_link(const half_edge& edge) {
    return !is_dimension_d_type(edge.constraint().type()) && !edge.far_node().is_parameter_like();
}

// The constraints of the line's bundle that may hold it, in the order collected, with those to circles apart:
// they are looked at after all others.
struct candidate_links {
    small_vector<half_edge*, 16> to_others, to_circles;
    // Whether one of them may hold the line's direction: most lines have none, and are left at once.
    bool may_hold_direction = false;
};

candidate_links candidates_among(const edge_stack& collected) {
    candidate_links found;
    for (half_edge* edge : collected) {
        if (!may_link(*edge)) continue;
        (edge->far_node().is_circle() ? found.to_circles : found.to_others).push_back(edge);
        if (edge->constraint().is_angular()) found.may_hold_direction = true;
    }
    return found;
}

// The fixed geometry that stands where the far end of an offset link must be, if it is in no set.
g_node* offset_anchor(g_node& far) {
    if (g_node* anchor = anchor_of(far); anchor && !set_of(anchor)) return anchor;
    if (!far.is_point()) return nullptr;
    g_node* anchor = find_fixed_through_mask(far, relation_class::location);
    return anchor && !set_of(anchor) ? anchor : nullptr;
}

void find_placing_links(const candidate_links& candidates, anchor_index& directions, placing_links& found) {
    for (const small_vector<half_edge*, 16>* group : {&candidates.to_others, &candidates.to_circles})
        for (half_edge* edge : *group) {
            if (found.complete()) return;
            d_node& constraint = edge->constraint();
            g_node& far = edge->far_node();
            if (!found.direction && constraint.is_angular()) {
                if (g_node* anchor = directions.anchor(far)) {
                    found.direction = true;
                    found.take(*edge, *anchor);
                    continue;
                }
            }
            if (!is_offset_link(constraint)) continue;
            g_node* anchor = offset_anchor(far);
            if (!anchor) continue;
            if (!found.offset) {
                found.offset = true;
                found.take(*edge, *anchor);
            }
            if (anchor->is_point()) found.know(*anchor);
        }
}

// A tangency that was made at a line bundled with this one keeps its side on this line only while the
// bundle points the same way; one parity runs through both links.
void choose_senses(std::span<half_edge* const> edges, g_node& line, std::span<copy_sense> senses) {
    bool same = true;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const half_edge& edge = *edges[i];
        if (!edge.is(d_type::tangent) || !edge.far_node().is_circle() || &edge.node() == &line) continue;
        constraint_stack path;
        if (!find_relation_bit_path(edge.node(), line, relation_class::bundle, path)) continue;
        for (const d_node* step : path)
            if (step->sign.get().value % 2 == 0) same = !same;
        if (!same) senses[i] = copy_sense::turned;
    }
}

// In line with the fixed points known on the line, where they stand apart from the point.
bool in_line_with_known(g_node& point, const placing_links& links, vec2 along) {
    const vec2 at = point.geometry().point_point();
    for (g_node* known : links.points) {
        if (set_of(known)) continue;
        const vec2 to = known->geometry().point_point() - at;
        if (length(to) < res_linear()) continue;
        if (std::abs(cross(unit(to), along)) > res_angular()) return false;
    }
    return true;
}

void join_points_on_placed_line(g_node& line, std::span<g_node* const> fixed_points, anchor_index& directions,
                                rule_context& rule) {
    edge_stack collected;
    collect_incident_edges(line, collected);
    const candidate_links candidates = candidates_among(collected);
    if (!candidates.may_hold_direction || anchor_of(line)) return;
    placing_links links;
    find_placing_links(candidates, directions, links);
    if (!links.complete()) return;
    // Where every fixed point is on the line already, its place has nothing to tell; the joins below only add
    // points that it knows and constraints to the line, so none that is on it now could be joined later.
    const auto may_join = [&](g_node* point) {
        return !links.known.contains(point) && !active_link_between(line, d_type::coincident, point);
    };
    if (std::none_of(fixed_points.begin(), fixed_points.end(), may_join)) return;
    links.make_stand_ins(line, rule.implied());
    // The link found last is the first of the placement.
    const std::array<half_edge*, 2> edges{links.edges[1], links.edges[0]};
    std::array<copy_sense, 2> senses{copy_sense::as_is, copy_sense::as_is};
    choose_senses(edges, line, senses);
    geometry_copy placed;
    const bool found = place_from_constraints(line, edges, senses[0], senses[1], placed);
    links.stand_ins.clear();
    if (!found) return;
    const vec2 along = unit(placed.line_direction());
    for (g_node* point : fixed_points) {
        if (links.known.contains(point) || active_link_between(line, d_type::coincident, point) ||
            !point_coincides_with_g(point->geometry(), placed) || !in_line_with_known(*point, links, along) ||
            !line_configuration_test(*point, line, placed) || !may_be_joined(line, point))
            continue;
        rule.note();
        make_internal_d_node(line, *point, d_type::coincident, rule.implied());
        links.know(*point);
    }
}

// ---- Mirrored incidences on lines through fixed points

// A free line through two distinct fixed points, and its incidences with them, at the line's end.
struct line_through_fixed_points {
    g_node* line;
    std::array<half_edge*, 2> placing; // the incidence with the second point first
    bool tried = false;
    std::optional<geometry_copy> placed;
};

class lines_through_fixed_points {
public:
    explicit lines_through_fixed_points(node_list& nodes);

    void prune_mirrored_incidences();

private:
    // The line of the list in the cluster of `line`, which has to have one; the last found first.
    line_through_fixed_points* listed(const g_node& line);
    // Where the line of the list in its cluster stands; none when there is no such line or no placement.
    const geometry_copy* placed(const g_node& line);
    // The incidences of the mirror partner with other lines of the list.
    link_list listed_lines_through(g_node& partner, g_node& line) const;

    void on_mirror_line(g_node& line);
    void on_self_symmetric_line(g_node& line);

    std::vector<line_through_fixed_points> lines_;
    visited_nodes listed_;
    rule_context rule_;
};

lines_through_fixed_points::lines_through_fixed_points(node_list& nodes) {
    for (g_node* fixed : nodes_of(nodes, kinds::point)) {
        if (!is_anchor(fixed)) continue;
        for (link to_line : lines_through(fixed)) {
            g_node& line = to_line;
            if (line.fixity != fixed_state::free || listed_.contains(line)) continue;
            const link second = scan_points_on(line).first_where([&](link point) {
                return is_anchor(point) && !identical(point, fixed) &&
                       !point_coincides_with_g(fixed->geometry(), point->geometry());
            });
            if (!second) continue;
            lines_.push_back({&line, {second.edge, to_line.reversed().edge}, false, std::nullopt});
            listed_.add_bundle(line);
        }
    }
}

line_through_fixed_points* lines_through_fixed_points::listed(const g_node& line) {
    for (auto found = lines_.rbegin(); found != lines_.rend(); ++found)
        if (identical(found->line, const_cast<g_node*>(&line))) return &*found;
    return nullptr;
}

// The placement depends on fixed points alone, so it is made once.
const geometry_copy* lines_through_fixed_points::placed(const g_node& line) {
    line_through_fixed_points* through = listed(line);
    if (!through) return nullptr;
    if (!std::exchange(through->tried, true) &&
        !place_from_constraints(*through->line, through->placing, copy_sense::as_is, copy_sense::as_is,
                                through->placed.emplace()))
        through->placed.reset();
    return through->placed ? &*through->placed : nullptr;
}

link_list lines_through_fixed_points::listed_lines_through(g_node& partner, g_node& line) const {
    return incidences(partner).outside(line).where([&](link other) { return listed_.contains(other); });
}

// A free point on one such line whose mirror image lies on another, across a fixed axis that takes the first
// line onto the second: the image's incidence follows.
void lines_through_fixed_points::on_mirror_line(g_node& line) {
    for (link point : points_on(line)) {
        if (point->is_fixed()) continue;
        for (link member : mirror_links(point)) {
            g_node* partner = image_across(member);
            g_node* axis = axis_of(member);
            if (!partner || perpendicular(axis, line)) continue;
            const g_node* fixed_axis = anchor_of(axis);
            if (!fixed_axis) continue;
            for (link on_other : listed_lines_through(*partner, line)) {
                const geometry_copy* here = placed(line);
                const geometry_copy* there = here ? placed(on_other) : nullptr;
                if (!there || !is_mirror_image(*here, *there, fixed_axis->geometry())) continue;
                rule_.prune(on_other);
                break;
            }
        }
    }
}

// A free point on such a line whose mirror image lies on another at the same place, across an axis at a
// right angle to it or along it: the image's incidence follows.
void lines_through_fixed_points::on_self_symmetric_line(g_node& line) {
    for (link point : points_on(line)) {
        if (point->is_fixed()) continue;
        for (link member : mirror_links(point)) {
            g_node* partner = image_across(member);
            const g_node* reference = direction_anchor_of(axis_of(member));
            const geometry_copy* here = reference ? placed(line) : nullptr;
            if (!partner || !here ||
                !(directions_perpendicular(*here, reference->geometry()) ||
                  directions_parallel(*here, reference->geometry())))
                continue;
            for (link on_other : listed_lines_through(*partner, line)) {
                const geometry_copy* there = placed(on_other);
                if (there && geometries_identical(*here, *there)) rule_.prune_with_images(on_other, {point});
            }
        }
    }
}

void lines_through_fixed_points::prune_mirrored_incidences() {
    for (auto found = lines_.rbegin(); found != lines_.rend(); ++found) {
        on_mirror_line(*found->line);
        on_self_symmetric_line(*found->line);
    }
}

} // namespace

// A line held in direction by a parallel or perpendicular to fixed geometry, and in offset by an incidence,
// tangency or normal to fixed geometry, has one place: every fixed point there lies on it.
bool rule_fixed_points_on_placed_line(node_list& nodes, constraint_ring& implied) {
    // A fixed direction and a fixed point to be found, besides what the offset link leads to.
    if (current_counts().parallels == 0 || current_counts().fixed_geometry < 2) return false;
    small_vector<g_node*, 16> fixed_points;
    for (g_node* point : nodes_of(nodes, kinds::point))
        if (is_anchor(point) && !set_of(point)) fixed_points.push_back(point);
    if (fixed_points.empty()) return false;
    anchor_index directions(relation_class::direction, nodes.size());
    rule_context rule(implied);
    for_each_bundle(nodes, kinds::line, [&](g_node& line) {
        if (line.fixity != fixed_state::fixed)
            join_points_on_placed_line(line, fixed_points, directions, rule);
    });
    return rule.changed();
}

// A free line through two fixed points has one place. Where a free point on it has its mirror image on
// another such line, and the mirror takes the one place onto the other, or leaves one line where it is, the
// image's incidence follows from the symmetry.
void rule_lines_through_fixed_points(node_list& nodes) {
    // Two fixed points for a line, and a symmetry to take a point on it to another line.
    if (current_counts().symmetries == 0 || current_counts().fixed_geometry < 2) return;
    lines_through_fixed_points(nodes).prune_mirrored_incidences();
}

bool rule_axis_aligned_lines(node_list& nodes, constraint_ring& implied) {
    if (current_counts().fixed_geometry < 3) return false;
    const node_snapshot lines = nodes_of(nodes, kinds::line);
    g_node* reference = fixed_vertical_line(lines);
    if (!reference) return false;
    rule_context rule(implied);
    for (g_node* line : lines)
        if (line->fixity != fixed_state::fixed && !aligned(line, reference))
            align_with_vertical(*line, *reference, rule);
    return rule.changed();
}

} // namespace rkn
