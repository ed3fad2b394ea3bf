// The unit of numeric solving: geometry whose freedoms are unknowns, the constraints among it, and the
// fixed geometry that those constraints touch.
//
// A sub-problem is filled (`gather`, or by hand through `add_member` and its like), sized
// (`subproblem_prepare`) and then either analysed (`subproblem_solve_partition`: can it be solved?) or
// solved (`subdiagram_solve`: move the geometry).
#pragma once

#include "foundation/algebra/rank.h"
#include "foundation/pooled.h"
#include "foundation/transform.h"
#include "foundation/vec2.h"
#include "numeric/member_record.h"

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace rkn {

class d_node;
class half_edge;
class node_list;
class p_node;
class traversal_mark;

using equation_list =
    std::list<std::unique_ptr<constraint_equation>, pooled_allocator<std::unique_ptr<constraint_equation>>>;

enum class gather_scope {
    component,  // everything connected to the owner, through proxies and sub-nodes too
    restricted, // the owner's own graph only
};

// A curve parameter that is held where it is for one attempt of a solve.
struct extra_entry {
    d_node* constraint = nullptr;
    half_edge* edge = nullptr;
    p_node* parameter = nullptr;
    bool uses_existing = false;
    bool created_parameter = false;
};

// A fixed copy that stands in for the one fixed member of a set, so that the set can move about it.
struct set_anchor {
    g_node* fixed_node = nullptr;
    g_node* copy = nullptr;
    d_node* identity = nullptr;
    d_node* parallel = nullptr;
    transform fixed_place; // the fixed node's own motion when it was freed
};

class subproblem {
public:
    subproblem(g_node* owner_node, gather_scope gathering);
    subproblem(const subproblem&) = delete;
    subproblem& operator=(const subproblem&) = delete;
    virtual ~subproblem();

    // Collects the members, entries, fixed members and relations around the owner.
    virtual void gather();
    // Builds the member records and points the nodes at them.
    virtual void setup_members();
    // Runs once before the attempts of a solve.
    virtual void prepare_solve() {}
    virtual bool solves_partition() const { return partition_mode; }
    virtual bool is_growth_search() const { return false; }
    // True when the members were listed by hand, so that no search by identity is wanted.
    virtual bool direct_member_lookup() const { return false; }
    // True when something outside holds the sub-problem in place even without fixed members.
    virtual bool is_anchored() const { return false; }

    void add_member(g_node& node) { members.emplace_back(node); }
    void add_fixed_member(g_node& node) { fixed_members.emplace_back(node); }
    void add_entry(d_node_base& node) { entries.emplace_back(node); }

    // To be called when nodes of the three lists are replaced by as many others.
    void forget_lookup();
    // Drops every entry and equation of a constraint that is leaving the graph.
    void forget_constraint(const d_node_base& constraint);
    // For the enquiries below.
    struct lookup_tables;
    const lookup_tables& lookup() const;

    int dimension() const { return row_count > unknown_count ? row_count : unknown_count; }

    // Contents.
    g_node* owner;
    gather_scope scope;
    std::vector<member_record> members;
    std::vector<member_record> fixed_members;
    std::vector<constraint_entry> entries;
    std::vector<d_node*> relations;

    // Size.
    double model_size = 0.0;
    double step_bound = 0.0; // size of the geometry together with the origin
    double box_size = 0.0;
    double largest_value = 0.0; // of the dimensions
    vec2 centre;
    bool has_geometry = false; // as opposed to variables only
    // The owner's direction is known already: its rotation is held, and the solve may only shift it.
    bool owner_direction_known = false;
    // A scalable set that its fixed members keep in place but leave a scale or a turn is a member, free to
    // take them; without, it is a fixed member as the fixed members make it.
    bool frees_held_sets = true;

    // What the analysis and the solve found.
    bool moved = false;
    bool constrained = false; // minimises an objective under its equations
    bool fully_determined = false;
    bool pre_solved = false;
    bool has_external_profile = false;
    bool nearly_singular = false; // a member calls for the strict rank test
    bool inexact_data = false;    // what the solve relies on agrees only within the resolutions
    std::optional<bool> chirality_decided;
    std::vector<bool> independent_rows;
    // Dimensions and the constraints with which they repeat each other, though the rest is solved.
    std::vector<d_node_base*> repeating;
    rank_memo last_rank; // the rank tests of the rows repeat themselves
    // The damped solve of the analysis left every row numbered and placed as its first look tested them, so
    // that test stands for theirs.
    bool left_as_first_look = false;

    // The assembled system.
    std::list<member_record> carried_members;
    std::vector<extra_entry> extra_entries;
    std::vector<set_anchor> anchors;
    // Anchor copies that have left the graph but that the equations may still name, until they go too.
    std::unique_ptr<node_list> released_anchor_copies;
    equation_list equations;
    equation_list pending_equations; // of dimensions that only an inequality bounds
    equation_list inequality_watches;
    equation_list objective_terms;
    equation_list gradient_terms; // dependences: no rows, only columns
    // The lines along which the last assembly measures distances between two points, with those distances.
    // They outlast the equations, so that the sides of the points can be taken again before the next solve.
    std::vector<std::pair<const d_node*, g_node*>> distance_lines;
    int unknown_count = 0;
    int row_count = 0;
    int assembled_row_count = 0; // rows without those of inequalities
    int constant_count = 0;
    int constant_radius_count = 0;
    bool partition_mode = false;
    bool shares_unknowns = true;
    bool has_merged_members = false;
    // The analysis of over-definition takes twin points as one, where it would be too large to search
    // otherwise.
    bool merges_twins = false;

    // State of the current attempt.
    double length_tolerance = 0.0;
    double angle_tolerance = 0.0;
    bool use_extra_entries = false;
    int merged_extra_count = 0; // of the entries, the last ones
    bool after_parameter_limit = true;
    bool parameter_limit_reached = false;
    std::vector<double> scratch_rows; // for residuals of which only a few are wanted

private:
    std::vector<std::uintptr_t> lookup_inputs() const;
    const lookup_tables& remake_lookup() const;

    mutable std::unique_ptr<lookup_tables> lookup_;
};

// ---- Filling and sizing

// Members: the bundle of the first edge's node. Each edge adds its constraint and its far node as a fixed
// member. False without an edge, or when the bundle is not connected.
bool subproblem_add_bundle(subproblem& sub, half_edge* first, half_edge* second, half_edge* third);

// One member and the constraints of up to three half-edges, whose far nodes become fixed members.
void subproblem_add_members(subproblem& sub, g_node& node, half_edge* first, half_edge* second,
                            half_edge* third, bool with_fixed_set_members);

// Drops internal unknowns that reach outside, and turns relations that must be solved into entries.
void subproblem_collect_members(subproblem& sub);

// Measures the size and centre, and sets the partition's angle and curvature scales from them.
void subproblem_prepare(subproblem& sub);

// Puts well-placed geometry first, where the gauge fixing will hold it.
void member_reorder(subproblem& sub);

// Sets `constrained` when some constraint asks for minimisation.
void subproblem_detect_constrained(subproblem& sub);

// ---- Enquiries

bool subproblem_has_member(const subproblem& sub, const g_node& node);
bool subproblem_has_fixed_member(const subproblem& sub, const g_node& node);
// Also true for an equal-derivative constraint one of whose links is an entry.
bool subproblem_has_entry(const subproblem& sub, const d_node_base& constraint);
// The line along which the last assembly measured the distance between two points, else null.
g_node* subproblem_distance_line(const subproblem& sub, const d_node& distance);

// The derivative record (scales and origin) of a node of the assembled sub-problem, else null.
derivative_record* node_equation_data(const g_node& node);
// The record that has the node's unknowns: its own, its set's, or the one it was merged into.
member_record* member_record_of(const g_node& node);
// Whether the node is a scalable set that the sub-problem lets take the scale or the turn that its fixed
// members leave it.
bool frees_held_set(const subproblem& sub, const g_node& node);

// The node of that record; the node itself when it is fixed, lies in a set or has no record.
g_node& member_node_of(g_node& node);

// Whether the members' solution is isolated by enough well-defined geometry. Cached.
bool subproblem_chirality_decided(subproblem& sub);

// Gives (or takes) the mark to the chosen nodes and, with `follow_bundles`, to all that is identical to them.
void subproblem_mark_component(const subproblem& sub, traversal_mark& mark, bool with_fixed,
                               bool with_members, bool follow_bundles);

// ---- Analysis

enum class path_result { not_solved, solved, partly_solved };

struct path_options {
    bool analysis_pass = false;
    bool analyse_unsolved = true;
    bool analyse_overdefined = false;
};

// Gathers the sub-problem and decides by its rank whether it can be solved; moves nothing for good.
// On success `conditioning`, when given, receives the ratio of its extreme singular values.
path_result subproblem_solve_partition(subproblem& sub, double* conditioning, path_options options);

// True when the sub-problem holds something that no construction could place.
bool has_special_entries(const subproblem& sub);

// Resolves the members and entries of an accepted sub-problem and moves the members to `resolved`.
void subproblem_hand_over(subproblem& sub, node_list& resolved, node_list& unknown);

// ---- Solving

enum class solve_result {
    failed,         // the geometry is put back
    dependent,      // likewise; the rows are dependent or outnumber the unknowns
    solved_loosely, // within the resolutions only
    solved,
};

constexpr bool is_solved(solve_result result) { return result >= solve_result::solved_loosely; }

struct subdiagram_options {
    bool report_rank_deficiency = false; // mark dependent rows over-defined
    bool realign = false;                // start by following the motion of the fixed members
    bool restore_first = false;          // on failure go back to the start, not to the best attempt
    bool allow_offset_group = true;
};

solve_result subdiagram_solve(subproblem& sub, subdiagram_options options);
// Whether the sub-problem solves; everything is left where it stood.
bool subdiagram_solves(subproblem& sub);

} // namespace rkn
