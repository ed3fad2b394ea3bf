// The bodies of the host's calls on splines. The caller has merged the partitions of the nodes that a
// record names, and made that partition current.
#pragma once

#include <rkn/rkn.h>

namespace rkn {

class partition;
class spline_g_node;

struct added_spline {
    spline_g_node* node = nullptr; // null exactly when the record was refused
    RKN_bs_status status;
};

added_spline add_spline(partition& part, void* application, RKN_bs_data& record);

// Without a record, or with an empty mask, sets the spline up again as it is.
RKN_bs_status spline_update_body(spline_g_node& spline, RKN_bs_data* record);
// The restricted update that a host makes from inside its `spline_update` callback.
RKN_bs_status spline_update_in_callback(spline_g_node& spline, RKN_bs_data* record);

// These refuse a null node, and a node that is no spline, with the status that says so.
RKN_bs_status spline_enquire(g_node* node, RKN_bs_data* record);
RKN_bs_status spline_discontinuity_parameters(g_node* node, int level, int* count, double* parameters);
RKN_bs_status spline_evaluate(g_node* node, double parameter, int derivatives, RKN_discontinuity_side side,
                              double* values);
RKN_bs_status spline_limits(g_node* node, double* lower, double* upper);
RKN_bs_status spline_transform(g_node* node, const double* matrix);

} // namespace rkn
