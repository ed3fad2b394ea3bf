// A curve that the host rebuilds from a node that drives it, as a host does: at every regeneration it asks
// the engine where the node is now, through the direct interface, and draws the curve from there.
#pragma once

#include "support/host.h"

#include <rkn/direct.h>

#include <memory>

namespace rkn::test {

struct driven_curve {
    vec2 driver_at;               // where the driver was at the last regeneration
    std::vector<vec2> rebuilt_at; // every place of the driver at which the curve was rebuilt
    parameter_range drawn_limits; // with the driver where it was drawn
    vec2 drawn_at;                // the driver, as drawn
    double narrowing = 0;         // the range loses this much at its upper end for each unit of `narrowed_by`
    std::function<double(vec2 moved)> narrowed_by = [](vec2) { return 0.0; };
};

// Where the host reads the place of a driver, as the engine has it now.
using driver_place = std::function<vec2(host& h, g_node* driver)>;

inline vec2 point_of_driver(host& h, g_node* driver) {
    vec2 now;
    h.solver().get_direct_interface()->enquire_point_point(&now.x, driver);
    return now;
}

// Adds curve `name`, the place of `driver` plus `shape` (drawn with the driver at `drawn_at`), and the
// dependence `dependence` of the curve on the driver.
inline std::shared_ptr<driven_curve> add_driven_curve(host& h, const std::string& name,
                                                      const std::string& driver, curve_shape shape,
                                                      const std::string& dependence,
                                                      driver_place place = point_of_driver) {
    auto state = std::make_shared<driven_curve>();
    state->drawn_at = state->driver_at = place(h, h.g(driver));
    state->drawn_limits = shape.limits.value_or(parameter_range{-10, 10});
    const auto drawn = shape.at;
    shape.at = [state, drawn](double t, RKN_discontinuity_side side) {
        curve_point at = drawn(t, side);
        at.point = at.point + state->driver_at - state->drawn_at;
        return at;
    };
    shape.regenerate = [state, &h, driver, name, place] {
        const vec2 now = place(h, h.g(driver));
        state->driver_at = now;
        state->rebuilt_at.push_back(now);
        parameter_range limits = state->drawn_limits;
        limits.upper -= state->narrowing * state->narrowed_by(now - state->drawn_at);
        h.more(name).curve.limits = limits;
    };
    h.add_curve(name, std::move(shape));
    h.constrain(dependence, RKN_DEPENDENCE, {name, driver});
    return state;
}

} // namespace rkn::test
