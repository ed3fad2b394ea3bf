/*
 * Turns the members and constraints of a subproblem into a numbered system, with rows for
 * equations and columns for unknowns. Freedoms are first held or shared, then equations are made
 * and given rows, then the remaining freedoms and the equations' own parameters get columns.
 * Surplus rows are dropped only when both counts are complete. The result counts as built only at
 * the very end, so a caller must look at it before using the numbers.
 */
#include "numeric/assembly/assembly.h"

#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "kinds/splines/fitting/condition_term.h"
#include "kinds/splines/spline_node.h"
#include "numeric/assembly/equation_selection.h"
#include "numeric/assembly/freedom_layout.h"
#include "numeric/assembly/gauge.h"
#include "numeric/assembly/snapping.h"
#include "numeric/assembly/unknown_sharing.h"
#include "numeric/entries.h"
#include "numeric/equations/curves/parameter_unknown.h"
#include "numeric/equations/equation_makers.h"
#include "numeric/sizing.h"
#include "numeric/solve/tangent_start.h"

namespace rkn {
namespace {

// Rows are numbered in the order in which the equations were made.
bool number_rows(subproblem& sub) {
    contact_takeovers takeovers;
    // The list is walked from its back to follow the order of making. All marks are set before any
    // equation yields a contact, so the outcome does not hang on which equation comes first.
    for (auto equation = sub.equations.rbegin(); equation != sub.equations.rend(); ++equation)
        (*equation)->mark_related(takeovers);
    bool sound = true;
    sub.row_count = 0;
    for (auto equation = sub.equations.rbegin(); equation != sub.equations.rend(); ++equation) {
        (*equation)->yield_taken_contacts(takeovers);
        sub.row_count = (*equation)->take_rows(sub.row_count);
        // A negative count marks an equation that cannot be used. The loop still goes on, and the
        // caller gives up afterwards.
        sound &= (*equation)->row_count >= 0;
    }
    for (const auto& dependence : sub.gradient_terms) collect_matched_equations(*dependence);
    return sound;
}

// A solve with more rows than unknowns takes no step at all. Where there are more, the equations that have
// rows beyond those that their constraints are counted for give them up, and the rows are numbered again.
void drop_uncounted_rows(subproblem& sub) {
    if (sub.row_count <= sub.unknown_count) return;
    bool dropped = false;
    // Every equation is asked, even after one has given up rows.
    for (const auto& equation : sub.equations) dropped |= equation->drop_uncounted_rows();
    if (!dropped) return;
    sub.row_count = 0;
    // The walk goes the same way as in number_rows, so the equations keep their order and only the
    // gaps close.
    for (auto equation = sub.equations.rbegin(); equation != sub.equations.rend(); ++equation)
        sub.row_count = (*equation)->take_rows(sub.row_count);
}

// Gives every freedom a column, or a constant's number.
class freedom_numbering {
public:
    freedom_numbering(subproblem& sub, bool share) : sub_(sub), share_(share) {}

    bool run() {
        // Fixed members come first, then ordinary ones, and offsets last, because an offset copies
        // the numbers that its root must already have.
        sub_.unknown_count = sub_.constant_count = sub_.constant_radius_count = 0;
        for (member_record& fixed : sub_.fixed_members) {
            for (int i = 0; i < fixed.freedom_count; ++i) {
                if (fixed.owns(i))
                    make_constant(fixed, i, true);
                else
                    resolve_shared_freedom(sub_, fixed, i);
            }
        }
        for (member_record& member : sub_.members) {
            if (share_) copy_line_orientation(member);
            if (member.node->is_offset_node()) continue;
            for (int i = 0; i < member.freedom_count; ++i) number(member, i);
        }
        for (member_record& member : sub_.members)
            if (member.node->is_offset_node() && !number_offset(member)) return false;
        return true;
    }

private:
    void make_constant(member_record& record, int i, bool counts_as_radius) {
        // Constants are numbered downwards from -1 and unknowns upwards from 0, so the sign of a
        // slot tells them apart.
        record.freedoms[i].slot = -++sub_.constant_count;
        if (counts_as_radius && record.node->is_circle() && i == circle_radius_freedom)
            ++sub_.constant_radius_count;
    }

