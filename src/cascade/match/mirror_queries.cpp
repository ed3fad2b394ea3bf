/*
 * Answers whether nodes are mirror images of each other or of themselves by walking the edges of
 * the constraint graph. The self-image questions for points and curves rest on one walk, which
 * goes through the coincidences of the points at a node's location to find one with the axis. The
 * image questions read symmetry member edges and compare their far members and axes by identity.
 * Self-image answers go into a single table, in use only while a `self_image_memo` lives and
 * emptied once the graph revision has moved. `self_images` keeps a list of its own instead, for
 * one node against many axes.
 */
#include "cascade/match/mirror_queries.h"

#include "cascade/match/match.h"
#include "foundation/hash_mixing.h"
#include "graph/edge_walk.h"
#include "graph/graph_revision.h"
#include "graph/walks/relation_regions.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>

namespace rkn {
namespace {

edge_range edges_of(const g_node& node, detached_edges detached) {
    return detached == detached_edges::included ? node.all_edges() : node.attached_edges();
}

// Gives `offer` the incidences of the point at the node's location, and of every point that shares it, in the
// order of a depth-first walk from the node, each point's own in ring order, until `offer` takes one.
template <class Offer>
link incidences_at_location(g_node& node, detached_edges detached, Offer offer) {
    const auto offer_own = [&](const g_node& place) -> link {
        // A circle or ellipse offers nothing of its own: its incidences come from the points the
        // walk reaches at its centre.
        if (place.is_point())
            for (half_edge& edge : edges_of(place, detached))
                if (edge.is(d_type::coincident) && offer(edge)) return link(edge);
        return {};
    };
    if (const link own = offer_own(node)) return own;
    visited_nodes entered;
    entered.add(node);
    for (edge_walk walk(edges_of(node, detached)); half_edge* edge = walk.next();) {
        // `add` is false for a node already entered, which ends cycles and keeps a point from
        // being offered twice. It is asked last, so an edge that does not merge locations leaves
        // its far node open to be reached another way.
        if (!edge->merges(relation_class::location) || !entered.add(edge->far_node())) continue;
        if (const link found = offer_own(edge->far_node())) return found;
        walk.descend(edges_of(edge->far_node(), detached));
    }
    return {};
}

// Rules out nodes for which an incidence with the axis would prove nothing. An ellipse qualifies
// only when it is aligned with the axis, while a point or circle needs no such condition.
bool may_be_self_symmetric(g_node& node, node_ref axis) {
    return node.is_point() || node.is(geometry_kind::circle) || (node.is_ellipse() && aligned(node, axis));
}

link_list member_links(node_ref node, detached_edges pruned) {
    return pruned == detached_edges::included ? active_links(node, d_type::symmetry_member)
                                              : mirror_links(node);
}

bool mirrors(const link& member, node_ref image, node_ref axis) {
    return identical(image_across(member), image) && identical(axis_of(member), axis);
}

bool keeps_location(const half_edge& edge) {
    const kinds located = kinds::point | kinds::circle;
    return edge.is_bundle() ||
           (edge.is(d_type::concentric) && is_a(edge.node(), located) && is_a(edge.far_node(), located));
}

// `wanted` decides both which edges are walked and which member edges are returned. With
// `included` the walk sees all edges but returns the detached member edges alone; with `ignored`
// it returns the attached ones.
link_list member_edges_around(g_node& node, detached_edges wanted) {
    edge_stack found;
    visited_nodes entered;
    entered.add(node);
    for (edge_walk walk(edges_of(node, wanted)); half_edge* edge = walk.next();) {
        if (edge->is(d_type::symmetry_member)) {
            // Member edges are collected but never crossed, and the branch below crosses attached
            // edges only, so a detached edge cannot widen the cluster.
            if (edge->is_detached() == (wanted == detached_edges::included)) found.push(edge);
        } else if (edge->is_attached() && keeps_location(*edge) && entered.add(edge->far_node())) {
            walk.descend(edges_of(edge->far_node(), wanted));
        }
    }
    return newest_first(found);
}

node_stack lines_on_side(g_node& line, line_side side) {
    node_stack lines;
    collect_line_component(line, lines,
                           side == line_side::parallel ? d_type::parallel : d_type::perpendicular);
    return lines;
}

// Works the answer out from the graph without looking in the table, which lets the assertions
// compare a kept answer with a fresh one.
self_image answer_about(g_node& node, node_ref axis, detached_edges detached) {
    if (!may_be_self_symmetric(node, axis)) return {};
    const link on_axis = coincident_with_cluster(node, axis, detached);
    return {static_cast<bool>(on_axis), on_axis.constraint};
}

// Called only inside assertions, which vanish when NDEBUG is defined; hence the attribute.
[[maybe_unused]] bool same_answer(const self_image& a, const self_image& b) {
    return a.holds == b.holds && a.support == b.support;
}

// The answers of `self_symmetric_about` while a memo scope is open, in an open-addressed table whose slots
// are current when they carry the table's stamp. A new stamp empties the table at once.
class self_image_table {
public:
    struct slot {
        g_node* node = nullptr;
        g_node* axis = nullptr;
        detached_edges detached = detached_edges::ignored;
        // Zero is never a current stamp: opening the first scope raises the table's stamp to at
        // least 1 before any lookup, so new slots count as empty.
        std::uint64_t stamp = 0;
        self_image answer;
    };

