#include "core/spline_calls.h"
#include "geometry/curved/spline_geometry.h"
#include "host/journal/composite_forms.h"
#include "interface/call_frame.h"
#include "kinds/splines/spline_node.h"
#include "kinds/splines/spline_operations.h"

namespace rkn {
namespace {

using form::spline_detail;

constexpr auto succeeded = [](RKN_bs_status status) { return status == RKN_BS_STATUS_OK; };

template <class Operation, class... Arguments>
RKN_bs_status on_spline(g_node* node, Operation operation, Arguments... arguments) {
    return node ? within_owner_of(*node, [&](partition&) { return operation(node, arguments...); })
                : RKN_STATUS_BS_BAD_DATA;
}

std::optional<form::spline_facts> facts_of(const g_node* node) {
    const spline_g_node* spline = node_cast<spline_g_node>(node);
    if (!spline) return std::nullopt;
    return form::spline_facts{spline->curve().order() - 1, spline->is_periodic(),
                              spline->control_point_count(), spline->condition_count()};
}

auto record_form(const RKN_bs_data* data, spline_detail before, const g_node* node) {
    const auto after = [=](journal_writer& out, const auto&) {
        write(out, form::spline_record{data, spline_detail::values_and_errors, facts_of(node)});
    };
    return form::changing{form::spline_record{data, before, facts_of(node)}, after};
}

} // namespace

g_node* dimension_system::add_spline_g(void* item, RKN_bs_data* data, RKN_bs_status* status) {
    return call(
        "RKN_add_spline_g", [&] { return rkn::add_spline_g(*core_, item, data, status); }, item,
        record_form(data, spline_detail::values, nullptr), form::output(status));
}

RKN_bs_status dimension_system::enquire_spline(g_node* g, RKN_bs_data* data) {
    return call(
        "RKN_enquire_spline",
        [&] {
            if (data) data->error_mask = 0;
            return on_spline(g, spline_enquire, data);
        },
        g, record_form(data, spline_detail::addresses, g));
}

RKN_bs_status dimension_system::update_spline(g_node* g, RKN_bs_data* data) {
    return call(
        "RKN_update_spline", [&] { return rkn::update_spline(*core_, g, data); }, g,
        record_form(data, spline_detail::values, g));
}

RKN_bs_status dimension_system::transform_spline(g_node* g, double (*matrix)[3]) {
    // The journal does not show this result.
    RKN_bs_status status{};
    call(
        "RKN_transform_spline",
        [&] { status = on_spline(g, spline_transform, matrix ? matrix[0] : nullptr); }, g, matrix);
    return status;
}

RKN_bs_status dimension_system::spline_discontinuities(g_node* g, int derivative, int* count,
                                                       double* parameters) {
    int own_count = 0;
    int* const counted = count ? count : &own_count;
    const auto written = [&](journal_writer& out, RKN_bs_status status) {
        write(out, form::optional_array(parameters, succeeded(status) ? *counted : 0));
    };
    return call(
        "RKN_spline_discontinuities",
        [&] { return on_spline(g, spline_discontinuity_parameters, derivative, counted, parameters); }, g,
        derivative, form::output_if(succeeded, count, form::ref{count}), form::changing{parameters, written});
}

RKN_bs_status dimension_system::spline_evaluator(g_node* g, double parameter, int derivatives,
                                                 RKN_discontinuity_side side, double* values) {
    return call(
        "RKN_spline_evaluator",
        [&] { return on_spline(g, spline_evaluate, parameter, derivatives, side, values); }, g, parameter,
        derivatives, side, form::output_if(succeeded, values, form::array{values, 2 * (derivatives + 1)}));
}

RKN_bs_status dimension_system::spline_parameter_limits(g_node* g, double* lower, double* upper) {
    return call(
        "RKN_spline_parameter_limits", [&] { return on_spline(g, spline_limits, lower, upper); }, g,
        form::output_if(succeeded, lower, form::ref{lower}),
        form::output_if(succeeded, upper, form::ref{upper}));
}

} // namespace rkn
