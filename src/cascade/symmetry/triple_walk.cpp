// When two mirror images are both mirrored again, their images are mirror images too: about the image of the
// axis if one further axis serves both, and about the axis itself if the two further axes are mirror images.
#include "cascade/match/geometry_sides.h"
#include "cascade/symmetry/image_walks.h"
#include "foundation/small_set.h"
#include "foundation/small_vector.h"
#include "geometry/relations/symmetry_tests.h"
#include "graph/graph_revision.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

namespace rkn {
namespace {

constexpr kinds centred = kinds::point | kinds::circle;
constexpr double cosine_of_half_right_angle = 0.707;

bool at_one_place(node_ref a, node_ref b) {
    return identical(a, b) || (is_a(a, centred) && is_a(b, centred) && concentric(a, b));
}

link symmetry_among(const link_list& members, g_node& image, g_node& axis) {
    return members.first_where([&](link member) {
        g_node& partner = *image_across(member);
        return identical(axis_of(member), axis) &&
               (identical(partner, image) ||
                (concentric(partner, image) && partner.geometry().shape() == image.geometry().shape()));
    });
}

// The images of a pair that is mirrored in `axis`, and the further symmetries that give them.
struct image_triple {
    g_node *first, *second, *axis;
    g_node *first_axis = nullptr, *second_axis = nullptr;
    d_node *first_mirror = nullptr, *second_mirror = nullptr;

    bool one_further_axis() const { return identical(first_axis, second_axis); }
};

class triple_walk {
public:
    triple_walk(traversal_mark& handled, rule_context& rule) : handled_(handled), rule_(rule) {}

    bool run(const symmetry& start) {
        if (identical(start.first, start.second)) return false;
        enter({&start.first, &start.second, &start.axis});
        while (!pending_.empty() && !identified_) {
            const image_triple images = pending_.back();
            pending_.pop_back();
            g_node* axis =
                images.one_further_axis() ? image_about(images.axis, images.first_axis) : images.axis;
            if (rule_.pruning() && axis) prune_between(images, *axis);
            if (rule_.adding()) axis ? mirror_about(images, *axis) : relate_axes(images);
        }
        return identified_;
    }

private:
    using key = std::array<int, 3>;
    static key key_of(int a, int b, const g_node& axis) {
        return {std::min(a, b), std::max(a, b), axis.cluster_id()};
    }

    bool is_new(const g_node& a, const g_node& b, const g_node& axis) const {
        return !by_cluster_.contains(key_of(a.cluster_id(), b.cluster_id(), axis)) &&
               !((a.is_point() || a.is_circle()) &&
                 by_location_.contains(key_of(a.location_id(), b.location_id(), axis)));
    }

    void enter(const image_triple& at) {
        g_node &a = *at.first, &b = *at.second;
        by_cluster_.insert(key_of(a.cluster_id(), b.cluster_id(), *at.axis));
        if (a.location_id() != 0 && b.location_id() != 0)
            by_location_.insert(key_of(a.location_id(), b.location_id(), *at.axis));
        triples next = images_of(a, b, *at.axis);
        const image_triple* kept = std::remove_if(next.begin(), next.end(), [&](const image_triple& images) {
            return identical_to_any(at.axis, images.first_axis, images.second_axis) ||
                   at_one_place(images.first, b) || at_one_place(images.first, images.second);
        });
        next.resize(static_cast<int>(kept - next.begin()));
        pending_.insert(pending_.end(), std::make_reverse_iterator(next.end()),
                        std::make_reverse_iterator(next.begin()));
    }

    // Every pair that the walk enters asks for its images, and most have a few.
    using triples = small_vector<image_triple, 8>;

    static triples images_of(g_node& a, g_node& b, g_node& axis) {
        triples found;
        // Nothing here changes the graph, and each of the two is asked about every axis of the other. A
        // mirror about the pair's own axis leads back to the pair, whose images the walk does not take, so
        // neither is asked about that axis.
        self_images of_a_about(a), of_b_about(b);
        const link_list of_b = attached_member_edges(b);
        for (link mirror : of_b)
            if (g_node* further = axis_of(mirror); !identical(axis, further) && of_a_about.about(further))
                found.push_back(
                    {&a, image_across(mirror), &axis, further, further, nullptr, mirror.constraint});
        for (link mirror : attached_member_edges(a)) {
            g_node* further = axis_of(mirror);
            if (identical(axis, further)) continue;
            if (of_b_about.about(further)) {
                found.push_back({image_across(mirror), &b, &axis, further, further, mirror.constraint});
                continue;
            }
            link other = of_b.first_where([&](link member) { return identical(axis_of(member), further); });
            if (!other)
                other = of_b.first_where(
                    [&](link member) { return has_symmetry_link(axis_of(member), further, axis); });
            if (other)
                found.push_back({image_across(mirror), image_across(other), &axis, further, axis_of(other),
                                 mirror.constraint, other.constraint});
        }
        return found;
    }

