/*
 * Replaces an image constraint by a structure node that joins its two ends to the reference, and
 * adds equal-size constraints for circles and ellipses. Both kinds activate through `decompose`,
 * whose result tells whether the structure is new, so a repeated activation does not add the
 * equalities twice.
 */
#include "graph/constraints/kinds/symmetric.h"

#include "geometry/relations/identity_tests.h"
#include "graph/constraints/d_predicates.h"
#include "graph/implied_constraints.h"
#include "graph/node_predicates.h"
#include "partition/partition.h"
#include "resolution/internal/structure_node.h"

#include <utility>

namespace rkn {

image_d_node::image_d_node(d_type type, g_node& first, g_node& second, g_node& reference,
                           constraint_ring& owner, value_source source)
    : d_node(type, first, second, owner, std::move(source)), reference_(&reference) {
    note_names_further_geometry();
}

void image_d_node::unlink() {
    // An internal constraint is not looked for among the reference's dependants.
    if (!is_internal_constraint(*this)) reference_->dependants.constraints.remove(*this);
    d_node::unlink();
}

// Forgets the structure and the equalities without erasing them; the next `decompose` then counts
// as fresh and builds anew.
void image_d_node::restore_ends() {
    structure_ = nullptr;
    first_implied = second_implied = nullptr;
    d_node::restore_ends();
}

void image_d_node::replace_end(g_node& old_node, g_node& new_node) {
    if (reference_ == &old_node) reference_ = &new_node;
    d_node::replace_end(old_node, new_node);
}

d_status image_d_node::worse_status(d_status) {
    d_status worst = d_node::worse_status(public_d_status(status()));
    // After `decompose` this constraint is merely redundant, so the status of what replaced it has
    // to be asked too.
    if (structure_) worst = worse_d_status(worst, public_d_status(structure_->status()));
    for (const d_node* implied : {first_implied, second_implied})
        if (implied) worst = worse_d_status(worst, public_d_status(implied->status()));
    return worst;
}

fixity image_d_node::ends_fixed_relation() { return three_node_fixity(first(), second(), *reference_); }

bool image_d_node::decompose() {
    partition& part = *owner_partition();
    part.counts.count_constraint_kind(type());
    // Read before the structure is made. A repeated call keeps the old structure but still
    // detaches the halves and counts the constraint.
    const bool fresh = !structure_;
    if (fresh)
        structure_ = &structure_node::make(*this, first(), second(), *reference_, part.unknown_list,
                                           part.internal_constraint_list);
    detach_halves();
    set_status(node_status::redundant);
    return fresh;
}

// Only the first end's kind is tested, so both ends must be of one kind. Ends that are neither
// circles nor ellipses get nothing.
void image_d_node::imply_equal_sizes() {
    const auto imply = [&](d_type type) {
        return &make_internal_d_node(first(), second(), type, owner_partition()->internal_constraint_list);
    };
    if (first().is_circle()) first_implied = imply(d_type::equal_radius);
    if (!first().is_ellipse()) return;
    first_implied = imply(d_type::equal_major_radius);
    second_implied = imply(d_type::equal_minor_radius);
}

symmetric_d_node::symmetric_d_node(g_node& first, g_node& second, g_node& axis, constraint_ring& owner,
                                   value_source source)
    : image_d_node(d_type::symmetric, first, second, axis, owner, std::move(source)) {}

void symmetric_d_node::activate() {
    prepare();
    if (!decompose()) return;
    // The qualified call looks at the two ends alone; the override would bring in the axis, which
    // has no bearing on their sizes.
    const bool sizes_settled =
        d_node::ends_fixed_relation() < fixity::frozen && same_radii(first().geometry(), second().geometry());
    if (!sizes_settled) imply_equal_sizes();
}

// The axis is compared as a node, so a call that leaves it null does not match.
bool symmetric_d_node::same_dimension_as(dimension_data& other, const g_node& first, const g_node& second,
                                         const g_node* axis) {
    return axis == reference_ && d_node::same_dimension_as(other, first, second);
}

patterned_d_node::patterned_d_node(g_node& first, g_node& second, g_node& pattern, constraint_ring& owner,
                                   value_source source)
    : image_d_node(d_type::patterned, first, second, pattern, owner, std::move(source)) {}

void patterned_d_node::activate() {
    if (decompose()) imply_equal_sizes();
}

int patterned_d_node::pattern_multiplier(const g_node& from, const g_node& to) {
    return data()->pattern_multiplier(from.geometry(), to.geometry());
}

} // namespace rkn
