/*
 * Plans and places a chain of points as a single node. While the plan is built, solvability
 * decides whether the chain's turn has come, and resolve then enters it, settles which end, if
 * either, may follow the other, and builds the closing distance between them. Later apply_solution
 * gives that distance a value the links can span, places the following end by it, checks the gap
 * and has the interior mended. The two end choices, the side code kept in orientation and the
 * closing distance are set in resolve and read at placement, so resolve has to come first.
 */
#include "kinds/chains/chain_node.h"

#include "foundation/scoped_value.h"
#include "geometry/internal_geometry.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_node.h"
#include "graph/dimensions/dimension_data.h"
#include "graph/edge_walk.h"
#include "graph/incident_queries.h"
#include "graph/queries/collections.h"
#include "graph/queries/relation_queries.h"
#include "kinds/chains/chain_interior.h"
#include "partition/partition.h"
#include "resolution/internal/internal_node.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rkn {
namespace {

bool is_placeable(g_node& node) { return node.solvability() == solve_code::closed_form; }
bool is_free_and_placeable(g_node& node) { return node.fixity == fixed_state::free && is_placeable(node); }

// A dragged end goes where its anchor is.
vec2 wished_point(const g_node& end) {
    return (end.move().anchor ? *end.move().anchor : end).geometry().generic_point();
}

// An interior point tied to something else could not be moved freely when the links are mended, so
// solvability refuses such a chain. Neighbours are compared by cluster, so an edge to a node in
// the same cluster as a neighbour counts as an edge to that neighbour.
bool is_tied_only_to(g_node& point, const g_node& before, const g_node& after) {
    const edge_stack edges = incident_edges(point);
    return std::all_of(edges.begin(), edges.end(), [&](const half_edge* edge) {
        return same_cluster(edge->far_node(), before) || same_cluster(edge->far_node(), after);
    });
}

// Something beyond the end can be placed, and should go first.
bool has_direct_neighbour(const g_node& end, const g_node& inner) {
    for (const half_edge& edge : end.attached_edges())
        if (&edge.far_node() != &inner && is_placeable(edge.far_node_or_set())) return true;
    return false;
}

// Looks at the end itself and at the points held at a fixed distance from it. Only an unresolved
// chain of strictly higher level makes this one wait, so two chains of equal level never wait for
// each other.
bool in_larger_chain(const g_node& end, const g_node& chain) {
    const auto is_in_one = [&](const g_node& point) {
        return std::any_of(point.rare().chains.begin(), point.rare().chains.end(), [&](const g_node* other) {
            return other != &chain && !other->is_resolved() && other->level > chain.level;
        });
    };
    for (const half_edge& edge : end.attached_edges()) {
        const d_node& constraint = edge.constraint();
        if (constraint.is(d_type::distance) && !constraint.variable() && edge.far_node().is_point() &&
            is_in_one(edge.far_node()))
            return true;
    }
    return is_in_one(end);
}

// The end has a freedom left with which to follow the other.
bool can_be_pulled(const g_node& end, const g_node& inner) {
    // The chain's own link is left out of the sum. A point in the plane has two freedoms: one
    // constraint that removes one leaves it able to slide, while two such constraints add up to 2
    // and hold it.
    int taken = 0;
    for (const half_edge& edge : end.attached_edges())
        if (&edge.far_node() != &inner) taken += edge.constraint().freedoms_removed;
    return taken <= 1 && !end.is_fixed();
}

// The outcome depends on both ends, and resolve asks for the first end and then, if refused, with
// the roles swapped. If the first end has one edge and the last has none, with both free, the
// first call gives way here and the second succeeds on the empty edge list.
bool end_can_follow(g_node& end, g_node& other) {
    if (!is_free_and_placeable(end)) return false;
    if (end.attached_edges().empty()) return true;
    const bool other_could = other.attached_edges().size() < 2 && is_free_and_placeable(other);
    if ((other_could && other.attached_edges().empty()) || end.attached_edges().size() != 1) return false;

    const d_node& constraint = end.attached_edges().front().constraint();
    if (other_could) {
        if (constraint.is(d_type::distance) && constraint.constrained_solve_flag()) return true;
        // The other end has exactly one edge here, as the empty case has already returned, so
        // front() is valid.
        if (!other.attached_edges().front().far_node().is_moved()) return false;
    }
    return constraint.freedoms_removed == 1;
}

// When both ends lie on one line: 1 when `end` is ahead of `other` along it, else 2. Otherwise 0.
int end_side_code(g_node& end, g_node& other) {
    const g_node* shared = nullptr;
    for (g_node* carrier : neighbours(end, d_type::coincident)) {
        if (!carrier->is_line() || !find_coincident_in_cluster(*carrier, other)) continue;
        // With two lines in common there is no single direction to measure along, so no side is
        // given.
        if (shared) return 0;
        shared = carrier;
    }
    if (!shared) return 0;
    const vec2 ahead = end.geometry().generic_point() - other.geometry().generic_point();
    // With the end at (3, 0), the other at (1, 0) and the line running along (1, 0), the product
    // is 2 and the code 1. Coinciding ends give 0 and so code 2.
    return dot(ahead, shared->geometry().line_direction()) > 0 ? 1 : 2;
}

const g_node* line_neighbour(const g_node& end) {
    for (const half_edge& edge : end.attached_edges())
        if (edge.far_node().is_line()) return &edge.far_node();
    return nullptr;
}

} // namespace

