// The midpoint constraint, its structure, and its conversion into a symmetry.
#include "graph/constraints/midpoint/midpoint.h"

#include "geometry/relations/distances.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_predicates.h"
#include "graph/implied_constraints.h"
#include "graph/incident_queries.h"
#include "graph/node_predicates.h"
#include "graph/queries/collections.h"
#include "graph/queries/relation_queries.h"
#include "partition/partition.h"
#include "resolution/internal/help_geometry.h"
#include "resolution/internal/structure_node.h"

#include <cmath>
#include <utility>

namespace rkn {
namespace {

// True when the signed distances have opposite signs and their product reaches the squared
// resolution. With a resolution of r, offsets of 2r and -r give -2r² and pass; 3r and 0 give 0 and
// fail, so a line through one of the points does not count.
bool separates(const internal_geometry& line, const g_node& a, const g_node& b) {
    const auto offset = [&](const g_node& p) {
        return signed_distance_from_line(p.geometry().point_point(), line);
    };
    return offset(a) * offset(b) <= -res_linear() * res_linear();
}

// A line through the middle that is known to stand across the line of the ends.
g_node* existing_axis(const midpoint_d_node& midpoint, const g_node& carrier) {
    const g_node &a = midpoint.first(), &b = midpoint.second();
    for (half_edge& end : midpoint.mid_geometry()->all_edges()) {
        g_node& line = end.far_node();
        if (!end.constraint().is(d_type::coincident) || !line.is_line() ||
            !opposite_direction_id(line, carrier))
            continue;
        // The side test needs two points. With a line among the ends, the known direction alone
        // decides.
        if (a.is_point() && b.is_point() && !separates(line.geometry(), a, b)) continue;
        // The axis is to carry a symmetry, so its coincidence with the middle must be in the graph
        // again.
        if (end.is_detached()) end.constraint().reattach();
        return &line;
    }
    return nullptr;
}

// Normally square to the line joining the points of the ends nearest the middle: (0,0) and (4,0)
// give a vertical axis. Where those points coincide there is no such line, so the direction from
// them to the middle is taken instead.
vec2 axis_direction(const midpoint_d_node& midpoint) {
    const internal_geometry& middle = midpoint.mid_geometry()->geometry();
    const vec2 a = g_nearest_points(midpoint.first().geometry(), middle).first;
    const vec2 b = g_nearest_points(midpoint.second().geometry(), middle).first;
    const vec2 outwards = middle.generic_point() - a;
    return distance(a, b) < res_linear() && length(outwards) >= res_linear() ? unit(outwards)
                                                                             : perp(unit(a - b));
}

// Looks for a usable line first and constructs one only if there is none. Without a common line of
// the ends there is nothing to search against, and the new axis is tied to the middle alone.
g_node& make_axis(midpoint_d_node& midpoint) {
    g_node &a = midpoint.first(), &b = midpoint.second(), &middle = *midpoint.mid_geometry();
    g_node* carrier = common_incident_line(a, b);
    if (g_node* axis = carrier ? existing_axis(midpoint, *carrier) : nullptr) return *axis;

    partition& part = *midpoint.owner_partition();
    const vec2 direction = axis_direction(midpoint);
    g_node& axis = make_help_line(middle.geometry().generic_point(), direction, -1, part.unknown_list);
    // Fresh ids keep the new line from being taken for a known line or direction.
    axis.set_cluster_id(part.fresh_identity_id());
    axis.set_direction_id(part.fresh_class_id());
    add_internal_d_node(axis, d_type::coincident, middle, part.internal_constraint_list);
    if (!carrier) return axis;

    // The dot product of the two unit vectors is the cosine of their angle, 0 when they are
    // square. If ends and carrier are all fixed and it is not near 0, nothing could move to
    // satisfy a perpendicular, so none is added.
    const bool fixed_askew = a.is_fixed_geometry() && b.is_fixed_geometry() && carrier->is_fixed_geometry() &&
                             std::abs(dot(direction, carrier->geometry().line_direction())) > res_angular();
    if (!fixed_askew)
        add_internal_d_node(*carrier, d_type::perpendicular, axis, part.internal_constraint_list);
    return axis;
}

// A trial of the resolution loop around one node: takes away what could be resolved, and puts it back at the
// end.
class trial_peel {
public:
    // Puts each edge back at its old place in its ring, not merely back into it, so that the trial
    // leaves the order of the rings as it was.
    ~trial_peel() {
        for (const removal& taken : removed_) {
            taken.edge->attach();
            if (taken.was_last)
                taken.edge->move_last();
            else if (taken.before)
                taken.edge->set_owner(taken.edge->owner(), taken.before);
        }
    }

