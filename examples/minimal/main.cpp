// The least that a host can be: points, and distances between them.
#include <rkn/rkn.h>

#include <cmath>
#include <cstdio>

namespace {

struct point {
    double x, y;
};

RKN_frustum_functions callbacks() {
    RKN_frustum_functions table{};
    table.g_identify = [](void*) { return RKN_POINT; };
    table.point_point = [](double xy[2], void* g) {
        const point& p = *static_cast<point*>(g);
        xy[0] = p.x;
        xy[1] = p.y;
    };
    table.transform = [](const double m[3][3], void* g) {
        point& p = *static_cast<point*>(g);
        // The braces build a whole new point from the old p before it is assigned, so the second
        // row still reads the old x. Assigning p.x on its own first would feed the moved x into y.
        p = {m[0][0] * p.x + m[0][1] * p.y + m[0][2], m[1][0] * p.x + m[1][1] * p.y + m[1][2]};
    };
    table.dimension_type = [](void*) { return RKN_DISTANCE; };
    table.dimension_value = [](void* d) { return *static_cast<double*>(d); };
    return table;
}

} // namespace

int main() {
    // These locals are the model itself: the solver is given their addresses, so they are declared
    // before it and outlive it.
    point left{0, 0}, right{4, 0}, apex{1, 2};
    double from_left = 3, from_right = 5;

    ZELDimensionSystemKRT solver(nullptr, 1e-8, 1000, nullptr, ZEL_BUILT_IN_SOLVER);
    RKN_frustum_functions table = callbacks();
    solver.register_frustum_functions(&table);

    g_node* left_node = solver.add_g(&left);
    g_node* right_node = solver.add_g(&right);
    g_node* apex_node = solver.add_g(&apex);
    solver.fix(left_node);
    solver.fix(right_node);
    solver.add_d(&from_left, left_node, apex_node);
    solver.add_d(&from_right, right_node, apex_node);

    solver.evaluate(0, nullptr, RKN_STANDARD_SOLVE);

    const bool well_defined = solver.status(apex_node) == G_WELL_DEFINED;
    // Distances 3 and 5 over a base of 4 meet at (0, 3) or, mirrored, at (0, -3). The x can come
    // out as a tiny negative number, which would print as -0.000 without abs.
    std::printf("apex at (%.3f, %.3f), %s\n", std::abs(apex.x), apex.y,
                well_defined ? "well defined" : "not well defined");
}
