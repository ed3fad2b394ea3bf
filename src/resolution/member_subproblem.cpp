/*
 * Gathers the nodes and constraints around one node into a small sub-problem, and either weighs
 * its freedoms against its equations or hands it to the numeric solver. A walk, by one relation or
 * along chains of constraints, fills a member_collection, and only a walk that succeeds is passed
 * on to the sub-problem. The collection keeps duplicates out and tells members from what stays
 * fixed, whatever the order in which they are met. balance and conditioning gather for themselves;
 * run_member_subproblem gathers the sub-problem it is given before it prepares, reorders and
 * solves it.
 */
#include "resolution/member_subproblem.h"

#include "graph/class_ids.h"
#include "graph/incident_queries.h"
#include "graph/node_predicates.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/v_node.h"
#include "resolution/edge_tests.h"
#include "resolution/internal/part_proxies.h"
#include "resolution/internal/structure_node.h"
#include "resolution/order/classification_record.h"
#include "resolution/solvability/image_recogniser.h"
#include "resolution/solvability/solvability_memo.h"

#include <algorithm>

namespace rkn {
namespace {

bool stays_outside(const g_node& node) {
    return node.parent_set() || node.is_set() || node.is_held_geometry();
}

// The three edges of a structure say one thing between them.
int rows_of(d_node_base& entry) {
    // Only the reference edge of a structure counts, so that three edges with a configuration of 2
    // add 2 rows and not 6. An entry that is no d_node counts as one row.
    d_node* constraint = entry.as_d_node();
    if (!constraint) return 1;
    const structure_node* structure = constraint->structure();
    return !structure || constraint == &structure->reference_edge() ? constraint->configuration() : 0;
}

// Each node and constraint once, in the order in which they are met.
class member_collection {
public:
    bool is_member(const g_node& node) const { return is_member_.is_set(node); }
    bool rows_exceed_freedoms() const { return rows_ > freedoms_; }

    bool add_member(g_node& node) {
        if (!is_member_.set(node)) return false;
        members_.push_back(&node);
        freedoms_ += node.freedom_count;
        return true;
    }

    // Membership is not tested here: a node met first at a far end may be made a member later, and
    // fill then leaves it out of the fixed ones.
    void add_boundary(g_node& node) {
        if (listed_.set(node)) boundary_.push_back(&node);
    }

    void add_entry(d_node_base& entry) {
        if (!listed_.set(entry)) return;
        entries_.push_back(&entry);
        rows_ += rows_of(entry);
    }

    // The entry, and the unknown that gives its value with that unknown's equations.
    void add_entry_and_unknown(d_node_base& entry) {
        // An unknown's equations are added only when the unknown itself is new, since add_member
        // refuses a repeat.
        if (v_node* variable = entry.variable(); variable && add_member(*variable))
            add_equations_of(*variable);
        add_entry(entry);
        if (const d_node* constraint = entry.as_d_node(); constraint && constraint->value_link())
            add_member(constraint->value_link()->node());
    }

    void add_equations_of(const g_node& node) {
        for (const half_edge& term : node.terms.attached()) add_entry(term.holder());
    }

    // What stays where it is at the far end of a constraint.
    void add_far_end(const half_edge& edge) {
        const structure_node* structure = edge.constraint().structure();
        if (!structure) return add_boundary(edge.far_node());
        // The other geometries of a structure are reached through its edges. One in the node's own
        // cluster is not at a far end and is not listed.
        for (const d_node* part : structure->edges())
            if (!same_cluster(part->first(), edge.node())) add_boundary(part->first());
    }

    void fill(subproblem& problem, bool single_angle) const {
        for (g_node* node : members_) problem.add_member(*node);
        bool has_angle = false;
        for (d_node_base* entry : entries_) {
            const bool angular = is_angular_d_node(*entry);
            // With single_angle, the entries angle, distance, angle are passed on as angle,
            // distance; the collection itself keeps both angles.
            if (!(single_angle && angular && has_angle)) problem.add_entry(*entry);
            has_angle = has_angle || angular;
        }
        for (g_node* node : boundary_)
            if (!is_member(*node)) problem.add_fixed_member(*node);
    }

private:
    // Kept apart from listed_, which holds the boundary nodes and the entries, so that a listed
    // node can still become a member.
    node_set is_member_;
    node_set listed_;
    std::vector<g_node*> members_;
    std::vector<g_node*> boundary_;
    std::vector<d_node_base*> entries_;
    int freedoms_ = 0;
    int rows_ = 0;
};

// Collects what the relation joins to the root, and gives up as soon as the constraints ask more
// than the budget allows. What was found up to then stays in the collection, so the caller has to
// drop it.
class relation_walk {
public:
    relation_walk(member_collection& found, cluster_relation relation, bool through_symmetries)
        : found_(found), relation_(relation), through_symmetries_(through_symmetries) {}

