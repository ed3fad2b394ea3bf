// The in-memory host that all tests share: the example host, which reads sketch scripts, with the callbacks
// that a script cannot reach.
//
//     host h("point a 0 0 \n point b 3 1 \n fix a \n distance d a b 5 \n evaluate");
//     EXPECT_NEAR(distance(h.at("a"), h.at("b")), 5, 1e-8);
//     EXPECT_EQ(h.status("d"), "D_SOLVED");
#pragma once

#include "foundation/vec2.h"
#include "sketch/script.h"

#include <functional>
#include <map>
#include <utility>

namespace rkn::test {

using sketch::item;

struct curve_point {
    vec2 point, first, second;
};

// A curve as it was drawn; the host applies the library's movements on top.
struct curve_shape {
    // At a corner, `side` says which derivative is wanted.
    std::function<curve_point(double t, RKN_discontinuity_side side)> at;
    std::optional<parameter_range> limits{};
    double period = 0;
    std::vector<double> corners{};
    std::function<void()> regenerate{};
};

// What only some tests say of an item.
struct extras {
    curve_shape curve{};
    RKN_offset_side offset_side = RKN_OFFSET_RIGHT; // the distance is the item's value

    // By geometry. Without an entry a constraint has no help point, and its `help_parameter`.
    std::map<const void*, vec2> help_points{};
    std::map<const void*, double> help_parameters{};
    // An equal distance's help point on a geometry, by that geometry and the other of its pair.
    std::map<std::pair<const void*, const void*>, vec2> pair_help_points{};
    double parameter_pair[2] = {};

    std::function<std::optional<double>()> residual{}; // makes an equation non-linear
    std::optional<double> minimum{}, maximum{};        // either makes it an inequality
};

class host;

// A constraint's help parameter on a curve, where the library starts from.
extras at_parameter(host& h, const std::string& curve, double t);

// An EQUAL_PARAMETER between the places on `curve` of two of its incidences. Answers the new item, whose node
// is null when the library refused it.
item& equal_parameter(host& h, const std::string& name, const std::string& curve, const std::string& first,
                      const std::string& second);

class host : public sketch::model {
public:
    explicit host(std::string_view script = {});

    // Fails the test at a line that cannot be read. Answers the result of the last action.
    std::optional<RKN_evaluation_type> run(std::string_view script);
    RKN_evaluation_type evaluate(RKN_solving_mode mode = RKN_STANDARD_SOLVE) {
        return solver().evaluate(0, nullptr, mode);
    }
    // Changes some callbacks and keeps the rest.
    void replace_callbacks(const std::function<void(RKN_frustum_functions&)>& change);

    item& operator[](const std::string& name) const;
    extras& more(const std::string& name) { return extras_[&(*this)[name]]; }
    static extras& more(void* pointer);
    g_node* g(const std::string& name) const { return (*this)[name].as<g_node>(); }
    d_node* d(const std::string& name) const { return (*this)[name].as<d_node>(); }

    // A point, a point of a line, or a centre.
    vec2 at(const std::string& name) const { return {(*this)[name].point.x, (*this)[name].point.y}; }
    vec2 direction(const std::string& name) const {
        return {(*this)[name].direction.x, (*this)[name].direction.y};
    }
    double radius(const std::string& name) const { return (*this)[name].radius; }
    double value(const std::string& name) { return solver().value((*this)[name].as<v_node>()); }
    // Of a parametric curve or spline, where it is now.
    curve_point on_curve(const std::string& name, double t);
    // Such as "G_WELL_DEFINED", "D_SOLVED" or "REFUSED".
    std::string status(const std::string& name);
    // The constraints and equations that are neither solved nor between fixed geometry, with their statuses.
    std::vector<std::string> unsolved();

    // ---- What a script cannot say ----

    item& add_curve(std::string name, curve_shape shape);
    item& add_offset(std::string name, const std::string& base, RKN_offset_side side, double distance);
    using model::add_spline;
    item& add_spline(std::string name, RKN_bs_data& data, RKN_bs_status* status = nullptr);
    // Of any type. `details` is in place before the library first asks.
    item& constrain(std::string name, RKN_d_type type, const std::vector<std::string>& ends, double value = 0,
                    extras details = {});
    // Non-linear or an inequality, as `details` says, in the given variables.
    item& add_relation(std::string name, const std::vector<std::string>& variables, extras details);
    // An item without a node, for a call that the test makes itself.
    item& add_item(item made, sketch::role role = sketch::role::constraint, extras details = {});

private:
    std::map<const void*, extras> extras_;
};

} // namespace rkn::test