    void open() {
        // Only the outermost scope starts afresh; a nested one goes on using the answers already
        // kept.
        if (depth_++ == 0) forget();
    }
    void close() { --depth_; }
    bool is_open() const { return depth_ > 0; }

    // The slot of the question: answered where `answered` says so, else to be answered at once, before the
    // graph changes. None while no scope is open.
    slot* find(g_node& node, g_node* axis, detached_edges detached, bool& answered) {
        // A miss claims the slot with a default answer, which reads as "does not hold" until the
        // caller overwrites it. The pointer lasts only until the next `find`, since growing moves
        // the slots.
        if (depth_ == 0) return nullptr;
        if (revision_ != graph_revision) forget();
        // Keeps the table at most half full, so that every probe meets an empty slot and ends.
        // With 64 slots, the 33rd entry gives 2 * 33 = 66 > 64 and doubles the table first.
        if (2 * (used_ + 1) > slots_.size()) grow();
        for (std::size_t i = first_slot(node, axis, detached);; i = (i + 1) & mask()) {
            slot& s = slots_[i];
            if (s.stamp != stamp_) {
                answered = false;
                ++used_;
                s = {&node, axis, detached, stamp_, {}};
                return &s;
            }
            if (s.node == &node && s.axis == axis && s.detached == detached) {
                answered = true;
                return &s;
            }
        }
    }

    // The answer kept for the question, if there is one; asks nothing new.
    const self_image* kept(g_node& node, g_node* axis, detached_edges detached) const {
        // Being const, this cannot empty an outdated table, so it reports no answer and leaves the
        // emptying to `find`.
        if (depth_ == 0 || revision_ != graph_revision) return nullptr;
        for (std::size_t i = first_slot(node, axis, detached);; i = (i + 1) & mask()) {
            const slot& s = slots_[i];
            if (s.stamp != stamp_) return nullptr;
            if (s.node == &node && s.axis == axis && s.detached == detached) return &s.answer;
        }
    }

private:
    // Works as a remainder only because the size is a power of two: it starts at 64, giving the
    // mask 63, and only ever doubles.
    std::size_t mask() const { return slots_.size() - 1; }

    std::size_t first_slot(const g_node& node, const g_node* axis, detached_edges detached) const {
        // The node weighs more than the axis, so that swapping the two lands elsewhere.
        constexpr std::uintptr_t node_weight = 31;
        // The product's low bits follow the key's; this far up, it spreads nodes allocated side by side.
        constexpr int spread_shift = 20;
        // With the node at 64 and the axis at 128, the addresses give 64 * 31 + 128 = 2112;
        // swapped, they give 128 * 31 + 64 = 4032.
        const auto key = reinterpret_cast<std::uintptr_t>(&node) * node_weight +
                         reinterpret_cast<std::uintptr_t>(axis) + static_cast<std::uintptr_t>(detached);
        return (key * golden_ratio_bits >> spread_shift) & mask();
    }

    void forget() {
        // Slots keep their old contents but no longer match the stamp, so emptying costs the same
        // however large the table has grown.
        ++stamp_;
        used_ = 0;
        revision_ = graph_revision;
        if (slots_.empty()) slots_.resize(64);
    }