    // Marks the whole bundle as entered, so that the walk does not step to the node through an
    // identical one.
    void keep_out_of(g_node& node) {
        for (g_node* identical : bundle_nodes(node)) entered_.set(*identical);
    }

    // Tries the node itself, then its neighbours, whose removal takes edges from it, then the node
    // again. With two freedoms and three edges it fails at first, but passes the count once one
    // neighbour has gone.
    bool resolves(g_node& node, int depth = 0) {
        // Tested before the node is marked, so a node refused for depth can still be entered by a
        // shorter way.
        if (depth > deepest) return false;
        entered_.set(node);
        if (node.parent_set()) return false;
        if (take_away(node)) return true;

        const int count = node.incident.attached_count();
        // The recursion detaches edges of this very ring, so it walks a copy and checks each edge
        // again before following it.
        edge_stack edges;
        for (half_edge& end : node.attached_edges()) edges.push(&end);
        for (half_edge* end : edges)
            if (end->is_attached() && !entered_.is_set(end->far_node()) && is_followed(end->constraint()))
                resolves(end->far_node(), depth + 1);
        // If no edge has gone, a second attempt would meet the same count, so it is skipped.
        return node.incident.attached_count() < count && take_away(node);
    }

private:
    static constexpr int deepest = 5;

    struct removal {
        half_edge* edge;
        ring_member* before; // null for the first of its ring
        bool was_last;
    };

    // Relies on the order of the enumerators in d_type: a type placed before tangent is followed
    // unless excluded here.
    static bool is_followed(const d_node& edge) {
        if (edge.is(d_type::distance)) return !is_internal_constraint(edge);
        return edge.type() <= d_type::tangent && !edge.is(d_type::radius);
    }

    bool take_away(g_node& node) {
        if (node.incident.attached_count() > freedoms(node.kind()) ||
            node.solvability() != solve_code::closed_form)
            return false;
        // Only the neighbours' halves are detached, which lowers their counts while this node's
        // own ring stays intact under the loop. Halves already detached are not recorded, or the
        // destructor would attach them too.
        for (half_edge& end : node.attached_edges()) {
            half_edge& partner = end.partner();
            if (partner.is_detached()) continue;
            const edge_ring& ring = partner.end_ring();
            removed_.push({&partner, &partner == ring.first() ? nullptr : partner.next_member(),
                           &partner == ring.last()});
            partner.detach();
        }
        return true;
    }

