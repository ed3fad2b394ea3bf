/*
 * Finds pieces of the unresolved nodes that one scaling or one stretch can bring to size, and
 * enters an internal node into the plan for each. Two visitors do the judging: each walks a whole
 * component in its constructor, tallies the dimensions it meets, and then answers from the tally.
 * The traversal mark is shared between the pieces of one pass, so a component already walked is
 * not started again. Stretching is tried only when scaling has freed nothing. Dimensions that an
 * internal node takes over are pruned from the graph, and their end nodes are queued for
 * resolution once the searching is done.
 */
#include "partition/cluster/presearch.h"

#include "graph/class_ids.h"
#include "graph/component_walk.h"
#include "graph/constraints/d_predicates.h"
#include "graph/incident_queries.h"
#include "graph/node_predicates.h"
#include "graph/queries/relation_queries.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "graph/walks/marking_walks.h"
#include "partition/partition.h"
#include "resolution/internal/derived_node.h"
#include "resolution/internal/scale_wrap_node.h"

#include <algorithm>

namespace rkn {
namespace {

bool can_be_taken_over(d_node& length) {
    return length_dimension_between_clusters(length) && !length.ends_in_same_cluster();
}

// A line through the centre that touches the circle leaves it no size to scale.
bool has_zero_radius(g_node& circle) {
    // Anything that is not a circle, or is a circle without a linked centre, counts as having a
    // size.
    g_node* centre = circle.is_circle() ? walk_linked_nodes(circle) : nullptr;
    if (!centre) return false;
    for (g_node* line : neighbours(*centre, d_type::coincident))
        if (line->is_line() && find_incident_edge_in_cluster(*line, circle)) return true;
    return false;
}

// Counts the given lengths in a piece that only angles join to the rest.
class scalable_piece final : public component_visitor {
public:
    scalable_piece(g_node& start, traversal_mark& seen) : component_visitor(seen) {
        // The walk runs inside the constructor. That works because the class is final, so the
        // overrides below are the ones called, and because the members are initialised before this
        // body starts.
        visit_component(start, *this);
    }

    // Null unless there is just one, and the piece can be scaled to it.
    d_node_base* single_length() const {
        if (!scalable_ || lengths_.size() != 1) return nullptr;
        d_node_base& length = *lengths_.top();
        // A length that is no distance is a radius, so the two kinds need different tests before
        // one of them may set the scale.
        d_node* distance = length.as_d_node();
        return (distance ? can_be_taken_over(*distance) : !has_zero_radius(length.as_r_node()->node()))
                   ? &length
                   : nullptr;
    }

    bool visit_node(g_node& node) override {
        // A node that fails the test does not stop the walk: the rest of the piece still has to be
        // marked as seen, or a later start would judge a fragment of it.
        scalable_ = scalable_ && is_free_movable_node(node);
        return true;
    }

    bool visit_e_node(e_node& equation) override {
        scalable_ = scalable_ && equation.is_not_plain_length();
        return true;
    }

    bool accept_constraint(half_edge& edge) override {
        d_node& constraint = edge.constraint();
        // Scaling leaves angles as they are, so an angular constraint is where the piece ends. A
        // profile_tie ends it too.
        if (edge.is_detached() || constraint.is_angular() || constraint.is(d_type::profile_tie)) return false;
        // The first length must be large enough to divide by, and one without a value counts as 0
        // and fails. From the second length on the check is skipped, since single_length() refuses
        // the piece anyway.
        if (!constraint.is_not_plain_length() && note_length(constraint) && scalable_ && lengths_.size() == 1)
            scalable_ = std::abs(constraint.measure().value_or(0)) >= res_linear();
        return true;
    }

    bool accept_second_edge(half_edge& edge) override {
        r_node& radius = edge.constraint<r_node>();
        // An attached radius with a variable_link is crossed but not counted, and does not by
        // itself rule out the piece.
        if (edge.is_detached()) return false;
        // A radius that is kept in step with another piece is no length of this one's own.
        if (radius.walk_through())
            scalable_ =
                scalable_ && !radius.removes_freedom() && !radius.node().original_node().is_fixed_geometry();
        else if (!radius.variable_link)
            note_length(radius);
        return true;
    }