void chain_span::add(double link_length) {
    reach += link_length;
    longest = std::max(longest, link_length);
}

// The shortest span comes from folding all other links back against the longest: longest - (reach
// - longest). Links of 5, 1 and 2 give 10 - 8 = 2; links of 3, 3 and 3 give 6 - 9, which is raised
// to 0 because the chain can close on itself.
double chain_span::least() const { return std::max(0.0, 2 * longest - reach); }

chain_span span_of(std::span<d_node* const> links) {
    chain_span span;
    for (d_node* link : links) span.add(std::abs(link->current_value()));
    return span;
}

chain_node::chain_node(node_list& list) : g_node(list, geometry_kind::chain) { add_class(class_tag); }

void chain_node::fill(std::span<d_node* const> links, std::span<g_node* const> geometries) {
    links_.assign(links.begin(), links.end());
    geometries_.assign(geometries.begin(), geometries.end());
    if (geometries_.empty()) return;
    for (g_node* end : {geometries_.front(), geometries_.back()}) {
        end->flags.chain_end = true;
        tell(*end);
        // The chain takes the lower level of its two ends, passing over an end that has none yet.
        if (end->level != no_level && (level == no_level || end->level < level)) level = end->level;
    }
    for (std::size_t i = 1; i + 1 < geometries_.size(); ++i) {
        for (g_node* node : bundle_nodes(*geometries_[i])) {
            node->flags.chain_interior = true;
            tell(*node);
        }
    }
}

void chain_node::tell(g_node& geometry) {
    geometry.rare_for_writing().chains.push_back(this);
    told_.push_back(&geometry);
}

void chain_node::unlink() {
    // The list is emptied as it is taken, so a second unlink finds nothing to do. Erasing removes
    // every entry for this chain, which also covers a geometry that was told twice.
    for (g_node* geometry : std::exchange(told_, {})) std::erase(geometry->rare_for_writing().chains, this);
    g_node::unlink();
}

void chain_node::move_to_list(node_list& target) {
    // Once the chain is in the resolved list neither it nor its geometries are moved again.
    if (is_in(owner_partition()->resolved_list)) return;
    for (g_node* geometry : geometries_) geometry->move_to_list(target);
    g_node::move_to_list(target);
}

bool chain_node::has_loose_end() const {
    const auto loose = [](const g_node* end) {
        return end->fixed_level() == fixed_state::free && !end->is_moved() &&
               end->attached_edges().size() == 1;
    };
    // Reads both ends without a check, so callers rule out an empty chain first.
    return loose(geometries_.front()) || loose(geometries_.back());
}

