// A bounded curve may be prolonged beyond either end, so that a constraint can hold on the prolongation.
// The host says whether and how; these records keep its answers and evaluate the prolongations.
#pragma once

#include "geometry/curved/curve_frame.h"
#include "geometry/position_mode.h"

#include <memory>
#include <optional>

namespace rkn {

// All four have the values of the host's enumerations.
enum class curve_end { lower = 0, upper = 1 };
enum class extension_type { custom = 0, linear = 1 };
enum class extension_start { at_end = 0, fixed = 1, variable = 2 };
enum class extension_limit { fixed = 0, variable = 1 };

struct parametric_extension {
    const internal_geometry* curve = nullptr;
    curve_end end = curve_end::lower;
    extension_type type = extension_type::custom;
    extension_start start_type = extension_start::at_end;
    extension_limit limit_type = extension_limit::fixed;
    double start = 0.0; // where it joins the curve
    double limit = 0.0; // where it stops
    bool enabled = true;
    bool extension_owned = false; // described by the extension object, not by the host
};

// Builds, rewrites or deletes the record of one end from the host's data. Answers the error bits, 0 for none.
unsigned update_parametric_extension(std::unique_ptr<parametric_extension>& record,
                                     const internal_geometry& curve, curve_end end,
                                     bool ask_extension_object);

// The two ends of one curve.
class curve_extensions {
public:
    std::unique_ptr<parametric_extension> lower;
    std::unique_ptr<parametric_extension> upper;

    bool any() const { return lower || upper; }
    bool lower_enabled() const { return lower && lower->enabled; }
    bool upper_enabled() const { return upper && upper->enabled; }
    bool any_enabled() const { return lower_enabled() || upper_enabled(); }

    // The curve's own range out to the limits of the enabled extensions; bounded when any exists.
    curve_range widen(curve_range own) const;
    // Stores the ends of `range` as the limits of the enabled extensions.
    void set_limits(const curve_range& range);
    // The frame at t when an extension covers it; otherwise the curve has to answer.
    std::optional<curve_frame> evaluate(double t, frame_parts wanted, coords where, eval_side side) const;

    unsigned update(const internal_geometry& curve, bool ask_extension_object); // both ends
    void refresh(); // reads the variable starts and limits again
    void copy_from(const internal_geometry& source, const internal_geometry& new_owner);
};

// Hides a curve's extensions for the length of a block.
class extensions_off {
public:
    explicit extensions_off(const internal_geometry& curve);
    extensions_off(const extensions_off&) = delete;
    extensions_off& operator=(const extensions_off&) = delete;
    ~extensions_off();

private:
    parametric_extension* lower_ = nullptr;
    parametric_extension* upper_ = nullptr;
};

} // namespace rkn