    bool accept_variable_node(half_edge& link) override { return link.is_attached(); }
    bool accept_term(half_edge& term) override { return term.is_attached(); }
    bool enter_internal_unknown(half_edge&) override { return true; }
    bool follow_unknown_entry(half_edge& entry) override { return entry.is_attached(); }

private:
    // True only the first time a length is met. The walk can reach a constraint from both of its
    // ends, and counting it twice would make one length look like two.
    bool note_length(d_node_base& length) { return counted_.set(length) && (lengths_.push(&length), true); }

    node_set counted_;
    stack<d_node_base*> lengths_;
    bool scalable_ = true;
};

// The two ends of a distance, with the line among them first.
struct distance_ends {
    // For a distance between a point and a line, `a` becomes the line, `b` the point and `lines`
    // 1, whichever end came first. Code that sees `lines` above 0 may therefore treat `a` as a
    // line.
    explicit distance_ends(const d_node& distance)
        : a(distance.first().is_line() || !distance.second().is_line() ? distance.first()
                                                                       : distance.second()),
          b(*distance.other_end(a)), lines(a.is_line() + b.is_line()) {}

    g_node* line_through_both() const { return common_incident_line(a, b); }

    // The order of declaration matters: `b` is found from `a`, and `lines` from both.
    g_node& a;
    g_node& b;
    int lines;
};

bool parallel(const g_node* a, const g_node& b) { return a && same_direction_id(*a, b); }
// Lines at right angles carry opposite direction ids, which is why note() below can name a pair of
// such directions by one absolute value. Both helpers take a null line as a plain no.
bool perpendicular(const g_node* a, const g_node& b) { return a && opposite_direction_id(*a, b); }

bool point_distances_independent(const distance_ends& d, const distance_ends& e) {
    // Two distances between the same two clusters, taken in either order, measure the same thing.
    if ((same_cluster(d.a, e.a) && same_cluster(d.b, e.b)) ||
        (same_cluster(d.a, e.b) && same_cluster(d.b, e.a)))
        return false;
    const g_node* along_second = e.line_through_both();
    // Distances along parallel lines are changed by the same factor, so they cannot set two. Where
    // either pair has no common line, nothing ties the two together.
    return !along_second || !parallel(d.line_through_both(), *along_second);
}

// An end of one distance sees the other distance's line under a right angle, which a stretch would spoil.
bool sees_right_angle(const distance_ends& d, const distance_ends& e) {
    node_stack others;
    if (g_node* line = e.line_through_both()) others = neighbours(*line, d_type::coincident);
    others.push(&e.a), others.push(&e.b);
    // Take distances AB and CD with lines AC and AD at right angles. Corner A and end C give the
    // leg AC, the other point D gives AD, and the answer is true. The leg is null when corner and
    // end share a cluster, so it is tested before use.
    for (g_node* corner : {&d.a, &d.b}) {
        for (g_node* end : {&e.a, &e.b}) {
            const g_node* leg = same_cluster(*corner, *end) ? nullptr : common_incident_line(*corner, *end);
            for (g_node* other : others)
                if (leg && !same_cluster(*other, *end) &&
                    perpendicular(common_incident_line(*corner, *other), *leg))
                    return true;
        }
    }
    return false;
}

// `d` has at least as many lines among its ends as `e`.
bool distances_fix_stretch(const distance_ends& d, const distance_ends& e) {
    if (d.lines == 0) return point_distances_independent(d, e);
    // A distance from a line is measured across it. A chord perpendicular to that line, or a
    // second distance from a parallel one, measures in the same direction and leaves the other
    // direction free.
    return e.lines == 0 ? !perpendicular(e.line_through_both(), d.a) : !same_direction_id(d.a, e.a);
}

bool distances_fix_frame(const distance_ends& d, const distance_ends& e, const d_node& angle,
                         bool& along_line) {
    const g_node &p = angle.first(), &q = angle.second();
    // Since `d` has the most lines, none here means that `e` joins two points as well.
    if (d.lines == 0) return point_distances_independent(d, e) && !sees_right_angle(d, e);
    const bool along_p = same_direction_id(d.a, p), along_q = same_direction_id(d.a, q);
    // Both distances are now measured from lines, and these must run along different sides of the
    // angle, one along `p` and the other along `q`.
    if (e.lines > 0)
        return !same_direction_id(d.a, e.a) &&
               ((along_p && same_direction_id(e.a, q)) || (along_q && same_direction_id(e.a, p)));

    const g_node* chord = e.line_through_both();
    if (d.lines == 2)
        return (along_p || along_q) && !perpendicular(chord, d.a) && !parallel(chord, p) &&
               !parallel(chord, q);
    // With `d.a` along `p` the chord is tested against `q`, and the other way round.
    if (along_p || along_q) return !parallel(chord, along_p ? q : p);
    // The assignment is meant: the result is also the flag. The earlier returns leave `along_line`
    // as the caller set it.
    return along_line = chord && same_cluster(*chord, d.a);
}

bool angles_fix_frame(const d_node& right_angle, const d_node& angle) {
    if (!right_angle.is(d_type::perpendicular)) return false;
    const g_node &p = right_angle.first(), &q = right_angle.second();
    // A second angle between the same two directions, or between the same two each turned by a
    // right angle, adds nothing to the first.
    if (same_direction_id(p, angle.first()) && same_direction_id(q, angle.second())) return false;
    if (opposite_direction_id(p, angle.first()) && opposite_direction_id(q, angle.second())) return false;
    return !angle.is(d_type::angle) || !same_or_opposite_direction_id(angle.first(), angle.second());
}

// Collects what, besides incidences and parallels, holds a piece of points and lines.
class stretchable_piece final : public component_visitor {
public:
    stretchable_piece(g_node& start, traversal_mark& seen) : component_visitor(seen) {
        visit_component(start, *this);
        // angles_fix_frame() expects the right angle first, and constraints() hands the angles on
        // in this same order.
        if (angles_.size() == 2 && !angles_[0]->is(d_type::perpendicular)) std::swap(angles_[0], angles_[1]);
    }