    void grow() {
        std::vector<slot> filled(slots_.size() * 2);
        // After the swap `slots_` is the larger, empty table, so `mask` and `first_slot` below
        // already work with the new size. Outdated entries are left behind, and `used_` stays
        // right because it counts current ones only.
        filled.swap(slots_);
        for (const slot& entry : filled) {
            if (entry.stamp != stamp_) continue;
            std::size_t i = first_slot(*entry.node, entry.axis, entry.detached);
            while (slots_[i].stamp == stamp_) i = (i + 1) & mask();
            slots_[i] = entry;
        }
    }

    std::vector<slot> slots_;
    std::uint64_t stamp_ = 0;
    std::uint64_t revision_ = 0;
    std::size_t used_ = 0;
    int depth_ = 0;
};

self_image_table kept_answers;

} // namespace

g_node* image_across(const link& member) { return member ? structure_partner_of_end(*member.edge) : nullptr; }
g_node* axis_of(constraint_ref edge) { return edge ? edge->symmetry_axis() : nullptr; }

link mirror_link(node_ref node, node_ref axis) {
    return scan_mirror_links(node).first_where([&](link member) { return identical(axis_of(member), axis); });
}

g_node* symmetry_axis_between(node_ref a, node_ref b) {
    return axis_of(
        scan_mirror_links(a).first_where([&](link member) { return identical(image_across(member), b); }));
}

link coincident_with_cluster(node_ref node, node_ref other, detached_edges detached) {
    // Without this check a null `node` would be dereferenced below. The incidence returned may
    // belong to another point at the same location, not to `node` itself.
    if (!node || !other) return {};
    return incidences_at_location(*node, detached,
                                  [&](const half_edge& edge) { return identical(edge.far_node(), other); });
}

self_image self_symmetric_about(node_ref node, node_ref axis, detached_edges detached) {
    if (!node) return {};
    // Lines are settled by direction or identity alone, so they never enter the table and their
    // answer carries no supporting constraint.
    if (node->is_line()) return {perpendicular(node, axis) || identical(node, axis)};
    // The search through detached half-edges too passes every point and incidence that the search through
    // attached ones passes: where it finds no incidence with the axis, there is none to find here, and its
    // answer is kept for when it is asked itself.
    if (detached == detached_edges::ignored && kept_answers.is_open() &&
        !kept_answers.kept(*node, axis.get(), detached) &&
        !self_symmetric_about(node, axis, detached_edges::included).holds) {
        // The slot is fetched only after the recursive question above, which may have emptied or
        // enlarged the table. A scope is known to be open here, so `find` does not return null.
        bool answered = false;
        self_image_table::slot* kept = kept_answers.find(*node, axis.get(), detached, answered);
        assert(same_answer({}, answer_about(*node, axis, detached)));
        return kept->answer = {};
    }
    // Reached also when the wider search did find an incidence: that one may be detached, so the
    // attached edges still need a search of their own.
    bool answered = false;
    self_image_table::slot* kept = kept_answers.find(*node, axis.get(), detached, answered);
    if (!kept) return answer_about(*node, axis, detached);
    if (answered) {
        // With assertions on, each kept answer is worked out again, which catches a change in
        // identity classes that did not move the graph revision.
        assert(same_answer(kept->answer, answer_about(*node, axis, detached)));
        return kept->answer;
    }
    return kept->answer = answer_about(*node, axis, detached);
}

// The scopes only count openings and closings. Copying is deleted because a copy would close a
// scope it never opened.
self_image_memo::self_image_memo() { kept_answers.open(); }
self_image_memo::~self_image_memo() { kept_answers.close(); }

self_image self_images::about(node_ref axis) {
    if (!node_) return {};
    if (node_->is_line()) return {perpendicular(node_, axis) || identical(node_, axis)};
    if (!axis || !may_be_self_symmetric(*node_, axis)) return {};
    // An empty list still counts as walked, so a node without incidences is not walked again for
    // the next axis.
    if (!incidences_) {
        incidences_.emplace();
        incidences_at_location(*node_, detached_, [&](half_edge& edge) {
            incidences_->push_back(link(edge));
            // Refusing every edge carries the walk to its end. The list keeps the walk's order, so
            // the first match is the one a direct search would stop at.
            return false;
        });
    }
    const link on_axis = incidences_->first_to(axis);
    return {static_cast<bool>(on_axis), on_axis.constraint};
}

bool symmetric_about(node_ref a, node_ref b, node_ref axis) {
    if (identical(a, b)) return self_symmetric_about(a, axis).holds;
    const link_list members = member_links(a, detached_edges::included);
    return std::any_of(members.begin(), members.end(), [&](link member) { return mirrors(member, b, axis); });
}

mirror_image mirror_image_about(node_ref node, node_ref axis, detached_edges pruned) {
    // A node on the axis is its own image, with no member edge to report. `pruned` governs only
    // the member edges below; this test always counts detached edges.
    if (self_symmetric_about(node, axis)) return {node.get()};
    for (link member : member_links(node, pruned))
        if (identical(axis_of(member), axis) && image_across(member))
            return {image_across(member), member.constraint};
    return {};
}

d_node* find_symmetry_link(node_ref a, node_ref b, node_ref axis) {
    if (identical_to_any(a, b, axis)) return nullptr;
    for (g_node* node : bundle_of(a))
        for (half_edge& edge : node->attached_edges())
            if (edge.is(d_type::symmetry_member) && mirrors(link(edge), b, axis)) return &edge.constraint();
    return nullptr;
}

link_list attached_member_edges(g_node& node) { return member_edges_around(node, detached_edges::ignored); }
link_list detached_member_edges(g_node& node) { return member_edges_around(node, detached_edges::included); }

std::vector<g_node*> mirror_family(g_node& node) {
    std::vector<g_node*> family{&node};
    visited_nodes entered;
    entered.add(node);
    for (edge_walk walk(node.attached_edges()); half_edge* edge = walk.next();) {
        const d_node& constraint = edge->constraint();
        g_node* next = constraint.bundle                        ? &edge->far_node()
                       : constraint.is(d_type::symmetry_member) ? structure_partner_of_end(*edge)
                                                                : nullptr;
        // Edges of other kinds, and member edges without a partner, leave `next` null; the loop
        // relies on `add` refusing null as it refuses a node already entered.
        if (!entered.add(next)) continue;
        family.push_back(next);
        walk.descend(next->attached_edges());
    }
    return family;
}

// Both sides lead to the mirrored direction of `line`. With the line at 30 degrees and the axis at
// 0, a perpendicular lies at 120, its image at 60, and the lines perpendicular to that at 150,
// which is 30 mirrored. A line reached several times is listed once, with the member edge that
// reached it first.
std::vector<mirrored_line> mirrored_lines(g_node& line, line_side side, node_ref axis) {
    if (!line.is_line()) return {};
    // Walked from the member edge collected last, so the lines come in the order in which they were reached.
    const node_stack lines = lines_on_side(line, side);
    std::vector<mirrored_line> found;
    visited_nodes listed;
    for (g_node* own : lines.oldest_first())
        for (link member : mirror_links(own)) {
            g_node* image = image_across(member);
            if (!image || !member.constraint->relates_directions()) continue;
            // Being parallel is enough, since the direction of an image depends on the direction
            // of the axis and not on its position.
            if (axis && !parallel(axis_of(member), axis)) continue;
            // A listed image on the parallel side has already brought in its parallel lines. On
            // the perpendicular side, being listed says nothing about the lines perpendicular to
            // it, so they are still collected.
            if (side == line_side::parallel && listed.contains(image)) continue;
            for (g_node* other : lines_on_side(*image, side))
                if (listed.add(other)) found.push_back({other, member.constraint});
        }
    std::reverse(found.begin(), found.end());
    return found;
}

// Each side removes its own duplicates only, so a line found on both appears twice, with the
// perpendicular finding first.
std::vector<mirrored_line> mirrored_lines(g_node& line, node_ref axis) {
    std::vector<mirrored_line> found = mirrored_lines(line, line_side::perpendicular, axis);
    const std::vector<mirrored_line> parallels = mirrored_lines(line, line_side::parallel, axis);
    found.insert(found.end(), parallels.begin(), parallels.end());
    return found;
}

} // namespace rkn
