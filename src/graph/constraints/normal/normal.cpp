// The normal constraint as its decomposition answers for it, and the rules that run before it is decomposed.
#include "graph/constraints/normal/normal.h"

#include "cascade/implied/rules.h"
#include "cascade/match/contact_places.h"
#include "cascade/match/match.h"
#include "geometry/relations/pair_positions.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/kinds/directed_distance.h"
#include "graph/constraints/normal/feet.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/node_predicates.h"
#include "partition/partition.h"

#include <algorithm>

namespace rkn {
namespace {

// Compares offset roots, so a curve and its offsets count as the same end.
bool same_root(const g_node& a, const g_node& b) {
    return same_cluster(a.offset_root_node(), b.offset_root_node());
}

// The part that plays the same role at the other end.
normal_part mirrored(normal_part which) {
    // Flipping the lowest bit swaps 0 with 1 and 2 with 3. This needs the paired entries to come
    // before feet_meet, with the one for the first end at an even value.
    return which >= normal_part::feet_meet ? which : static_cast<normal_part>(static_cast<int>(which) ^ 1);
}

// Searching afresh from the help positions leaves those on curves where they are.
bool help_positions_are_feet(const d_node& normal) {
    // Has something to compare only if a curve is involved, the ends other than lines have help
    // positions, and no curve has a side set. In the other cases the answer is true without a
    // search.
    const dimension_data& data = *normal.data();
    const internal_geometry &a = normal.first().geometry(), &b = normal.second().geometry();
    if (!a.is_curve() && !b.is_curve()) return true;
    for (const internal_geometry* end : {&a, &b}) {
        if (!end->is_line() && !data.has_help_position_on(*end)) return true;
        if (end->is_curve() && data.side_on(*end) != eval_side::none) return true;
    }
    const auto start = [&](const internal_geometry& on) {
        return data.has_help_position_on(on) ? *data.help_position_on(on)
                                             : position_record(on.generic_point());
    };
    // The search writes to separate positions, so that the starts remain for comparison. Only
    // parameters on curves are compared, and a failed search counts as not being feet.
    const position_record from_a = start(a), from_b = start(b);
    position_record on_a(a), on_b(b);
    return g_normal_positions_near({a, from_a, on_a}, {b, from_b, on_b}) &&
           (!a.is_curve() || a.same_parameter_point(from_a.parameter(), on_a.parameter())) &&
           (!b.is_curve() || b.same_parameter_point(from_b.parameter(), on_b.parameter()));
}

// A dependence between the ends of a normal fixes where they meet.
class held_by_dependence {
public:
    // Remembers the normal only if it fixes its parameters, so the destructor frees just what was
    // fixed here.
    explicit held_by_dependence(d_node& normal)
        : normal_(!normal.has_p_node_edge && has_dependence_to_end_2(normal) ? &normal : nullptr) {
        if (normal_) mark_help_parameters_fixed(*normal_);
    }
    ~held_by_dependence() {
        if (normal_) mark_help_parameters_free(*normal_);
    }

private:
    d_node* normal_;
};

// The first leads to the geometry from which the second leads back.
bool meet_at_same_place(link out, link back) {
    const g_node &own = *out.from, &other = *back.from;
    if (!is_extent_kind(own) || !is_extent_kind(other)) return false;
    // Without a curve no contacts are compared: one circle among the two is enough, and two lines
    // are refused.
    if (!is_curve_node(own) && !is_curve_node(other)) return own.is_circle() || other.is_circle();
    // Both guards must live until the comparison has returned, as it is made with the parameters
    // held.
    const held_by_dependence first(*out.constraint), second(*back.constraint);
    // The second link runs the opposite way and is reversed so that both lead from the same
    // geometry to the other.
    return contacts_meet_at_same_place(out, back.reversed());
}

// Looks for a second normal leading back from the far geometry to this one or to a relative by
// offset. Far nodes already done are skipped, since their pairs were examined from that side.
void group_normals_at(g_node& node, const visited_nodes& done) {
    for (link out : links(node, d_type::normal)) {
        if (done.contains(out)) continue;
        for (link back : links(out, d_type::normal)) {
            // Retiring a duplicate in an earlier round can detach either link, so both are tested
            // again. The same constraint also leads back and must not be paired with itself.
            if (!out.attached() || !back.attached() || back.constraint == out.constraint) continue;
            if (!same_root(back, node) || !meet_at_same_place(out, back)) continue;
            // The one on the root curve comes first.
            const bool back_first =
                !identical(node.offset_root_node(), node) && identical(back->offset_root_node(), back);
            auto& a = static_cast<normal_d_node&>(*(back_first ? back : out).constraint);
            auto& b = static_cast<normal_d_node&>(*(back_first ? out : back).constraint);
            const duplicate_verdict verdict = retire_duplicate_constraint(a, b);
            // The retired normal is not decomposed itself, so it follows the survivor and answers
            // through the parts of that one.
            if (verdict == duplicate_verdict::first_retired) a.leader = &b;
            if (verdict == duplicate_verdict::second_retired) b.leader = &a;
        }
    }
}

} // namespace

normal_d_node::normal_d_node(g_node& first, g_node& second, constraint_ring& owner, value_source source)
    : d_node(d_type::normal, first, second, owner, std::move(source)) {}

// Follows the leaders up to the normal that leads itself, which is why the chain must never close
// into a ring. If (A, B) follows (B, A), tangent_to_first becomes tangent_to_second of the leader,
// which is again the one on A. A second swap along the chain undoes the first.
d_node* normal_d_node::part(normal_part which) const {
    const normal_d_node* normal = this;
    for (; normal->leader != normal; normal = normal->leader)
        if (same_root(normal->first(), normal->leader->second())) which = mirrored(which);
    return normal->parts[static_cast<std::size_t>(which)];
}

d_node* normal_entry(const d_node& edge, normal_part which) {
    return edge.is(d_type::normal) ? static_cast<const normal_d_node&>(edge).part(which) : nullptr;
}

// Once its ends are restored the normal stands for itself again, so it drops its leader along with
// the parts of the last decomposition.
void normal_d_node::restore_ends() {
    parts = {};
    leader = this;
    d_node::restore_ends();
}

// Reads the entries through part(), so a retired normal reports the state of its leader's parts
// together with its own status. Missing entries do not count.
node_status normal_d_node::lowest_status() const {
    node_status lowest = status();
    for (std::size_t k = 0; k < parts.size(); ++k)
        if (const d_node* entry = part(static_cast<normal_part>(k)))
            lowest = std::min(lowest, entry->status());
    return lowest;
}

// The status passed in is ignored, since the parts decide.
d_status normal_d_node::worse_status(d_status) { return public_d_status(lowest_status()); }

d_status normal_d_node::merge_status(d_status status) {
    // The ends are given the status only if it is strictly below between_fixed; at that value or
    // above they are left as they are.
    if (const node_status lowest = lowest_status(); lowest < node_status::between_fixed) {
        first().set_status(lowest);
        second().set_status(lowest);
    }
    return d_node::merge_status(status);
}

bool normal_d_node::check_satisfied(check_options how) {
    // The help positions must be brought up to date first, because the next test reads them. The
    // general check runs only if they prove to be feet.
    update_help_points();
    return help_positions_are_feet(*this) && d_node::check_satisfied(how);
}

void normal_d_node::reset_status_and_data(trial_start start, bool keep_help_positions) {
    // The general reset comes first, and then the fixed positions are handed on to the tangencies
    // that stand for the two ends.
    d_node::reset_status_and_data(start, keep_help_positions);
    pass_fixed_position(*this, first(), part(normal_part::tangent_to_first), start);
    pass_fixed_position(*this, second(), part(normal_part::tangent_to_second), start);
}

// A tangency that knows its contact is followed directly. Only an end without one needs the
// search, which runs at most once and serves both ends.
void normal_d_node::update_help_points() {
    std::optional<normal_feet> feet;
    for (const bool at_first : {true, false}) {
        help_position* help = data()->help_on((at_first ? first() : second()).geometry());
        if (!help) continue;
        // Released before it follows, so that the old place does not tie the position down.
        help->record().held = false;
        d_node* tangency = part(at_first ? normal_part::tangent_to_first : normal_part::tangent_to_second);
        if (const position_record* touching = tangency ? tangency->help_point_for_end() : nullptr) {
            help->follow(*touching);
            continue;
        }
        if (!feet) feet = find_normal_feet(*this);
        help->follow(at_first ? feet->first : feet->second);
    }
}

std::optional<double> normal_d_node::value_at_end(const g_node& node) {
    const bool at_first = same_root(node, first());
    if (!at_first && !same_root(node, second())) return std::nullopt;
    d_node* entry = part(at_first ? normal_part::tangent_to_first : normal_part::tangent_to_second);
    // A tangency that is missing or pruned cannot answer, so the foot on the same end is asked
    // instead.
    if (!entry || entry->is(node_status::pruned))
        entry = part(at_first ? normal_part::foot_on_first : normal_part::foot_on_second);
    if (!entry) return std::nullopt;
    // The entry has its own order of ends, so the matching one is chosen by cluster, with the
    // first as the fallback.
    return entry->value_at_end(same_cluster(node, entry->second()) ? entry->second() : entry->first());
}

void normal_d_node::flip_increments(traversal_mark& done) {
    // A foot can be reached by more than one path, as its edge may belong to the sketch. The mark
    // makes sure it is flipped once, since a second flip would undo the first.
    for (d_node* foot : feet())
        if (foot && done.set(*foot)) foot->flip_increments(done);
    d_node::flip_increments(done);
}

void normal_d_node::swap_mode_offsets(traversal_mark& done) {
    // Marked for the same reason as in flip_increments: swapping twice would restore the old
    // offsets.
    for (d_node* foot : feet())
        if (foot && done.set(*foot)) foot->swap_mode_offsets(done);
    d_node::swap_mode_offsets(done);
}

void normal_d_node::unmark_parts(traversal_mark& done) {
    for (d_node* foot : feet())
        if (foot) done.clear(*foot);
}

void group_normals_step(partition& part) {
    if (part.counts.normals == 0) return;
    visited_nodes done;
    for (g_node* node : nodes_and_members_of(part.unknown_list)) {
        if (done.contains(node) || node->is_parameter_like()) continue;
        group_normals_at(*node, done);
        // Added only after its normals have been grouped; from then on the other nodes skip links
        // that lead here.
        done.add_bundle(node);
    }
}

// A line through the centre meets the circle at a right angle whatever the radius. For a circle
// about (2, 1), the line y = 1 is normal to it at radius 3 as well as at 5, so the constraint adds
// nothing.
void normal_centre_step(partition& part) {
    if (part.counts.circles == 0 || part.counts.normals == 0) return;
    visited_nodes done;
    for (g_node* circle : nodes_and_members_of(part.unknown_list, kinds::circle)) {
        if (done.contains(circle)) continue;
        g_node* centre = centre_of(circle);
        // A set keeps its members as they are drawn, so a centre that the set holds apart from the circle
        // never comes to it.
        if (centre && in_one_set(*circle, *centre) &&
            distance(centre->geometry().generic_point(), circle->geometry().generic_point()) >= res_linear())
            centre = nullptr;
        for (link line : links(circle, d_type::normal, kinds::line))
            if (lies_on(line, centre)) prune(line);
        done.add_bundle(circle);
    }
}

} // namespace rkn
