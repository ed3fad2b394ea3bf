// Host curves without a model around them, for the tests of the geometry and of the curve searches.
#pragma once

#include "geometry/curved/parametric.h"
#include "host/context.h"

#include <functional>
#include <vector>

namespace rkn::test {

struct bare_shape {
    struct jump {
        double arrives, leaves;
    };
    struct prolongation {
        double start, limit;
        RKN_para_ext_type type = RKN_PARA_EXT_TYPE_LINEAR;
        RKN_para_ext_start_type start_type = RKN_PARA_EXT_START_TYPE_END;
    };

    // At a discontinuity, `lower` asks for the side that arrives. Custom extensions use the same formula.
    std::function<curve_frame(double t, bool lower)> at{};
    curve_range range{};
    std::vector<jump> jumps{};
    std::optional<prolongation> ends[2]{};
    int evaluations = 0;
};

bare_shape wave();        // (t, sin t) on [0, 7]
bare_shape bean();        // closed and not convex, with period 2 pi
bare_shape elbow();       // (t, 0) up to a corner at t = 1, then (1, t - 1) up to t = 2
bare_shape unit_square(); // counter-clockwise from the origin, with period 4

// Makes a context current whose callbacks read a bare_shape.
class bare_host {
public:
    bare_host();

private:
    engine_context context_;
    context_scope scope_{context_};
};

class bare_curve : public internal_parametric {
public:
    explicit bare_curve(bare_shape drawn) : internal_parametric(&drawing), drawing(std::move(drawn)) {
        refresh_from_host();
        extension_errors = update_extensions(false);
    }

    bare_shape drawing;
    unsigned extension_errors = 0;
};

// The parameters at which f changes sign, by dense sampling and bisection.
std::vector<double> sampled_roots(const curve_range& range, const std::function<double(double)>& f);

} // namespace rkn::test
