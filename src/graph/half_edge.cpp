/*
 * Moves half-edges in and out of the rings of their nodes while keeping each ring's counts and its
 * two caches, the index of attached half-edges besides equal radii and the sum of freedoms
 * removed, in step. Linking, attaching and detaching follow one order: ask whether the caches are
 * current, change the ring, count the step, then stamp the caches with the new revision. Asked
 * after the change, a good cache would look stale and be rebuilt by a walk. The ring functions at
 * the end use these moves, and the free functions read what an edge does at its ends.
 */
#include "graph/half_edge.h"

#include "foundation/ordered_queue.h"
#include "foundation/traversal_mark.h"
#include "graph/constraints/d_node.h"
#include "graph/graph_revision.h"
#include "graph/node_predicates.h"
#include "graph/unknowns/v_node.h"
#include "resolution/internal/structure_node.h"

#include <cstdint>

namespace rkn {

// The step is 1 or -1; a type outside the three groups leaves the tally as it was.
void attached_tally::add(d_type type, int step) {
    if (type == d_type::equal_radius)
        equal_radii += step;
    else if (type == d_type::curve_length)
        curve_lengths += step;
    else if (is_spline_condition_d_type(type))
        spline_conditions += step;
}

half_edge::half_edge(d_node_base& holder, pair_place place)
    : partner_step_(place == pair_place::first    ? 1
                    : place == pair_place::second ? -1
                                                  : 0),
      holder_(&holder) {
    // The half-edge keeps its holder's type in one byte and the class bits below the bundle flag
    // in another. A new type or class that no longer fits must fail here, not be cut short in
    // `take_holder_kind`.
    static_assert(static_cast<std::uint32_t>(d_type::profile_tie) <= UINT8_MAX);
    static_assert((1u << static_cast<int>(relation_class::none)) <= bundle_bit);
    take_holder_kind(holder.type(), false, 0);
}

// Reading may create the record too, so callers that only want to look test `side_` first.
edge_ring::side_record& edge_ring::side() const {
    if (!side_) side_ = std::make_unique<side_record>();
    return *side_;
}

// Every link, attach and detach counts, so this and `carries_index_over` are written to be inlined there.
inline void edge_ring::count(const half_edge& edge, int step) {
    attached_ += step;
    // Returning here spares the commonest counted case the tally below, and a ring of equal radii
    // alone gets no side record from counting.
    if (edge.is(d_type::equal_radius)) {
        equal_radii_ += step;
        return;
    }
    attached_tally change;
    change.add(edge.holder_type(), step);
    if (change.curve_lengths != 0 || change.spline_conditions != 0) {
        side_record& record = side();
        record.curve_lengths += change.curve_lengths;
        record.spline_conditions += change.spline_conditions;
    }
}

namespace {

// While no variable lives, none is tied, and while no inequality bounds a constraint, none is bounded: the
// counts say so without a read of the line of the link and the bound.
bool is_plain_equal_radius(const d_node_base& holder) {
    if (!holder.is(d_type::equal_radius) || holder.is(node_status::not_resolvable)) return false;
    if (v_node::live_count() != 0 && holder.variable_link) return false;
    if (bounded_by_inequality_count != 0 && holder.bounded_by_inequality) return false;
    return !static_cast<const d_node&>(holder).value_link(); // only a constraint is an equal radius
}

} // namespace

// A null answer is cached as well: one attached equal radius that is not plain clears `usable`,
// and that holds until the revision or the epoch moves. With 17 plain equal radii and 3 other
// half-edges, `others` holds those 3.
const edge_stack* edge_ring::current_besides_index() const {
    side_record& record = side();
    if (!record.besides) record.besides = std::make_unique<besides_index>();
    besides_index& index = *record.besides;
    if (!index.is_current(*this)) {
        index.revision = revision();
        index.epoch = constraint_plainness_epoch;
        index.usable = true;
        index.others.clear();
        for (half_edge& edge : attached()) {
            if (!edge.is(d_type::equal_radius))
                index.others.push(&edge);
            else if (!is_plain_equal_radius(edge.holder()))
                index.usable = false;
        }
    }
    return index.usable ? &index.others : nullptr;
}

// Only a plain equal radius may come or go without a rebuild, as it is neither in `others` nor the
// reason for a cleared `usable`.
inline bool edge_ring::carries_index_over(const half_edge& edge) const {
    return side_ && side_->besides && side_->besides->is_current(*this) &&
           is_plain_equal_radius(edge.holder());
}

// Call it only after `carries_index_over` said yes before the change: it relies on both records
// being there and leaves the epoch alone, which that test found current.
void edge_ring::restamp_index() { side_->besides->revision = revision(); }

namespace {

int live_freedoms_removed_by(const half_edge& edge) {
    const d_node& constraint = edge.constraint();
    return constraint.retired ? 0 : constraint.freedoms_removed;
}

} // namespace

// Each holder is read as a `d_node`, so this must not be asked of a ring of radius edges or terms.
int edge_ring::sum_live_freedoms_removed() const {
    int removed = 0;
    for (half_edge& edge : attached()) removed += live_freedoms_removed_by(edge);
    return removed;
}

// Needs a sum that was current before the change. From a sum of 12, linking a constraint that
// removes 2 freedoms gives 14, and detaching it gives 12 again; a retired one changes nothing.
void edge_ring::carry_sum_over(const half_edge& edge, int step) {
    freedom_sum& sum = *side_->sum;
    sum.removed += step * live_freedoms_removed_by(edge);
    sum.revision = revision();
}

int edge_ring::kept_live_freedoms_removed() const {
    side_record& record = side();
    if (!record.sum) record.sum = std::make_unique<freedom_sum>();
    freedom_sum& sum = *record.sum;
    // `taken` tells a new record apart from a current one, since its zero revision and epoch could
    // match by chance.
    if (!sum.taken || sum.revision != revision() || sum.epoch != constraint_freedoms_epoch) {
        sum.removed = sum_live_freedoms_removed();
        sum.revision = revision();
        sum.epoch = constraint_freedoms_epoch;
        sum.taken = true;
    }
    return sum.removed;
}

void half_edge::link(edge_ring& ring) {
    unlink();
    note_graph_change();
    // Asked after `unlink`, which may have changed this same ring, and before the half-edge joins.
    const bool carried = ring.carries_index_over(*this), summed = ring.keeps_current_sum();
    detached_ = false;
    set_owner(&ring);
    end_node_ = &ring.node();
    if (&ring == &end_node_->terms || &ring == &end_node_->radius_edges)
        end_node_->note_radius_edge_or_term_linked();
    if (has_partner()) constraint().take_end(partner_step_ > 0 ? 0 : 1, *end_node_);
    if (is_bundle()) end_node_->note_bundle_edge_linked();
    ring.count(*this, 1);
    if (carried) ring.restamp_index();
    if (summed) ring.carry_sum_over(*this, 1);
}

void half_edge::unlink() {
    if (!is_linked()) return;
    note_graph_change();
    edge_ring& ring = end_ring();
    const bool carried = ring.carries_index_over(*this);
    // A detached half-edge was taken off the counts when it was detached, so counting it again
    // would leave them one too low.
    if (!detached_) ring.count(*this, -1);
    leave_ring();
    if (carried) ring.restamp_index();
}

// A half-edge that is detached must still be in a ring here, since the ring is read through its
// owner.
void half_edge::attach() {
    if (!detached_) return;
    note_graph_change();
    edge_ring& ring = end_ring();
    const bool carried = ring.carries_index_over(*this), summed = ring.keeps_current_sum();
    detached_ = false;
    move_first();
    ring.count(*this, 1);
    if (carried) ring.restamp_index();
    if (summed) ring.carry_sum_over(*this, 1);
}

void half_edge::detach() {
    if (detached_) return;
    note_graph_change();
    edge_ring& ring = end_ring();
    const bool carried = ring.carries_index_over(*this), summed = ring.keeps_current_sum();
    detached_ = true;
    move_last();
    ring.count(*this, -1);
    if (carried) ring.restamp_index();
    if (summed) ring.carry_sum_over(*this, -1);
}

void half_edge::move_to(edge_ring& ring) {
    // Within its own ring an attached half-edge keeps its place; only a detached one moves, to the
    // end.
    if (is_linked() && owner() == &ring) {
        if (detached_) move_last();
        return;
    }
    // `link` clears the flag, so it is saved first. Detaching afterwards takes back the count that
    // linking added.
    const bool was_detached = detached_;
    link(ring);
    if (was_detached) detach();
}

void edge_ring::attach_all() {
    edge_stack edges;
    // The half-edges are copied first because each `attach` reorders the ring.
    for (half_edge& edge : all()) edges.push(&edge);
    for (half_edge* edge : edges) edge->attach();
}

// Every move to the front reverses the attached half-edges, while the detached ones keep their
// order: A B, then C D detached, arrive in an empty ring as B A C D. The test for the same ring
// prevents an endless loop, as such a move leaves the half-edge where it is.
void edge_ring::move_edges_to(edge_ring& target) {
    while (&target != this && !empty()) first()->move_to(target);
}

void edge_ring::sort() {
    if (size() < 2) return;
    // Constraints that compare as equal are told apart by their numbers.
    const auto yields = [](half_edge* a, half_edge* b) {
        const int order = a->holder().compare(b->holder());
        return order != 0 ? order == 1 : a->holder().get_number() >= b->holder().get_number();
    };
    ordered_queue<half_edge*, decltype(yields)> queue(yields);
    queue.reserve(size());
    // Each half-edge that leaves the queue goes to the front, so the last one out ends up first.
    for (half_edge& edge : all()) queue.push(&edge);
    while (!queue.empty()) queue.pop()->move_first();
    if (attached_ == size()) return;
    // The queue mixed detached half-edges among the attached ones. The range fixes its count at
    // the start, so one moved to the end is not met twice.
    for (half_edge& edge : all())
        if (edge.is_detached()) edge.move_last();
}

g_node* pattern_member_node(const half_edge& edge) {
    if (!edge.is(d_type::pattern_member)) return nullptr;
    // The pattern may be the node at this end; otherwise the constraint names it as its structure
    // axis.
    return is_pattern(edge.node().kind()) ? &edge.node() : edge.constraint().structure_axis();
}

g_node* structure_partner_of_end(const half_edge& edge) {
    return edge.constraint().structure_partner(edge.node());
}

half_edge& follow_free_chain(const half_edge& edge) {
    half_edge* reached = &edge.partner();
    // The set ends the walk when the chain closes on itself; the answer then lies at a node
    // already passed.
    for (node_set passed; passed.set(reached->node());) {
        const g_node& node = reached->node();
        if (node.incident.attached_count() != 1 || node.is_fixed_geometry()) break;
        half_edge& onward = node.attached_edges().front().partner();
        // The walk crosses a constraint only if it is detached at its far end. If B's one attached
        // constraint is detached at C, the walk goes on to C; if it is attached there, the answer
        // stays at B.
        if (onward.is_attached()) break;
        reached = &onward;
    }
    return *reached;
}

bool half_edge_circle_test(const half_edge& edge) {
    return !edge.node().is(geometry_kind::circle) || edge.constraint().acts_on_centre(edge.node());
}

// The edge is tested at its own end, which need not be `node`.
bool is_circle_end_fixed(const half_edge& edge, const g_node& node) {
    return node.is_circle() && (is_point_like(edge.node()) || edge.constraint().acts_on_centre(edge.node()));
}

} // namespace rkn