    void note_used(constraint_ref member) {
        if (member) handled_.set(*member->structure());
    }

    bool prune_unless_used(constraint_ref member) {
        return member && !handled_.is_set(*member->structure()) && (rule_.prune(member), true);
    }

    void prune_between(const image_triple& images, g_node& axis) {
        g_node &a = *images.first, &b = *images.second;
        if (const link stated = symmetry_among(attached_member_edges(a), b, axis)) {
            if (images.one_further_axis())
                prune_unless_used(stated);
            else if (!prune_unless_used(images.first_mirror))
                prune_unless_used(images.second_mirror);
            note_used(stated);
        } else if (!images.one_further_axis() || !symmetry_among(detached_member_edges(a), b, axis)) {
            return;
        }
        note_used(images.first_mirror);
        note_used(images.second_mirror);
        if (is_new(a, b, axis)) enter({&a, &b, &axis});
    }

    void mirror_about(const image_triple& images, g_node& axis) {
        g_node *a = images.first, *b = images.second;
        if (!is_new(*a, *b, axis) || identical_to_any(axis, a, b)) return;
        if (const link stated = symmetry_among(attached_member_edges(*a), *b, axis)) {
            note_used(stated);
            return enter({a, b, &axis});
        }
        if (a->kind() != b->kind() || (a->is_circle() && !same_radius(a, b)))
            for (g_node** image : {&a, &b})
                if ((*image)->is_circle()) *image = &rule_.centre_point(*image);
        if (a->kind() != b->kind()) return;
        const bool own_image = self_symmetric_about(a, axis, detached_edges::ignored) ||
                               self_symmetric_about(b, axis, detached_edges::ignored);
        if (own_image && imply_if_free(rule_, d_type::identical, a, b)) {
            identified_ = true;
        } else if (is_new(*a, *b, axis) && may_be_joined(a, b, axis)) {
            // A circle's centre may be a point that the walk has been at already, about this very axis:
            // stating that symmetry again would only lead back here.
            handled_.set(*rule_.state(d_type::symmetric, a, b, axis)->decomposition());
            enter({a, b, &axis});
        }
    }

    // The axis has no image yet; if the images are mirrored in a line that lies about right, that is it.
    void relate_axes(const image_triple& images) {
        g_node &a = *images.first, &b = *images.second, &axis = *images.axis, &further = *images.first_axis;
        const vec2 expected = mirror_vector_in_line(direction_of(axis), further.geometry());
        const link stated = attached_member_edges(a).first_where([&](link member) {
            return (identical(image_across(member), b) || concentric(image_across(member), b)) &&
                   (!a.is_line() ||
                    std::abs(dot(direction_of(axis_of(member)), expected)) >= cosine_of_half_right_angle);
        });
        if (!stated) return;
        note_used(stated);
        g_node& image = *axis_of(stated);
        const bool square = (perpendicular(a, further) && parallel(b, further)) ||
                            (perpendicular(b, further) && parallel(a, further));
        if (square && !aligned(image, axis) && may_be_joined(axis, image)) {
            rule_.imply(d_type::perpendicular, axis, image);
        } else if (identical_to_any(axis, image, further)) {
            if (parallel(axis, further) ||
                (is_anchor(axis) && is_anchor(further) && !perpendicular(axis, further)))
                return;
            if (!perpendicular(axis, further)) imply_if_free(rule_, d_type::perpendicular, axis, further);
        } else if (!identical(image, further) && mirror_if_free(rule_, image, axis, further) &&
                   parallel(axis, further) && !aligned(image, axis)) {
            imply_if_free(rule_, d_type::parallel, image, axis);
        }
        if (is_new(a, b, image)) enter({&a, &b, &image});
    }

    traversal_mark& handled_;
    rule_context& rule_;
    std::vector<image_triple> pending_;
    small_set<key, 16, std::set<key>> by_cluster_, by_location_;
    bool identified_ = false;
};

} // namespace

g_node* sole_axis::of(constraint_ring& symmetries, const rule_context& rule) {
    if (known_ && rule.changes() == changes_ && graph_revision == revision_) return axis_;
    known_ = true;
    changes_ = rule.changes();
    revision_ = graph_revision;
    axis_ = nullptr;
    bool shared = true;
    for_each_symmetry(symmetries, symmetries::all, [&](const symmetry& pair) {
        if (!axis_) axis_ = &pair.axis;
        shared = shared && identical(pair.axis, axis_);
    });
    if (!shared) axis_ = nullptr;
    return axis_;
}

bool mirrored_triple_walk(const symmetry& start, traversal_mark& handled, rule_context& rule, g_node* sole) {
    // Each member edge at the pair belongs to a symmetry of the ring, and one about the pair's own axis leads
    // back to the pair.
    if (sole && identical(start.axis, *sole)) return false;
    return triple_walk(handled, rule).run(start);
}

} // namespace rkn