// The interior is tested before the loose ends, so a point tied elsewhere holds back even a chain
// with a loose end. After that, a loose end makes the chain solvable at once, without waiting for
// neighbours or larger chains.
solve_code chain_node::solvability(g_node** representative, edge_stack*, bool) {
    if (representative) *representative = this;
    const std::size_t n = geometries_.size();
    if (n == 0) return solve_code::closed_form;
    for (std::size_t i = 1; i + 1 < n; ++i)
        if (!is_tied_only_to(*geometries_[i], *geometries_[i - 1], *geometries_[i + 1]))
            return solve_code::none;
    if (has_loose_end()) return solve_code::closed_form;

    const g_node &first = *geometries_.front(), &last = *geometries_.back();
    // At least two geometries are needed from here on. With exactly two, each end is the other's
    // inner neighbour.
    const g_node &after_first = *geometries_[1], &before_last = *geometries_[n - 2];
    if (has_direct_neighbour(first, after_first) || has_direct_neighbour(last, before_last) ||
        in_larger_chain(first, *this) || in_larger_chain(last, *this))
        return solve_code::none;

    // An end that is dragged directly takes the other with it.
    bool ready = true;
    if (!first.is_moved() && last.is_moved() && !last.move().anchor)
        ready = can_be_pulled(first, after_first);
    if (first.is_moved() && !last.is_moved() && !first.move().anchor)
        ready = can_be_pulled(last, before_last);
    return ready ? solve_code::closed_form : solve_code::none;
}

resolution_level chain_node::update_solvability(g_node** representative, bool, bool) {
    // The result is kept in code because placed_nodes reads it afterwards.
    code = solvability(representative);
    if (code == solve_code::none) return resolution_level::unresolvable;
    return geometries_.empty() || has_loose_end() ? resolution_level::immediate : resolution_level::by_key;
}

void chain_node::placed_nodes(node_stack& nodes) {
    if (code == solve_code::closed_form) nodes.push(this);
}

bool chain_node::resolve(node_list& resolved, node_list& unknown, constraint_ring& internal) {
    if (!is_placeable(*this)) return false;
    orientation = 0;
    enter_into_plan(*this, resolved);
    if (geometries_.empty()) return true;

    for (std::size_t i = 1; i + 1 < geometries_.size(); ++i) {
        for (g_node* node : bundle_nodes(*geometries_[i])) {
            node->resolve(resolved, unknown, internal);
            // Cleared for the same reason as for the ends in resolve_end: these points are placed
            // by mending the chain, not by themselves.
            node->orientation = no_orientation;
        }
    }

    g_node &first = *geometries_.front(), &last = *geometries_.back();
    // At most one end follows, and the first is preferred. Both tests come before the closing
    // distance is built, since they count the edges of the ends and it would add one to each.
    const bool first_follows = end_can_follow(first, last);
    const bool last_follows = !first_follows && end_can_follow(last, first);
    const double span = distance(first.geometry().generic_point(), last.geometry().generic_point());
    // The present gap is only a starting value; apply_solution sets the real one before each
    // placement.
    closing_ = new d_node(d_type::distance, first, last, internal,
                          {std::make_unique<value_holder>(d_type::distance, span)});
    closing_->reset();

    if (first_follows)
        first_choice_ = resolve_end(first, last, resolved, unknown, internal);
    else
        first.move_to_list(unknown);
    if (last_follows)
        last_choice_ = resolve_end(last, first, resolved, unknown, internal);
    else
        last.move_to_list(unknown);
    // The closing distance may bind the ends only while place_end is at work, so its halves stay
    // detached in between.
    closing_->detach_halves();
    return true;
}

int chain_node::resolve_end(g_node& end, g_node& other, node_list& resolved, node_list& unknown,
                            constraint_ring& internal) {
    orientation = end_side_code(end, other);
    end.resolve(resolved, unknown, internal);
    // The end does not place itself: the chain does, once it knows the closing distance.
    return std::max(std::exchange(end.orientation, no_orientation), 0);
}

