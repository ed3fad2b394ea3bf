// A pattern is a rigid motion: it takes centres to centres, the points of a spline to those of its image, and
// a relation between two geometries to one between their images.
#include "cascade/pattern/pattern_view.h"

#include "cascade/match/cluster_index.h"
#include "cascade/match/image_pruning.h"
#include "cascade/symmetry/symmetry_steps.h"
#include "curves/pairs/pair_problem.h"
#include "curves/placement/circle_curve_side.h"
#include "graph/class_ids.h"
#include "graph/constraints/sides.h"
#include "kinds/splines/conditions/related_splines.h"
#include "kinds/splines/spline_node.h"
#include "kinds/splines/spline_queries.h"

#include <algorithm>

namespace rkn {

namespace {

// ---- Geometry that several instances of one orbit touch

// With the touched geometry as the one that is placed.
pair_problem contact_problem(const link& contact) {
    const pair_problem problem = pair_of(*contact.constraint);
    return &contact.constraint->first() == contact.to ? problem : problem.reversed();
}

// Gathers the contacts of all instances in the orbit of `start` with lines, for a translation, or
// circles, for a rotation. Geometry that belongs to the pattern itself is left out. Each instance
// goes into `done`, even one without contacts, so that the caller does not walk the same orbit
// again from another pair.
link_list orbit_contacts(g_node& start, pattern_node& pattern, const visited_nodes& members,
                         visited_nodes& done) {
    const kinds touched = is_circular(pattern) ? kinds::circle : kinds::line;
    std::vector<link> contacts;
    for (const orbit_member& member : pattern_orbit(start, pattern)) {
        done.add(member.node);
        for (link contact : own_links(member.node))
            if ((contact.is(d_type::coincident) || contact.is(d_type::tangent)) &&
                !contact.constraint->bundle && is_a(contact, touched) && !members.contains(contact))
                contacts.push_back(contact);
    }
    return newest_first(contacts);
}

// A line that two instances touch runs along the translation; a circle that three touch is centred on the
// rotation.
void align_touched_geometry(const link_list& contacts, pattern_node& pattern, rule_context& rule) {
    g_node& reference = *pattern.reference();
    for (link first : contacts) {
        if (invariant_under_pattern(first, pattern)) continue;
        // Partners are later contacts of the same type with the same geometry, but from another
        // instance. Looking only at later ones takes each couple once.
        const link_list others = contacts.after(first).inside(first).where([&](link other) {
            return other.is(first.constraint->type()) && !identical(other.from, first.from);
        });
        for (link second : others) {
            // Asked again within the loop, since a relation implied for an earlier partner may
            // already have settled this geometry.
            if (invariant_under_pattern(first, pattern)) break;
            if (first->is_line()) {
                // The sides must agree: a line that touches two equal circles on opposite sides
                // crosses between them and does not run along the translation. For a circle, three
                // contacts on matching sides put its centre equally far from three rotated
                // instances, which singles out the centre of rotation.
                if (help_sides_agree_two(contact_problem(first), contact_problem(second)))
                    imply_if_free(rule, d_type::parallel, first, reference);
            } else if (first->freedom_count == 3 && others.after(second).first_where([&](link third) {
                           return !identical(third.from, second.from) &&
                                  help_sides_agree_three(contact_problem(first), contact_problem(second),
                                                         contact_problem(third));
                       })) {
                g_node* centre = centre_of(first);
                // Relating the centre point is tried first. With no centre point, or when that
                // adds nothing, the circle itself is made concentric with the reference.
                if (!centre || !imply_same_centre(rule, *centre, reference))
                    rule.imply(d_type::concentric, first, reference);
            }
        }
    }
}

bool align_with_references(partition& part) {
    rule_context rule(part.internal_constraint_list);
    for (pattern_node* pattern : patterns_of(part)) {
        if (!pattern->reference()) continue;
        const std::vector<structure_node*> pairs = pairs_of(*pattern);
        // `members` must be complete before the first orbit is walked, because contacts between
        // members of the pattern are told apart by it.
        visited_nodes members, done;
        for (structure_node* pair : pairs)
            for (g_node* member : {&pair->first(), &pair->second()})
                if (!members.contains(member)) members.add_bundle(member);
        for (structure_node* pair : pairs)
            if (!done.contains(pair->first()))
                align_touched_geometry(orbit_contacts(pair->first(), *pattern, members, done), *pattern,
                                       rule);
    }
    return rule.changed();
}

// ---- Relations

class relation_walk {
public:
    relation_walk(d_node& model, partition& part, node_set& carried, rule_context& rule)
        : model_(model), part_(part), carried_(carried), rule_(rule) {}

