#include "geometry/relations/jig.h"

#include "foundation/hash_mixing.h"

#include <array>
#include <bit>
#include <cstdint>

namespace rkn {
namespace {

// The numbers have no meaning but to be unlike anything in a sketch.
constexpr double turn_divisor = 21959.04834;

// Halfway, on a logarithmic scale, between the linear resolution and the size of the partition.
double jig_length() { return std::sqrt(res_linear() * length_tolerance() / res_epsilon); }

// The amounts of `jig_geometry`, which a pass asks for again and again with the few ratios that the jig
// counter goes through. Each slot keeps the amounts last worked out for one ratio together with the numbers
// they were worked out from, and answers only a call with the very same numbers, to the bit: it is never
// stale, and a change of tolerance or factor merely works the amounts out again.
class geometry_jig_memo {
public:
    const jig_amounts& amounts(double ratio, double factor);

private:
    struct slot {
        std::uint64_t ratio = 0, factor = 0, length = 0;
        bool filled = false;
        jig_amounts amounts;
    };

    // Fibonacci hashing: the golden ratio in 64 bits spreads the bits of a ratio over the top five bits,
    // which choose one of the slots. The ten ratios of the usual counter fall in ten different slots.
    static constexpr int slot_bits = 5;
    static std::size_t slot_of(std::uint64_t ratio) {
        return static_cast<std::size_t>((ratio * golden_ratio_bits) >> (64 - slot_bits));
    }

    std::array<slot, std::size_t{1} << slot_bits> slots_{};
};

} // namespace

jig_amounts make_jig_transform(vec2 centre, double ratio, double factor, bool rotate, bool translate) {
    const double f = ratio + 1, s = jig_length(), turn = 1.192837465 * f / turn_divisor * factor;
    jig_amounts jig{{},
                    1.92837465 * s * f * factor,
                    1.564378219 * s * f * factor,
                    0.42379533 * f / (turn_divisor * two_pi)};
    if (rotate) jig.motion.rotate_about(centre, std::sin(turn), std::cos(turn));
    if (translate) jig.motion.translate(factor * vec2{1.23456789 * s * f, 1.87654321 * s * (3 - f)});
    return jig;
}

namespace {

const jig_amounts& geometry_jig_memo::amounts(double ratio, double factor) {
    const auto ratio_bits = std::bit_cast<std::uint64_t>(ratio);
    const auto factor_bits = std::bit_cast<std::uint64_t>(factor);
    const auto length_bits = std::bit_cast<std::uint64_t>(jig_length());
    slot& kept = slots_[slot_of(ratio_bits)];
    if (!kept.filled || kept.ratio != ratio_bits || kept.factor != factor_bits || kept.length != length_bits)
        kept = {ratio_bits, factor_bits, length_bits, true,
                make_jig_transform({}, ratio, factor, true, true)};
    return kept.amounts;
}

constinit geometry_jig_memo geometry_jigs;

} // namespace

void jig_geometry(internal_geometry& g, double ratio, double factor) {
    const jig_amounts& jig = geometry_jigs.amounts(ratio, factor);
    g.compose_mode_transform(jig.motion);
    switch (g.kind()) {
    case geometry_kind::circle: g.set_circle_radius(g.circle_radius() + jig.size); break;
    case geometry_kind::ellipse:
        g.set_ellipse_major_radius(g.ellipse_major_radius() + jig.size);
        g.set_ellipse_minor_radius(g.ellipse_minor_radius() + jig.minor_size);
        break;
    case geometry_kind::linear_pattern: g.set_pattern_value(g.pattern_value() + jig.size); break;
    case geometry_kind::circular_pattern:
        g.set_pattern_value(g.pattern_value() + jig.size / (turn_divisor * jig_length()));
        break;
    case geometry_kind::curve_offset:
    case geometry_kind::ellipse_offset: g.move_offset_distance(g.offset_distance() + jig.size); break;
    default: break;
    }
}

} // namespace rkn
