#include "cascade/implied/curves/attachments.h"
#include "cascade/match/image_pruning.h"
#include "cascade/symmetry/image_walks.h"
#include "cascade/symmetry/symmetry_steps.h"
#include "foundation/small_vector.h"
#include "geometry/internal_geometry.h"
#include "graph/class_ids.h"
#include "graph/constraints/sides.h"
#include "partition/partition.h"

namespace rkn {
namespace {

// A node that is its own image has no member edge.
struct image_pair {
    g_node *first, *second;
    d_node *first_mirror = nullptr, *second_mirror = nullptr;
};

// Most pairs have an image or two, gathered in place.
using image_pairs = small_vector<image_pair, 4>;

image_pairs images_of(const image_pair& pair) {
    image_pairs images;
    const link_list of_second = mirror_links(pair.second);
    for (link mirror : of_second)
        if (self_symmetric_about(pair.first, axis_of(mirror)))
            images.push_back({pair.first, image_across(mirror), nullptr, mirror.constraint});
    for (link mirror : mirror_links(pair.first)) {
        const auto same_axis = [&](link other) { return identical(axis_of(other), axis_of(mirror)); };
        if (self_symmetric_about(pair.second, axis_of(mirror)))
            images.push_back({image_across(mirror), pair.second, mirror.constraint});
        else if (const link other = of_second.first_where(same_axis))
            images.push_back(
                {image_across(mirror), image_across(other), mirror.constraint, other.constraint});
    }
    return images;
}

p_node* sole_fixed_parameter(const d_node& constraint) {
    const auto [first, second] = p_nodes_of(constraint);
    p_node* sole = first && second ? nullptr : first ? first : second;
    return sole && sole->is_fixed() ? sole : nullptr;
}

class relation_walk {
public:
    relation_walk(d_node& relation, traversal_mark& handled, rule_context& rule)
        : relation_(relation), handled_(handled), rule_(rule) {}

    // Depth first: the images of each pair are taken in their order, each with all that follows from it
    // before the next.
    void run() {
        const image_pair start{&relation_.first(), &relation_.second()};
        walked_.add(start.first, start.second);
        visit_depth_first(start, images_of, [&](const image_pair& pair) {
            if (pair.first->cluster_id() <= 0 || pair.second->cluster_id() <= 0 ||
                identical(pair.first, pair.second) || walked_.contains(pair.first, pair.second))
                return false;
            walked_.add(pair.first, pair.second);
            d_node* image = relation_between(pair);
            if (rule_.adding() && !image && may_relate(*pair.first, *pair.second))
                image = rule_.imply(relation_.type(), pair.first, pair.second);
            if (rule_.pruning() && image && may_give_way(*image, pair)) rule_.prune(image);
            if (image && (rule_.adding() || rule_.changed())) handled_.set(*image);
            return true;
        });
    }

private:
    d_node* relation_between(const image_pair& pair) const {
        return links(pair.first, relation_.type())
            .first_where([&](link like) {
                return identical(like, pair.second) &&
                       like.constraint->shared_value_key() == relation_.shared_value_key();
            })
            .constraint;
    }

    bool may_relate(g_node& a, g_node& b) const {
        if (related_by_direction_ids(a, b, relation_.type()) || (is_anchor(a) && is_anchor(b)) ||
            !may_be_joined(a, b))
            return false;
        return !relation_.is_angular() ||
               !current_partition().direction_pairs.contains(a.direction_id(), b.direction_id());
    }

    // A constraint that acts at particular places may act at others than the images of the relation's.
    bool may_give_way(d_node& image, const image_pair& pair) const {
        if (handled_.is_set(image)) return false;
        const help_layout open = image.help_configuration;
        const bool settled =
            open != relation_.help_configuration
                ? layout_of(image) == help_layout::none
                : open <= help_layout::one_on_circle ||
                      (open == help_layout::general && relation_.has_p_node_edge && image.has_p_node_edge);
        return settled && (!image.has_p_node_edge || release_mirrored_parameter(image, pair));
    }

    bool release_mirrored_parameter(d_node& image, const image_pair& pair) const {
        const p_node *own = sole_fixed_parameter(relation_), *other = sole_fixed_parameter(image);
        if (!own || !other) return false;
        const bool mirrored =
            is_a(own->curve(), kinds::spline) && is_a(other->curve(), kinds::spline)
                ? same_place(other->curve(), own->parameter(), other->parameter())
                : at_mirrored_ellipse_parameters(relation_, image, pair.first_mirror, pair.second_mirror);
        if (mirrored) prune(other->own_constraint());
        return mirrored;
    }

    d_node& relation_;
    traversal_mark& handled_;
    rule_context& rule_;
    cluster_pairs walked_;
};

} // namespace

void mirrored_relation_walk(d_node& relation, traversal_mark& handled, rule_context& rule) {
    relation_walk(relation, handled, rule).run();
}

void mirrored_relation_pass(d_node& relation) {
    node_set handled;
    rule_context pruning;
    mirrored_relation_walk(relation, handled, pruning);
}

} // namespace rkn
