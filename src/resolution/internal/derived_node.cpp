#include "resolution/internal/derived_node.h"

#include "geometry/relations/frame_placement.h"
#include "graph/component_walk.h"
#include "graph/constraints/d_node.h"

#include <algorithm>

namespace rkn {
namespace {

// What a walk of the piece does: it reads or marks what it reaches, or it moves it.
enum class piece_walk { marks, moves };

// Stays within the piece: it crosses the node's own constraints, and others only if they have no value.
// Either walk ends at fixed and frozen geometry: one that moves the piece leaves it where it is, and one that
// marks the piece marks it and goes no further, so that the other members of a set that holds it keep what
// the pass made of them.
template <class Visit, class Cross>
class piece_visitor final : public component_visitor {
public:
    piece_visitor(const derived_node& owner, Visit visit, Cross cross, piece_walk walk)
        : owner_(owner), visit_(visit), cross_(cross), moves_(walk == piece_walk::moves) {}

    bool visit_node(g_node& node) override {
        if (node.is_resolved() || (moves_ && node.is_fixed_or_frozen())) return false;
        visit_(node);
        return !node.is_fixed_or_frozen();
    }

    bool accept_constraint(half_edge& edge) override {
        d_node& constraint = edge.constraint();
        const auto& own = owner_.own_constraints();
        const bool inside = std::find(own.begin(), own.end(), &constraint) != own.end() ||
                            (!edge.both_detached() && !constraint.is_dimension());
        return inside && !edge.far_node().is_resolved() && (cross_(constraint), true);
    }

private:
    const derived_node& owner_;
    Visit visit_;
    Cross cross_;
    bool moves_;
};

template <class Visit, class Cross>
void walk_piece(const derived_node& owner, g_node& start, Visit visit, Cross cross,
                piece_walk walk = piece_walk::marks) {
    piece_visitor<Visit, Cross> visitor(owner, visit, cross, walk);
    visit_component(start, visitor);
}

class owner_writer final : public component_visitor {
public:
    explicit owner_writer(g_node& owner) : owner_(owner) {}
    bool visit_node(g_node& node) override {
        return node.status() <= node_status::unresolved && (node.resolving_node = &owner_);
    }
    bool accept_constraint(half_edge& edge) override { return edge.is_attached(); }

private:
    g_node& owner_;
};

std::optional<frame_item> item_of(d_node* constraint) {
    if (!constraint) return frame_item{};
    const std::optional<double> value = constraint->target_value();
    if (!value) return std::nullopt;
    const g_node &a = constraint->first(), &b = constraint->second();
    return frame_item{&a.geometry(), &b.geometry(), *value,
                      static_cast<frame_item_class>(a.is_line() + b.is_line()),
                      constraint->sign_record().current_sign().value == 2};
}

frame_form form_of(int key) {
    if (key == frame_arrangement::two_angles) return frame_form::two_angles;
    if (key == frame_arrangement::one_angle) return frame_form::angle_only;
    return key >= frame_arrangement::per_angle ? frame_form::two_distances_and_angle
                                               : frame_form::two_distances;
}

// Takes the node back to where the pass began, a set with its members; held geometry stays where the host or
// the drag put it, which is not where the pass began.
void put_back_unheld(g_node& node) {
    if (node.is_fixed_or_frozen()) return;
    node_list* members = node.member_list();
    if (!members) return node.refresh_mode_transform(true);
    for (g_node& member : *members) put_back_unheld(member);
    node.g_node::refresh_mode_transform(true);
}

// A member of a set goes back with the whole body that holds it: put back alone, it would leave the other
// members where the pass took them, and the set would lose its shape.
void put_back_with_its_sets(g_node& node) {
    g_node* body = &node;
    while (g_node* set = body->parent_set()) body = set;
    put_back_unheld(node.is_fixed_or_frozen() ? node : *body);
}

} // namespace

derived_node::derived_node(constraint_triple constraints, frame_arrangement arrangement, node_list& resolved)
    : internal_node(resolved, class_tag, internal_node_kind::derived), all_(constraints), own_(constraints),
      arrangement_(arrangement) {
    if (arrangement.spare_angle) own_[0] = nullptr;
    owner_writer writer(*this);
    visit_component(start(), writer);
    set_status(node_status::resolved);
}

small_vector<d_node*, 3> derived_node::present() const {
    small_vector<d_node*, 3> constraints;
    for (d_node* constraint : own_)
        if (constraint) constraints.push_back(constraint);
    return constraints;
}

g_node& derived_node::start() const { return present().front()->first(); }

bool derived_node::stretch(bool mark) {
    const auto angle = item_of(all_[0]), first = item_of(all_[1]), second = item_of(all_[2]);
    if (!angle || !first || !second) return false;
    frame_placement frame;
    const frame_problem problem{form_of(arrangement_.key), *first, *second, *angle, arrangement_.along_line};
    if (frame_placement_solve(problem, frame) != frame_outcome::placed) return false;
    if (frame.identity) return true;

    if (mark) mark_changed();
    walk_piece(
        *this, start(), [&](g_node& node) { apply_frame_map(frame, node.geometry(), true); }, [](d_node&) {},
        piece_walk::moves);
    return true;
}

bool derived_node::apply_solution(const solve_request& request) {
    node_status ends = node_status::unknown;
    for (const d_node* constraint : present())
        ends = std::min({ends, constraint->first().status(), constraint->second().status()});
    const bool waiting = is_resolved();
    demote_resolved();
    if (!waiting) return true;
    if (ends >= node_status::resolved) return ends != node_status::resolved && stretch(request.mark_changed);
    if (!request.report) return true;

    if (ends == node_status::non_algebraic) {
        for (d_node* constraint : present()) constraint->set_status(ends);
    } else if (status_is_failed(ends)) {
        set_not_changed(true);
    } else {
        walk_piece(
            *this, start(),
            [](g_node& node) {
                node.lower_status(node_status::unresolved);
                put_back_with_its_sets(node);
            },
            [](d_node& constraint) { constraint.lower_status(node_status::unresolved); });
    }
    return true;
}

void derived_node::set_not_changed(bool move_back) {
    for (d_node* constraint : present()) constraint->lower_status(node_status::not_changed);
    g_node::set_not_changed(move_back);
}

void derived_node::spread_status(node_status code) {
    for (d_node* constraint : present()) {
        if (constraint->walk_through()) {
            constraint->first().walk_parameters(false, nullptr, false, nullptr);
            propagate_status_code(constraint->first(), constraint->second(), code);
        } else {
            constraint->lower_status(code);
            constraint->first().lower_status(code);
            constraint->second().lower_status(code);
        }
    }
}

void derived_node::walk_parameters(bool, g_node*, bool, traversal_mark* mark) {
    walk_piece(
        *this, start(),
        [mark](g_node& node) {
            node.set_not_changed(mark != nullptr);
            if (mark) mark->set(node);
        },
        [](d_node& constraint) { constraint.lower_status(node_status::not_changed); });
}

void derived_node::refresh_marked_component(traversal_mark& mark) { start().refresh_marked_component(mark); }

void derived_node::notify_constraints() {
    for (d_node* constraint : present()) constraint->attach_unknown();
}

void derived_node::detach_constraints() {
    for (d_node* constraint : present()) {
        constraint->detach_halves();
        constraint->detach_if_unknown_owner();
    }
}

void derived_node::attach_constraints() {
    for (d_node* constraint : present()) {
        constraint->attach_halves();
        constraint->attach_if_unknown_owner();
    }
}

} // namespace rkn
