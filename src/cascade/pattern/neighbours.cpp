// When a point or line is placed from a member by relations that fix it, and another is placed alike from the
// member's image, the two are a pair of the pattern as well. So a pattern spreads across a rigid figure.
#include "cascade/pattern/pattern_view.h"

#include "cascade/match/cluster_index.h"
#include "graph/class_ids.h"
#include "graph/walks/marking_walks.h"

#include <algorithm>

namespace rkn {

namespace {

// To a point or line.
link_list relations_of(node_ref node) {
    // Only these relations count as support when a neighbour is placed. An edge of another type,
    // such as a symmetry, is passed over even when it leads to a point or line.
    return all_links(node).of_kind(kinds::point | kinds::line).where([](link relation) {
        return is_span(relation) || relation.is(d_type::concentric) || relation.is(d_type::parallel) ||
               relation.is(d_type::perpendicular) || relation.is(d_type::coincident) ||
               relation.is(d_type::tangent);
    });
}

// Spans must also share a length, as two distances of the same type can still differ. Other
// relations are compared by type alone.
bool alike(const link& model, const link& other) {
    return other.is(model.constraint->type()) && (!is_span(model) || same_length(model, other));
}

// A relation and its counterpart on the side of the image.
struct twin_relation {
    link own;
    link image;
    explicit operator bool() const { return static_cast<bool>(own); }
};

// Serves one pair: `steps_` is the number of steps from its first node to its second. The index
// belongs to the caller and is changed by the search, so what one search joins the next one sees.
class neighbour_search {
public:
    neighbour_search(structure_node& pair, cluster_index& copies)
        : member_(pair.first()), image_(pair.second()), pattern_(pattern_of(pair)), steps_(steps_of(pair)),
          copies_(copies) {}

    // Appends the pairs that it makes.
    void run(constraint_ring& implied, std::vector<structure_node*>& made) {
        if (!is_a(member_, kinds::point | kinds::line)) return;
        // A relation between the member and its own image is no support, so each side leaves out
        // the other end.
        const link_list of_image = relations_of(image_).outside(member_);
        for (link own : relations_of(member_).outside(image_)) {
            // A neighbour that the pattern leaves in place is its own image and would give no new
            // pair.
            if (invariant_under_pattern(own, pattern_)) continue;
            // Two nodes with any known step count between them, even zero, are refused, since the
            // optional is tested and not its value. This keeps a pair from being made twice and
            // lets the caller's loop come to an end.
            const link twin = of_image.first_where([&](link other) {
                return alike(own, other) && other->kind() == own->kind() &&
                       !invariant_under_pattern(other, pattern_) && !copies_.steps_between(own, other) &&
                       placed_alike({own, other}) && may_be_joined(own, other, pattern_) &&
                       !anchored_twice(own, other);
            });
            if (!twin) continue;
            // The caller passes its own work list as `made`, so the new pair is searched in its
            // turn.
            made.push_back(add_internal_d_with_value(own, twin, pattern_, steps_, implied).structure());
            // The join comes at once, so that the remaining neighbours in this loop can already
            // rest on the new pair.
            copies_.join(own, twin, steps_);
        }
    }

private:
    // A support may be one node that the pattern keeps in place, or two nodes already known to lie
    // as far apart as the pair itself.
    bool corresponds(g_node& a, g_node& b) const {
        if (identical(a, b) && invariant_under_pattern(a, pattern_)) return true;
        const std::optional<int> steps = copies_.steps_between(a, b);
        return steps && pattern_.same_step_position(*steps, steps_);
    }

    // A further relation of each neighbour, to nodes that the pattern takes to each other.
    twin_relation further_support(const twin_relation& neighbours, const twin_relation& used) const {
        // Without `member_` and `image_` in the list, the relation that led to the neighbour would
        // be found again and counted as a second support. `used` is empty on the first call and
        // holds the second support on the next.
        const auto unused = [&](link neighbour, link opposite) {
            return relations_of(neighbour).outside(opposite, member_, image_, used.own, used.image);
        };
        const link_list of_image = unused(neighbours.image, neighbours.own);
        for (link own : unused(neighbours.own, neighbours.image))
            if (const link twin = of_image.first_where(
                    [&](link other) { return alike(own, other) && corresponds(own, other); }))
                return {own, twin};
        return {};
    }

