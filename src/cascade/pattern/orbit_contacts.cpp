// Contacts and lengths that a pattern repeats in every instance follow from one instance and the pattern.
#include "cascade/match/cluster_index.h"
#include "cascade/match/geometry_sides.h"
#include "cascade/match/spans.h"
#include "cascade/pattern/pattern_view.h"
#include "graph/implied_constraints.h"
#include "graph/queries/collections.h"
#include "graph/queries/relation_queries.h"

#include <array>

#include <cmath>
#include <cstdlib>

namespace rkn {
namespace {

// Null when the pattern has no reference, or when the centre of that reference is not a point. The
// rules that need a centre then give up.
g_node* pattern_centre(const pattern_node& pattern) {
    g_node* centre = pattern.reference() ? centre_of(pattern.reference()) : nullptr;
    return is_a(centre, kinds::point) ? centre : nullptr;
}

// A point, or the point at the centre of a circle; none for anything else.
g_node* point_at(node_ref node) {
    if (is_a(node, kinds::point)) return node.get();
    g_node* centre = is_a(node, kinds::circle) ? centre_of(node) : nullptr;
    return is_a(centre, kinds::point) ? centre : nullptr;
}

// Zero stands for a pattern that is not circular, so a caller can test for a count of three
// without asking for the kind first.
int cycle_count(const pattern_node& pattern) {
    const auto* circular = node_cast<circular_pattern_node>(pattern);
    return circular ? circular->step_divisor() : 0;
}

bool same_instance(const pattern_node& pattern, int a, int b) { return pattern.same_step_position(a, b); }

// ---- Circular patterns

// Two lines of an orbit meet on a circle about the centre; their images meet on it too.
void prune_circular_orbit_circle_incidence(circular_pattern_node& pattern) {
    g_node* reference = pattern.reference();
    if (cycle_count(pattern) == 0 || !reference) return;
    // The reference may be a point or another node without a radius. The rule then goes on only if
    // some circle is concentric with it, since otherwise no orbit circle exists to be met.
    if (!reference->is_circle()) {
        node_stack group;
        collect_concentric_group(*reference, false, group);
        bool has_circle = false;
        for (g_node* member : group) has_circle |= member->is_circle();
        if (!has_circle) return;
    }
    const cluster_index index(pattern);
    // Holds the lines already used as a first line or as an image, along with their bundles, so
    // that coincident lines are not worked through again.
    visited_nodes taken;
    const auto& entries = index.entries();
    for (auto first = entries.begin(); first != entries.end(); ++first) {
        g_node& line = *first->node;
        if (!line.is_line() || taken.contains(line)) continue;
        taken.add_bundle(line);
        for (link point : points_on(line)) {
            // From here `point` is where `line` and `crossing` meet on a circle about the centre.
            // This is the instance whose contact is kept.
            for (link circle : circles_through(point).where([&](link c) { return concentric(c, reference); }))
                for (link crossing : lines_through(point).outside(line)) {
                    // The step count between the two crossing lines is what marks out their
                    // images: an image of the crossing must show the same count.
                    const std::optional<int> first_steps = index.steps_between(line, crossing);
                    if (!first_steps) continue;
                    for (auto image = std::next(first); image != entries.end(); ++image) {
                        g_node& image_line = *image->node;
                        if (!image_line.is_line() || taken.contains(image_line)) continue;
                        taken.add_bundle(image_line);
                        if (identical_to_any(image_line, line, crossing)) continue;
                        // The first line of another cluster ends the scan, which counts on the
                        // entries of one cluster standing next to each other.
                        if (!index.steps_between(line, image_line)) break;
                        for (link image_point : points_on(image_line).outside(point)) {
                            // The incidence to be pruned, provided that a second line of the orbit
                            // is found through the same point.
                            const link on_circle = lies_on(image_point, circle);
                            if (!on_circle) continue;
                            for (link image_crossing : lines_through(image_point).outside(image_line)) {
                                const std::optional<int> steps =
                                    index.steps_between(image_line, image_crossing);
                                // Either sign will do, because the image may be met from its other
                                // line. If the first two lines are 2 steps apart, images at 2 or
                                // at -2 both match.
                                if (steps && (same_instance(pattern, *first_steps, *steps) ||
                                              same_instance(pattern, *first_steps, -*steps))) {
                                    prune(on_circle);
                                    // The incidence is gone now, so no further crossing at this
                                    // point needs to be tried.
                                    break;
                                }
                            }
                        }
                    }
                }
        }
    }
}

// A pair mirrored in an axis through the centre: the images of the pair at mirrored steps are mirrored too.
void prune_circular_orbit_symmetries(circular_pattern_node& pattern) {
    g_node* centre = pattern_centre(pattern);
    // The axis has to pass through the centre, so a centre without incidences rules out every
    // candidate before the index is built.
    if (!centre || !scan_incidences(centre).any()) return;
    const cluster_index index(pattern);
    for (const cluster_index::entry& entry : index.entries()) {
        g_node& point = *entry.node;
        if (!point.is_point()) continue;
        for (link mirror : mirror_links(point)) {
            g_node* image = image_across(mirror);
            g_node* axis = axis_of(mirror);
            // Both mirrored points must belong to the orbit, and the centre must lie on their
            // axis. A turn one way then mirrors into the same turn the other way.
            if (!image || !index.contains(image) || !lies_on(centre, axis)) continue;
            for (link other : links(axis, d_type::symmetry_axis)) {
                const structure_node& pair = *other.constraint->structure();
                g_node &first = pair.first(), &second = pair.second();
                // This also skips the mirror that we started from, which must stay as the one the
                // others follow from.
                if (!first.is_point() || identical_to_any(first, point, image)) continue;
                // Either end of the other pair may be the one reached from `point`, so the second
                // is tried when the first has no step count.
                std::optional<int> along = index.steps_between(point, first), back;
                if (along) {
                    back = index.steps_between(second, image);
                } else if ((along = index.steps_between(point, second))) {
                    back = index.steps_between(first, image);
                }
                // Say the point is at step 0 and its image at step 5. A pair at steps 1 and 4 is 1
                // step on from the point and 1 step short of the image, so it follows and is
                // pruned.
                if (along && back && *along == *back) prune(other);
            }
        }
    }
}

// The lines that circular patterns of three, about centres on `spoke`, take the line to.
std::vector<g_node*> three_fold_lines(g_node& line, g_node& spoke, visited_nodes& taken) {
    // The line itself always comes first in the result. It is marked as taken here, so it is not
    // added again when the patterns lead back to it.
    std::vector<g_node*> found{&line};
    taken.add_bundle(line);
    const auto onward = [&](g_node* at) {
        std::vector<g_node*> next;
        link_list members = member_links(at);
        // The direction of this walk decides which image is reached first, and so the order of the
        // lines after the first.
        members.reverse();
        for (link member : members) {
            const auto* pattern = node_cast<pattern_node>(pattern_of(member));
            g_node* centre = pattern ? pattern_centre(*pattern) : nullptr;
            // Only patterns with a cycle of three and a centre on the spoke are followed,
            // whichever pattern the caller is working on.
            if (pattern && cycle_count(*pattern) == 3 && centre && lies_on(centre, spoke))
                if (g_node* image = image_across(member); image && image->is_line()) next.push_back(image);
        }
        return next;
    };
    depth_first(&line, onward, [&](g_node* at) {
        // Bundles are marked whole, so a coincident copy of a line is not counted as another line.
        if (taken.contains(at)) return walk::skip;
        taken.add_bundle(at);
        found.push_back(at);
        return walk::descend;
    });
    return found;
}

bool has_tangents(node_ref node, std::size_t count) { return scan_tangents_of(node).count() >= count; }

// Three lines and five circles about a centre of three-fold symmetry: the last contact of one circle follows.
void prune_three_fold_tangency(circular_pattern_node& pattern) {
    g_node* centre = pattern_centre(pattern);
    // The cheap tests come first, as the nested search below is costly and needs five different
    // circles.
    if (current_counts().circles < 5 || cycle_count(pattern) != 3 || !centre) return;
    const cluster_index index(pattern);
    for (const cluster_index::entry& entry : index.entries()) {
        g_node& first_line = *entry.node;
        // The counts of tangents here and below are quick refusals; the contacts themselves are
        // checked one by one further in.
        if (!first_line.is_line() || !has_tangents(first_line, 3)) continue;
        const link_list on_first_line = tangents_of(first_line, kinds::circle);
        for (link first : on_first_line) {
            g_node* first_centre = point_at(first);
            // The spoke joins the centre of the first circle to the centre of the pattern. Without
            // such a line the figure is not the one sought.
            g_node* spoke = first_centre ? line_through(first_centre, centre) : nullptr;
            if (!spoke || !has_tangents(first, 3)) continue;
            for (link second_line : tangents_of(first, kinds::line).outside(first_line)) {
                // The second line must be an image of the first under this same pattern, not just
                // another tangent of the circle.
                if (!index.steps_between(first_line, second_line)) continue;
                // The two circles are taken in both orders, as the tests on `second` and `third`
                // differ.
                for (link second : on_first_line.outside(first))
                    for (link third : on_first_line.outside(first, second)) {
                        if (!touches(third, second) || !touches(third, spoke) || !has_tangents(third, 5))
                            continue;
                        // `contact` is both the fourth circle and its tangency with the third.
                        // That tangency is the one pruned when the rest of the figure is found.
                        for (link contact : tangents_of(third, kinds::circle).outside(first, second, third)) {
                            if (!touches(contact, second) || !touches(contact, spoke) ||
                                !touches(contact, second_line))
                                continue;
                            // The `break` after the pruning leaves only the loop over third lines.
                            // This flag also stops the loop over fifth circles, which would go on
                            // with a contact that is already pruned.
                            bool pruned = false;
                            for (link fifth : tangents_of(first, kinds::circle)) {
                                if (pruned) break;
                                if (identical_to_any(fifth, first, second, third, contact) ||
                                    !touches(fifth, second_line) || !has_tangents(fifth, 4))
                                    continue;
                                for (link third_line : tangents_of(fifth, kinds::line)) {
                                    if (identical_to_any(third_line, second_line, first_line, spoke) ||
                                        !touches(third_line, contact))
                                        continue;
                                    // Started afresh for each third line, so lines reached from an
                                    // earlier candidate do not block this one.
                                    visited_nodes taken;
                                    const std::vector<g_node*> lines =
                                        three_fold_lines(third_line, *spoke, taken);
                                    // Exactly the line and its two images are wanted; with fewer
                                    // or more the symmetry is not the plain three-fold one.
                                    if (lines.size() != 3) continue;
                                    g_node *x = lines[2], *y = lines[1];
                                    // The order of the two images depends on the walk, so the one
                                    // that touches the fifth circle is put in `x`. If neither
                                    // does, the candidate is dropped.
                                    if (!touches(x, fifth)) std::swap(x, y);
                                    if (!touches(x, fifth)) continue;
                                    // With the images told apart, `x` must touch the second circle
                                    // and `y` the third. These contacts complete the figure from
                                    // which the pruned one follows.
                                    if (touches(x, second) && touches(y, third)) {
                                        prune(contact);
                                        pruned = true;
                                        break;
                                    }
                                }
                            }
                        }
                    }
            }
        }
    }
}

// ---- Linear patterns

// Points of a line carried by equal steps of linear patterns: where their images lie on a line that is said
// to be parallel to the first, one of the images need not be said to lie on it.
class linear_orbit_pairs {
public:
    // An object serves one walk: `start` and `line` are the incidence that stays, and the nodes
    // reached are remembered for that walk alone.
    linear_orbit_pairs(g_node& start, g_node& line) : start_(start), line_(line) {}