    // Nothing unless one stretch of the plane can meet them all.
    std::optional<frame_arrangement> arrangement() const {
        if (!fits_) return std::nullopt;
        if (distances_.empty()) {
            if (angles_.size() == 2 && angles_fix_frame(*angles_[0], *angles_[1]))
                return frame_arrangement{.key = frame_arrangement::two_angles, .spare_angle = true};
            if (angles_.size() == 1 && !square_class_ &&
                !same_direction_id(angles_[0]->first(), angles_[0]->second()))
                return frame_arrangement{.key = frame_arrangement::one_angle};
            return std::nullopt;
        }
        // The counts are tested first, as the two entries are read in the same condition.
        if (distances_.size() != 2 || angles_.size() > 1 || !can_be_taken_over(*distances_[0]) ||
            !can_be_taken_over(*distances_[1]))
            return std::nullopt;

        const distance_ends first(*distances_[0]), second(*distances_[1]);
        const distance_ends &d = first.lines >= second.lines ? first : second,
                            &e = &d == &first ? second : first;
        // The key follows the order of `first` and `second`, as constraints() does, and not that
        // of `d` and `e`. With no angles, a point to point distance followed by a line to line one
        // gives 0 + 4 * 2 = 8, and the reverse order gives 2.
        frame_arrangement found{.key = first.lines + 4 * second.lines +
                                       frame_arrangement::per_angle * angles_.size(),
                                .spare_angle = square_class_ != 0};
        const bool fixed = angles_.empty() ? distances_fix_stretch(d, e)
                                           : distances_fix_frame(d, e, *angles_[0], found.along_line);
        return fixed ? std::optional(found) : std::nullopt;
    }

    // Call this only after arrangement() has given a result, since it takes a first distance to
    // mean that there is a second. Unused places are null.
    derived_node::constraint_triple constraints() const {
        d_node* frame = angles_.empty() ? nullptr : angles_[0];
        if (distances_.empty()) return {frame, angles_.size() == 2 ? angles_[1] : nullptr, nullptr};
        return {frame, distances_[0], distances_[1]};
    }

    bool visit_node(g_node& node) override {
        fits_ = fits_ && is_free_simple_node(node) && node.terms.attached_count() == 0;
        return true;
    }

    bool accept_constraint(half_edge& edge) override {
        d_node& constraint = edge.constraint();
        if (edge.is_detached()) return false;
        // Parallels and incidences survive any stretch of the plane, so they are not noted. The
        // mark comes last and lets a constraint reached from both ends count once.
        if (fits_ && !constraint.is(d_type::parallel) && !constraint.is(d_type::coincident) &&
            counted_.set(constraint))
            note(constraint);
        return true;
    }

