/*
 * Tallies one partition's nodes by kind and keeps the static pointers through which running code
 * finds the current counts and settings. Opening a `partition_scope` puts it at the head of a
 * chain linked through `outer_`; closing it brings back whatever the next scope out had entered.
 * Scopes must therefore close in the reverse order of opening. Each switch goes through
 * `make_current`, so counts, settings, position settings and tolerance change together.
 */
#include "partition/counts.h"

#include "graph/constraints/d_type.h"
#include "partition/partition.h"

namespace rkn {
namespace {

partition_settings neutral_settings = [] {
    partition_settings settings;
    settings.mode = position_mode::original;
    return settings;
}();

} // namespace

void partition_counts::count_constraint_kind(d_type type) {
    // The commonest type, which no count tallies, is let go before the table of the others.
    if (type == d_type::distance) return;
    switch (type) {
    case d_type::tangent: ++tangents; break;
    case d_type::coincident: ++coincidences; break;
    case d_type::angle: ++angles; break;
    case d_type::parallel:
    case d_type::perpendicular: ++parallels; break;
    case d_type::symmetric: ++symmetries; break;
    case d_type::equal_radius: ++equal_radii; break;
    case d_type::equal_distance: ++equal_distances; break;
    case d_type::equal_parameter: ++equal_parameters; break;
    case d_type::patterned: ++patterned; break;
    case d_type::midpoint_centre: ++midpoints; break;
    case d_type::midpoint: ++midpoint_constraints; break;
    case d_type::curve_length: ++curve_lengths; break;
    case d_type::simple_dependence: ++simple_dependences; break;
    case d_type::normal: ++normals; break;
    // A type that is not an equal derivative either adds zero and stays uncounted.
    default: equal_derivatives += is_equal_derivative_d_type(type);
    }
}

void partition_counts::count_geometry_kind(geometry_kind kind) {
    switch (kind) {
    case geometry_kind::circle: ++circles; break;
    case geometry_kind::ellipse: ++ellipses; break;
    case geometry_kind::parametric: ++parametric_curves; break;
    case geometry_kind::spline: ++splines; break;
    case geometry_kind::scalable_set: ++scalable_sets; break;
    case geometry_kind::set: ++rigid_sets; break;
    case geometry_kind::profile: ++profiles; break;
    default: offsets += is_offset(kind);
    }
}

// Only the `kind_counts` base is overwritten, so the owner and the settings outlive the reset.
void partition_counts::reset() { static_cast<kind_counts&>(*this) = {}; }

partition_scope* partition_scope::innermost_ = nullptr;
partition_counts* partition_scope::counts_ = nullptr;
partition_settings* partition_scope::settings_ = &neutral_settings;

partition_scope::partition_scope(partition& entered) : outer_(innermost_), entered_(&entered.counts) {
    innermost_ = this;
    make_current(entered_);
}

partition_scope::partition_scope(decltype(nullptr)) : outer_(innermost_), entered_(nullptr) {
    innermost_ = this;
    make_current(nullptr);
}

// The outer scope's `entered_` is read now rather than saved at opening, so a partition forgotten
// in between comes back as null.
partition_scope::~partition_scope() {
    innermost_ = outer_;
    make_current(outer_ ? outer_->entered_ : nullptr);
}

// The walk does not stop at the first match, because nested scopes may have entered the same
// partition.
void partition_scope::forget(const partition_counts& counts) {
    for (partition_scope* scope = innermost_; scope; scope = scope->outer_)
        if (scope->entered_ == &counts) scope->entered_ = nullptr;
    if (counts_ == &counts) make_current(nullptr);
}

void partition_scope::make_current(partition_counts* counts) {
    counts_ = counts;
    settings_ = counts ? &counts->settings : &neutral_settings;
    // Without a partition the position settings come from the shared default, while the tolerance
    // still comes from the neutral settings.
    current_position_settings = counts ? settings_ : &default_position_settings;
    current_partition_tolerance = settings_;
}

} // namespace rkn