    node_set entered_;
    stack<removal> removed_;
};

// Applies only to three points on one line. The ends and that line are barred from the walk, so
// the middle must become resolvable through its other neighbours. The graph is restored when
// `peel` goes out of scope.
bool resolvable_as_group(structure_node& structure) {
    g_node &a = structure.first(), &b = structure.second(), &middle = structure.reference();
    if (!a.is_point() || !b.is_point() || !middle.is_point()) return false;
    g_node* carrier = common_incident_line(a, b);
    if (!carrier || !find_coincident_in_cluster(middle, *carrier)) return false;
    trial_peel peel;
    for (g_node* kept : {&a, &b, carrier}) peel.keep_out_of(*kept);
    return peel.resolves(middle);
}

bool lies_between_set_members(const edge_stack& edges) {
    for (const half_edge* end : edges) {
        const structure_node* structure = end->constraint().decomposition();
        if (structure && structure->first().parent_set() && structure->second().parent_set()) return true;
    }
    return false;
}

} // namespace

midpoint_d_node::midpoint_d_node(g_node& first, g_node& second, g_node& middle, constraint_ring& owner,
                                 value_source source)
    : d_node(d_type::midpoint, first, second, owner, std::move(source)), middle_(&middle) {
    note_names_further_geometry();
}

// The base class knows the two ends only, so the middle's link back to the constraint is dropped
// here.
void midpoint_d_node::unlink() {
    if (!is_internal_constraint(*this)) middle_->dependants.constraints.remove(*this);
    d_node::unlink();
}

void midpoint_d_node::restore_ends() {
    symmetric_replacement = nullptr;
    structure_ = nullptr;
    d_node::restore_ends();
}

// Both steps run, so a node that is the middle and also an end is replaced in both roles.
void midpoint_d_node::replace_end(g_node& old_node, g_node& new_node) {
    if (middle_ == &old_node) middle_ = &new_node;
    d_node::replace_end(old_node, new_node);
}

// A symmetry standing in for the midpoint passes its status on, so that the midpoint never reports
// better than its replacement.
d_status midpoint_d_node::worse_status(d_status status) {
    const d_status own = d_node::worse_status(status);
    return symmetric_replacement ? worse_d_status(symmetric_replacement->public_status, own) : own;
}

fixity midpoint_d_node::ends_fixed_relation() { return three_node_fixity(first(), second(), *middle_); }

// Expects no structure yet, since `structure_` is overwritten. Detaching the halves leaves the
// structure's edges to act in the graph in place of the constraint.
void midpoint_d_node::decompose(node_list& nodes, constraint_ring& internal) {
    structure_ = &structure_node::make(*this, first(), second(), *middle_, nodes, internal);
    detach_halves();
    set_status(node_status::redundant);
}

// Needs a structure. Clearing the pointer is what makes `decomposition()` null, by which a
// midpoint_list recognises a midpoint removed during a pass.
void midpoint_d_node::remove_structure() {
    --owner_partition()->counts.midpoints;
    for (d_node* edge : structure_->edges()) edge->unlink();
    std::exchange(structure_, nullptr)->unlink();
}

// The structure goes last, once the axis and the symmetry exist. A second call finds no structure
// and does nothing.
void midpoint_d_node::convert_to_symmetric() {
    if (!structure_) return;
    g_node& axis = make_axis(*this);
    symmetric_replacement = &make_internal_d_node(first(), second(), d_type::symmetric,
                                                  owner_partition()->internal_constraint_list, &axis);
    remove_structure();
}

// The cast is unchecked: the structure must come from a midpoint.
midpoint_d_node& midpoint_of(structure_node& structure) {
    return static_cast<midpoint_d_node&>(structure.decomposed_constraint());
}

// The cheap answers come first; the trial runs only if neither the middle nor the set containing
// it is solvable as it stands.
bool midpoint_structure_stays(structure_node& structure) {
    g_node& middle = structure.reference();
    const edge_stack edges = incident_edges(middle);
    if (edges.size() == 1) return true;
    if (!middle.parent_set() && lies_between_set_members(edges)) return false;
    edge_stack scratch;
    return middle.containing_set_or_self().solvability(nullptr, &scratch) != solve_code::none ||
           resolvable_as_group(structure);
}

bool decompose_midpoints(partition& part) {
    bool any = false;
    // The new edges go into the internal ring, so the ring being walked does not grow.
    for (d_node& edge : part.constraint_list) {
        if (!edge.is(d_type::midpoint) || !edge.is_attached()) continue;
        static_cast<midpoint_d_node&>(edge).decompose(part.unknown_list, part.internal_constraint_list);
        any = true;
    }
    return any;
}

} // namespace rkn
