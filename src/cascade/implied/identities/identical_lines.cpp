// Parallel lines through one point, or touching one circle on the same side, are one line.
#include "cascade/implied/constraint_fetch.h"
#include "cascade/implied/rules.h"
#include "cascade/match/contact_sides.h"
#include "cascade/match/match.h"
#include "cascade/match/mirror_queries.h"
#include "cascade/match/pattern_paths.h"
#include "cascade/pattern/pattern_steps.h"
#include "cascade/symmetry/symmetry_steps.h"
#include "geometry/relations/identity_tests.h"
#include "graph/constraints/measure.h"
#include "graph/queries/relation_queries.h"
#include "host/context.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace rkn {
namespace {

// Lines that are already one have nothing to gain, two fixed lines cannot be brought together, and
// lines of one set are left as the set holds them.
bool may_become_one(g_node& line, g_node& other) {
    return parallel(line, other) && !identical(line, other) && !(is_anchor(other) && line.is_fixed()) &&
           may_be_joined(line, other) && !in_one_set(line, other);
}

void join(g_node& line, const link& other, rule_context& rule) {
    rule.imply(d_type::identical, line, other);
    // Once the lines are one, this constraint to the shared point or circle only repeats that of
    // the first line.
    prune(other);
}

// Sorting brings equal directions side by side: 5, 2, 5 becomes 2, 5, 5 and the answer is true. An
// empty list or a single line gives false.
bool any_two_parallel(const link_list& lines) {
    small_vector<int> directions;
    for (link line : lines) directions.push_back(line->direction_id());
    std::sort(directions.begin(), directions.end());
    return std::adjacent_find(directions.begin(), directions.end()) != directions.end();
}

// Gives null when no anchored point of the line lies on the circle, and also when the circle
// itself is null.
g_node* anchored_point_on(g_node& line, g_node* circle) {
    return scan_points_on(line)
        .first_where([&](link point) {
            return circle && anchor_of(point) &&
                   point_coincides_with_g(circle->geometry(), anchor_of(point)->geometry());
        })
        .to;
}

// Without help points to say otherwise, tangents through different fixed points of a fixed circle are
// distinct.
bool touch_at_different_anchors(const link& a, const link& b) {
    g_node* circle = anchor_of(a.from);
    if (!circle || help_position_for_end(*a.edge) || help_position_for_end(*b.edge)) return false;
    g_node *first = anchored_point_on(a, circle), *second = anchored_point_on(b, circle);
    return first && second && !points_coincide(first->geometry(), second->geometry());
}

// One object serves all three lists, so that nodes found without parallels are remembered from one
// list to the next.
class line_deductions {
public:
    explicit line_deductions(constraint_ring& implied) : rule_(implied) {}

    void run_over(constraint_ring& list) {
        // The members are taken before the loop because deductions can add to the implied list and
        // prune constraints, even ones still waiting here. That is why is_attached is tested at
        // each step.
        const constraint_snapshot members = constraints_of(list);
        for (int step = 0; step < members.size(); ++step) {
            if (abort_requested()) return;
            constraint_fetch::ahead(members, static_cast<std::size_t>(step),
                                    [](const d_node& visited) { return may_deduce_from(visited); });
            d_node& constraint = *members[step];
            if (may_deduce_from(constraint) && constraint.is_attached()) deduce_from(first_link(constraint));
        }
    }

    bool changed() const { return rule_.changed(); }

private:
    // The types that `deduce_from` acts on, tested before the ends of the constraint are read.
    static bool may_deduce_from(const d_node& constraint) {
        // A type handled in deduce_from but missing here would never reach it.
        return constraint.is(d_type::coincident) || constraint.is(d_type::tangent) ||
               constraint.is(d_type::symmetry_member) || constraint.is(d_type::pattern_member);
    }

    void deduce_from(const link& edge) {
        const link to_line = edge->is_line() ? edge : edge.reversed();
        if (edge.is(d_type::coincident) && to_line->is_line() && to_line.from->is_point()) {
            through_point(to_line);
        } else if (edge.is(d_type::tangent) && to_line->is_line() && to_line.from->is_circle()) {
            along_circle(to_line);
        } else if (edge.is(d_type::symmetry_member)) {
            rule_.note(self_mirrored_member_rule(*edge.constraint, rule_.implied(), &unmirrored_));
            // The rule before this one may have removed the constraint, so it is tested again.
            if (edge.attached())
                rule_.note(perpendicular_lines_through_pair_rule(*edge.constraint, rule_.implied()));
        } else if (edge.is(d_type::pattern_member) && image_across(edge)) {
            rule_.note(pattern_reference_identity(*edge.constraint, rule_.implied()));
        }
    }

    // A node whose lines all differ in direction is looked at once. Should a later deduction make two of them
    // parallel, the cascade starts again.
    link_list rival_lines(const link& line) {
        // The node alone is enough as a key: points come here only with coincidences and circles
        // only with tangencies, so no node is asked about two types.
        if (without_parallels_.contains(line.from)) return {};
        const link_list lines = links(line.from, line.constraint->type(), kinds::line);
        if (any_two_parallel(lines)) return lines.parallel_to(line);
        without_parallels_.add(line.from);
        return {};
    }

    void through_point(const link& line) {
        for (link other : rival_lines(line)) {
            if (!may_become_one(line, other)) continue;
            // Only a perpendicular constraint without a variable link keeps the lines apart here;
            // in along_circle whatever constraint is found between them does so.
            const d_node* between = find_constraint_to_other_type(other, line, d_type::parallel);
            if (!between || !between->is(d_type::perpendicular) || between->variable_link)
                join(line, other, rule_);
        }
    }

    void along_circle(const link& line) {
        // Parallel tangents can lie on opposite sides: for a circle of radius 5 about the origin,
        // those at y = 5 and y = -5 are two lines, which contacts_face_same_way has to tell apart.
        for (link other : rival_lines(line))
            if (may_become_one(line, other) && contacts_face_same_way(line, other) &&
                !find_constraint_to_other_type(other, line, d_type::parallel) &&
                !touch_at_different_anchors(line, other))
                join(line, other, rule_);
    }

    rule_context rule_;
    visited_nodes without_parallels_;
    unmirrored_members unmirrored_;
};

} // namespace

bool deduce_identical_lines(constraint_ring& constraints, constraint_ring& implied,
                            constraint_ring& between_fixed) {
    // Every deduction starts from a constraint.
    if (between_fixed.empty() && constraints.empty() && implied.empty()) return false;
    line_deductions deductions(implied);
    // The implied list comes last so that its run also covers what the first two runs added to it.
    for (constraint_ring* list : {&between_fixed, &constraints, &implied}) deductions.run_over(*list);
    return deductions.changed();
}

} // namespace rkn
