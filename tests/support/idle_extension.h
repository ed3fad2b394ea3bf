// An extension object that owns nothing and answers every question with nothing, for tests to derive from.
// It needs nothing but the public headers.
#pragma once

#include <rkn/extension.h>

namespace rkn::test {

// Answers extension calls with an empty body or `return {}`, so a derived class overrides just the
// calls its test is about. `return {}` gives the zero value of the return type: false, 0, a null
// pointer, or the enumeration value 0, whatever that is called. Parameters that are there to be
// filled are left as the caller had them, so a caller sees its own starting values and not zeros.
// The class has no fields and no call depends on an earlier one; a derived class that needs a
// node, a stream or a count keeps it itself.
class idle_extension : public extension {
public:
    // Deletes nothing, so an extension can be a local variable of a test, as the dump tests have
    // it.
    void release() override {}
    bool is_active() override { return {}; }
    bool allows(guarded_operation) override { return {}; }
    // The answer is the enumeration's zero value and no node has been looked at, so a test that
    // reads the result of an evaluation has to override this.
    RKN_evaluation_type evaluate(int, g_node**, RKN_solving_mode) override { return {}; }
    int old_re_evaluate(int, g_node**, int, RKN_solving_mode) override { return {}; }
    RKN_evaluation_type re_evaluate(int, g_node**, int, RKN_solving_mode) override { return {}; }
    // None of the matrices, values or dragging results behind the pointers are read or written
    // here.
    int old_transform_and_evaluate3(int, g_node**, double (**)[3], double*, RKN_dragging_transformation*,
                                    RKN_dragging_option, RKN_dragging_result*, RKN_solving_mode) override {
        return {};
    }
    int old_transform_and_evaluate2(int, g_node**, double (**)[3], double*, RKN_dragging_option,
                                    RKN_dragging_result*, RKN_solving_mode) override {
        return {};
    }
    int old_transform_and_evaluate_mode(int, g_node**, double (*)[3], double*, RKN_dragging_option,
                                        RKN_dragging_result*, RKN_solving_mode) override {
        return {};
    }
    RKN_evaluation_type dynamic_evaluate(int, g_node**, double (**)[3], double*, RKN_dragging_transformation*,
                                         RKN_dragging_result*, RKN_dragging_option,
                                         RKN_solving_mode) override {
        return {};
    }
    // The outcome is value-initialised as a whole, so this one line does for an enumeration or a
    // plain struct.
    RKN_m_and_e_outcome move_and_evaluate(int, g_node**, double (**)[3], double*, double*,
                                          RKN_solving_mode) override {
        return {};
    }
    void undo_evaluation(RKN_undo_mode) override {}
    // Refuses with false, and `end_values` does the same; neither remembers that the other was
    // called.
    bool begin_values() override { return {}; }
    bool end_values() override { return {}; }
    bool accept_evaluation() override { return {}; }
    unsigned evaluation_kind() override { return {}; }
    int evaluation_state(bool) override { return {}; }
    void saved_state_entered(int) override {}
    void saved_state_left() override {}
    // False for any pointer, also for an item that the derived class made itself. A class that
    // brings its own geometry needs this and `g_identify` overridden together, with the queries
    // for that kind of shape.
    bool owns_item(void*) override { return {}; }
    RKN_g_type g_identify(void*) override { return {}; }
    // The two coordinates are not set to zero but left alone, as in the other queries that fill a
    // `double*`.
    void point_point(double*, void*) override {}
    void line_point(double*, void*) override {}
    void line_direction(double*, void*) override {}
    void circle_center(double*, void*) override {}
    double circle_radius(void*) override { return {}; }
    RKN_allow_zero_radius circle_allow_zero_radius(void*) override { return {}; }
    RKN_allow_circle_inversion circle_allow_inversion(void*) override { return {}; }
    RKN_transform_bias g_transform_bias(void*) override { return {}; }
    int resolve_zero_diamond(void*, void*, void*, void*, RKN_diamond_type) override { return {}; }
    // A movement is dropped. A derived class that keeps positions has to apply the matrix here, or
    // its later answers still give the old place.
    void transform(const double (*)[3], void*) override {}
    void scale_transform(double, void*) override {}
    void set_radius(double, void*) override {}
    void set_major_radius(double, void*) override {}
    void set_minor_radius(double, void*) override {}
    void circle_inverted(void*) override {}
    void geometry_pointer_changed(void*, void*) override {}
    // False goes with two limits that were not written, so the numbers mean nothing to a caller
    // that ignores the answer.
    bool parametric_limits(double*, double*, void*) override { return {}; }
    double parametric_period(void*) override { return {}; }
    void parametric_evaluator(double*, double*, double*, void*, double) override {}
    void parametric_direction(double*, void*) override {}
    void parametric_regenerate(void*, bool) override {}
    // No corners, which agrees with `parametric_discon_data` writing nothing: there is no index to
    // ask it about.
    int parametric_n_discons(void*) override { return {}; }
    void parametric_discon_data(double*, double*, double*, double*, void*, int,
                                RKN_discontinuity_side) override {}
    bool has_parametric_extension(void*, RKN_para_ext_end) override { return {}; }
    RKN_para_ext parametric_extension_data(RKN_para_ext_type*, RKN_para_ext_start_type*,
                                           RKN_para_ext_end_type*, void*, RKN_para_ext_end) override {
        return {};
    }
    void parametric_extension_parameters(double*, double*, void*, RKN_para_ext_end) override {}
    void parametric_extension_evaluator(double*, double*, double*, void*, double, RKN_para_ext_end) override {
    }
    bool is_fixed_curve(void*) override { return {}; }
    bool help_parameter_notice(void*, double, double) override { return {}; }
    bool accepts_parameter(void*, void*, double) override { return {}; }
    double export_parameter(void*, double) override { return {}; }
    double import_parameter(void*, double) override { return {}; }
    bool owns_offset_pair(void*, void*) override { return {}; }
    RKN_offset_side offset_orientation(void*, void*) override { return {}; }
    double offset_distance(void*, void*) override { return {}; }
    void update_offset_data(void*, void*, RKN_offset_side, double, int) override {}
    RKN_d_type dimension_type(void*) override { return {}; }
    // Here too the false is the whole answer, and the value behind the pointer stays as it was.
    bool dimension_value(void*, double*) override { return {}; }
    bool dimension_point(double*, void*, void*) override { return {}; }
    void dimension_point_update(const double*, void*, void*) override {}
    bool equal_distance_dimension_point(double*, void*, void*, void*) override { return {}; }
    void equal_distance_dimension_point_update(const double*, void*, void*, void*) override {}
    double dimension_parameter(void*, void*, bool) override { return {}; }
    void dimension_parameter_update(double, void*, void*, bool) override {}
    RKN_ellipse_parameter ellipse_dimension_parameter(void*, void*, double*) override { return {}; }
    double profile_value(void*) override { return {}; }
    double profile_entry_value(void*) override { return {}; }
    void profile_entry_reversed(void*, bool) override {}
    void* constraint_answer(void*) override { return {}; }
    void constraint_pointer_changed(void*, void*, d_node*) override {}
    void g_status(g_node_status, g_node_status, void*) override {}
    void v_status(g_node_status, g_node_status, void*) override {}
    void d_status(d_node_status, d_node_status, void*) override {}
    void new_underdefined_status(int, int, void*) override {}
    void erased_node(RKN_node_type, void*, void*) override {}
    void journal_opened(const char*) override {}
    void journal_started() override {}
    void journal_closing() override {}
    // Writes not even a terminating zero, so the buffer holds what the caller put there.
    void version_text(char*, int) override {}
    // The stream is not kept. A class that writes records of its own must store it here, because
    // `write_transmit_section` is not given it.
    void transmit_opened(std::FILE*, bool) override {}
    void transmit_closing() override {}
    // False counts as a failure: a dump whose extension answers it after the equations returns 0.
    // A derived class that wants its dump to succeed has to answer true, even if it writes
    // nothing.
    bool write_transmit_section(extension_section, const transmit_counters&, transmit_counters&) override {
        return {};
    }
    // The numbering test in the dump tests leaves this answer in place and its dump still
    // succeeds.
    bool write_transmit_geometry(void*, const transmit_counters&, transmit_counters&, bool) override {
        return {};
    }
};

} // namespace rkn::test
