// A dimension fixes a size but not a side. The sign code records the side: three signs in one word.
//
// A table code (1 to 8) names a triple of signs; 0 means that no side is recorded. A flag code also says
// which of the three measured pairs of points coincide. Constraints between directed geometry keep their
// chirality (1 to 4) in the same word.
#pragma once

#include <cstdint>
#include <optional>

#include "foundation/vec2.h"
#include "geometry/chirality_inputs.h"

namespace rkn {

class dimension_data;
class internal_geometry;

// Each is +1 or -1. With q the points that are measured between and p the centres, they are the senses of
// q1 - p1, q2 - p2 and p1 - p2 along the line of measurement.
struct sign_triple {
    int first = 0;
    int second = 0;
    int third = 1;
};

enum class which_sign { all, first, second, third };

struct sign_code {
    static constexpr std::uint32_t flag_form = 64;

    std::uint32_t value = 0;

    constexpr sign_code() = default;
    constexpr explicit sign_code(std::uint32_t code) : value(code) {}

    // A sign of 0 counts as negative.
    static sign_code table(sign_triple signs);
    static sign_code flagged(sign_triple signs);

    constexpr bool is_set() const { return value != 0; }
    constexpr bool is_table() const { return (value & flag_form) == 0; }
    // An unknown table code gives (0, 0, +1).
    sign_triple signs() const;
    // Whether the two points behind one sign coincide. Only a flag code knows.
    bool coincides(which_sign pair) const;
    // The same form of code with one sign, or all three, negated.
    sign_code negated(which_sign which) const;

    friend constexpr bool operator==(sign_code, sign_code) = default;
};

// The code of a constraint, which its chirality is derived into: it reads as a code, and a change of it
// moves `chirality_epoch`.
class chirality_sign : public chirality_field<sign_code> {
public:
    using chirality_field<sign_code>::chirality_field;
    using chirality_field<sign_code>::operator=;

    bool is_set() const { return get().is_set(); }
    bool is_table() const { return get().is_table(); }
    sign_triple signs() const { return get().signs(); }
    bool coincides(which_sign pair) const { return get().coincides(pair); }
    sign_code negated(which_sign which) const { return get().negated(which); }

    friend bool operator==(const chirality_sign& a, const chirality_sign& b) { return a.get() == b.get(); }
};

// The table codes by the arrangement of two circles that they stand for.
namespace circle_pair {
inline constexpr sign_code apart{1};
inline constexpr sign_code crossing{2};
inline constexpr sign_code second_centre_inside{3}; // crossing, and the first circle is the larger
inline constexpr sign_code first_centre_inside{4};
inline constexpr sign_code second_inside{5};
inline constexpr sign_code first_inside{6};
} // namespace circle_pair

sign_code circle_pair_configuration(vec2 centre_1, vec2 centre_2, double radius_1, double radius_2);

// The unit vector along which the signs of a measurement from q1 to q2, with centres p1 and p2, are taken.
vec2 sign_reference_direction(vec2 q1, vec2 q2, vec2 p1, vec2 p2);

sign_code sign_code_from_points(vec2 q1, vec2 q2, vec2 p1, vec2 p2, std::optional<vec2> direction = {});

// Which of the three signs a comparison looks at.
struct sign_mask {
    bool first = true;
    bool second = true;
    bool third = true;
};

enum class sign_match { same, reversed, different };

sign_match sign_code_check(vec2 q1, vec2 q2, vec2 p1, vec2 p2, sign_code code, sign_mask mask = {});

// The code that the present positions show. Unset unless one of the two is a circle.
sign_code sign_code_of_pair(const internal_geometry& first, const internal_geometry& second,
                            const dimension_data& data);

// How a dimension meets the circles at its ends.
enum class circle_side { no_circle, far_side, outside, inside, two_circles };

circle_side circle_side_case(sign_code code, const internal_geometry& first, const internal_geometry& second);

} // namespace rkn
