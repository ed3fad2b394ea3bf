/*
 * Prunes constraints that follow from a given one. prune_images carries the constraint's two ends
 * through symmetries and patterns and looks for a constraint of the same type and value between
 * each pair of images; prune_offset_copies does the like through equal offsets. Both walk depth
 * first, remember the pairs or nodes reached so that they end, and leave the witnesses alone,
 * since the given constraint's own derivation may rest on them. Constraints at ellipse parameters
 * go only after at_mirrored_ellipse_parameters has confirmed that the places correspond.
 */
#include "cascade/match/image_pruning.h"

#include "cascade/match/geometry_sides.h"
#include "cascade/match/match.h"
#include "cascade/match/mirror_queries.h"
#include "cascade/match/pattern_paths.h"
#include "geometry/internal_geometry.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/equation_term.h"

#include <algorithm>
#include <unordered_map>

namespace rkn {
namespace {

// The side code of a symmetry that reverses the axes of its ellipses.
constexpr sign_code reversing_symmetry{2};

// Null if both ends carry a parameter, if neither does, or if the single one is free or not on an
// ellipse.
p_node* sole_fixed_parameter_on_ellipse(const d_node& constraint) {
    const auto [first, second] = p_nodes_of(constraint);
    p_node* sole = first && second ? nullptr : first ? first : second;
    return sole && sole->is_fixed() && sole->curve().is_ellipse() ? sole : nullptr;
}

// Every term must belong to x or y, and at least one to x: two terms on x and one on y make 2 + 1
// = 3 of three terms and pass, while a term on anything else leaves the sum short.
bool relates_only(const e_node& equation, const p_node& x, const p_node& y) {
    if (equation.parameters.size() != 2 || equation.terms.size() < 2) return false;
    const auto names = [](const p_node& parameter) {
        return [&parameter](const equation_term* term) { return term->parameter_node() == &parameter; };
    };
    const auto on_x = std::count_if(equation.terms.begin(), equation.terms.end(), names(x));
    const auto on_y = std::count_if(equation.terms.begin(), equation.terms.end(), names(y));
    return on_x > 0 && on_x + on_y == equation.terms.size();
}

bool tied_to_parameter_of(const p_node& parameter, const link& neighbour) {
    if (!neighbour || !p_node_at(neighbour.edge->partner())) return false;
    const auto [first, second] = p_nodes_of(*neighbour.constraint);
    const p_node& last = second ? *second : *first;
    return std::any_of(last.equations.begin(), last.equations.end(), [&](const parameter_use& use) {
        return use.equation && relates_only(*use.equation, parameter, last);
    });
}

// An equation between its parameter and that of its neighbour in the pattern needs the constraint.
bool kept_by_parameter_link(const d_node& constraint) {
    if (constraint.is(d_type::equal_parameter)) return false;
    for (const p_node* parameter : p_nodes_of(constraint)) {
        if (!parameter) continue;
        // Every pattern membership of the curve is combined with every one of the far geometry; a
        // single neighbour tied by an equation is enough to keep the constraint.
        for (link curve : links(parameter->curve(), d_type::pattern_member))
            for (link other : links(parameter->far_geometry(), d_type::pattern_member)) {
                g_node* next_curve = image_across(curve);
                const link neighbour =
                    link_query(image_across(other), constraint.type()).first_where([&](link like) {
                        return like.to == next_curve;
                    });
                if (tied_to_parameter_of(*parameter, neighbour)) return true;
            }
    }
    return false;
}

// Walks over pairs of nodes, starting from the two ends of the trigger. visited_ holds pairs
// already reached, swept_ those already covered for each pattern, and protected_ the constraints
// that must survive: the witnesses, the supports of self-images, and each image constraint once it
// has been dealt with.
class image_walk {
public:
    image_walk(d_node& trigger, const witnesses& keep) : trigger_(trigger) {
        for (constraint_ref witness : keep)
            if (witness) protected_.set(*witness);
    }

    void run() {
        const place start{move::start, &trigger_.first(), &trigger_.second()};
        // Mirroring twice leads back to the starting pair; without this entry the trigger would be
        // found as its own image and could be pruned.
        visited_.add(start.a, start.b);
        depth_first(
            start, [&](const place& at) { return steps(at); }, [&](const place& at) { return arrive(at); });
    }

private:
    enum class move { start, mirror, sweep, pattern_step };

    // A pair of images, or the sweep of a pattern over a pair.
    struct place {
        move by;
        g_node* a;
        g_node* b;
        g_node* pattern = nullptr;
        d_node* a_support = nullptr;
        d_node* b_support = nullptr;
    };

    std::vector<place> steps(const place& at) {
        if (at.by == move::sweep) return sweep(at);
        std::vector<place> next = mirror_pairs(*at.a, *at.b);
        const std::size_t mirrored = next.size();
        for (g_node* end : {at.a, at.b})
            for (link member : links(end, d_type::pattern_member)) {
                g_node* pattern = pattern_of(member);
                const auto listed = [&](const place& other) { return other.pattern == pattern; };
                // The pattern that produced this pair is left out because its sweep has already
                // listed the images, and a pattern shared by both ends is listed once.
                if (pattern != at.pattern && std::none_of(next.begin() + mirrored, next.end(), listed))
                    next.push_back({move::sweep, at.a, at.b, pattern});
            }
        return next;
    }