    // False when some member has more given values than freedoms.
    bool run(g_node& root) {
        // The offsets of a curve and the curve answer for each other's constraints.
        const bool shared_budget = is_curve_node(root);
        pending_.push(&root);
        while (!pending_.empty()) {
            g_node& node = *pending_.pop();
            if (stays_outside(node)) {
                found_.add_boundary(node);
                continue;
            }
            // A resolved offset node is not made a member, but the walk still goes on to its
            // offsets.
            const bool passed_over = node.is_offset_node() && node.is_resolved();
            if (!passed_over && !found_.add_member(node)) continue;
            if (!passed_over) {
                // Under a root that is no curve each member is weighed alone; under a curve the
                // three counts run on over all members.
                if (!shared_budget) budget_ = rows_ = angular_ = 0;
                if (!add_constraints_of(node)) return false;
            }
            for (g_node* offset : node.offsets()) pending_.push(offset);
        }
        return true;
    }

private:
    bool add_constraints_of(g_node& node) {
        // The freedoms are those of the root of the offsets, and at least 3 for the concentric
        // relation, so that a root with 2 may still have 3 rows.
        const g_node& root = node.offset_root_node();
        budget_ +=
            relation_ == cluster_relation::concentric ? std::max(3, root.freedom_count) : root.freedom_count;
        const node_stack images = through_symmetries_ ? images_of(node) : node_stack();
        for (half_edge& edge : node.attached_edges()) {
            if (edge.constraint().retired) continue;
            add_constraint(edge, images);
            // However many angular constraints there are, they weigh as one: with a budget of 2,
            // one row and three angles pass, and a second row makes the walk give up.
            if (rows_ + std::min(angular_, 1) > budget_) return false;
        }
        for (const half_edge& edge : node.radius_edges.attached()) {
            found_.add_entry_and_unknown(edge.holder());
            rows_ += !edge.holder().variable_link;
        }
        found_.add_equations_of(node);
        // The radius rows came after the test in the loop and are weighed here. A radius that
        // takes its value from a variable added none.
        return rows_ <= budget_;
    }

    static node_stack images_of(g_node& node) {
        node_stack images;
        for (const half_edge* edge : incident_edges(node, d_type::symmetry_member))
            images.push(structure_partner_of_end(*edge));
        return images;
    }

    void add_constraint(half_edge& edge, const node_stack& images) {
        d_node& constraint = edge.constraint();
        g_node& other = edge.far_node();
        found_.add_entry_and_unknown(constraint);
        // The far node becomes a member without being walked from, and the walk goes on at the
        // partner. The axis stays fixed, and none of this counts against the budget.
        if (through_symmetries_ && constraint.is(d_type::symmetry_member)) {
            found_.add_member(other);
            found_.add_boundary(*constraint.symmetry_axis());
            found_.add_entry(constraint.structure()->reference_edge());
            pending_.push(structure_partner_of_end(edge));
            return;
        }

        const bool related =
            relation_ != cluster_relation::rigid_centres && d_pair_relation_test(constraint, relation_);
        if (related || joins_by_relation(constraint)) pending_.push(&other);
        const bool to_image = std::any_of(images.begin(), images.end(), [&](const g_node* image) {
            return image == &other || related_by_ids(*image, other, relation_);
        });
        found_.add_far_end(edge);
        // No row is counted for a constraint to the node's own image or to what the relation joins
        // to that image, for the relation itself, or for a value that is unknown. A relation to
        // held geometry does count, as that end cannot give way.
        if (to_image || (related && !other.is_held_geometry()) || has_unknown_value(constraint)) return;
        if (constraint.is_angular())
            ++angular_;
        else
            rows_ += constraint.configuration();
    }

    bool joins_by_relation(const d_node& constraint) const {
        return d_end_test_by_kind(constraint, relation_);
    }