    // Supports at one place, or of one direction, leave the neighbour free.
    static bool apart(g_node& a, g_node& b, const twin_relation& support) {
        return !same_position_by_ids(a, support.own) && !same_position_by_ids(b, support.image);
    }

    bool held_by_sets(const twin_relation& first, const twin_relation& second) const {
        // True when the line is in one set with the neighbour and also with the other support.
        // Both sides must be so held before the second support is refused.
        const auto in_set = [](g_node& line, link neighbour, link other) {
            return line.is_line() && other->is_line() && in_one_set(line, neighbour) &&
                   in_one_set(line, other);
        };
        return in_set(member_, first.own, second.own) && in_set(image_, first.image, second.image);
    }

    bool placed_alike(const twin_relation& first) const {
        // Counts the freedoms that the neighbour keeps after each support; it is placed when
        // exactly none are left. With two freedoms and two supports that remove one each, the
        // count runs 2, 1, 0. A count below zero is refused.
        int open = first.own->freedom_count - first.own.constraint->freedoms_removed;
        if (open <= 0) return open == 0;

        const twin_relation second = further_support(first, {});
        // Two angular relations both speak of direction only, so together they cannot place the
        // neighbour.
        if (!second || (first.own.constraint->is_angular() && second.own.constraint->is_angular()) ||
            held_by_sets(first, second) || !apart(member_, image_, second))
            return false;
        open -= second.own.constraint->freedoms_removed;
        // When both sides rest on the same second node and the first relation is a span, one
        // freedom is given back. A count of 2 - 1 - 1 then ends at 1 and a third support is
        // demanded.
        if (identical(second.own, second.image) && is_span(first.own)) ++open;
        if (open <= 0) return open == 0;

        const twin_relation third = further_support(first, second);
        // The last support must remove just what is open, and must stand apart from both earlier
        // ones on each side.
        return third && open == third.own.constraint->freedoms_removed && apart(member_, image_, third) &&
               apart(second.own, second.image, third);
    }

    // The new pair would only tie one piece of fixed geometry to another.
    bool anchored_twice(g_node& a, g_node& b) const {
        const bool a_anchored = reaches_fixed_through_bundles(a);
        // Only a pair with exactly one anchored end is looked at further.
        if (a_anchored == reaches_fixed_through_bundles(b)) return false;
        // The orbit is that of the member, so the loose end matters only if it is found there too.
        const std::vector<orbit_member> orbit = pattern_orbit(member_, pattern_);
        const auto loose = std::find_if(orbit.begin(), orbit.end(), [&](const orbit_member& entry) {
            return identical(entry.node, a_anchored ? b : a);
        });
        return loose != orbit.end() &&
               std::any_of(orbit.begin(), orbit.end(), [&](const orbit_member& entry) {
                   // An anchored node must stand `steps_` beyond the loose end. With the loose end
                   // at step 1 and a pair of 2 steps, that is the position of step 3.
                   return pattern_.same_step_position(steps_ + loose->step, entry.step) &&
                          reaches_fixed_through_bundles(*entry.node);
               });
    }

    g_node& member_;
    g_node& image_;
    pattern_node& pattern_;
    int steps_;
    cluster_index& copies_;
};

} // namespace

bool step_pattern_neighbours(partition& part) {
    bool added = false;
    for (pattern_node* pattern : patterns_of(part)) {
        // One index serves all pairs of the pattern, so the joins add up from search to search.
        cluster_index copies(*pattern);
        // The list works as a stack: pairs made by a search are taken next, and the loop ends when
        // it runs dry.
        for (std::vector<structure_node*> waiting = pairs_of(*pattern); !waiting.empty();) {
            // This refers to the node and not to the slot in the vector, so it stays valid through
            // the pop and while the vector grows.
            structure_node& pair = *waiting.back();
            waiting.pop_back();
            // Taken after the pop, so any growth means that the search made a pair.
            const std::size_t before = waiting.size();
            neighbour_search(pair, copies).run(part.internal_constraint_list, waiting);
            added |= waiting.size() > before;
            pair.reference_edge().add_implied_constraints(part.internal_constraint_list, false);
        }
    }
    return added;
}

} // namespace rkn
