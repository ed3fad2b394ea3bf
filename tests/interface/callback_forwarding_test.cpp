// Each exported callback forwarder must reach the registered object's operation of its own name, with its
// arguments unchanged and in order, and hand back that operation's answer; with no object it answers its
// fixed default.
#include "call_record.h"

#include "support/forwarding.h"

#include <gtest/gtest.h>
#include <rkn/rkn.h>

#include <functional>
#include <string>
#include <vector>

namespace rkn::test {
namespace {

constexpr int answer = 3;
constexpr double measure = 2.5;
char host_name[] = "host";

template <class E>
E answered() {
    return static_cast<E>(answer);
}

class recording_host final : public ZELSolverPlugCallBackBase, public call_record {
public:
    recording_host() : previous_(_pBridge) { _pBridge = this; }
    ~recording_host() override { _pBridge = previous_; }
    static void unregister() { _pBridge = nullptr; }

private:
    ZELSolverPlugCallBackBase* previous_;

    RKN_g_type _RKN_g_identify(void* g) override { return say("g_identify", g), answered<RKN_g_type>(); }
    void _RKN_point_point(double p[2], void* g) override { say("point_point", p, g); }
    void _RKN_line_point(double p[2], void* g) override { say("line_point", p, g); }
    void _RKN_line_direction(double p[2], void* g) override { say("line_direction", p, g); }
    void _RKN_circle_center(double p[2], void* g) override { say("circle_center", p, g); }
    double _RKN_circle_radius(void* g) override { return say("circle_radius", g), measure; }
    void _RKN_set_radius(double r, void* g) override { say("set_radius", r, g); }
    void _RKN_ellipse_center(double p[2], void* g) override { say("ellipse_center", p, g); }
    void _RKN_ellipse_direction(double p[2], void* g) override { say("ellipse_direction", p, g); }
    double _RKN_ellipse_major_radius(void* g) override { return say("ellipse_major_radius", g), measure; }
    double _RKN_ellipse_minor_radius(void* g) override { return say("ellipse_minor_radius", g), measure; }
    void _RKN_set_major_radius(double r, void* g) override { say("set_major_radius", r, g); }
    void _RKN_set_minor_radius(double r, void* g) override { say("set_minor_radius", r, g); }
    void _RKN_transform(const double m[3][3], void* g) override { say("transform", m, g); }
    RKN_d_type _RKN_dimension_type(void* d) override {
        return say("dimension_type", d), answered<RKN_d_type>();
    }
    double _RKN_dimension_value(void* d) override { return say("dimension_value", d), measure; }
    RKN_directed_type _RKN_directed_distance(void* d, double p[2], void** line) override {
        return say("directed_distance", d, p, line), answered<RKN_directed_type>();
    }
    int _RKN_dimension_point(double p[2], void* d, void* g) override {
        return say("dimension_point", p, d, g), answer;
    }
    void _RKN_dimension_point_update(const double p[2], void* d, void* g) override {
        say("dimension_point_update", p, d, g);
    }
    int _RKN_pattern_multiplier(void* d, void* a, void* b) override {
        return say("pattern_multiplier", d, a, b), answer;
    }
    int _RKN_parametric_limits(double* lower, double* upper, void* g) override {
        return say("parametric_limits", lower, upper, g), answer;
    }
    double _RKN_parametric_period(void* g) override { return say("parametric_period", g), measure; }
    void _RKN_parametric_evaluator(double p[2], double d1[2], double d2[2], void* g, double t) override {
        say("parametric_evaluator", p, d1, d2, g, t);
    }
    void _RKN_parametric_direction(double p[2], void* g) override { say("parametric_direction", p, g); }
    void _RKN_parametric_regenerate(void* g) override { say("parametric_regenerate", g); }
    long _RKN_parametric_regenerate_rc(void* g) override {
        return say("parametric_regenerate_rc", g), answer;
    }
    double _RKN_dimension_parameter(void* d, void* g) override {
        return say("dimension_parameter", d, g), measure;
    }
    void _RKN_dimension_parameter_update(double t, void* d, void* g) override {
        say("dimension_parameter_update", t, d, g);
    }
    void _RKN_dimension_parameters(void* d, double t[2]) override { say("dimension_parameters", d, t); }
    void _RKN_dimension_parameters_update(void* d, const double t[2]) override {
        say("dimension_parameters_update", d, t);
    }
    int _RKN_parametric_n_discons(void* g) override { return say("parametric_n_discons", g), answer; }
    void _RKN_parametric_discon_data(double* t, double p[2], double d1[2], double d2[2], void* g, int index,
                                     RKN_discontinuity_side side) override {
        say("parametric_discon_data", t, p, d1, d2, g, index, side);
    }
    RKN_offset_side _RKN_offset_orientation(void* offset, void* base) override {
        return say("offset_orientation", offset, base), answered<RKN_offset_side>();
    }
    double _RKN_offset_distance(void* offset, void* base) override {
        return say("offset_distance", offset, base), measure;
    }
    void _RKN_update_offset_data(void* offset, void* base, RKN_offset_side side, double distance,
                                 int flag) override {
        say("update_offset_data", offset, base, side, distance, flag);
    }
    void _RKN_spline_changed(void* g) override { say("spline_changed", g); }
    double _RKN_variable_start_value(void* v) override { return say("variable_start_value", v), measure; }
    RKN_var_dist_sign _RKN_variable_dist_start_sign(void* v) override {
        return say("variable_dist_start_sign", v), answered<RKN_var_dist_sign>();
    }
    void _RKN_variable_new_value(double value, void* v) override { say("variable_new_value", value, v); }
    RKN_e_type _RKN_equation_type(void* e) override {
        return say("equation_type", e), answered<RKN_e_type>();
    }
    double _RKN_equation_constant_value(void* e) override {
        return say("equation_constant_value", e), measure;
    }
    double _RKN_equation_coefficient_value(void* e, void* v, void* term) override {
        return say("equation_coefficient_value", e, v, term), measure;
    }
    RKN_equation_status _RKN_equation_derivative_value(void* e, void* v, void* term, double* out) override {
        return say("equation_derivative_value", e, v, term, out), answered<RKN_equation_status>();
    }
    RKN_equation_status _RKN_equation_p_node_derivative_value(void* e, void* p, void* term,
                                                              double* out) override {
        return say("equation_p_node_derivative_value", e, p, term, out), answered<RKN_equation_status>();
    }
    RKN_equation_status _RKN_equation_residual(void* e, double* out) override {
        return say("equation_residual", e, out), answered<RKN_equation_status>();
    }
    int _RKN_inequality_minimum(double* out, void* e) override {
        return say("inequality_minimum", out, e), answer;
    }
    int _RKN_inequality_maximum(double* out, void* e) override {
        return say("inequality_maximum", out, e), answer;
    }
    void _RKN_g_status(g_node_status from, g_node_status to, void* g) override {
        say("g_status", from, to, g);
    }
    void _RKN_new_underdefined_status(int from, int to, void* g) override {
        say("new_underdefined_status", from, to, g);
    }
    void _RKN_v_status(g_node_status from, g_node_status to, void* v) override {
        say("v_status", from, to, v);
    }
    void _RKN_d_status(d_node_status from, d_node_status to, void* d) override {
        say("d_status", from, to, d);
    }
    void _RKN_e_status(d_node_status from, d_node_status to, void* e) override {
        say("e_status", from, to, e);
    }
    void _RKN_p_status(g_node_status from, g_node_status to, void* p) override {
        say("p_status", from, to, p);
    }
    int _RKN_abort() override { return say("abort"), answer; }
    RKN_diamond_type _RKN_resolve_zero_diamond(void* g1, void* g2, void* g3, void* g4,
                                               RKN_diamond_type proposal) override {
        return say("resolve_zero_diamond", g1, g2, g3, g4, proposal), answered<RKN_diamond_type>();
    }
    double _RKN_autodim_weight(RKN_d_type type, double value, void* g1, void* g2, const double h1[2],
                               const double h2[2], double t1, double t2) override {
        return say("autodim_weight", type, value, g1, g2, h1, h2, t1, t2), measure;
    }
    double _RKN_autodim_dir_weight(RKN_directed_type type, double value, void* g1, void* g2,
                                   const double direction[2], void* line, const double h1[2],
                                   const double h2[2], double t1, double t2) override {
        return say("autodim_dir_weight", type, value, g1, g2, direction, line, h1, h2, t1, t2), measure;
    }
    void _RKN_automatic_dimension(RKN_d_type type, double value, void* n1, void* n2, void* g1, void* g2,
                                  const double h1[2], const double h2[2], double t1, double t2) override {
        say("automatic_dimension", type, value, n1, n2, g1, g2, h1, h2, t1, t2);
    }
    void _RKN_automatic_dir_dimension(RKN_directed_type type, double value, void* n1, void* n2, void* g1,
                                      void* g2, const double direction[2], void* line_node, void* line,
                                      const double h1[2], const double h2[2], double t1, double t2) override {
        say("automatic_dir_dimension", type, value, n1, n2, g1, g2, direction, line_node, line, h1, h2, t1,
            t2);
    }
    void _RKN_automatic_class(RKN_d_type type, int count, void** nodes, void** geometries) override {
        say("automatic_class", type, count, nodes, geometries);
    }
    void _RKN_automatic_constraint(RKN_d_type type, void* n1, void* n2, void* g1, void* g2,
                                   const double h1[2], const double h2[2], double t1, double t2) override {
        say("automatic_constraint", type, n1, n2, g1, g2, h1, h2, t1, t2);
    }
    void _RKN_automatic_constraint3(RKN_d_type type, void* n1, void* n2, void* n3, void* g1, void* g2,
                                    void* g3) override {
        say("automatic_constraint3", type, n1, n2, n3, g1, g2, g3);
    }
    void _RKN_deduced_class(RKN_d_type type, int count, void** nodes, void** geometries) override {
        say("deduced_class", type, count, nodes, geometries);
    }
    void _RKN_deduced_constraint(RKN_d_type type, void* n1, void* n2, void* n3, void* g1, void* g2, void* g3,
                                 const double h1[2], const double h2[2], double t1, double t2) override {
        say("deduced_constraint", type, n1, n2, n3, g1, g2, g3, h1, h2, t1, t2);
    }
    void _RKN_deduced_constraint4(RKN_d_type type, void* n1, void* n2, void* n3, void* n4, void* g1, void* g2,
                                  void* g3, void* g4) override {
        say("deduced_constraint4", type, n1, n2, n3, n4, g1, g2, g3, g4);
    }
    void _RKN_erased_node(RKN_node_type type, void* node, void* item) override {
        say("erased_node", type, node, item);
    }
    void _RKN_scale_transform(double scale, void* g) override { say("scale_transform", scale, g); }
    void _RKN_spline_status(void* g) override { say("spline_status", g); }
    void _RKN_spline_update(void* g, unsigned fields) override { say("spline_update", g, fields); }
    void _RKN_debug_message(RKN_debug_message_type type, const char* text, const char* detail) override {
        say("debug_message", type, text, detail);
    }
    SOLVER_alignment _dimension_align(void* d) override {
        return say("dimension_align", d), answered<SOLVER_alignment>();
    }
    SOLVER_half_space _dimension_half_space(void* d, void* g) override {
        return say("dimension_half_space", d, g), answered<SOLVER_half_space>();
    }
    double _evaluate_length(void* g, double from, double to) override {
        return say("evaluate_length", g, from, to), measure;
    }
    char* _application_name(void* item) override { return say("application_name", item), host_name; }
    RKN_curve_type _RKN_get_curve_type(void* g) override {
        return say("get_curve_type", g), answered<RKN_curve_type>();
    }
};

using base = ZELSolverPlugCallBackBase;
using record = call_record;

void* at(int index) { return record::slot(index); }
double* point(int index) { return record::slots[index]; }
template <class R>
std::string says(R result) {
    return "-> " + record::word(result);
}

// One call of each forwarder, with what the host hears and answers, and what the forwarder answers alone.
std::vector<forwarding> forwardings() {
    const std::string nothing = "->";
    const std::string zero = "-> 0";
    const std::string minus_one = "-> -1";
    const std::string null = "-> null";
    return {
        {[] { return says(base::RKN_g_identify(at(1))); }, "g_identify #1 -> 3", minus_one},
        {[] { return base::RKN_point_point(point(1), at(2)), "->"; }, "point_point #1 #2 ->", nothing},
        {[] { return base::RKN_line_point(point(1), at(2)), "->"; }, "line_point #1 #2 ->", nothing},
        {[] { return base::RKN_line_direction(point(1), at(2)), "->"; }, "line_direction #1 #2 ->", nothing},
        {[] { return base::RKN_circle_center(point(1), at(2)), "->"; }, "circle_center #1 #2 ->", nothing},
        {[] { return says(base::RKN_circle_radius(at(1))); }, "circle_radius #1 -> 2.5", zero},
        {[] { return base::RKN_set_radius(4, at(1)), "->"; }, "set_radius 4 #1 ->", nothing},
        {[] { return base::RKN_ellipse_center(point(1), at(2)), "->"; }, "ellipse_center #1 #2 ->", nothing},
        {[] { return base::RKN_ellipse_direction(point(1), at(2)), "->"; }, "ellipse_direction #1 #2 ->",
         nothing},
        {[] { return says(base::RKN_ellipse_major_radius(at(1))); }, "ellipse_major_radius #1 -> 2.5", zero},
        {[] { return says(base::RKN_ellipse_minor_radius(at(1))); }, "ellipse_minor_radius #1 -> 2.5", zero},
        {[] { return base::RKN_set_major_radius(4, at(1)), "->"; }, "set_major_radius 4 #1 ->", nothing},
        {[] { return base::RKN_set_minor_radius(4, at(1)), "->"; }, "set_minor_radius 4 #1 ->", nothing},
        {[] { return base::RKN_transform(record::slot_as<const double[3]>(1), at(2)), "->"; },
         "transform #1 #2 ->", nothing},
        {[] { return says(base::RKN_dimension_type(at(1))); }, "dimension_type #1 -> 3", minus_one},
        {[] { return says(base::RKN_dimension_value(at(1))); }, "dimension_value #1 -> 2.5", zero},
        {[] { return says(base::RKN_directed_distance(at(1), point(2), record::slot_as<void*>(3))); },
         "directed_distance #1 #2 #3 -> 3", zero},
        {[] { return says(base::RKN_dimension_point(point(1), at(2), at(3))); },
         "dimension_point #1 #2 #3 -> 3", zero},
        {[] { return base::RKN_dimension_point_update(point(1), at(2), at(3)), "->"; },
         "dimension_point_update #1 #2 #3 ->", nothing},
        {[] { return says(base::RKN_pattern_multiplier(at(1), at(2), at(3))); },
         "pattern_multiplier #1 #2 #3 -> 3", zero},
        {[] { return says(base::RKN_parametric_limits(point(1), point(2), at(3))); },
         "parametric_limits #1 #2 #3 -> 3", zero},
        {[] { return says(base::RKN_parametric_period(at(1))); }, "parametric_period #1 -> 2.5", zero},
        {[] { return base::RKN_parametric_evaluator(point(1), point(2), point(3), at(4), 0.25), "->"; },
         "parametric_evaluator #1 #2 #3 #4 0.25 ->", nothing},
        {[] { return base::RKN_parametric_direction(point(1), at(2)), "->"; },
         "parametric_direction #1 #2 ->", nothing},
        {[] { return base::RKN_parametric_regenerate(at(1)), "->"; }, "parametric_regenerate #1 ->", nothing},
        {[] { return says(base::RKN_parametric_regenerate_rc(at(1))); }, "parametric_regenerate_rc #1 -> 3",
         says(ZEL_FAILED)},
        {[] { return says(base::RKN_dimension_parameter(at(1), at(2))); }, "dimension_parameter #1 #2 -> 2.5",
         zero},
        {[] { return base::RKN_dimension_parameter_update(0.25, at(1), at(2)), "->"; },
         "dimension_parameter_update 0.25 #1 #2 ->", nothing},
        {[] { return base::RKN_dimension_parameters(at(1), point(2)), "->"; },
         "dimension_parameters #1 #2 ->", nothing},
        {[] { return base::RKN_dimension_parameters_update(at(1), point(2)), "->"; },
         "dimension_parameters_update #1 #2 ->", nothing},
        {[] { return says(base::RKN_parametric_n_discons(at(1))); }, "parametric_n_discons #1 -> 3", zero},
        {[] {
             return base::RKN_parametric_discon_data(point(1), point(2), point(3), point(4), at(5), 6,
                                                     static_cast<RKN_discontinuity_side>(1)),
                    "->";
         },
         "parametric_discon_data #1 #2 #3 #4 #5 6 1 ->", nothing},
        {[] { return says(base::RKN_offset_orientation(at(1), at(2))); }, "offset_orientation #1 #2 -> 3",
         minus_one},
        {[] { return says(base::RKN_offset_distance(at(1), at(2))); }, "offset_distance #1 #2 -> 2.5", zero},
        {[] {
             return base::RKN_update_offset_data(at(1), at(2), static_cast<RKN_offset_side>(1), 4, 5), "->";
         },
         "update_offset_data #1 #2 1 4 5 ->", nothing},
        {[] { return base::RKN_spline_changed(at(1)), "->"; }, "spline_changed #1 ->", nothing},
        {[] { return says(base::RKN_variable_start_value(at(1))); }, "variable_start_value #1 -> 2.5", zero},
        {[] { return says(base::RKN_variable_dist_start_sign(at(1))); }, "variable_dist_start_sign #1 -> 3",
         minus_one},
        {[] { return base::RKN_variable_new_value(4, at(1)), "->"; }, "variable_new_value 4 #1 ->", nothing},
        {[] { return says(base::RKN_equation_type(at(1))); }, "equation_type #1 -> 3", minus_one},
        {[] { return says(base::RKN_equation_constant_value(at(1))); }, "equation_constant_value #1 -> 2.5",
         zero},
        {[] { return says(base::RKN_equation_coefficient_value(at(1), at(2), at(3))); },
         "equation_coefficient_value #1 #2 #3 -> 2.5", zero},
        {[] { return says(base::RKN_equation_derivative_value(at(1), at(2), at(3), point(4))); },
         "equation_derivative_value #1 #2 #3 #4 -> 3", zero},
        {[] { return says(base::RKN_equation_p_node_derivative_value(at(1), at(2), at(3), point(4))); },
         "equation_p_node_derivative_value #1 #2 #3 #4 -> 3", zero},
        {[] { return says(base::RKN_equation_residual(at(1), point(2))); }, "equation_residual #1 #2 -> 3",
         zero},
        {[] { return says(base::RKN_inequality_minimum(point(1), at(2))); }, "inequality_minimum #1 #2 -> 3",
         zero},
        {[] { return says(base::RKN_inequality_maximum(point(1), at(2))); }, "inequality_maximum #1 #2 -> 3",
         zero},
        {[] { return base::RKN_g_status(G_UNKNOWN, G_WELL_DEFINED, at(1)), "->"; },
         "g_status " + record::word(G_UNKNOWN) + " " + record::word(G_WELL_DEFINED) + " #1 ->", nothing},
        {[] { return base::RKN_new_underdefined_status(4, 5, at(1)), "->"; },
         "new_underdefined_status 4 5 #1 ->", nothing},
        {[] { return base::RKN_v_status(G_UNKNOWN, G_WELL_DEFINED, at(1)), "->"; },
         "v_status " + record::word(G_UNKNOWN) + " " + record::word(G_WELL_DEFINED) + " #1 ->", nothing},
        {[] { return base::RKN_d_status(D_UNKNOWN, D_SOLVED, at(1)), "->"; },
         "d_status " + record::word(D_UNKNOWN) + " " + record::word(D_SOLVED) + " #1 ->", nothing},
        {[] { return base::RKN_e_status(D_UNKNOWN, D_SOLVED, at(1)), "->"; },
         "e_status " + record::word(D_UNKNOWN) + " " + record::word(D_SOLVED) + " #1 ->", nothing},
        {[] { return base::RKN_p_status(G_UNKNOWN, G_WELL_DEFINED, at(1)), "->"; },
         "p_status " + record::word(G_UNKNOWN) + " " + record::word(G_WELL_DEFINED) + " #1 ->", nothing},
        {[] { return says(base::RKN_abort()); }, "abort -> 3", zero},
        {[] {
             return says(base::RKN_resolve_zero_diamond(at(1), at(2), at(3), at(4),
                                                        static_cast<RKN_diamond_type>(1)));
         },
         "resolve_zero_diamond #1 #2 #3 #4 1 -> 3", zero},
        {[] {
             return says(base::RKN_autodim_weight(static_cast<RKN_d_type>(1), 4, at(2), at(3), point(4),
                                                  point(5), 0.25, 0.75));
         },
         "autodim_weight 1 4 #2 #3 #4 #5 0.25 0.75 -> 2.5", zero},
        {[] {
             return says(base::RKN_autodim_dir_weight(static_cast<RKN_directed_type>(1), 4, at(2), at(3),
                                                      point(4), at(5), point(6), point(7), 0.25, 0.75));
         },
         "autodim_dir_weight 1 4 #2 #3 #4 #5 #6 #7 0.25 0.75 -> 2.5", zero},
        {[] {
             return base::RKN_automatic_dimension(static_cast<RKN_d_type>(1), 4, at(2), at(3), at(4), at(5),
                                                  point(6), point(7), 0.25, 0.75),
                    "->";
         },
         "automatic_dimension 1 4 #2 #3 #4 #5 #6 #7 0.25 0.75 ->", nothing},
        {[] {
             return base::RKN_automatic_dir_dimension(static_cast<RKN_directed_type>(1), 4, at(1), at(2),
                                                      at(3), at(4), point(5), at(6), at(7), point(8),
                                                      point(9), 0.25, 0.75),
                    "->";
         },
         "automatic_dir_dimension 1 4 #1 #2 #3 #4 #5 #6 #7 #8 #9 0.25 0.75 ->", nothing},
        {[] {
             return base::RKN_automatic_class(static_cast<RKN_d_type>(1), 2, record::slot_as<void*>(3),
                                              record::slot_as<void*>(4)),
                    "->";
         },
         "automatic_class 1 2 #3 #4 ->", nothing},
        {[] {
             return base::RKN_automatic_constraint(static_cast<RKN_d_type>(1), at(2), at(3), at(4), at(5),
                                                   point(6), point(7), 0.25, 0.75),
                    "->";
         },
         "automatic_constraint 1 #2 #3 #4 #5 #6 #7 0.25 0.75 ->", nothing},
        {[] {
             return base::RKN_automatic_constraint3(static_cast<RKN_d_type>(1), at(2), at(3), at(4), at(5),
                                                    at(6), at(7)),
                    "->";
         },
         "automatic_constraint3 1 #2 #3 #4 #5 #6 #7 ->", nothing},
        {[] {
             return base::RKN_deduced_class(static_cast<RKN_d_type>(1), 2, record::slot_as<void*>(3),
                                            record::slot_as<void*>(4)),
                    "->";
         },
         "deduced_class 1 2 #3 #4 ->", nothing},
        {[] {
             return base::RKN_deduced_constraint(static_cast<RKN_d_type>(1), at(1), at(2), at(3), at(4),
                                                 at(5), at(6), point(7), point(8), 0.25, 0.75),
                    "->";
         },
         "deduced_constraint 1 #1 #2 #3 #4 #5 #6 #7 #8 0.25 0.75 ->", nothing},
        {[] {
             return base::RKN_deduced_constraint4(static_cast<RKN_d_type>(1), at(1), at(2), at(3), at(4),
                                                  at(5), at(6), at(7), at(8)),
                    "->";
         },
         "deduced_constraint4 1 #1 #2 #3 #4 #5 #6 #7 #8 ->", nothing},
        {[] { return base::RKN_erased_node(static_cast<RKN_node_type>(1), at(2), at(3)), "->"; },
         "erased_node 1 #2 #3 ->", nothing},
        {[] { return base::RKN_scale_transform(4, at(1)), "->"; }, "scale_transform 4 #1 ->", nothing},
        {[] { return base::RKN_spline_status(at(1)), "->"; }, "spline_status #1 ->", nothing},
        {[] { return base::RKN_spline_update(at(1), 6u), "->"; }, "spline_update #1 6 ->", nothing},
        {[] { return base::RKN_debug_message(static_cast<RKN_debug_message_type>(5), "a", "b"), "->"; },
         "debug_message 0 a b ->", nothing},
        {[] { return says(base::dimension_align(at(1))); }, "dimension_align #1 -> 3", zero},
        {[] { return says(base::dimension_half_space(at(1), at(2))); }, "dimension_half_space #1 #2 -> 3",
         zero},
        {[] { return says(base::evaluate_length(at(1), 0.25, 0.75)); }, "evaluate_length #1 0.25 0.75 -> 2.5",
         zero},
        {[] { return says(base::application_name(at(1))); }, "application_name #1 -> host", null},
        {[] { return says(base::RKN_get_curve_type(at(1))); }, "get_curve_type #1 -> 3", zero},
    };
}

TEST(CallbackForwarding, EachForwarderReachesItsOwnOperationWithItsArgumentsInOrder) {
    recording_host host;
    expect_each_reaches_its_operation(host, forwardings());
}

TEST(CallbackForwarding, EachForwarderAnswersItsDefaultWithNoObject) {
    recording_host host;
    recording_host::unregister();
    expect_each_answers_its_fallback(host, forwardings());
}

} // namespace
} // namespace rkn::test