    member_collection& found_;
    cluster_relation relation_;
    bool through_symmetries_;
    node_stack pending_;
    int budget_ = 0;
    int rows_ = 0;
    int angular_ = 0;
};

// Unlike the walk by relation, this one fails at the first node that stays outside, and it weighs
// the rows against the freedoms once, over all members, at the end.
bool collect_chain_members(g_node& root, relation_class links, member_collection& found) {
    node_stack pending;
    pending.push(&root);
    while (!pending.empty()) {
        g_node& node = *pending.pop();
        if (stays_outside(node)) return false;
        if (!found.add_member(node)) continue;
        for (half_edge& edge : node.attached_edges()) {
            d_node& constraint = edge.constraint();
            found.add_entry_and_unknown(constraint);
            found.add_far_end(edge);
            // A step makes its far node a member without walking from it, and goes on at the
            // partner. The reference edge has to be added too, since it alone brings the rows of
            // the structure.
            if (is_step_edge(edge)) {
                found.add_member(edge.far_node());
                found.add_entry(constraint.structure()->reference_edge());
                pending.push(structure_partner_of_end(edge));
            } else if (constraint.merges(links)) {
                pending.push(&edge.far_node());
            }
        }
        for (const half_edge& edge : node.radius_edges.attached()) found.add_entry_and_unknown(edge.holder());
        found.add_equations_of(node);
    }
    return !found.rows_exceed_freedoms();
}

// The freedoms that are left, by what they can do.
class spare_freedoms {
public:
    explicit spare_freedoms(const subproblem& problem) {
        for (const member_record& member : problem.members) add_member(*member.node);
    }

    // False for an entry that rules the sub-problem out.
    bool take(d_node_base& entry) {
        if (entry.bounded_by_inequality) return false;
        if (d_node* constraint = entry.as_d_node()) return take_constraint(*constraint);
        if (e_node* equation = entry.as_e_node()) return take_equation(*equation);
        --radius;
        return true;
    }

    int orientation = 0;
    int radius = 0;
    int other = 0;
    int geometry_members = 0;

private:
    void add_member(const g_node& node) {
        const bool shared_unknown = node.is_a(node_class::internal_unknown);
        const int turns = node.has_orientation() ? 1 : 0, sizes = shape_radius_class(node);
        orientation += turns;
        radius += sizes;
        // A member with 3 freedoms, no orientation and one size adds 1 to radius and 2 to other.
        other += node.freedom_count - turns - sizes;
        geometry_members += !shared_unknown && !node.is_variable();
    }

    // A curve parameter takes a direction when its second end is a line and one other freedom when
    // it is not; its configuration is not read.
    bool take_constraint(d_node& constraint) {
        if (constraint.is_dependence()) return false;
        if (constraint.is_angular())
            --orientation;
        else if (constraint.is(d_type::curve_parameter))
            --(constraint.second().is_line() ? orientation : other);
        else
            other -= constraint.configuration();
        return true;
    }

