/*
 * Queues requests to flip a constraint to its other side and carries them out at an evaluation. A
 * request is built only for an accepted pairing of constraint and geometry, put on the partition's
 * ring and, unless the stage is `none`, asked at once whether it can apply. Applying asks again,
 * since statuses may have changed in between, then flips the side and chooses the solution of the
 * placed geometry anew. A request stays on the ring until it has been marked and then dropped,
 * which deletes it.
 */
#include "partition/chirality.h"

#include "core/direct/extension_ownership.h"
#include "core/snapshot/records.h"
#include "foundation/scoped_value.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/kinds/equal_distance.h"
#include "graph/constraints/sides.h"
#include "graph/incident_queries.h"
#include "host/context.h"
#include "host/extension.h"
#include "partition/partition.h"
#include "resolution/internal/mirror_node.h"
#include "resolution/internal/rigid_cluster_node.h"
#include "resolution/proxy/internal_unknown.h"

namespace rkn {
namespace {

// Any kind of node other than these two gives 0, so it can never match the count of three that
// `choose_solution_again` looks for.
std::size_t placing_edge_count(const g_node* group) {
    if (const auto* cluster = node_cast<rigid_cluster_node>(group)) return cluster->leaving_edges().size();
    const auto* mirror = node_cast<mirror_node>(group);
    return mirror ? mirror->placing_edges().size() : 0;
}

d_node* single_owner_constraint(const internal_unknown& unknown) {
    const half_edge* owner = unknown.single_owner();
    return owner ? &owner->constraint() : nullptr;
}

// Before the resolution, a constraint is judged by how the last evaluation left it.
node_status last_status(const d_node& constraint) {
    return constraint.is(node_status::unresolved) ? constraint.statuses.saved : constraint.status();
}

// A failed or over-defined constraint passes as well as a resolved one, so it can still be
// flipped.
bool was_solved_for(node_status status) {
    return status == node_status::over_defined || status_is_failed(status) || status == node_status::resolved;
}

// A circle that three constraints place is in another of its solutions once one of them has been flipped.
void choose_solution_again(d_node& flipped) {
    if (flipped.is_fully_detached()) return;
    g_node& node = flipped.is_attached() ? flipped.first() : flipped.second();
    const internal_node_kind family = node.resolving_kind();
    if (family == internal_node_kind::subproblem) return;

    // The group that resolves the node comes before the node itself: with exactly three placing
    // edges it is placed as a whole. Otherwise a circle with three or more attached incidences is
    // placed alone. In any other case the orientation stays as it is.
    g_node* placed = nullptr;
    if (placing_edge_count(node.resolving_node) == 3)
        placed = node.resolving_node;
    else if (node.is_circle() && node.incident.attached_count() >= 3)
        placed = &node;
    if (!placed) return;

    // The setting is off for this one `place` only and gets its old value back when the scope
    // ends. On `no_orientation` the former orientation is kept.
    const scoped_value keep_sides(current_settings().chirality_flag, false);
    if (const int solution = placed->place(nullptr); solution != no_orientation)
        placed->orientation = solution;
}

void flip(d_node& constraint, const g_node* circle = nullptr) {
    // The side is flipped first, because the solution has to be chosen for the new side.
    flip_help_side(constraint, circle);
    choose_solution_again(constraint);
}

class dimension_flip final : public chirality_request {
public:
    dimension_flip(d_node& flipped, g_node* circle) : chirality_request(flipped), circle_(circle) {}

    bool can_apply() override {
        // For a flip at a circle, the state of that end alone decides. A whole dimension must be
        // in force by its last status; an angular one, or one with a variable link, is refused.
        if (circle_) return circle_end_settled(constraint, *circle_);
        const node_status status = last_status(constraint);
        const bool in_force =
            was_solved_for(status) || status_is_defined(status) || status == node_status::unknown;
        return in_force && constraint.is_dimension() && !constraint.is_angular() && !constraint.variable_link;
    }

    void apply() override {
        // The answer given when the request was queued may be out of date. A request that fails
        // the test now changes nothing and stays on the ring.
        if (can_apply()) flip(constraint, circle_);
    }

private:
    g_node* circle_; // none for the whole dimension
};

class equal_distance_flip final : public chirality_request {
public:
    equal_distance_flip(equal_distance_d_node& flipped, g_node& first, g_node& second)
        : chirality_request(flipped), first_(first), second_(second) {}