    void walk(g_node& a, g_node& b) {
        // The stack of the walk is kept by hand, so a long chain of pattern members does not
        // deepen the call stack.
        std::vector<frame> way;
        enter(a, b, way);
        while (!way.empty()) {
            frame& at = way.back();
            if (at.next == at.a_members.size()) {
                way.pop_back();
                continue;
            }
            // Members are taken from the back. With three of them, `next` runs 0, 1, 2 and the
            // indices run 2, 1, 0.
            const link member = at.a_members[at.a_members.size() - 1 - at.next++];
            g_node* a_image = image_across(member);
            g_node* pattern = pattern_of(member);
            if (!a_image || reached_.contains(a_image) || !pattern ||
                !pattern->is(geometry_kind::linear_pattern))
                continue;
            // The second point must be carried by the same pattern and by the same signed number
            // of steps. Otherwise the line through the images need not be parallel to the first.
            g_node* b_image = image_with_steps(at.b_members, *pattern, steps_across(member));
            // Entering pushes a frame and may move the others in memory, so `at` must not be used
            // after this call in the same round.
            if (b_image && !reached_.contains(b_image)) enter(*a_image, *b_image, way);
        }
    }

private:
    // `next` counts the members of `a` already tried, so the walk can take up a frame where it
    // left off. The members of `b` are only searched for a match.
    struct frame {
        std::vector<link> a_members, b_members;
        std::size_t next = 0;
    };