    // Walks from the two geometries of the model to the pairs of their images, and states the
    // relation on each new pair. The starting pair is entered first, so the walk does not state
    // the model again when an orbit comes back to it. A pair that is skipped is not followed
    // further.
    void run() {
        const node_pair start{&model_.first(), &model_.second()};
        visited_.add(start.first, start.second);
        depth_first(start, images_of, [&](const node_pair& images) {
            const auto [a, b] = images;
            if (a->cluster_id() <= 0 || b->cluster_id() <= 0 || identical(a, b) || visited_.contains(a, b))
                return walk::skip;
            visited_.add(a, b);
            relate(*a, *b);
            return walk::descend;
        });
    }

private:
    using node_pair = std::pair<g_node*, g_node*>;

    // Lists the pairs one pattern link away to which the same motion takes both geometries. The
    // first loop serves a geometry that the pattern leaves in place and that may have no member
    // link: for a centre and a line through it, it gives the centre and the image of the line.
    static std::vector<node_pair> images_of(const node_pair& pair) {
        g_node &a = *pair.first, &b = *pair.second;
        std::vector<node_pair> images;
        const link_list of_b = member_links(b);
        for (link member : of_b)
            if (invariant_under_pattern(a, *pattern_of(member)))
                images.emplace_back(&a, image_across(member));
        for (link member : member_links(a)) {
            pattern_node& pattern = pattern_across(member);
            const int steps = steps_across(member);
            // Both geometries must move by the same steps of the same pattern. If `a` moves by 2,
            // a link of `b` by 1 will not do unless the pattern counts both as one position;
            // otherwise the image is asked of `pattern_image`, and without one the pair is
            // dropped.
            const link alike = of_b.first_where([&](link other) {
                return pattern_of(other) == &pattern &&
                       pattern.same_step_position(steps_across(other), steps);
            });
            g_node* image = invariant_under_pattern(b, pattern) ? &b
                            : alike                             ? image_across(alike)
                                                                : pattern_image(b, pattern, steps);
            if (image) images.emplace_back(image_across(member), image);
        }
        return images;
    }

    bool may_add(g_node& a, g_node& b) const {
        if (related_by_direction_ids(a, b, model_.type()) || (is_anchor(a) && is_anchor(b)) ||
            !may_be_joined(a, b))
            return false;
        // For an angular relation, one already recorded between the two directions is enough, even
        // if it was stated on other geometries.
        return !model_.is_angular() || !part_.direction_pairs.contains(a.direction_id(), b.direction_id());
    }

    // A relation of the same type and value key that is already there is marked instead of being
    // stated twice. The marks are shared by all walks, so a relation reached from one model does
    // not start a walk of its own.
    void relate(g_node& a, g_node& b) {
        const link stated = active_links(a, model_.type()).inside(b).first_where([&](link like) {
            return like.constraint->shared_value_key() == model_.shared_value_key();
        });
        if (stated)
            carried_.set(*stated.constraint);
        else if (may_add(a, b))
            carried_.set(*rule_.imply(model_.type(), a, b));
    }

