// Splines that the tests draw through points of the host.
#pragma once

#include "support/host.h"

#include <string>
#include <vector>

namespace rkn::test {

// A flexible quadratic `name` on [0, 1], defined only by the three points it passes through at 0, `middle`
// and 1; `last` is how long the condition at 1 holds. The host may give it nodes for its control points,
// which then follow the conditions. Answers how the solver took it.
inline RKN_bs_status add_quadratic_through(host& h, const std::string& name,
                                           const std::vector<std::string>& through, double middle = 0.5,
                                           RKN_bs_iduration last = RKN_BS_IDURATION_ALWAYS,
                                           const std::vector<std::string>& controls = {}) {
    std::vector<g_node*> points, control_nodes;
    for (const std::string& point : through) points.push_back(h.g(point));
    for (const std::string& control : controls) control_nodes.push_back(h.g(control));
    std::vector<double> knots{0, 0, 0, 1, 1, 1}, parameters{0, middle, 1}, vectors(6, 0.0);
    std::vector<RKN_bs_itype> types(3, RKN_BS_ITYPE_G_COI);
    std::vector<RKN_bs_iduration> durations(3, RKN_BS_IDURATION_ALWAYS);
    durations.back() = last;
    RKN_bs_data data{};
    data.mask = RKN_BS_DEPENDENCE | RKN_BS_RIGIDITY | RKN_BS_PERIODICITY | RKN_BS_DEGREE |
                RKN_BS_KNOT_VECTOR | RKN_BS_INTERP_N | RKN_BS_INTERP_G_NODES | RKN_BS_INTERP_PARAMETERS |
                RKN_BS_INTERP_TYPES | RKN_BS_INTERP_VECTORS | RKN_BS_INTERP_DURATIONS;
    data.dependence = RKN_BS_DEPENDENCE_INTERP;
    data.rigidity = RKN_BS_RIGIDITY_FLEXIBLE;
    data.periodicity = RKN_BS_PERIODICITY_NON_PER;
    data.degree = 2;
    data.knot_vector = knots.data();
    data.interp_n = 3;
    data.interp_g_nodes = points.data();
    data.interp_parameters = parameters.data();
    data.interp_types = types.data();
    data.interp_vectors = vectors.data();
    data.interp_durations = durations.data();
    if (!control_nodes.empty()) {
        data.mask |= RKN_BS_CP_G_NODES;
        data.cp_g_nodes = control_nodes.data();
    }
    RKN_bs_status status = RKN_STATUS_BS_BAD_DATA;
    h.add_spline(name, data, &status);
    return status;
}

// A cubic `name` on [0, 1] given by its four control vectors `xy` (x, y pairs), holding its shape as
// `rigidity` says.
inline item& add_cubic_by_controls(host& h, const std::string& name, std::vector<double> xy,
                                   RKN_bs_rigidity rigidity) {
    std::vector<double> knots{0, 0, 0, 0, 1, 1, 1, 1};
    RKN_bs_data data{};
    data.mask = RKN_BS_RIGIDITY | RKN_BS_PERIODICITY | RKN_BS_RATIONALITY | RKN_BS_DEGREE |
                RKN_BS_KNOT_VECTOR | RKN_BS_CP_N | RKN_BS_CP_VECTORS;
    data.rigidity = rigidity;
    data.periodicity = RKN_BS_PERIODICITY_NON_PER;
    data.rationality = RKN_BS_RATIONALITY_NON_RAT;
    data.degree = 3;
    data.knot_vector = knots.data();
    data.cp_n = 4;
    data.cp_vectors = xy.data();
    return h.add_spline(name, data);
}

} // namespace rkn::test