    walk arrive(const place& at) {
        // The same pattern can be met again from another pair of its own images, and a second
        // sweep would only repeat the first.
        if (at.by == move::sweep) return swept_[at.pattern].contains(at.a, at.b) ? walk::skip : walk::descend;
        // Checked again although sweep() has filtered its images, because another branch may have
        // reached the pair in the meantime.
        if (!is_new(at.a, at.b)) return walk::skip;
        // Pairs from a pattern step were already handled inside sweep(), so only mirrored ones are
        // pruned on arrival.
        if (at.by == move::mirror) prune_mirrored(at);
        visited_.add(at.a, at.b);
        return walk::descend;
    }

    bool is_new(g_node* a, g_node* b) const {
        return a && b && a->cluster_id() > 0 && b->cluster_id() > 0 && !identical(a, b) &&
               !visited_.contains(a, b);
    }

    static std::vector<place> mirror_pairs(g_node& a, g_node& b) {
        std::vector<place> pairs;
        const auto add = [&](g_node* first, d_node* first_support, g_node* second, d_node* second_support) {
            pairs.push_back({move::mirror, first, second, nullptr, first_support, second_support});
        };
        const link_list of_b = mirror_links(b);
        // A pair has a mirror image in three cases: a is its own image about an axis that mirrors
        // b, b is its own image about an axis that mirrors a, or both are mirrored about one axis.
        // Mirroring only one end about an axis that does not keep the other would give a pair for
        // which the constraint need not hold.
        for (link mirror : of_b)
            if (const self_image fixed = self_symmetric_about(a, axis_of(mirror)))
                add(&a, fixed.support, image_across(mirror), mirror.constraint);
        for (link mirror : mirror_links(a)) {
            const auto same_axis = [&](link other) { return identical(axis_of(other), axis_of(mirror)); };
            if (const self_image fixed = self_symmetric_about(b, axis_of(mirror)))
                add(image_across(mirror), mirror.constraint, &b, fixed.support);
            else if (const link other = of_b.first_where(same_axis))
                add(image_across(mirror), mirror.constraint, image_across(other), other.constraint);
        }
        return pairs;
    }

    d_node* corresponding_constraint(g_node* a, g_node* b) const {
        const auto same_value = [&](link like) {
            return like.constraint->shared_value_key() == trigger_.shared_value_key();
        };
        const link first = link_between(a, trigger_.type(), b);
        // The direct link is returned if it is empty or has the trigger's value. With another
        // value, the remaining links into b's cluster are searched, and the result is null if none
        // matches.
        return (!first || same_value(first) ? first
                                            : links(a, trigger_.type()).inside(b).first_where(same_value))
            .constraint;
    }

    // A constraint that is measured to particular places may be measured to others than the trigger's images.
    bool may_give_way(const d_node& image) const {
        if (protected_.is_set(image)) return false;
        // With a different layout of help points the image may go only if it has no help positions
        // itself; with the same layout, only if there are none or a single one on a circle.
        if (image.help_configuration != trigger_.help_configuration)
            return image.data()->help_position_count() == 0;
        return image.help_configuration == help_layout::none ||
               image.help_configuration == help_layout::one_on_circle;
    }

    void prune_mirrored(const place& at) {
        if (d_node* image = corresponding_constraint(at.a, at.b)) {
            // The order of the tests matters: release_mirrored_parameter prunes the parameter's
            // own constraint as a side effect, so it may run only once the image itself is known
            // to be free to go.
            if (may_give_way(*image) && (!image->has_p_node_edge || release_mirrored_parameter(*image, at)))
                prune(image);
            protected_.set(*image);
        }
        // A node's being its own image can rest on another constraint. That one is kept from now
        // on, because pruning it later would remove the ground for this step.
        for (d_node* support : {at.a_support, at.b_support})
            if (support && !support->is(d_type::symmetry_member)) protected_.set(*support);
    }

    bool release_mirrored_parameter(d_node& image, const place& at) {
        // A positive answer also means that the image has a sole fixed parameter, so the
        // dereference below cannot meet null.
        if (!at_mirrored_ellipse_parameters(trigger_, image, at.a_support, at.b_support)) return false;
        prune(sole_fixed_parameter_on_ellipse(image)->own_constraint());
        return true;
    }