    void number(member_record& member, int i) {
        freedom& own = member.freedoms[i];
        // Without sharing, a merged copy is still led to the record it was merged into, and takes
        // its number from there.
        if (member.merged_into && !share_) own.owner = member.merged_into;
        // The order of the cases matters: a held freedom becomes a constant, a shared one takes
        // its owner's number, and only a freedom that is left over and in use gets a column of its
        // own.
        if (!own.is_unknown() && !member.merged_into) {
            make_constant(member, i, true);
        } else if (!member.owns(i) && (share_ || member.merged_into)) {
            resolve_shared_freedom(sub_, member, i);
        } else if (freedom_in_use(sub_, *member.node, i)) {
            own.slot = sub_.unknown_count++;
        } else {
            // A freedom that nothing uses would give an empty column, so it is made a constant.
            own.state = freedom_state::unused;
            make_constant(member, i, share_);
        }
    }

    // An offset moves with its root, and has its distance to itself.
    bool number_offset(member_record& offset) {
        // The last freedom of an offset is its own distance; those before it are taken from the
        // root.
        const int distance = offset.freedom_count - 1;
        const member_record* root = offset.node->offset_root_node().containing_set_or_self().member;
        // An offset whose only freedom is its distance can do without a root among the members;
        // with more freedoms the numbering fails.
        if (distance > 0 && !root) return false;
        for (int i = 0; i < distance; ++i) {
            // A root that is a set passes on its rigid motion but not its scale, which is held for
            // the offset. The whole freedom is copied, so the offset moves in the root's own
            // columns.
            const bool rigid_or_own = i < root->freedom_count && (i < scale_freedom || !root->node->is_set());
            offset.freedoms[i] = rigid_or_own ? root->freedoms[i] : freedom{&offset, -1, freedom_state::held};
        }
        if (offset.has_unknown(distance))
            offset.freedoms[distance].slot = sub_.unknown_count++;
        else
            make_constant(offset, distance, false);
        return true;
    }

