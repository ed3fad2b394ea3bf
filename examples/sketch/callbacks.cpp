/*
 * Fills the table of functions through which the library reads and changes the items of the model.
 * Each pointer that the library hands back is the address of an item, given when its node was
 * added, so the functions cast it and go straight to the fields. Geometry, dimensions and
 * variables share that one record, which lets a single reader serve several entries. The proposals
 * of the automatic actions come from automation.cpp and are added to the same table at the end.
 */
#include "callbacks.h"

#include "automation.h"
#include "model.h"

#include <algorithm>
#include <cstdio>

namespace sketch {
namespace {

// Holds for geometry, dimensions and variables alike, because the model passes the address of an
// item whenever it adds a node. A pointer to anything else would break every function here.
item& item_at(void* pointer) { return *static_cast<item*>(pointer); }

void copy_out(xy from, double to[2]) { to[0] = from.x, to[1] = from.y; }
void read_point(double point[2], void* g) { copy_out(item_at(g).point, point); }
void read_direction(double direction[2], void* g) { copy_out(item_at(g).direction, direction); }
double read_radius(void* g) { return item_at(g).radius; }
void write_radius(double radius, void* g) { item_at(g).radius = radius; }
double read_value(void* d) { return item_at(d).value; }

// The members of a set are moved one by one, so the set itself has nothing to do.
void move(const double m[3][3], void* g) {
    item& moved = item_at(g);
    const auto turned = [&](xy v) {
        return xy{m[0][0] * v.x + m[0][1] * v.y, m[1][0] * v.x + m[1][1] * v.y};
    };
    // A point is turned and then shifted, a direction is only turned. With a quarter turn and a
    // shift of (5, 0), the point (1, 0) goes to (5, 1) and the direction (1, 0) to (0, 1). Both
    // coordinates are worked out from the old point before it is overwritten.
    moved.point = {turned(moved.point).x + m[0][2], turned(moved.point).y + m[1][2]};
    moved.direction = turned(moved.direction);
    if (moved.g_type != RKN_SPLINE) return;
    // A spline has no numbers in its item, so the solver is asked to move the node itself, with a
    // copy of the matrix that is not const.
    double matrix[3][3];
    for (int row = 0; row < 3; ++row) std::copy_n(m[row], 3, matrix[row]);
    moved.owner->solver().transform_spline(moved.as<g_node>(), matrix);
}

RKN_directed_type read_directed(void* d, double direction[2], void**) {
    // An undirected distance leaves `direction` untouched.
    if (!item_at(d).along) return RKN_NOT_DIRECTED;
    copy_out(*item_at(d).along, direction);
    return RKN_FIXED_DIRECTION;
}

// The constraint's help point on that geometry, if the script gave one.
xy* help_point(void* d, void* g) {
    // Answers the address of the stored point, so the update callback can write the moved point
    // back in place.
    for (auto& [geometry, point] : item_at(d).help_points)
        if (geometry == g) return &point;
    return nullptr;
}

void forget_node(RKN_node_type, void*, void* erased) {
    // Also runs while the solver is being destroyed, which works because the model's items outlive
    // it.
    if (erased) model::forget(item_at(erased));
}

} // namespace

RKN_frustum_functions callbacks() {
    RKN_frustum_functions table{};

    table.g_identify = [](void* g) { return item_at(g).g_type; };
    table.point_point = table.line_point = table.circle_center = table.ellipse_center = read_point;
    table.line_direction = table.ellipse_direction = read_direction;
    table.circle_radius = table.ellipse_major_radius = read_radius;
    table.ellipse_minor_radius = [](void* g) { return item_at(g).minor_radius; };

    table.transform = move;
    table.scale_transform = [](double, void*) {};
    table.set_radius = table.set_major_radius = write_radius;
    table.set_minor_radius = [](double radius, void* g) { item_at(g).minor_radius = radius; };

    table.dimension_type = [](void* d) { return item_at(d).d_type; };
    table.dimension_value = read_value;
    table.directed_distance = read_directed;
    // The cast cuts towards zero: a value of 2.9 gives a multiplier of 2.
    table.pattern_multiplier = [](void* d, void*, void*) { return static_cast<int>(item_at(d).value); };
    // Without a help point the library keeps to the solution that is nearest to what is drawn.
    table.dimension_point = [](double* point, void* d, void* g) {
        const xy* help = help_point(d, g);
        if (help) copy_out(*help, point);
        // 1 says that `point` was filled in; 0 says there is none, and `point` is left as it was.
        return help ? 1 : 0;
    };
    table.dimension_point_update = [](const double* point, void* d, void* g) {
        if (xy* help = help_point(d, g)) *help = {point[0], point[1]};
    };
    table.dimension_parameter = [](void* d, void*) { return item_at(d).help_parameter; };
    table.dimension_parameter_update = [](double parameter, void* d, void*) {
        item_at(d).help_parameter = parameter;
    };
    table.p_node_discon_side = [](void*) { return RKN_PN_DEFAULT; };

    table.variable_start_value = read_value;
    table.variable_new_value = [](double value, void* v) { item_at(v).value = value; };

    table.erased_node = forget_node;
    table.debug_message = [](RKN_debug_message_type, const char* text, const char* detail) {
        std::fprintf(stderr, "%s %s\n", text, detail);
    };
    add_automation_callbacks(table);
    return table;
}

} // namespace sketch
