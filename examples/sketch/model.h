// The host's own model. The library keeps no geometry of its own: it reads and moves these items through the
// callbacks, and knows each by the pointer that we give it.
#pragma once

#include <rkn/rkn.h>

#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace sketch {

class model;

struct xy {
    double x = 0;
    double y = 0;
};

// Nothing when the library refused the item, or has erased it.
using handle = std::variant<std::monostate, g_node*, d_node*, r_node*, v_node*, e_node*>;

template <class Node>
handle unless_refused(Node* node) {
    return node ? handle(node) : handle();
}

enum class role { shape, group, constraint, variable, equation };

// One record serves for every kind of node; each kind uses a few of the fields.
struct item {
    model* owner = nullptr;
    std::string name{};
    sketch::role role = role::shape;
    handle node{};
    bool erased = false;

    // Geometry. A group (a spline, set or pattern) has no numbers of its own.
    RKN_g_type g_type = RKN_POINT;
    xy point{}; // a point, a point of a line, or a centre
    xy direction{1, 0};
    double radius = 0; // or the major radius
    double minor_radius = 0;
    bool fixed = false;

    // Constraints and variables.
    RKN_d_type d_type = RKN_DISTANCE;
    double value = 0; // an angle is in radians
    std::optional<xy> along{};
    double help_parameter = 0;
    // Where on a circle or ellipse the constraint acts, as the script drew it and the library moved it.
    std::vector<std::pair<const item*, xy>> help_points{};
    std::vector<item*> ends{};
    // A dimension has one variable, and asking for it again answers the same node: the items that asked
    // later are other names of it, and go with it when it is erased.
    std::vector<item*> other_names{};
    // Of a set, the geometry that the library took in: it refuses, among others, a curve that carries
    // offsets.
    std::vector<item*> members{};

    // Null when the item has no node of that kind.
    template <class Node>
    Node* as() const {
        Node* const* found = std::get_if<Node*>(&node);
        return found ? *found : nullptr;
    }
};

struct term {
    double coefficient;
    item* variable;
};

class model {
public:
    model();
    model(const model&) = delete;
    model& operator=(const model&) = delete;

    ZELDimensionSystemKRT& solver() { return solver_; }
    const std::deque<item>& items() const { return items_; }
    item* find(const std::string& name) const;

    // Each keeps the item, even when the library refuses it, and answers the kept one.
    item& add_shape(item shape);
    item& add_spline(std::string name, int degree, const std::vector<item*>& control_points);
    item& add_set(std::string name, RKN_g_type type, const std::vector<item*>& members);
    item& add_pattern(std::string name, item& reference);
    item& add_constraint(item constraint, const std::vector<item*>& ends);
    // The same in two steps, for a host that notes something of the item before the library sees it.
    item& keep_unconnected(item constraint) { return keep(std::move(constraint), role::constraint); }
    item& connect_kept(item& kept, const std::vector<item*>& ends) { return connect(kept, ends); }
    item& add_variable(std::string name, double start);
    item& add_variable(std::string name, item& dimension);
    item& add_equation(std::string name, double constant, const std::vector<term>& terms);
    // The library reads help points when a constraint is made: one given later makes it anew.
    void add_help_point(const std::string& constraint, const item& geometry, xy point);
    void erase(item& erased);
    // The node of the item is gone: so is the item, and every other name of the node.
    static void forget(item& gone);

protected:
    item& keep(item made, role its_role);
    item& connect(item& kept, const std::vector<item*>& ends);

private:
    // The solver comes last, so that the items outlive it: it tells us of each node as it is destroyed.
    std::deque<item> items_;
    std::unordered_map<std::string, item*> by_name_;
    std::unordered_map<std::string, std::vector<std::pair<const item*, xy>>> early_help_points_;
    ZELDimensionSystemKRT solver_;
};

} // namespace sketch
