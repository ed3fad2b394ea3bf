// Two figures may be constrained alike and yet not be mirror images: a circle can touch a line from either
// side. These tests look at the drawing. Values within the resolutions never count against a reflection.
#pragma once

#include "cascade/match/links.h"

namespace rkn {

class internal_geometry;

// A constraint from `own` to `other`, and its twin between the supposed images.
struct twin_contacts {
    twin_contacts(const link& model, const link& twin);
    twin_contacts(const internal_geometry& from, const internal_geometry& to,
                  const internal_geometry& from_image, const internal_geometry& to_image,
                  d_type stated = d_type::parallel)
        : own(from), other(to), own_image(from_image), other_image(to_image), type(stated) {}

    twin_contacts reversed() const { return {other, own, other_image, own_image, type}; }

    const internal_geometry &own, &other, &own_image, &other_image;
    d_type type;
};

// The other geometries are lines.
bool mirrored_line_sides(const twin_contacts& contacts, const internal_geometry& axis);

// How the other geometries of two contacts stand to each other.
struct other_ends {
    bool same_position = false; // concentric, or parallel
    bool tangent = false;
};

// Whether the own geometries, each placed by two or by three contacts, are drawn as mirror images.
bool two_pair_mirror_test(const twin_contacts& a, const twin_contacts& b, const internal_geometry& axis,
                          other_ends relation);
bool three_pair_mirror_test(const twin_contacts& a, const twin_contacts& b, const twin_contacts& c,
                            const internal_geometry& axis, other_ends of_a_b, other_ends of_a_c,
                            other_ends of_b_c);

} // namespace rkn
