#include "core/direct/interface.h"
#include "core/edit_nodes.h"
#include "core/transmit_driver.h"
#include "host/journal/composite_forms.h"
#include "interface/call_frame.h"

namespace rkn {

dimension_system::dimension_system(double res_linear, double res_size, void* application)
    : core_(std::make_unique<engine_core>(res_linear, res_size, application ? application : this)) {}

dimension_system::~dimension_system() {
    call("RKN_delete_dimension_system", [&] { core_->delete_all_partitions(); });
    leave_journal_file(core_->context);
}

void dimension_system::set_option(RKN_option option) {
    call(
        "RKN_set_option", [&] { rkn::set_option(*core_, option); }, option);
}

void dimension_system::set_non_algebraic(int on) {
    call(
        "RKN_set_non_algebraic",
        [&] { rkn::set_option(*core_, on ? RKN_OP_SOLVE_NON_ALGEBRAIC_ON : RKN_OP_SOLVE_NON_ALGEBRAIC_OFF); },
        form::logical{on});
}

int dimension_system::register_frustum_functions(RKN_frustum_functions* table) {
    return call(
        "RKN_register_frustum_functions",
        [&] {
            if (table) core_->context.frustum_functions = *table;
            return table != nullptr;
        },
        form::frustum_table{table});
}

void dimension_system::enquire_frustum_functions(RKN_frustum_functions* table) {
    call(
        "RKN_enquire_frustum_functions",
        [&] {
            if (table) *table = core_->context.frustum_functions;
        },
        form::output(table, form::frustum_table{table}));
}

direct_interface_base* dimension_system::get_direct_interface() {
    const call_scope scope(*core_);
    return make_direct_interface(*core_);
}

int dimension_system::debug_xmit(const char* file_name, int samples) {
    return call(
        "RKN_debug_xmit", [&] { return transmit_model(*core_, file_name, samples, true); },
        form::text{file_name}, samples);
}

} // namespace rkn
