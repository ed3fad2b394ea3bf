// Host code that holds an external solver object reaches the external solver through the bridge's static
// forwarders. Each must reach the bridge operation of its own name with its arguments unchanged and in
// order, and hand back the answer; with no bridge it answers a default that never reads as success.
#include "call_record.h"

#include "support/forwarding.h"

#include <gtest/gtest.h>
#include <rkn/rkn.h>
#include <rkn/solver_bridge.h>

#include <functional>
#include <string>
#include <vector>

namespace rkn::test {
namespace {

constexpr int answer = 3;
constexpr double measure = 2.5;

template <class E>
E answered() {
    return static_cast<E>(answer);
}
template <class T>
T* at(int index) {
    return call_record::slot_as<T>(index);
}
ZELIKRTAdvanced* solver() { return at<ZELIKRTAdvanced>(0); }

class recording_bridge final : public ZELDimensionSystemKRTPlug, public call_record {
public:
    recording_bridge() : previous_(_pBridge) { _pBridge = this; }
    ~recording_bridge() override { _pBridge = previous_; }
    static void withdraw() { _pBridge = nullptr; }

private:
    ZELDimensionSystemKRTPlug* previous_;

    ZELIKRTAdvanced* _Create(ZELSoftwareConfiguration* c, double linear, double size, void* app) override {
        return say("Create", c, linear, size, app), at<ZELIKRTAdvanced>(9);
    }
    void _Delete(ZELIKRTAdvanced* s) override { say("Delete", s); }
    void _CheckEnv() override { say("CheckEnv"); }
    void _CheckNoEnv() override { say("CheckNoEnv"); }
    void _SetStreamTool(ZELIKRTAdvanced* s, void* tool) override { say("SetStreamTool", s, tool); }
    void _SetOption(ZELIKRTAdvanced* s, RKN_option option) override { say("SetOption", s, option); }
    void _ForceKRTModificationToLatestLevel(ZELSoftwareConfiguration* c) override { say("ForceLatest", c); }
    g_node* _add_g(ZELIKRTAdvanced* s, void* item) override { return say("add_g", s, item), at<g_node>(9); }
    r_node* _add_r(ZELIKRTAdvanced* s, void* item, g_node* g) override {
        return say("add_r", s, item, g), at<r_node>(9);
    }
    d_node* _add_d(ZELIKRTAdvanced* s, void* item, g_node* a, g_node* b, g_node* c, g_node* d) override {
        return say("add_d", s, item, a, b, c, d), at<d_node>(9);
    }
    d_node* _add_d(ZELIKRTAdvanced* s, void* item, g_node* a, g_node* b, g_node* c) override {
        return say("add_d", s, item, a, b, c), at<d_node>(9);
    }
    d_node* _add_d(ZELIKRTAdvanced* s, void* item, g_node* a, g_node* b) override {
        return say("add_d", s, item, a, b), at<d_node>(9);
    }
    void _fix(ZELIKRTAdvanced* s, g_node* g) override { say("fix", s, g); }
    int _move_to_set(ZELIKRTAdvanced* s, g_node* g, g_node* set) override {
        return say("move_to_set", s, g, set), answer;
    }
    void _erase(ZELIKRTAdvanced* s, v_node* v) override { say("erase v", s, v); }
    void _erase(ZELIKRTAdvanced* s, r_node* r) override { say("erase r", s, r); }
    void _erase(ZELIKRTAdvanced* s, d_node* d) override { say("erase d", s, d); }
    void _erase(ZELIKRTAdvanced* s, g_node* g) override { say("erase g", s, g); }
    d_node_status _status(ZELIKRTAdvanced* s, r_node* r) override {
        return say("status r", s, r), answered<d_node_status>();
    }
    d_node_status _status(ZELIKRTAdvanced* s, d_node* d) override {
        return say("status d", s, d), answered<d_node_status>();
    }
    g_node_status _status(ZELIKRTAdvanced* s, g_node* g) override {
        return say("status g", s, g), answered<g_node_status>();
    }
    int _underdefined_status(ZELIKRTAdvanced* s, g_node* g) override {
        return say("underdefined_status", s, g), answer;
    }
    int _transform(ZELIKRTAdvanced* s, g_node* g, double (*const m)[3], double* radius, double* minor,
                   double* scale) override {
        return say("transform", s, g, m, radius, minor, scale), answer;
    }
    void _help_point(ZELIKRTAdvanced* s, g_node* g, d_node* d, double* p) override {
        say("help_point", s, g, d, p);
    }
    double _help_parameter(ZELIKRTAdvanced* s, g_node* g, d_node* d) override {
        return say("help_parameter", s, g, d), measure;
    }
    RKN_evaluation_type _evaluate(ZELIKRTAdvanced* s, int n, g_node** nodes, RKN_solving_mode mode) override {
        return say("evaluate", s, n, nodes, mode), answered<RKN_evaluation_type>();
    }
    RKN_evaluation_type _re_evaluate(ZELIKRTAdvanced* s, int n, g_node** nodes, int statuses,
                                     RKN_solving_mode mode) override {
        return say("re_evaluate", s, n, nodes, statuses, mode), answered<RKN_evaluation_type>();
    }
    RKN_m_and_e_outcome _move_and_evaluate(ZELIKRTAdvanced* s, int n, g_node** nodes, double (**m)[3],
                                           double* first, double* second, RKN_solving_mode mode) override {
        return say("move_and_evaluate", s, n, nodes, m, first, second, mode), answered<RKN_m_and_e_outcome>();
    }
    void _reset(ZELIKRTAdvanced* s, int forget) override { say("reset", s, forget); }
    RKN_chirality_status _change_chirality(ZELIKRTAdvanced* s, d_node* d, g_node* a, g_node* b) override {
        return say("change_chirality", s, d, a, b), answered<RKN_chirality_status>();
    }
    void _undo_evaluation(ZELIKRTAdvanced* s, RKN_undo_mode mode) override {
        say("undo_evaluation", s, mode);
    }
    RKN_evaluation_type _dynamic_evaluate(ZELIKRTAdvanced* s, int n, g_node** nodes, double (**m)[3],
                                          double* values, RKN_dragging_transformation* kinds,
                                          RKN_dragging_result* result, RKN_dragging_option option,
                                          RKN_solving_mode mode) override {
        return say("dynamic_evaluate", s, n, nodes, m, values, kinds, result, option, mode),
               answered<RKN_evaluation_type>();
    }
    RKN_autodim_status _autodimension(ZELIKRTAdvanced* s) override {
        return say("autodimension", s), answered<RKN_autodim_status>();
    }
    void _add_autodimension_mask(ZELIKRTAdvanced* s, RKN_autodim_g_type first_type,
                                 RKN_autodim_g_type second_type, RKN_autodim_d_type type,
                                 RKN_autodim_mask_option option, int n, g_node** first, g_node** second,
                                 double* direction, g_node* line) override {
        say("add_autodimension_mask", s, first_type, second_type, type, option, n, first, second, direction,
            line);
    }
    int _deduce_constraints(ZELIKRTAdvanced* s, double linear, double angular, RKN_d_type type, g_node* a,
                            g_node* b, g_node* c) override {
        return say("deduce_constraints", s, linear, angular, type, a, b, c), answer;
    }
    int _deduce_constraints(ZELIKRTAdvanced* s, double linear, double angular, RKN_d_type type, g_node* a,
                            g_node* b) override {
        return say("deduce_constraints", s, linear, angular, type, a, b), answer;
    }
    long _get_alignment(ZELIKRTAdvanced* s, d_node* d, SOLVER_alignment& alignment) override {
        return say("get_alignment", s, d, &alignment), answer;
    }
    long _get_half_space(ZELIKRTAdvanced* s, d_node* d, g_node* g, SOLVER_half_space& half_space) override {
        return say("get_half_space", s, d, g, &half_space), answer;
    }
    long _get_connex_component(ZELIKRTAdvanced* s, int n, g_node** nodes, ZELRawCollPV& geometry,
                               ZELRawCollPV& constraints) override {
        return say("get_connex_component", s, n, nodes, &geometry, &constraints), answer;
    }
    v_node* _add_distance_equality(ZELIKRTAdvanced* s, void* item, int d_count, d_node** distances,
                                   int r_count, r_node** radii) override {
        return say("add_distance_equality", s, item, d_count, distances, r_count, radii), at<v_node>(9);
    }
    double _value(ZELIKRTAdvanced* s, v_node* v) override { return say("value", s, v), measure; }
    void* _application_pointer(ZELIKRTAdvanced* s, g_node* g) override {
        return say("application_pointer", s, g), at<void>(9);
    }
    void _set_application_pointer(ZELIKRTEntity* entity, void* item) override {
        say("set_application_pointer", entity, item);
    }
    long _preevaluate(ZELIKRTAdvanced* s) override { return say("preevaluate", s), answer; }
};

using plug = ZELDimensionSystemKRTPlug;
template <class R>
std::string says(R result) {
    return "-> " + call_record::word(result);
}

std::vector<forwarding> forwardings() {
    const std::string nothing = "->";
    const std::string zero = "-> 0";
    const std::string null = "-> null";
    const std::string not_evaluated = says(RKN_NOT_EVAL);
    const std::string failed = says(ZEL_FAILED);
    return {
        {[] { return says(plug::Create(at<ZELSoftwareConfiguration>(1), 1e-8, 1000, at<void>(2))); },
         "Create #1 1e-08 1000 #2 -> #9", null},
        {[] { return plug::Delete(solver()), "->"; }, "Delete #0 ->", nothing},
        {[] { return plug::SetStreamTool(solver(), at<void>(1)), "->"; }, "SetStreamTool #0 #1 ->", nothing},
        {[] { return plug::SetOption(solver(), static_cast<RKN_option>(4)), "->"; }, "SetOption #0 4 ->",
         nothing},
        {[] { return plug::ForceKRTModificationToLatestLevel(at<ZELSoftwareConfiguration>(1)), "->"; },
         "ForceLatest #1 ->", nothing},
        {[] { return says(plug::add_g(solver(), at<void>(1))); }, "add_g #0 #1 -> #9", null},
        {[] { return says(plug::add_r(solver(), at<void>(1), at<g_node>(2))); }, "add_r #0 #1 #2 -> #9",
         null},
        {[] {
             return says(plug::add_d(solver(), at<void>(1), at<g_node>(2), at<g_node>(3), at<g_node>(4),
                                     at<g_node>(5)));
         },
         "add_d #0 #1 #2 #3 #4 #5 -> #9", null},
        {[] { return says(plug::add_d(solver(), at<void>(1), at<g_node>(2), at<g_node>(3), at<g_node>(4))); },
         "add_d #0 #1 #2 #3 #4 -> #9", null},
        {[] { return says(plug::add_d(solver(), at<void>(1), at<g_node>(2), at<g_node>(3))); },
         "add_d #0 #1 #2 #3 -> #9", null},
        {[] { return plug::fix(solver(), at<g_node>(1)), "->"; }, "fix #0 #1 ->", nothing},
        {[] { return says(plug::move_to_set(solver(), at<g_node>(1), at<g_node>(2))); },
         "move_to_set #0 #1 #2 -> 3", zero},
        {[] { return plug::erase(solver(), at<v_node>(1)), "->"; }, "erase v #0 #1 ->", nothing},
        {[] { return plug::erase(solver(), at<r_node>(1)), "->"; }, "erase r #0 #1 ->", nothing},
        {[] { return plug::erase(solver(), at<d_node>(1)), "->"; }, "erase d #0 #1 ->", nothing},
        {[] { return plug::erase(solver(), at<g_node>(1)), "->"; }, "erase g #0 #1 ->", nothing},
        {[] { return says(plug::status(solver(), at<r_node>(1))); }, "status r #0 #1 -> 3", zero},
        {[] { return says(plug::status(solver(), at<d_node>(1))); }, "status d #0 #1 -> 3", zero},
        {[] { return says(plug::status(solver(), at<g_node>(1))); }, "status g #0 #1 -> 3", zero},
        {[] { return says(plug::underdefined_status(solver(), at<g_node>(1))); },
         "underdefined_status #0 #1 -> 3", zero},
        {[] {
             return says(plug::transform(solver(), at<g_node>(1), at<double[3]>(2), at<double>(3),
                                         at<double>(4), at<double>(5)));
         },
         "transform #0 #1 #2 #3 #4 #5 -> 3", zero},
        {[] { return plug::help_point(solver(), at<g_node>(1), at<d_node>(2), at<double>(3)), "->"; },
         "help_point #0 #1 #2 #3 ->", nothing},
        {[] { return says(plug::help_parameter(solver(), at<g_node>(1), at<d_node>(2))); },
         "help_parameter #0 #1 #2 -> 2.5", zero},
        {[] { return says(plug::evaluate(solver(), 2, at<g_node*>(1), static_cast<RKN_solving_mode>(1))); },
         "evaluate #0 2 #1 1 -> 3", not_evaluated},
        {[] {
             return says(plug::re_evaluate(solver(), 2, at<g_node*>(1), 5, static_cast<RKN_solving_mode>(1)));
         },
         "re_evaluate #0 2 #1 5 1 -> 3", not_evaluated},
        {[] {
             return says(plug::move_and_evaluate(solver(), 2, at<g_node*>(1), at<double(*)[3]>(2),
                                                 at<double>(3), at<double>(4),
                                                 static_cast<RKN_solving_mode>(1)));
         },
         "move_and_evaluate #0 2 #1 #2 #3 #4 1 -> 3", says(RKN_M_AND_E_FAILED)},
        {[] { return plug::reset(solver(), 1), "->"; }, "reset #0 1 ->", nothing},
        {[] { return says(plug::change_chirality(solver(), at<d_node>(1), at<g_node>(2), at<g_node>(3))); },
         "change_chirality #0 #1 #2 #3 -> 3", zero},
        {[] { return plug::undo_evaluation(solver(), static_cast<RKN_undo_mode>(1)), "->"; },
         "undo_evaluation #0 1 ->", nothing},
        {[] {
             return says(plug::dynamic_evaluate(
                 solver(), 2, at<g_node*>(1), at<double(*)[3]>(2), at<double>(3),
                 at<RKN_dragging_transformation>(4), at<RKN_dragging_result>(5),
                 static_cast<RKN_dragging_option>(1), static_cast<RKN_solving_mode>(1)));
         },
         "dynamic_evaluate #0 2 #1 #2 #3 #4 #5 1 1 -> 3", not_evaluated},
        {[] { return says(plug::autodimension(solver())); }, "autodimension #0 -> 3", zero},
        {[] {
             return plug::add_autodimension_mask(
                        solver(), static_cast<RKN_autodim_g_type>(1), static_cast<RKN_autodim_g_type>(2),
                        static_cast<RKN_autodim_d_type>(1), static_cast<RKN_autodim_mask_option>(1), 2,
                        at<g_node*>(1), at<g_node*>(2), at<double>(3), at<g_node>(4)),
                    "->";
         },
         "add_autodimension_mask #0 1 2 1 1 2 #1 #2 #3 #4 ->", nothing},
        {[] {
             return says(plug::deduce_constraints(solver(), 0.25, 0.75, static_cast<RKN_d_type>(1),
                                                  at<g_node>(1), at<g_node>(2), at<g_node>(3)));
         },
         "deduce_constraints #0 0.25 0.75 1 #1 #2 #3 -> 3", zero},
        {[] {
             return says(plug::deduce_constraints(solver(), 0.25, 0.75, static_cast<RKN_d_type>(1),
                                                  at<g_node>(1), at<g_node>(2)));
         },
         "deduce_constraints #0 0.25 0.75 1 #1 #2 -> 3", zero},
        {[] { return says(plug::get_alignment(solver(), at<d_node>(1), *at<SOLVER_alignment>(2))); },
         "get_alignment #0 #1 #2 -> 3", zero},
        {[] {
             return says(
                 plug::get_half_space(solver(), at<d_node>(1), at<g_node>(2), *at<SOLVER_half_space>(3)));
         },
         "get_half_space #0 #1 #2 #3 -> 3", zero},
        {[] {
             return says(plug::get_connex_component(solver(), 2, at<g_node*>(1), *at<ZELRawCollPV>(2),
                                                    *at<ZELRawCollPV>(3)));
         },
         "get_connex_component #0 2 #1 #2 #3 -> 3", failed},
        {[] {
             return says(
                 plug::add_distance_equality(solver(), at<void>(1), 2, at<d_node*>(2), 3, at<r_node*>(3)));
         },
         "add_distance_equality #0 #1 2 #2 3 #3 -> #9", null},
        {[] { return says(plug::value(solver(), at<v_node>(1))); }, "value #0 #1 -> 2.5", zero},
        {[] { return says(plug::application_pointer(solver(), at<g_node>(1))); },
         "application_pointer #0 #1 -> #9", null},
        {[] { return plug::set_application_pointer(at<ZELIKRTEntity>(1), at<void>(2)), "->"; },
         "set_application_pointer #1 #2 ->", nothing},
        {[] { return says(plug::preevaluate(solver())); }, "preevaluate #0 -> 3", failed},
    };
}

TEST(BridgeForwarding, EachForwarderReachesItsOwnOperationWithItsArgumentsInOrder) {
    recording_bridge bridge;
    expect_each_reaches_its_operation(bridge, forwardings());
}

TEST(BridgeForwarding, EachForwarderAnswersItsDefaultWithoutABridge) {
    recording_bridge bridge;
    recording_bridge::withdraw();
    expect_each_answers_its_fallback(bridge, forwardings());
}

} // namespace
} // namespace rkn::test
