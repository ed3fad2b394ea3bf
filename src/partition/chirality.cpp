#include "partition/chirality.h"

#include "curves/measure/dependence.h"
#include "curves/measure/kind_rules.h"
#include "curves/placement/circle_curve_side.h"
#include "geometry/internal_geometry.h"
#include "graph/constraints/sides.h"
#include "partition/node_passes.h"
#include "partition/partition.h"

namespace rkn {
namespace {

// How many constraints ahead of the walk each stage of fetching works: enough for one trip to memory. A
// constraint is fetched first, then the rings of its ends and its data, then its end nodes, then their
// geometry, each stage reading only what the one before has brought in.
constexpr std::size_t stage_distance = 5;
constexpr std::size_t cache_line = 64;

// Inlined, since a compiler may take a function that only prefetches for one without effect, and drop its
// calls.
[[gnu::always_inline]] inline void fetch(const void* object, std::size_t bytes = cache_line) {
    const char* start = static_cast<const char*>(object);
    for (std::size_t line = 0; line < bytes; line += cache_line) __builtin_prefetch(start + line);
}

[[gnu::always_inline]] inline void fetch_stage(const d_node& constraint, int stage) {
    half_edge* const edge = constraint.first_half_edge;
    if (stage == 3) return fetch(&constraint, sizeof(d_node));
    if (!edge || !edge->has_partner() || !edge->owner() || !edge->partner().owner()) return;
    switch (stage) {
    case 2:
        fetch(edge->owner());
        fetch(edge->partner().owner());
        if (constraint.data()) fetch(constraint.data(), 2 * cache_line);
        return;
    case 1:
        fetch(&constraint.first(), 2 * cache_line);
        fetch(&constraint.second(), 2 * cache_line);
        return;
    default:
        for (const g_node* end : {&constraint.first(), &constraint.second()})
            if (!end->is_parameter_like()) fetch(&end->geometry().inversion);
    }
}

[[gnu::always_inline]] inline void fetch_ahead(const std::vector<d_node*>& members, std::size_t step) {
    for (int stage = 3; stage >= 0; --stage) {
        const std::size_t ahead = step + static_cast<std::size_t>(stage + 1) * stage_distance;
        if (ahead < members.size()) fetch_stage(*members[ahead], stage);
    }
}

// Visits the constraints of one list in ring order, and records them for the next walk. The visit must not
// change the list.
template <class Visit>
void walk_list(constraint_ring& list, constraint_walk_record::list_record& record, Visit visit) {
    const std::uint32_t revision = list.revision();
    const bool current = record.list == &list && record.revision == revision &&
                         record.members.size() == static_cast<std::size_t>(list.size());
    if (!current) {
        record = {&list, revision, {}};
        record.members.reserve(static_cast<std::size_t>(list.size()));
    }
    std::size_t step = 0;
    for (d_node& constraint : list) {
        if (!current)
            record.members.push_back(&constraint);
        else if (list.revision() == revision)
            fetch_ahead(record.members, step++);
        visit(constraint);
    }
    if (list.revision() != revision) record = {};
}

template <class Visit>
void walk_constraints(partition& p, Visit visit) {
    std::size_t index = 0;
    for (constraint_ring* list :
         {&p.constraint_list, &p.internal_constraint_list, &p.autodim_constraint_list})
        walk_list(*list, p.chirality_walk.lists[index++], visit);
}

// The two alignments of a pair are 1 and 2.
void take_other_alignment(dimension_data& record) {
    record.set_current_sign(sign_code(3 - record.current_sign().value));
}

bool is_inverted(const g_node& node) { return node.geometry().inversion.now; }

// Only the flag form of a sign code can say that a circle is inside out.
void follow_inverted_circles(d_node& constraint) {
    g_node &first = constraint.first(), &second = constraint.second();
    if (!is_inverted(first) && !is_inverted(second)) return;
    const bool meets_rim = constraint.is(d_type::distance) || constraint.is(d_type::coincident) ||
                           constraint.is(d_type::tangent);
    if (meets_rim && constraint.sign.is_table())
        set_current_sign(constraint, sign_code::flagged(constraint.stored_sign.signs()));
    if (constraint.sign.is_table()) return;
    for (const g_node* end : {&first, &second})
        if (is_inverted(*end)) toggle_end_flag(constraint, end);
}

void flip_whole_dimension(d_node& constraint, dimension_data& record) {
    g_node &first = constraint.first(), &second = constraint.second();
    constraint.data()->side_flipped = !constraint.data()->side_flipped;
    if (!first.is_circle() && !second.is_circle()) {
        if (not_both_points(first.geometry(), second.geometry())) take_other_alignment(record);
        return;
    }
    toggle_end_flag(constraint, nullptr);
    if (!first.is_circle()) toggle_end_flag(constraint, &first);
    if (!second.is_circle()) toggle_end_flag(constraint, &second);
}

} // namespace

void update_dimension_chirality(d_node& constraint) {
    if (!constraint.first_half_edge) return;
    g_node &first = constraint.first(), &second = constraint.second();
    if (first.is_parameter_like() || second.is_parameter_like()) return;

    dimension_data& data = *constraint.data();
    dimension_data& record = constraint.sign_record();
    set_current_sign(constraint, constraint.stored_sign);
    record.set_current_sign(record.initial_sign());
    data.side_flipped = data.first_end_flipped = data.second_end_flipped = data.mirrored = false;

    follow_inverted_circles(constraint);
    if (data.flip_first_circle) toggle_end_flag(constraint, &first);
    if (data.flip_second_circle) toggle_end_flag(constraint, &second);
    if (data.flip_side) flip_whole_dimension(constraint, record);
    if (circle_curve_help_point_rejected(first.geometry(), second.geometry(), data))
        set_current_sign(constraint,
                         circle_curve_side_flip(first.geometry(), second.geometry(), data, constraint.sign));

    if (record.exchange_code) take_other_alignment(record);
    if (data.curve_end) record.set_current_sign(data.sign_code_for_chirality());
}

void update_chirality_unless_dependent(d_node& constraint) {
    if (!is_dependent_curve(constraint.first()) && !is_dependent_curve(constraint.second()))
        update_dimension_chirality(constraint);
}

void update_partition_chirality(partition& p) { walk_constraints(p, update_dimension_chirality); }

void update_partition_chirality_unless_dependent(partition& p) {
    walk_constraints(p, update_chirality_unless_dependent);
}

} // namespace rkn