    subproblem& sub_;
    bool share_;
};

// Members that share a rotation must turn by the same angle for the same step.
void equalise_rotation_scales(subproblem& sub) {
    std::vector<double> scales(static_cast<std::size_t>(sub.unknown_count));
    // The first pass finds the largest scale on each column and the second hands it out: members
    // with scales 2 and 5 on one column both end with 5. One pass would leave the earlier member
    // with its smaller scale.
    for (const bool apply : {false, true}) {
        for (member_record& member : sub.members) {
            const int rotation = rotation_freedom_index(sub, *member.node);
            if (!member.has_unknown(rotation)) continue;
            double &shared = scales[member.column(rotation)], &own = member.derivatives.rotation_scale;
            if (apply)
                own = shared;
            else
                shared = std::max(shared, own);
        }
    }
}

void record_control_point_columns(const subproblem& sub) {
    for (const member_record& member : sub.members) {
        spline_g_node* spline = node_cast<spline_g_node>(member.node);
        if (!spline) continue;
        // The old list goes first, since columns change with each assembly.
        spline->control_point_columns.clear();
        for (const g_node* point : spline->control_point_nodes) {
            const bool moves =
                point && is_moving_member(*point) && point->member->has_unknown(x_shift_freedom);
            // A point that is missing or does not move still gets an entry, so that the list keeps
            // the same index as the control points.
            spline->control_point_columns.push_back(moves ? point->member->column(x_shift_freedom)
                                                          : no_column);
        }
    }
}

bool number_parameters(subproblem& sub, bool pending_too) {
    // All equations acquire their unknowns before any is numbered, so a failure here leaves the
    // count as it was.
    if (!all_of(sub.equations, [](const auto& equation) { return equation->acquire_unknowns(); }))
        return false;
    for (const auto& equation : sub.equations)
        sub.unknown_count += equation->number_unknowns(sub.unknown_count);
    // Pending equations get their columns after all the others, so the columns already given do
    // not shift.
    if (pending_too)
        for (const auto& equation : sub.pending_equations)
            sub.unknown_count += equation->number_unknowns(sub.unknown_count);
    return true;
}

void add_scale_row(subproblem& sub, traversal_mark& refreshed_curves) {
    const std::optional<std::array<int, 2>> columns = scale_tie_columns(sub);
    // The tie takes the next free rows, after those of the equations numbered before it. Without a
    // pair of columns to tie, nothing is added.
    if (columns)
        sub.row_count =
            add_scale_tie({sub, sub.equations, refreshed_curves}, *columns)->take_rows(sub.row_count);
}

// The steps of a solve may go as far as the largest value that a dimension asks for, a radius as much as a
// length: a set that a radius grows a thousandfold goes as far in a few steps.
double largest_dimension_value(const subproblem& sub) {
    double largest = 0;
    for (const constraint_entry& entry : sub.entries) {
        if (d_node* constraint = entry.node->as_d_node()) {
            // Values are compared by size, because a dimension may be negative; one without data
            // is passed over. With no such entry the answer is 0.
            if (constraint->is_dimension() && constraint->data())
                largest = std::max(largest, std::abs(constraint->data()->current_value()));
        } else if (r_node* radius = entry.node->as_r_node()) {
            largest = std::max(largest, std::abs(radius->current_value()));
        }
    }
    return largest;
}

// Answers whether the scale is held.
bool hold_and_share(subproblem& sub, assembly_purpose purpose) {
    const bool solving = purpose == assembly_purpose::solve;
    // Duplicates are merged before anything is held, so that the later steps deal with one record
    // for each.
    merge_duplicate_members(sub);
    if (purpose == assembly_purpose::over_definition_analysis && sub.merges_twins) merge_twin_points(sub);
    // The analysis of over-definition leaves translation and rotation unpinned, so these freedoms
    // stay in its count.
    if (purpose != assembly_purpose::over_definition_analysis) {
        pin_translation(sub);
        pin_rotation(sub);
    }
    hold_owner_direction(sub);
    const bool scale_held = pin_scale(sub);
    pin_spline_condition_lines(sub, solving);
    share_unknowns(sub);
    if (solving) mark_duplicate_concentric(sub);
    snap_symmetric_members(sub);
    copy_merged_geometry(sub);
    if (solving) align_spline_condition_lines(sub);
    set_reference_points(sub);
    return scale_held;
}

} // namespace

assembly_result subproblem_build_system(subproblem& sub, assembly_options options) {
    const bool solving = options.purpose == assembly_purpose::solve;
    // The analysis also keeps freedoms apart, so that each member answers for its own;
    // freedom_numbering reads this choice below.
    sub.shares_unknowns = options.purpose != assembly_purpose::over_definition_analysis;
    sub.setup_members();
    if (sub.use_extra_entries && options.detached) tangent_chain_release(sub, *options.detached);
    sub.unknown_count = sub.row_count = 0;
    const bool scale_held = hold_and_share(sub, options.purpose);

    node_set refreshed_curves;
    make_equations(sub, options.purpose, refreshed_curves);
    // Unsound rows end the assembly before any column is given.
    if (!number_rows(sub)) return {};

    assembly_result result;
    if (g_node* node = options.pin_extra ? subproblem_single_group(sub) : nullptr)
        result.pinned = pin_extra_freedoms(sub, *node);
    // The over-definition spread crosses from a member to the record it was merged into; a copy let go here
    // answers for itself, so a conflict met only through the copy stays off its original.
    const bool numbered = freedom_numbering(sub, sub.shares_unknowns).run();
    release_merged_copies(sub);
    // The merged copies have been released by now, so a failed numbering leaves none of them tied.
    if (!numbered) return result;
    // This needs the columns of the members, and runs before parameters add theirs, so its table
    // covers just the freedoms.
    equalise_rotation_scales(sub);
    if (solving) {
        sub.largest_value = largest_dimension_value(sub);
        raise_step_bound_for_fixed_curves(sub);
    }
    if (!number_parameters(sub, solving)) return result;
    // A scale that was pinned needs no row; otherwise a tie may take its place.
    if (!scale_held) add_scale_row(sub, refreshed_curves);
    // The comparison needs the final number of columns and the scale row, so it cannot come
    // earlier.
    drop_uncounted_rows(sub);
    // This count is taken after the dropping, so it holds the rows that are really in the system.
    sub.assembled_row_count = sub.row_count;

    record_control_point_columns(sub);
    if (solving)
        for (const member_record& member : sub.members) member.node->initial_value();
    result.built = true;
    return result;
}

} // namespace rkn