// Measures between the wished points and brings the result within what the links allow. When
// neither end follows, the last is treated as the follower, though nothing will be moved.
double chain_node::wanted_span() const {
    const g_node& follower = first_end_follows() ? *geometries_.front() : *geometries_.back();
    const g_node& leader = first_end_follows() ? *geometries_.back() : *geometries_.front();
    const vec2 way = wished_point(follower) - wished_point(leader);
    const bool follows = first_end_follows() || last_end_follows();

    // Ends on one line may not pass each other.
    double wished = length(way);
    // A negative wish falls to the least span. With code 1, a line along (1, 0), the leader at (0,
    // 0) and the follower dragged to (-4, 0), the product is -4, so the wish becomes -4 and the
    // clamp below lifts it to the least span. Code 2 turns the sign round.
    if (const g_node* line = follows && orientation > 0 ? line_neighbour(follower) : nullptr)
        if (dot(way, line->geometry().line_direction()) * (orientation == 2 ? -1 : 1) < 0) wished = -wished;

    // The trial pass stays clear of a taut chain, which would look well defined.
    const position_mode mode = current_position_mode();
    const bool jigged = mode == position_mode::trial || mode == position_mode::incremental_trial;
    const double margin =
        follows && jigged ? std::sqrt(res_linear() * length_tolerance() / res_epsilon) : 0.0;
    const chain_span span = span_of(links_);
    // For links of 5, 1 and 2 with no margin, a wish of 10 becomes 8 and a wish of 1 becomes 2.
    return std::max(std::min(wished, span.reach - margin), span.least() + margin);
}

bool chain_node::place_end(g_node& end, int choice) {
    if (choice == no_orientation) return true;
    closing_->attach_halves();
    // The choice is lent to the end for this one call; afterwards its former orientation returns
    // and it again does not place itself.
    const scoped_value chosen(end.orientation, choice);
    const bool placed = end.apply_solution({});
    closing_->detach_halves();
    return placed;
}

bool chain_node::apply_solution(const solve_request& request) {
    if (!is_resolved() || orientation == no_orientation || geometries_.empty()) return true;
    g_node &first = *geometries_.front(), &last = *geometries_.back();
    const double wanted = wanted_span();
    closing_->data()->set_value(wanted);
    if (!place_end(first, first_choice_) || !place_end(last, last_choice_)) return false;
    // This also catches ends that cannot follow and lie out of range. Ends 10 apart on links
    // reaching 8 give a wanted span of 8, a difference of 2, and the solution fails.
    if (std::abs(wanted - distance(first.geometry().generic_point(), last.geometry().generic_point())) >
        res_linear())
        return false;
    if (geometries_.size() < 3) return true;

    const bool mended = mend_chain_interior(geometries_, links_);
    // Followers are marked even when mending fails, as points may have moved by then.
    if (request.mark_changed) mark_followers_changed();
    return mended;
}

bool chain_node::apply_unlocked(const solve_request& request) {
    // With both choices hidden, place_end does nothing and wanted_span adds no margin, so the ends
    // are only checked. The choices return when the call ends, and marking of changes is not
    // passed on.
    const scoped_value first(first_choice_, no_orientation), last(last_choice_, no_orientation);
    if (closing_) closing_->detach_halves();
    return apply_solution({.report = request.report, .move = request.move});
}

void chain_node::mark_followers_changed() {
    mark_changed();
    node_set visited;
    for (g_node* geometry : geometries_) {
        geometry->mark_changed();
        for (edge_walk walk(geometry->all_edges()); half_edge* edge = walk.next();) {
            // The walk goes on only through halves detached on this side whose partners are still
            // attached. The visited set is tried last, so a node refused by one edge can still be
            // reached by another, and loops come to an end.
            if (edge->is_attached() || edge->partner().is_detached() || !visited.set(edge->far_node()))
                continue;
            edge->far_node().mark_changed();
            walk.descend(edge->far_node().all_edges());
        }
    }
}

} // namespace rkn
