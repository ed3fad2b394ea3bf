// The place on a curve at which a constraint acts, as an unknown of the numeric solve. It cannot take just
// any value: it stops at the ends of the curve, is caught by corners, and jumps where the parameter does.
#pragma once

#include "foundation/traversal_mark.h"
#include "geometry/curved/interval_bound.h"
#include "geometry/position_record.h"

#include <memory>
#include <span>
#include <unordered_map>

namespace rkn {

class g_node;
class half_edge;
class subproblem;

struct parameter_unknown final : bound_dependant {
    explicit parameter_unknown(g_node& on, double start = 0, eval_side from = eval_side::none);
    ~parameter_unknown();
    parameter_unknown(const parameter_unknown&) = delete;
    parameter_unknown& operator=(const parameter_unknown&) = delete;

    bool is_free() const { return !fixed && !owner_; }
    bool has_column() const { return column >= 0; }
    // The discontinuity that has caught it, if any.
    interval_bound* owner() const { return owner_; }
    // Caught at a corner, and with no side of it chosen: the constraint is measured to the corner itself.
    bool is_held() const { return owner_ && side == eval_side::none; }

    // All zero for a geometry that is no curve.
    curve_frame frame();

    // Moves by its share of a step and stays on the curve.
    void advance(std::span<const double> step);
    // Reverses its share of a jig when that leads off the curve or to a cusp.
    void trim_step(std::span<double> step) const;
    // The part of the step that keeps it on its smooth piece. Reaching a corner attaches it there.
    double step_fraction(std::span<double> step);
    // At an end of the curve it stops being an unknown; true when that has just happened.
    bool park_at_limits(std::span<const double> step, bool any_direction);

    void attach_to(interval_bound* bound);
    // Attaches to a discontinuity on which it lies.
    void attach_to_nearby_bound();
    // Leaves the discontinuity that holds it, upwards or downwards.
    void step_off(bool upwards);
    void snap_to_seam();

    g_node& node;
    internal_geometry& curve;
    double t;
    eval_side side;
    const double scale; // unknown = t * scale
    int column = -1;
    bool fixed = false;        // is not an unknown
    bool contact_free = false; // no parameter node decides it
    bool frozen = false;       // parked at `limit`
    limit_reached limit = limit_reached::none;
    bool changed = false;           // was moved outside a step
    bool detach = true;             // lets go of a bound that it has left
    interval_bound* seam = nullptr; // a jump of the parameter that the step in hand reaches
    int attempts = 0;               // failed tests at the corner that holds it
    int attempt_limit = 2;
    int drift = 0; // the direction in which it ran into that corner

private:
    void bound_destroyed(interval_bound& bound) override;
    void refer(interval_bound*& reference, interval_bound* bound);
    void hold_at_limit(std::span<double> step) const;
    double piece_fraction(double change);

    interval_bound* owner_ = nullptr;
    interval_bound* bound_ = nullptr; // the discontinuity whose side decides how it is evaluated
};

// Contact parameters that the equation of a point at a tangency takes over from that of the tangency.
struct contact_takeovers {
    node_set tangencies;
    std::unordered_map<const g_node*, int> counts;
};

// The unknown for the place at one end of a constraint; fixed when that end is no curve.
std::unique_ptr<parameter_unknown> make_parameter_unknown(subproblem& sub, const half_edge& end);

// Whether nothing but the constraint itself decides that place.
bool contact_parameter_is_free(subproblem& sub, const half_edge& end);

// Where a constraint's measurement towards its other end starts on the curve at `end`.
double start_parameter(const half_edge& end);

} // namespace rkn
