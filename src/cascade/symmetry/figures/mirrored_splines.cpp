// Mirrored splines: the tangencies and the conditions that one spline of a mirrored pair states for both.
#include "cascade/match/contact_places.h"
#include "cascade/match/end_record.h"
#include "cascade/symmetry/figures/figures.h"
#include "graph/queries/relation_queries.h"
#include "host/context.h"
#include "kinds/splines/spline_node.h"
#include "kinds/splines/spline_preparation.h"
#include "kinds/splines/spline_queries.h"
#include "partition/partition.h"

#include <cmath>

namespace rkn {
namespace {

spline_g_node* spline_of(node_ref node) { return node ? node_cast<spline_g_node>(node.get()) : nullptr; }

// 1 when the point is the first defining point of the spline that exists, 2 when it is the last, else 0.
int spline_end_index(node_ref point, const spline_g_node& spline) {
    const int count = spline_defining_count(spline);
    for (int i = 0; i < count; ++i)
        if (g_node* first = spline_defining_node(spline, i).node) {
            if (identical(first, point)) return 1;
            break;
        }
    for (int i = count; i-- > 0;)
        if (g_node* last = spline_defining_node(spline, i).node) return identical(last, point) ? 2 : 0;
    return 0;
}

// The set of the node, or failing that of the first node bundled with it that is in a set other than
// `not_this`.
g_node* set_near(g_node& node, const g_node* not_this) {
    if (g_node* own = set_of(node); own && own != not_this) return own;
    for (g_node* bundled : bundle_of(node))
        if (g_node* set = set_of(bundled); set && set != not_this) return set;
    return nullptr;
}

bool interpolating(node_ref node) {
    const spline_g_node* spline = spline_of(node);
    return spline && spline->is_interp_dependent();
}

// Depth first over the mirrors of splines; each spline, once its images are done, gives them its conditions.
void prune_mirrored_spline_conditions_from(spline_g_node& start, visited_nodes& marked) {
    struct frame {
        spline_g_node* spline;
        link_list mirrors;
        std::size_t next = 0;
        spline_g_node* image = nullptr;
    };
    std::vector<frame> frames;
    marked.add(start);
    frames.push_back({&start, mirror_links(start), 0, nullptr});
    while (!frames.empty()) {
        frame& top = frames.back();
        if (top.image) {
            spline_g_node& image = *std::exchange(top.image, nullptr);
            const link giving = top.mirrors.first_where([&](link member) {
                g_node* other = image_across(member);
                return !identical(other, top.spline) && !interpolating(other);
            });
            if (giving) spline_prune_matching_zero_deriv2(*top.spline, image);
        }
        if (top.next == top.mirrors.size()) {
            frames.pop_back();
            continue;
        }
        g_node* other = image_across(top.mirrors[top.next++]);
        spline_g_node* image = identical(other, top.spline) ? nullptr : spline_of(other);
        if (!image || marked.contains(image)) continue;
        top.image = image;
        marked.add(*image);
        frames.push_back({image, mirror_links(*image), 0, nullptr});
    }
}

} // namespace

void prune_mirrored_spline_conditions(node_list& nodes) {
    if (current_counts().splines < 2) return;
    visited_nodes marked;
    for (g_node* node : nodes_of(nodes, kinds::spline))
        if (spline_g_node* spline = spline_of(node);
            spline && !marked.contains(node) && !spline->is_interp_dependent())
            prune_mirrored_spline_conditions_from(*spline, marked);
}

// The two ends of one spline, mirrored onto the ends of a spline of the same make in another set: a tangency
// of the image that the first spline states already goes.
void member_rule_mirrored_splines(const link& member) {
    if (!current_options().solve_all_over_rigid) return;
    g_node &own = *member.from, &image = *image_across(member), &axis = *axis_of(member);
    g_node* own_set = set_near(own, nullptr);
    g_node* image_set = own_set ? set_near(image, own_set) : nullptr;
    if (!image_set) return;
    for (link curve : active_links(own, d_type::coincident, kinds::spline)) {
        spline_g_node* first = spline_of(curve);
        const int own_end = first && set_of(curve) == own_set ? spline_end_index(own, *first) : 0;
        const link_list contacts = own_end ? tangents_of(curve) : link_list();
        if (contacts.empty()) continue;
        for (link other_end : active_links(curve, d_type::coincident, kinds::point).outside(own)) {
            const int far_end = set_of(other_end) == own_set ? spline_end_index(other_end, *first) : 0;
            g_node* end_image = far_end != 0 && far_end != own_end
                                    ? mirror_image_about(other_end, axis, detached_edges::ignored).node
                                    : nullptr;
            if (!end_image) continue;
            for (link mirrored : active_links(end_image, d_type::coincident, kinds::spline)) {
                spline_g_node* second = spline_of(mirrored);
                if (!second || set_of(mirrored) != image_set ||
                    !find_coincident_preferring_attached(mirrored, image) ||
                    spline_end_index(&image, *second) != own_end ||
                    spline_end_index(end_image, *second) != far_end ||
                    same_spline_curve(*first, *second) != spline_match::same)
                    continue;
                for (link tangent : tangents_of(*second)) {
                    // The image of the touching curve may not exist; then nothing is known of it.
                    g_node* touched = mirror_image_about(tangent, axis, detached_edges::ignored).node;
                    const link counterpart = touched ? contacts.first_to(touched) : link();
                    if (!counterpart) continue;
                    end_record second_contact, first_contact;
                    second_contact.own = &second->geometry(), second_contact.other = &tangent->geometry();
                    second_contact.data = tangent.constraint->data(), second_contact.primary = true;
                    first_contact.own = &first->geometry(), first_contact.other = &counterpart->geometry();
                    first_contact.data = counterpart.constraint->data(), first_contact.primary = true;
                    if (tangent_sides_agree(second_contact, first_contact)) prune(tangent);
                }
            }
        }
    }
}

} // namespace rkn
