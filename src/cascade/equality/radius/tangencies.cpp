#include "cascade/equality/radius/tangencies.h"

#include "cascade/match/contact_sides.h"
#include "cascade/match/match.h"
#include "cascade/match/mirror_queries.h"
#include "graph/graph_revision.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <utility>

namespace rkn {
namespace {

constexpr kinds line_or_circle = kinds::line | kinds::circle;

// What can hold a circle at the same distance as `guide` does.
struct second_guides {
    link_list touched;      // by the circle itself
    link_list under_centre; // its centre lies on them
    link_list touched_by_companions;

    second_guides(circle_surroundings& around, g_node& guide) {
        const auto beside = [&](link other) { return runs_beside(other, guide); };
        touched = around.tangencies().where(beside);
        under_centre = incidences(centre_of(around.circle())).where(beside);
        touched_by_companions = touched_by_companions_of(around, guide);
    }

    // The tangencies of the circles concentric with the circle, not with it, that run beside `guide`.
    static link_list touched_by_companions_of(circle_surroundings& around, g_node& guide) {
        return around.concentric_tangencies().where(
            [&](link other) { return !identical(other.from, around.circle()) && runs_beside(other, guide); });
    }

    bool empty() const { return touched.empty() && under_centre.empty() && touched_by_companions.empty(); }
};

// `own` runs from the circle to the guide, `equal` from the guide to a circle of the same radius.
std::optional<witnesses> find_witness(const link& own, const link& equal, const second_guides& guides) {
    for (link second : guides.touched)
        if (const link held = touches(equal, second)) return witnesses{second, held, own};
    for (link second : guides.under_centre)
        if (through_centre(second, equal)) return witnesses{own};
    for (link second : guides.touched_by_companions)
        for (link companion : tangents_of(second).with_radius_of(second.from).concentric_with(equal))
            if (contact_pairs_face(facing::alike, own, equal.reversed(), second, companion.reversed()))
                return witnesses{second, companion, own};
    return std::nullopt;
}

void prune_mirrored_tangent(g_node& circle, g_node& twin, g_node& across, g_node& axis, rule_context& rule) {
    for (link tangent : tangents_of(circle, kinds::line))
        for (link middle : tangents_of(tangent, kinds::circle).outside(circle, twin)) {
            g_node* centre = centre_of(middle);
            if (!lies_on(centre, across) || !lies_on(centre, axis)) continue;
            const link other =
                tangents_of(twin, kinds::line).parallel_to(tangent).first_where([&](link line) {
                    return touches(line, middle);
                });
            rule.prune(touches(other, middle));
        }
}

[[maybe_unused]] bool same_links(const link_list& kept, const link_list& walked) {
    return std::equal(kept.begin(), kept.end(), walked.begin(), walked.end());
}

} // namespace

bool circle_surroundings::kept_list::is_current() const { return taken && revision == graph_revision; }

const link_list& circle_surroundings::kept_list::take(link_list walked) {
    links = std::move(walked);
    revision = graph_revision;
    taken = true;
    return links;
}

link_list circle_surroundings::tangencies() {
    assert(!tangencies_.is_current() || same_links(tangencies_.links, tangents_of(circle_)));
    return tangencies_.is_current() ? tangencies_.links : tangencies_.take(tangents_of(circle_));
}

link_list circle_surroundings::concentric_tangencies() {
    assert(!concentric_tangencies_.is_current() ||
           same_links(concentric_tangencies_.links, concentric_tangents(circle_)));
    return concentric_tangencies_.is_current() ? concentric_tangencies_.links
                                               : concentric_tangencies_.take(concentric_tangents(circle_));
}

// Equal circles that a guide holds alike also touch every guide beside it alike.
void equal_tangent_witness_rule(circle_surroundings& around, rule_context& rule) {
    g_node& circle = around.circle();
    for (link guide : around.tangencies().of_kind(line_or_circle)) {
        if (!guide.attached()) continue;
        const second_guides guides(around, guide);
        if (guides.empty()) continue;
        for (link equal : tangents_of(guide, kinds::circle).with_radius_of(circle).outside(circle))
            if (const auto keep = equal.attached() ? find_witness(guide, equal, guides) : std::nullopt)
                rule.prune_with_images(equal, *keep);
    }
}

// Two equal circles touch each other, a third circle, and a line through its centre: they are mirror images.
void tangent_circle_and_line_rule(circle_surroundings& around, rule_context& rule) {
    g_node& circle = around.circle();
    const link_list touched = around.tangencies();
    if (touched.size() < 3) return;
    for (link twin : touched.of_kind(kinds::circle).with_radius_of(circle))
        for (link third : touched.of_kind(kinds::circle).except(twin)) {
            if (!touches(twin, third)) continue;
            for (link line : touched.of_kind(kinds::line))
                if (through_centre(line, third)) rule.prune_with_images(touches(twin, line), {line});
        }
}

// Equal circles in neighbouring corners of two perpendicular lines touch each other.
void right_angle_corner_rule(circle_surroundings& around, rule_context& rule) {
    g_node& circle = around.circle();
    const link_list touched = around.tangencies();
    if (touched.size() < 3) return;
    for (link twin : touched.of_kind(kinds::circle).with_radius_of(circle)) {
        const link_list common =
            touched.of_kind(kinds::line).where([&](link line) { return touches(twin, line); });
        if (common.first_where([&](link line) { return !common.perpendicular_to(line).empty(); }))
            rule.prune_with_images(twin);
    }
}

// When one of two equal circles passes through the centre of the other, the other passes through its centre.
void centre_on_circle_rule(g_node& circle, rule_context& rule) {
    for (link other : incidences(centre_of(circle)).with_radius_of(circle).outside(circle))
        for (link back : incidences(centre_of(other)).inside(circle)) rule.prune_with_images(back);
}

// Two concentric pairs with the same two radii, turned about, between two guides.
void concentric_companions_rule(circle_surroundings& around, rule_context& rule) {
    g_node& circle = around.circle();
    for (link guide : around.tangencies().of_kind(line_or_circle)) {
        if (!guide.attached()) continue;
        const link_list second = second_guides::touched_by_companions_of(around, guide);
        if (second.empty()) continue;
        for (link other : tangents_of(guide, kinds::circle).outside(circle)) {
            if (!other.attached() || same_radius(other, circle)) continue;
            for (link beside : second.where([&](link tangency) { return same_radius(tangency.from, other); }))
                for (link last : tangents_of(beside).with_radius_of(circle).concentric_with(other))
                    if (contact_pairs_face(facing::opposite, guide, other.reversed(), beside,
                                           last.reversed()))
                        rule.prune_with_images(last, {guide, other, beside});
        }
    }
}

// Equal circles on either side of a middle circle are its images under a half turn, and so are parallel
// tangents.
void mirrored_centre_rule(g_node& circle, rule_context& rule) {
    g_node* centre = centre_of(circle);
    for (link mirror : mirror_links(centre)) {
        g_node *image = image_across(mirror), *axis = axis_of(mirror);
        link_list crossing = lines_through(image);
        crossing.append(lines_through(centre));
        for (link twin : links(image, d_type::concentric, kinds::circle).with_radius_of(circle))
            for (link across : crossing.perpendicular_to(axis))
                prune_mirrored_tangent(circle, twin, across, *axis, rule);
    }
}

} // namespace rkn