    void enter(g_node& a, g_node& b, std::vector<frame>& way) {
        // Pruning happens on the way in, so each couple of images is looked at once, before its
        // own members are followed.
        prune_image_incidence(a, b);
        frame made;
        made.a_members = concentric_members(a);
        made.b_members = concentric_members(b);
        way.push_back(std::move(made));
    }

    // The member edges of the node's concentric group, whose nodes count as reached.
    std::vector<link> concentric_members(g_node& node) {
        node_stack group;
        collect_concentric_group(node, false, group);
        std::vector<link> found;
        for (int i = group.size(); i-- > 0;) {
            g_node& member = *group[i];
            for (link edge : own_links(member))
                if (edge.is(d_type::pattern_member)) found.push_back(edge);
            reached_.add_bundle(member);
        }
        return found;
    }

    static g_node* image_with_steps(const std::vector<link>& members, g_node& pattern, int steps) {
        // Searched from the back, like the members of `a`. The step counts must be equal with
        // their sign, so an edge walked against the pattern does not match one walked along it.
        for (auto member = members.rbegin(); member != members.rend(); ++member)
            if (g_node* image = image_across(*member);
                image && pattern_of(*member) == &pattern && steps_across(*member) == steps)
                return image;
        return nullptr;
    }

    void prune_image_incidence(g_node& a, g_node& b) {
        // The walk enters the start first, and its incidence is the one that the others follow
        // from, so it must not be pruned.
        if (&a == &start_) return;
        g_node *first = point_at(a), *second = point_at(b);
        if (!first || !second) return;
        // Of the two incidences on the line through the images only the first is pruned. The
        // second image must still be said to lie on the line.
        const junction on = find_line_through(first, second);
        if (on && parallel(on.first, line_)) prune(on.first);
    }