    bool can_apply() override {
        const node_status status = last_status(constraint);
        if (!was_solved_for(status) && status != node_status::redundant) return false;
        // A span is found only where the shared unknown exists, so the dereference below needs no
        // test of its own.
        d_node* span = find_span();
        if (!span || !was_solved_for(span->status())) return false;
        // The distance from which the others take their value can be flipped only through its own dimension.
        return single_owner_constraint(*constraint.shared_unknown()) != span || dimension_beside(*span);
    }

    void apply() override {
        if (!can_apply()) return;
        internal_unknown& length = *constraint.shared_unknown();
        d_node& span = *find_span();
        // Take spans A, B and C of one length, with A to be flipped. With no dimension beside A,
        // only A flips. With a dimension and a single owner of the length, the dimension and A
        // flip. With a dimension and no single owner, the dimension, B and C flip while A stays,
        // which still changes A relative to the other two.
        d_node* dimension = dimension_beside(span);
        if (dimension) flip(*dimension);
        if (!dimension || single_owner_constraint(length)) return flip(span);
        for (half_edge& owner : length.owners.all())
            if (&owner.holder() != &span) flip(owner.constraint());
    }

private:
    d_node* find_span() const {
        internal_unknown* length = constraint.shared_unknown();
        return length ? owner_between(*length, first_, second_) : nullptr;
    }

    // The dimension has to run from the span's first node to any node in the cluster of its
    // second, so its far end need not be the very same node. The first that fits is taken.
    static d_node* dimension_beside(d_node& span) {
        for (half_edge* edge : active_edges(span.first(), d_type::distance)) {
            d_node& other = edge->constraint();
            if (same_cluster(edge->far_node(), span.second()) && !other.walk_through() &&
                !other.variable_link && !other.value_link())
                return &other;
        }
        return nullptr;
    }

    // Held by reference, so both nodes must outlive the request.
    g_node& first_;
    g_node& second_;
};

chirality_request* make_request(d_node& constraint, g_node* first, g_node* second) {
    if (second) {
        if (!first || !constraint.is(d_type::equal_distance)) return nullptr;
        auto& equality = static_cast<equal_distance_d_node&>(constraint);
        return equality.links_pair(*first, *second) ? new equal_distance_flip(equality, *first, *second)
                                                    : nullptr;
    }
    const bool is_distance = constraint.is(d_type::distance) || constraint.is(d_type::relative_position);
    const bool meets_rim = is_distance || constraint.is(d_type::coincident) || constraint.is(d_type::tangent);
    // Without a geometry, only a distance or relative position passes. With one, it must be a
    // circle, and coincident and tangent pass too; a tangent for which no circle is named is
    // refused.
    const bool accepted = first ? first->is(geometry_kind::circle) && meets_rim : is_distance;
    return accepted ? new dimension_flip(constraint, first) : nullptr;
}

} // namespace

chirality_outlook partition_change_chirality(partition& p, d_node& constraint, g_node* first,
                                             g_node* second) {
    chirality_request* request = make_request(constraint, first, second);
    if (!request) return chirality_outlook::no_change;
    // The request is queued even if the answer turns out to be `no_change`, so it can still take
    // effect should the statuses allow it when it is applied.
    p.chirality_requests.push_front(*request);
    if (p.stage == solve_stage::none) return chirality_outlook::unknown;
    return request->can_apply() ? chirality_outlook::change : chirality_outlook::no_change;
}

namespace {

// While the extension places its own geometry, a flip between two of its geometries that it has moved
// since their snapshot waits for it. A geometry without a snapshot record has not moved.
bool left_for_extension(const d_node& constraint) {
    constexpr int extension_moves_geometry = 2;
    extension* ext = current_context->extension;
    if (!current_context->snapshot_mode || !ext || ext->evaluation_state(false) < extension_moves_geometry)
        return false;
    if (!is_extension_side_constraint(constraint)) return false;
    const internal_geometry &a = constraint.first().geometry(), &b = constraint.second().geometry();
    // Both geometries need their flag set, but it is enough that one of them has moved.
    if (!a.state_flag() || !b.state_flag()) return false;
    return moved_since_capture(a) || moved_since_capture(b);
}

} // namespace

// Neither an applied request nor one left for the extension is removed here, so a further call
// before the marked ones are dropped tries them all again.
void apply_chirality_requests(partition& p) {
    for (chirality_request& request : p.chirality_requests)
        if (!left_for_extension(request.constraint)) request.apply();
}

// The mark separates the requests present now from later ones: if two are marked and a third is
// then queued, the drop deletes the two and keeps the third.
void mark_chirality_requests(partition& p) {
    for (chirality_request& request : p.chirality_requests) request.marked = true;
}

void drop_marked_chirality_requests(partition& p) {
    for (chirality_request& request : p.chirality_requests)
        if (request.marked) delete &request;
}

} // namespace rkn
