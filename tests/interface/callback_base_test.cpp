// A host object behind the exported callback forwarders. Only the two operations that the tests look at do
// anything; the others are there because the host must have them all.
#include <gtest/gtest.h>
#include <rkn/rkn.h>

#include <string>

namespace rkn::test {
namespace {

class host_object final : public ZELSolverPlugCallBackBase {
public:
    void make_registered() { _pBridge = this; }
    std::string heard;

private:
    RKN_g_type _RKN_g_identify(void*) override { return RKN_LINE; }
    void _RKN_debug_message(RKN_debug_message_type type, const char* text, const char* detail) override {
        heard = std::to_string(type) + " " + text + " " + detail;
    }
    void _RKN_point_point(double[2], void*) override {}
    void _RKN_line_point(double[2], void*) override {}
    void _RKN_line_direction(double[2], void*) override {}
    void _RKN_circle_center(double[2], void*) override {}
    double _RKN_circle_radius(void*) override { return {}; }
    void _RKN_set_radius(double, void*) override {}
    void _RKN_ellipse_center(double[2], void*) override {}
    void _RKN_ellipse_direction(double[2], void*) override {}
    double _RKN_ellipse_major_radius(void*) override { return {}; }
    double _RKN_ellipse_minor_radius(void*) override { return {}; }
    void _RKN_set_major_radius(double, void*) override {}
    void _RKN_set_minor_radius(double, void*) override {}
    void _RKN_transform(const double[3][3], void*) override {}
    RKN_d_type _RKN_dimension_type(void*) override { return {}; }
    double _RKN_dimension_value(void*) override { return {}; }
    RKN_directed_type _RKN_directed_distance(void*, double[2], void**) override { return {}; }
    int _RKN_dimension_point(double[2], void*, void*) override { return {}; }
    void _RKN_dimension_point_update(const double[2], void*, void*) override {}
    int _RKN_pattern_multiplier(void*, void*, void*) override { return {}; }
    int _RKN_parametric_limits(double*, double*, void*) override { return {}; }
    double _RKN_parametric_period(void*) override { return {}; }
    void _RKN_parametric_evaluator(double[2], double[2], double[2], void*, double) override {}
    void _RKN_parametric_direction(double[2], void*) override {}
    void _RKN_parametric_regenerate(void*) override {}
    long _RKN_parametric_regenerate_rc(void*) override { return {}; }
    double _RKN_dimension_parameter(void*, void*) override { return {}; }
    void _RKN_dimension_parameter_update(double, void*, void*) override {}
    int _RKN_parametric_n_discons(void*) override { return {}; }
    void _RKN_parametric_discon_data(double*, double[2], double[2], double[2], void*, int,
                                     RKN_discontinuity_side) override {}
    RKN_offset_side _RKN_offset_orientation(void*, void*) override { return {}; }
    double _RKN_offset_distance(void*, void*) override { return {}; }
    void _RKN_update_offset_data(void*, void*, RKN_offset_side, double, int) override {}
    void _RKN_spline_changed(void*) override {}
    double _RKN_variable_start_value(void*) override { return {}; }
    RKN_var_dist_sign _RKN_variable_dist_start_sign(void*) override { return {}; }
    void _RKN_variable_new_value(double, void*) override {}
    RKN_e_type _RKN_equation_type(void*) override { return {}; }
    double _RKN_equation_constant_value(void*) override { return {}; }
    double _RKN_equation_coefficient_value(void*, void*, void*) override { return {}; }
    RKN_equation_status _RKN_equation_derivative_value(void*, void*, void*, double*) override { return {}; }
    RKN_equation_status _RKN_equation_p_node_derivative_value(void*, void*, void*, double*) override {
        return {};
    }
    RKN_equation_status _RKN_equation_residual(void*, double*) override { return {}; }
    int _RKN_inequality_minimum(double*, void*) override { return {}; }
    int _RKN_inequality_maximum(double*, void*) override { return {}; }
    void _RKN_g_status(g_node_status, g_node_status, void*) override {}
    void _RKN_new_underdefined_status(int, int, void*) override {}
    void _RKN_v_status(g_node_status, g_node_status, void*) override {}
    void _RKN_d_status(d_node_status, d_node_status, void*) override {}
    void _RKN_e_status(d_node_status, d_node_status, void*) override {}
    void _RKN_p_status(g_node_status, g_node_status, void*) override {}
    int _RKN_abort() override { return {}; }
    RKN_diamond_type _RKN_resolve_zero_diamond(void*, void*, void*, void*, RKN_diamond_type) override {
        return {};
    }
    double _RKN_autodim_weight(RKN_d_type, double, void*, void*, const double[2], const double[2], double,
                               double) override {
        return {};
    }
    double _RKN_autodim_dir_weight(RKN_directed_type, double, void*, void*, const double[2], void*,
                                   const double[2], const double[2], double, double) override {
        return {};
    }
    void _RKN_automatic_dimension(RKN_d_type, double, void*, void*, void*, void*, const double[2],
                                  const double[2], double, double) override {}
    void _RKN_automatic_dir_dimension(RKN_directed_type, double, void*, void*, void*, void*, const double[2],
                                      void*, void*, const double[2], const double[2], double,
                                      double) override {}
    void _RKN_automatic_class(RKN_d_type, int, void**, void**) override {}
    void _RKN_automatic_constraint(RKN_d_type, void*, void*, void*, void*, const double[2], const double[2],
                                   double, double) override {}
    void _RKN_automatic_constraint3(RKN_d_type, void*, void*, void*, void*, void*, void*) override {}
    void _RKN_deduced_class(RKN_d_type, int, void**, void**) override {}
    void _RKN_deduced_constraint(RKN_d_type, void*, void*, void*, void*, void*, void*, const double[2],
                                 const double[2], double, double) override {}
    void _RKN_deduced_constraint4(RKN_d_type, void*, void*, void*, void*, void*, void*, void*,
                                  void*) override {}
    void _RKN_erased_node(RKN_node_type, void*, void*) override {}
    void _RKN_scale_transform(double, void*) override {}
    void _RKN_spline_status(void*) override {}
    void _RKN_spline_update(void*, unsigned) override {}
};

TEST(CallbackBase, ReachesTheRegisteredObjectUntilItGoes) {
    auto registered = std::make_unique<host_object>();
    registered->make_registered();
    { host_object other; }
    EXPECT_EQ(ZELSolverPlugCallBackBase::RKN_g_identify(nullptr), RKN_LINE);
    ZELSolverPlugCallBackBase::RKN_debug_message(static_cast<RKN_debug_message_type>(5), "a", "b");
    EXPECT_EQ(registered->heard, "0 a b");

    double parameters[2] = {7, 7};
    ZELSolverPlugCallBackBase::RKN_dimension_parameters(nullptr, parameters);
    EXPECT_EQ(parameters[0], 0);
    EXPECT_EQ(parameters[1], 0);
    EXPECT_EQ(ZELSolverPlugCallBackBase::evaluate_length(nullptr, 0, 1), 0.0);
    EXPECT_EQ(ZELSolverPlugCallBackBase::application_name(nullptr), nullptr);
    EXPECT_EQ(ZELSolverPlugCallBackBase::dimension_align(nullptr), 0);
    EXPECT_EQ(ZELSolverPlugCallBackBase::dimension_half_space(nullptr, nullptr), 0);
    EXPECT_EQ(ZELSolverPlugCallBackBase::RKN_get_curve_type(nullptr), 0);

    registered.reset();
    EXPECT_EQ(ZELSolverPlugCallBackBase::RKN_g_identify(nullptr), -1);
}

} // namespace
} // namespace rkn::test