    g_node& start_;
    g_node& line_;
    visited_nodes reached_;
};

void prune_linear_orbit_incidences(linear_pattern_node& pattern) {
    const cluster_index index(pattern);
    for (const cluster_index::entry& entry : index.entries()) {
        // An entry may be a point or something round, for which the point at the centre stands in.
        if (!is_a(entry.node, round_kinds)) continue;
        g_node* start = point_at(entry.node);
        if (!start) continue;
        for (link line : lines_through(start))
            for (link second : points_on(line).outside(start))
                linear_orbit_pairs(*start, line).walk(*start, second);
    }
}

// ---- Equal distances

// One member edge of a pattern as its pair of points, turned so that both run the same number of steps.
struct point_pair {
    g_node* from;
    g_node* to;
};

// |ab| and |cd| share a length class, and so do |ef| and |gh|: answers the span from a to b.
d_node* equal_distance_pair_match(const std::array<g_node*, 8>& p) {
    // The points are read two by two: 0 and 1 against 2 and 3, then 4 and 5 against 6 and 7. A
    // missing span counts as no match.
    const link d1 = span(p[0], p[1]), d2 = span(p[2], p[3]);
    if (!d1 || !d2 || !same_length(d1, d2)) return nullptr;
    const link d3 = span(p[4], p[5]), d4 = span(p[6], p[7]);
    return d3 && d4 && same_length(d3, d4) ? d1.constraint : nullptr;
}

bool has_span(g_node& point) { return scan_spans(point).any(); }

// Those pairs that start at the first, with the same step count or the opposite one.
std::vector<point_pair> pairs_like(const std::vector<structure_node*>& pairs, std::size_t first) {
    // With 2 steps in the first pair, a pair of -2 is taken with its ends swapped, so that it too
    // runs 2 steps. A pair of 3 is left out.
    const int steps = steps_of(*pairs[first]);
    std::vector<point_pair> found{{&pairs[first]->first(), &pairs[first]->second()}};
    // Earlier pairs are not looked at, because the caller has already tried each of them as the
    // first.
    for (std::size_t i = first + 1; i < pairs.size(); ++i) {
        const int own = steps_of(*pairs[i]);
        if (own == -steps)
            found.push_back({&pairs[i]->second(), &pairs[i]->first()});
        else if (own == steps)
            found.push_back({&pairs[i]->first(), &pairs[i]->second()});
    }
    return found;
}

bool match_quadruples(const std::vector<point_pair>& pairs, std::vector<d_node*>& retired) {
    bool matched = false;
    // The first pair takes part in every choice of four, and the three loops pick the others in
    // rising order, so no set of four comes up twice.
    const point_pair& i = pairs[0];
    for (std::size_t j = 1; j < pairs.size(); ++j)
        for (std::size_t k = j + 1; k < pairs.size(); ++k)
            for (std::size_t l = k + 1; l < pairs.size(); ++l) {
                const point_pair &pj = pairs[j], &pk = pairs[k], &pl = pairs[l];
                // Four pairs can be split two and two in three ways. In the first, the distance
                // from i to j is compared with that from k to l, among the starting points and
                // again among the images. As the pattern carries distances along, one of the two
                // equalities follows from the other.
                for (const std::array<g_node*, 8>& split :
                     {std::array{i.from, pj.from, pk.from, pl.from, i.to, pj.to, pk.to, pl.to},
                      std::array{i.from, pk.from, pj.from, pl.from, i.to, pk.to, pj.to, pl.to},
                      std::array{i.from, pl.from, pj.from, pk.from, i.to, pl.to, pj.to, pk.to}})
                    if (d_node* found = equal_distance_pair_match(split)) {
                        // Only noted here. The span may still be needed to match other sets of
                        // four, so the caller prunes when all are done.
                        retired.push_back(found);
                        matched = true;
                    }
            }
    return matched;
}

// ---- Rotations written out by hand

bool angle_matches_rotation(g_node& first_line, g_node& second_line, g_node& point, g_node& image,
                            g_node& centre) {
    // The line directions are not divided by their lengths, unlike the two radii, so they have to
    // be unit vectors.
    const vec2 d1 = direction_of(first_line), d2 = direction_of(second_line);
    const vec2 u = position_of(point) - position_of(centre), w = position_of(image) - position_of(centre);
    const double lu = length(u), lw = length(w);
    // A point on the centre has no direction from it, and its length would also spoil the division
    // below.
    if (lu < res_linear() || lw < res_linear()) return false;
    constexpr double agreement = 0.25; // of the sines and cosines: a rough match of a drawn angle
    // Sine and cosine are both compared, so the sense of the turn counts too. Lines at 30 degrees
    // and a turn of 40 differ by about 0.14 and 0.10 and match; a turn of 60 differs by about 0.37
    // in each and does not.
    return std::abs(cross(d1, d2) - cross(u, w) / (lu * lw)) < agreement &&
           std::abs(dot(d1, d2) - dot(u, w) / (lu * lw)) < agreement;
}

// Equal radii of circles about the first image of the chain move to the circles about its end.
void move_equal_radii(g_node& point, g_node& first_image, g_node& image, constraint_ring& implied) {
    for (link about_first : links(first_image, d_type::concentric, kinds::circle))
        for (link about_image : links(image, d_type::concentric, kinds::circle))
            for (link about_point : links(point, d_type::concentric, kinds::circle)) {
                // If a circle about the point already has the radius of one about the image, the
                // work is taken as done.
                if (find_incident_edge(*about_point.to, d_type::equal_radius, *about_image.to, false)) return;
                for (link equal : links(about_point, d_type::equal_radius).inside(about_first)) {
                    prune(equal);
                    // The new equality takes the place of the pruned one, so the circle about the
                    // point is still tied to a circle of the chain.
                    add_internal_d_node(*about_point.to, d_type::equal_radius, *about_image.to, implied);
                }
            }
}

// Looks for a point on one line and its image on another, where an angle between the lines repeats
// the turn of a circular pattern. The pattern then takes over the part of the angle, and the
// relations it makes needless are removed.
bool rotation_from_angle_rule(g_node& point, constraint_ring& implied) {
    if (!point.is_point()) return false;
    for (link first_line : lines_through(point))
        for (link second_line : links(first_line, d_type::angle, kinds::line))
            for (link image : points_on(second_line))
                for (link member : member_links(point)) {
                    auto* pattern = node_cast<circular_pattern_node>(pattern_of(member));
                    if (!pattern) continue;
                    for (link about : links(*pattern, d_type::concentric)) {
                        g_node* centre = point_at(about);
                        if (!centre) continue;
                        // The centre must lie on both lines, as only then is the angle between
                        // them the angle of a turn about it.
                        const link_list at_centre = incidences(centre);
                        const link on_first = at_centre.first_to(first_line);
                        if (!on_first || !at_centre.first_to(second_line) ||
                            !angle_matches_rotation(first_line, second_line, point, image, *centre))
                            continue;
                        const std::optional<pattern_path> chain = find_link_through(point, image, *pattern);
                        // A chain of one structure already ties the point straight to the image,
                        // so there is nothing to shorten.
                        if (!chain || chain->structures.size() < 2) continue;
                        // Point and line are both tied to their images by the total steps of the
                        // chain. This comes before the removals, so the figure is held by the
                        // pattern when its old relations go.
                        add_internal_d_with_value(point, image, *pattern, chain->steps, implied);
                        add_internal_d_with_value(first_line, second_line, *pattern, chain->steps, implied);
                        prune(first_line);
                        // The new direct pair makes up for the last link of the chain, which is
                        // retired.
                        node_cast<structure_node>(chain->structures.back())->retire(node_status::pruned);
                        prune(on_first);
                        move_equal_radii(point, *chain->nodes.back(), image, implied);
                        // The loops above still hold links that have just been pruned, so the rule
                        // stops after one rewrite and does not go on with them.
                        return true;
                    }
                }
    return false;
}

} // namespace

void pattern_contact_rules(partition& part) {
    // The kind of pattern selects the rules, and other nodes are passed over. Each rule builds its
    // own index, so none depends on state left by another.
    for (g_node* node : nodes_of(part.unknown_list)) {
        if (auto* circular = node_cast<circular_pattern_node>(node)) {
            prune_circular_orbit_circle_incidence(*circular);
            prune_circular_orbit_symmetries(*circular);
            prune_three_fold_tangency(*circular);
        } else if (auto* linear = node_cast<linear_pattern_node>(node)) {
            prune_linear_orbit_incidences(*linear);
        }
    }
}

bool step_pattern_equal_distances(partition& part) {
    if (part.counts.equal_distances == 0) return false;
    std::vector<d_node*> retired;
    bool matched = false;
    for (pattern_node* pattern : patterns_of(part)) {
        std::vector<structure_node*> pairs;
        // Only pairs of points with a span at both ends can take part, and dropping the others
        // early keeps the search for sets of four small.
        for (structure_node* pair : pairs_of(*pattern))
            if (pair->first().is_point() && pair->second().is_point() && has_span(pair->first()) &&
                has_span(pair->second()))
                pairs.push_back(pair);
        // Two equal distances need four points, and so four pairs.
        if (pairs.size() < 4) continue;
        // Stops where fewer than three pairs would follow the first: with five pairs the first
        // runs over 0 and 1.
        for (std::size_t first = 0; first + 3 < pairs.size(); ++first) {
            const std::vector<point_pair> alike = pairs_like(pairs, first);
            if (alike.size() >= 4) matched |= match_quadruples(alike, retired);
        }
    }
    // Pruned only after every pattern has been searched, so that no match is lost because its span
    // went too soon.
    for (d_node* constraint : retired) prune(constraint);
    return matched;
}

bool step_rotation_from_angle(partition& part) {
    if (part.counts.patterned == 0 || part.unknown_list.empty()) return false;
    bool acted = false;
    // The rule is called for every point even after one has acted, since `|=` does not cut the
    // evaluation short.
    for (g_node* node : nodes_of(part.unknown_list, kinds::point))
        acted |= rotation_from_angle_rule(*node, part.internal_constraint_list);
    return acted;
}

} // namespace rkn