    bool take_equation(const e_node& equation) {
        if (equation.is_inequality()) return false;
        --(equation.is_linear() && equation.has_angular_unknown() ? orientation : other);
        return true;
    }
};

} // namespace

member_subproblem::member_subproblem(g_node& root)
    : member_subproblem(root,
                        root.is_line() ? cluster_relation::parallel_lines : cluster_relation::identical) {}

member_subproblem::member_subproblem(g_node& root, cluster_relation relation, bool through_symmetries)
    : subproblem(&root, gather_scope::restricted), relation_(relation),
      through_symmetries_(through_symmetries) {}

member_subproblem::member_subproblem(g_node& root, relation_class links)
    : subproblem(&root, gather_scope::restricted), relation_(cluster_relation::none), links_(links) {}

void member_subproblem::gather() {
    if (gathered_) return;
    member_collection found;
    // A failed walk leaves gathered_ false and the sub-problem without members, so that a later
    // call walks again.
    gathered_ = links_ ? collect_chain_members(*owner, *links_, found)
                       : relation_walk(found, relation_, through_symmetries_).run(*owner);
    if (gathered_) found.fill(*this, single_angle_);
}

solve_code member_subproblem::balance() {
    gather();
    subproblem_collect_members(*this);
    if (members.empty()) return solve_code::none;

    spare_freedoms spare(*this);
    for (const constraint_entry& entry : entries)
        if (!spare.take(*entry.node)) return solve_code::none;
    // A shortage in other may be made up by the rest: orientation 1, radius 0 and other -1 pass. A
    // shortage in orientation or radius may not.
    if (spare.orientation >= 0 && spare.radius >= 0 && spare.orientation + spare.radius + spare.other >= 0)
        return solve_code::subproblem;
    // Take a line with one turn and one other freedom. Two angles and one distance row bring it to
    // orientation -1 and other 0, and it is split.
    const bool lone_line = members.front().node->is_line() && spare.geometry_members == 1;
    return lone_line && spare.orientation < 0 && spare.other == 0 ? solve_code::split_subproblem
                                                                  : solve_code::none;
}

std::optional<double> member_subproblem::conditioning(bool single_angle) {
    const solvability_memo_pause weighing; // a numeric solve moves the members
    forget_classification();
    // Has to be set before gather, where fill reads it. Once the sub-problem is gathered, another
    // value changes nothing.
    single_angle_ = single_angle;
    gather();
    double ratio = 0;
    if (members.empty() || subproblem_solve_partition(*this, &ratio, {}) != path_result::solved)
        return std::nullopt;
    return ratio;
}

namespace {

// A fixed member that has left its set for a copy tied to it at its place (a point by a coincidence, a circle
// of no size by a concentric): what the set made needless between it and the other members still holds
// through the copy, and would only repeat rows.
bool left_for_tied_copy(const g_node& node, const g_node& set) {
    for (const half_edge& edge : node.all_edges()) {
        const cluster_proxy* copy = node_cast<cluster_proxy>(edge.far_node());
        const d_node& tie = edge.constraint();
        if (copy && &copy->source() == &node && copy->parent_set() == &set &&
            (tie.is(d_type::coincident) || tie.is(d_type::concentric)))
            return true;
    }
    return false;
}

} // namespace

void set_subproblem::gather() {
    if (!members.empty()) return;
    add_member(*owner);
    node_set listed;
    for (const g_node& node : *owner->member_list()) {
        for (const half_edge& edge : node.attached_edges()) {
            d_node& constraint = edge.constraint();
            const bool inside = edge.far_node().parent_set() == owner;
            const bool unchangeable = inside && constraint.group_internal_logical();
            // Moving the set as a whole cannot change what holds within it, so such constraints
            // are left out, but for those that is_pnode_curve_length_edge picks. A constraint met
            // from both ends is entered once.
            if ((unchangeable && !is_pnode_curve_length_edge(constraint)) || !listed.set(constraint))
                continue;
            if (constraint.retired && !inside && left_for_tied_copy(edge.far_node(), *owner)) continue;
            add_entry(constraint);
            // A far end inside the set needs no place of its own, because the set is the one
            // member.
            if (!inside && listed.set(edge.far_node())) add_fixed_member(edge.far_node());
        }
        for (const half_edge& edge : node.radius_edges.attached()) add_entry(edge.holder());
    }
}

listed_subproblem::listed_subproblem(g_node& root, const constraint_stack& constraints, bool with_sets)
    : subproblem(&root, gather_scope::component) {
    add_member(root);
    node_set listed;
    // Listed first, so that a constraint whose first end is the root does not make it a fixed
    // member as well.
    listed.set(root);
    for (d_node* constraint : constraints) {
        if (!constraint) continue;
        add_entry(*constraint);
        if (g_node& end = constraint->first().containing_set_or_self(); listed.set(end))
            add_fixed_member(end);
        const g_node* set = with_sets ? constraint->second().parent_set() : nullptr;
        if (!set) continue;
        for (g_node& node : *set->member_list())
            if (node.is_fixed_geometry() && listed.set(node)) add_fixed_member(node);
    }
}

bool run_member_subproblem(subproblem& problem, bool report, bool realign) {
    problem.gather();
    subproblem_collect_members(problem);
    // This is also the way out when gather gave up and left nothing to solve.
    if (problem.members.empty()) return false;
    subproblem_prepare(problem);
    member_reorder(problem);
    // A tie that asks only to come as near as it can makes the solve a minimisation.
    subproblem_detect_constrained(problem);
    return is_solved(subdiagram_solve(problem, {.report_rank_deficiency = report, .realign = realign}));
}

} // namespace rkn
