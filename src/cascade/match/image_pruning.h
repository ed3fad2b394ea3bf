// A constraint that is implied stays implied under every symmetry and pattern, and wherever equal distances
// copy its figure. These walks prune those counterparts; the constraint itself is left as it is.
#pragma once

#include "cascade/match/rule_context.h"

namespace rkn {

// Prunes the like constraints between the mirror and pattern images of the constraint's ends.
void prune_images(d_node& constraint, const witnesses& keep = {});

// For a constraint between a line and a line or circle: prunes the like constraints between the geometry that
// spans of one length lead to from both its ends.
void prune_offset_copies(d_node& constraint, const witnesses& keep = {});

// Whether `image` acts on its ellipse at the mirror image of the place where `model` acts on its own, each at
// one fixed parameter. Either support may be the member edge that mirrors the ellipse.
bool at_mirrored_ellipse_parameters(d_node& model, d_node& image, constraint_ref first_support,
                                    constraint_ref second_support);

} // namespace rkn
