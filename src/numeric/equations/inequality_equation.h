// Watches one inequality, and is its row while it is enforced.
#pragma once

#include "numeric/equations/host_equations.h"

namespace rkn {

class inequality_node;

class inequality_equation final : public host_equation {
public:
    inequality_equation(const equation_site& site, inequality_node& node);

    bool must_hold() const;
    // True when that is a change.
    bool record_state(bool enforced);
    bool oscillates() const { return !forced && flips_ > max_flips; }

    // The equation that gives the bounded variable its value, when there is just one.
    struct partner_equation {
        constraint_equation* equation = nullptr;
        v_node* variable = nullptr;
    };
    partner_equation partner() const;

    void first_derivatives(linearisation& jacobian) override;
    bool converged(std::span<const double> rows, tolerances within) const override;
    void mark_over_defined() override;

    bool forced = false;

private:
    static constexpr int max_flips = 10;

    inequality_node& inequality_;
    int flips_ = 0; // consecutive checks that changed the state
    bool enforced_ = false;
};

} // namespace rkn