    bool accept_sub_node(g_node&) override { return false; }
    bool accept_proxied_node(g_node&) override { return false; }

private:
    void note(d_node& constraint) {
        const int direction = std::abs(constraint.first().direction_id());
        const auto same_square = [&](const d_node* angle) {
            return angle->is(d_type::perpendicular) && std::abs(angle->first().direction_id()) == direction;
        };
        if (!constraint.is_angular()) {
            distances_.push_back(&constraint);
        } else if (constraint.is(d_type::perpendicular) &&
                   std::any_of(angles_.begin(), angles_.end(), same_square)) {
            // Suppose three right angles in class 3: the first goes to `angles_`, the others only
            // set `square_class_` to 3. A repeat in class 5 then fails the piece. Plain assignment
            // is enough, because note() is called only while `fits_` holds.
            fits_ = square_class_ == 0 || square_class_ == direction;
            square_class_ = direction;
        } else {
            angles_.push_back(&constraint);
        }
        fits_ = fits_ && distances_.size() <= 2 && angles_.size() <= 2;
    }

    node_set counted_;
    // Room for three, as a third entry is pushed before the count rules the piece out.
    small_vector<d_node*, 3> distances_;
    small_vector<d_node*, 3> angles_;
    int square_class_ = 0; // a direction class with several right angles, which all stay
    bool fits_ = true;
};

class presearch {
public:
    explicit presearch(partition& p) : p_(p) {}

    bool run() {
        search(&presearch::wrap_if_scalable);
        if (freed_.empty()) search(&presearch::derive_if_stretchable);
        for (g_node* node : freed_) node->queue_for_resolution(p_.unknown_list);
        return !freed_.empty();
    }

private:
    void search(void (presearch::*attempt)(g_node&, traversal_mark&)) {
        node_set seen;
        // A snapshot, because a successful attempt changes the graph and the plan while the loop
        // runs.
        for (g_node* node : p_.unresolved_list.snapshot())
            if (!seen.is_set(*node) && !node->is_parameter_like() && !node->is_set())
                (this->*attempt)(*node, seen);
    }

    void take_over(d_node& constraint) {
        constraint.prune(p_.unknown_list);
        freed_.push(&constraint.first());
        freed_.push(&constraint.second());
    }

    void wrap_if_scalable(g_node& node, traversal_mark& seen) {
        d_node_base* length = scalable_piece(node, seen).single_length();
        if (!length) return;
        // The internal node is built from the dimension while that is still in place; only then is
        // the dimension taken out of the graph.
        enter_into_plan(*new scale_wrap_node(*length, node, p_.resolved_list), p_.resolved_list);
        if (d_node* distance = length->as_d_node()) return take_over(*distance);
        r_node& radius = *length->as_r_node();
        radius.resolve_and_detach();
        radius.pass_on_unless_resolved(p_.unknown_list);
        freed_.push(&radius.node());
    }

    void derive_if_stretchable(g_node& node, traversal_mark& seen) {
        const stretchable_piece piece(node, seen);
        const std::optional<frame_arrangement> arrangement = piece.arrangement();
        if (!arrangement) return;
        derived_node& derived = *new derived_node(piece.constraints(), *arrangement, p_.resolved_list);
        enter_into_plan(derived, p_.resolved_list);
        for (d_node* constraint : derived.own_constraints())
            if (constraint) take_over(*constraint);
    }

    partition& p_;
    node_stack freed_;
};

} // namespace

bool partition_presearch(partition& p) { return presearch(p).run(); }

bool presearch_finds_piece(std::initializer_list<g_node*> nodes) {
    // Two marks, because the two walks differ in reach: the stretchable one crosses angles and the
    // scalable one stops at them. With one mark, the first walk would hide nodes from the second.
    node_set scaled, stretched;
    for (g_node* node : nodes)
        if (node && !scaled.is_set(*node) && scalable_piece(*node, scaled).single_length()) return true;
    for (g_node* node : nodes)
        if (node && !stretched.is_set(*node) && stretchable_piece(*node, stretched).arrangement())
            return true;
    return false;
}

} // namespace rkn