    d_node& model_;
    partition& part_;
    node_set& carried_;
    rule_context& rule_;
    cluster_pairs visited_;
};

bool holds_between_images(d_node& relation) {
    if (!relation.is_attached() || identical(relation.first(), relation.second()) ||
        !is_a(relation.first(), basic_kinds) || !is_a(relation.second(), basic_kinds))
        return false;
    // A contact is carried over only when its side is settled and it has no bundle; the direction
    // and centre relations below need neither.
    if (relation.is(d_type::coincident) || relation.is(d_type::tangent))
        return !relation.bundle && constraint_side_settled(relation);
    return relation.is(d_type::concentric) || relation.is(d_type::parallel) ||
           relation.is(d_type::perpendicular);
}

// ---- Centres and splines

// Calls `visit(pair, first centre, second centre)` for each pair of circles that both have a centre point.
template <class Visit>
void for_each_centred_pair(pattern_node& pattern, Visit visit) {
    // The pairs are copied into a list first, so `visit` may add or retire constraints during the
    // loop.
    for (structure_node* pair : pairs_of(pattern)) {
        if (!pair->first().is_circle() || !pair->second().is_circle()) continue;
        g_node *first = centre_of(pair->first()), *second = centre_of(pair->second());
        if (first && second) visit(*pair, *first, *second);
    }
}

// The circles of a pattern are of one radius already, so only their places can be said twice.
bool prune_circle_cycles(pattern_node& pattern) {
    // Points are joined first and are not retired. A circle pair then closes a cycle if its places
    // are already linked: with P to Q joined, a circle about P and its image about Q share those
    // location ids, and their pair is retired.
    cycle_finder places;
    bool pruned = false;
    for (const kinds members : {kinds::point, kinds::circle})
        for (structure_node* pair : pairs_of(pattern)) {
            const g_node &a = pair->first(), &b = pair->second();
            if (is_a(pair->first(), members) && !places.join(a, a.location_id(), b, b.location_id()) &&
                a.is_circle())
                pruned |= pair->retire();
        }
    return pruned;
}

template <class Visit>
void for_each_spline_pair(partition& part, Visit visit) {
    if (part.counts.splines == 0) return;
    for (structure_node* pair : all_pairs(part)) {
        auto *first = node_cast<spline_g_node>(pair->first()),
             *second = node_cast<spline_g_node>(pair->second());
        if (first && second && pair->all_edges_attached() &&
            same_spline_curve(*first, *second) == spline_match::same)
            visit(*first, *second, pattern_of(*pair), steps_of(*pair));
    }
}

} // namespace

bool pattern_circle_centres(partition& part) {
    if (part.counts.circles == 0) return false;
    bool added = false;
    for (pattern_node* pattern : patterns_of(part)) {
        cluster_index copies(*pattern);
        for_each_centred_pair(*pattern, [&](structure_node& pair, g_node& first, g_node& second) {
            // Centres already related by the pattern are left alone, whatever the number of steps.
            // Joining each new pair to the index keeps a second pair of circles about the same
            // centres from adding the constraint again.
            if (copies.steps_between(first, second)) return;
            add_internal_d_with_value(first, second, *pattern, steps_of(pair), part.internal_constraint_list);
            copies.join(first, second, steps_of(pair));
            added = true;
        });
    }
    return added;
}

bool step_prune_patterned_circle_pairs(partition& part) {
    if (part.counts.circles == 0) return false;
    bool pruned = false;
    for (pattern_node* pattern : patterns_of(part)) {
        const cluster_index copies(*pattern);
        for_each_centred_pair(*pattern, [&](structure_node& pair, g_node& first, g_node& second) {
            const std::optional<int> steps = copies.steps_between(first, second);
            // The circle pair goes only if the centres are patterned by an equivalent number of
            // steps; another count would not state the same thing.
            if (steps && pattern->same_step_position(*steps, steps_of(pair))) pruned |= pair.retire();
        });
    }
    return pruned;
}

bool step_prune_pattern_circle_centres(partition& part) {
    bool pruned = step_prune_patterned_circle_pairs(part);
    for (pattern_node* pattern : patterns_of(part)) pruned |= prune_circle_cycles(*pattern);
    return pruned;
}

bool pattern_spline_members(partition& part) {
    bool added = false;
    for_each_spline_pair(part, [&](spline_g_node& first, spline_g_node& second, g_node& pattern, int steps) {
        for (int i = 0; i < spline_defining_count(first, &second); ++i) {
            const defining_item a = spline_defining_node(first, i, &second),
                                b = spline_defining_node(second, i, &first);
            // Items at the same index correspond. Two conditions of different types cannot be
            // images of each other, so both splines are marked unresolvable. Two nodes get a
            // constraint only if the pattern does not link them yet, and a condition opposite a
            // node is passed over.
            if (a.condition && b.condition) {
                if (a.condition->type != b.condition->type)
                    mark_unresolvable({first, second});
                else
                    added |= spline_conditions_make_patterned(*a.condition, *b.condition, pattern, steps);
            } else if (a.node && b.node && !find_link_through(*a.node, *b.node, pattern) &&
                       may_be_joined(a.node, b.node, pattern)) {
                add_internal_d_with_value(*a.node, *b.node, pattern, steps, part.internal_constraint_list);
                added = true;
            }
        }
    });
    return added;
}

void prune_patterns_of_spline_points(partition& part) {
    for_each_spline_pair(part, [&](spline_g_node& first, spline_g_node& second, g_node& pattern, int steps) {
        if (first.is_interp_dependent() &&
            (second.is_interp_dependent() || first.condition_count() != second.condition_count()))
            return;
        for (int i = 0; i < std::min(first.condition_count(), second.condition_count()); ++i) {
            g_node *a = first.condition_at(i)->point, *b = second.condition_at(i)->point;
            if (!a || !b || first.control_point_index(*a) || second.control_point_index(*b)) continue;
            // The points may be linked through several constraints. Only if their steps add up to
            // those of the spline pair is the path redundant, and retiring its first constraint is
            // enough to break it.
            const std::optional<pattern_path> path = find_link_through(*a, *b, pattern);
            if (path && path->steps == steps && !path->structures.empty())
                node_cast<structure_node>(path->structures.front())->retire();
        }
    });
}

bool propagate_relations_through_patterns(partition& part) {
    rule_context rule(part.internal_constraint_list);
    node_set carried;
    for (constraint_ring* list : {&part.constraint_list, &part.internal_constraint_list})
        for (d_node* relation : constraints_of(*list))
            if (!carried.is_set(*relation) && holds_between_images(*relation))
                relation_walk(*relation, part, carried, rule).run();
    return rule.changed();
}

bool step_pattern_propagation(partition& part) {
    if (part.counts.patterned == 0) return false;
    // Alignment that changes something ends the step, leaving the rest to a later call. Otherwise
    // centres and splines come before the relations, so that the walks can follow the member links
    // they add; their results are kept in variables so that all three run.
    if (align_with_references(part)) return true;
    const bool centres = pattern_circle_centres(part);
    const bool splines = pattern_spline_members(part);
    return propagate_relations_through_patterns(part) || centres || splines;
}

} // namespace rkn