    std::vector<place> sweep(const place& at) {
        std::vector<place> images;
        cluster_pairs& swept = swept_[at.pattern];
        // The starting pair and all its images are entered, even those skipped below, so that none
        // of them starts the same sweep again.
        swept.add(at.a, at.b);
        for (const auto& [a, b] : pattern_image_pairs(*at.a, *at.b, *at.pattern)) {
            swept.add(a, b);
            if (!is_new(a, b)) continue;
            if (d_node* image = corresponding_constraint(a, b)) {
                // Unlike a mirrored image, one with a parameter edge always stays here, as does
                // one whose parameter is tied to that of its neighbour.
                if (may_give_way(*image) && !image->has_p_node_edge && !kept_by_parameter_link(*image))
                    prune(image);
                protected_.set(*image);
            }
            images.push_back({move::pattern_step, a, b, at.pattern});
        }
        std::reverse(images.begin(), images.end());
        return images;
    }

    d_node& trigger_;
    node_set protected_;
    cluster_pairs visited_;
    std::unordered_map<const g_node*, cluster_pairs> swept_;
};

link_list offset_copies(const link& model) {
    link_list copies;
    // Handles a line with a line or circle, in either order; other pairs yield no copies.
    const bool with_line = model.from->is_line() ? is_a(model, kinds::line | kinds::circle)
                                                 : model.from->is_circle() && model->is_line();
    if (!with_line) return copies;
    for (link offset : spans(model.from).outside(model))
        copies.append(links(offset, model.constraint->type()).outside(model.from).where([&](link copy) {
            return same_length(span(model.from, offset), span(model, copy));
        }));
    return copies;
}

} // namespace

// Compares the places on the two ellipses, not the raw parameters, as the direction of each
// ellipse's axis decides how its parameter is counted. Gives false unless each constraint has a
// sole fixed parameter on an ellipse.
bool at_mirrored_ellipse_parameters(d_node& model, d_node& image, constraint_ref first_support,
                                    constraint_ref second_support) {
    const p_node *own = sole_fixed_parameter_on_ellipse(model),
                 *other = sole_fixed_parameter_on_ellipse(image);
    if (!own || !other) return false;
    g_node &ellipse = own->curve(), &mirrored = other->curve();
    // A mirror takes the place at t round the other way, to -t, or to pi - t where the image's axis points
    // against the mirror image of the model's.
    bool half_turn = false;
    // Where the ellipse is mirrored onto itself, the axis decides. With ellipse direction (1, 0)
    // and axis (0, 1), the reflected direction is (-1, 0) and its dot product with (1, 0) is -1,
    // so t = 0.4 must reappear at pi - 0.4. With axis (1, 0) the direction stays and the image
    // lies at -0.4.
    if (identical(ellipse, mirrored) && parallel(ellipse, mirrored)) {
        const auto is_mirror = [](constraint_ref support) {
            return support && support->is(d_type::symmetry_member);
        };
        const constraint_ref mirror = is_mirror(first_support) ? first_support : second_support;
        g_node* axis = is_mirror(mirror) ? axis_of(mirror) : nullptr;
        if (!axis) return false;
        const vec2 along = direction_of(*axis), own_direction = direction_of(ellipse);
        const vec2 mirrored_direction = 2 * dot(own_direction, along) * along - own_direction;
        half_turn = dot(mirrored_direction, direction_of(mirrored)) < 0;
    } else {
        // The supports may belong to either end, so the first is used only if it is a symmetry
        // that has this ellipse as a member.
        const bool first_mirrors_it = first_support && first_support->is(d_type::symmetry_member) &&
                                      identical_to_any(ellipse, first_support->structure_member_1(),
                                                       first_support->structure_member_2());
        const constraint_ref mirror = first_mirrors_it ? first_support : second_support;
        half_turn = mirror && mirror->governing_data().current_sign() == reversing_symmetry;
    }
    return mirrored.geometry().same_parameter_point((half_turn ? pi : 0.0) - own->parameter(),
                                                    other->parameter());
}

void prune_images(d_node& constraint, const witnesses& keep) {
    if (constraint.is(d_type::equal_distance)) return;
    // Without symmetries or patterns in the model there are no images to find, and the walk is
    // spared.
    if (current_counts().symmetries > 0 || current_counts().patterned > 0) image_walk(constraint, keep).run();
}

void prune_offset_copies(d_node& constraint, const witnesses& keep) {
    node_set protected_constraints;
    for (constraint_ref witness : keep)
        if (witness) protected_constraints.set(*witness);
    visited_nodes reached;
    // Both ends count as reached from the outset, so a chain of offsets that leads back to them
    // does not prune the constraint it started from.
    reached.add(constraint.first());
    reached.add(constraint.second());
    depth_first(first_link(constraint), offset_copies, [&](link copy) {
        // A protected copy also stops this branch, and its ends are not marked, so the nodes can
        // still be reached through another copy.
        if (protected_constraints.is_set(*copy.constraint)) return walk::skip;
        if (reached.contains(copy.from) && reached.contains(copy)) return walk::skip;
        // A copy that differs from the constraint in being a span or not is kept, but the walk
        // still goes on through it to further copies.
        if (is_span(copy) == is_span(constraint)) prune(copy);
        reached.add(copy.from);
        reached.add(copy);
        return walk::descend;
    });
}

} // namespace rkn
