#include "automation/deduction/identical_tracker.h"

#include "foundation/traversal_mark.h"
#include "kinds/splines/spline_node.h"
#include "kinds/splines/spline_refresh.h"
#include "partition/partition.h"

namespace rkn {
namespace {

void clear_all_class_ids(node_list& list) {
    for (g_node& node : list.deep()) node.clear_class_ids();
}

// A spline that its control points define has the shape that they give it where the host has them: a solve
// that the evaluation before could not finish may have left its curve where it refitted it.
void follow_control_point_nodes(g_node& node) {
    spline_g_node* spline = node_cast<spline_g_node>(node);
    if (spline && !spline->stands_in() && !spline->is_interp_dependent())
        spline_write_control_points(*spline, true);
}

void read_geometry_afresh(partition& p) {
    for (g_node& node : p.unknown_list.deep()) {
        node.refresh_geometry(true, false, true);
        follow_control_point_nodes(node);
        node.propagate_geometry(false);
    }
}

} // namespace

deduction_layout::deduction_layout(partition& p, bool refresh, bool read_geometry)
    : p_(p), walking_(walk_flag, true) {
    identical_tracker& tracker = p.identical;
    const bool dirty = refresh && tracker.dirty;
    if (dirty) {
        tracker.known = {};
        tracker.node_count = 0;
        clear_all_class_ids(p.unknown_list);
    }
    if (dirty || read_geometry) read_geometry_afresh(p);
    sort();
    if (dirty) {
        sort_by_number(p.unknown_list);
        tracker.dirty = false;
    }
}

// Members taken out of a set go to the front of the list, where the walk does not meet them again; a set
// inside a set comes out whole.
void deduction_layout::sort() {
    identical_tracker& tracker = p_.identical;
    tracker.node_count = tracker.set_count = 0;
    for (g_node* node : p_.unknown_list.snapshot()) {
        node->number = 0;
        if (node->is_variable()) {
            node->move_to(tracker.dont_need_list);
        } else if (node_list* members = node->member_list()) {
            taken_set& taken = sets_.emplace_back(taken_set{node, members->snapshot()});
            ++tracker.set_count;
            for (g_node* member : taken.members) {
                member->number = tracker.set_count;
                if (member->cluster_id() < 1) {
                    member->move_to(p_.unknown_list);
                    ++tracker.node_count;
                } else {
                    member->move_to(tracker.identical_list);
                }
            }
            node->move_to(tracker.dont_need_list);
        } else if (node->cluster_id() > 0) {
            node->move_to(tracker.identical_list);
        } else {
            ++tracker.node_count;
        }
    }
}

void deduction_layout::park_identical_members() {
    for (g_node* node : p_.unknown_list.snapshot())
        if (node->cluster_id() > 0) node->move_to(p_.identical.identical_list);
}

deduction_layout::~deduction_layout() {
    identical_tracker& tracker = p_.identical;
    tracker.identical_list.move_all(&p_.unknown_list);
    tracker.dont_need_list.move_all(&p_.unknown_list);
    for (const taken_set& taken : sets_)
        for (g_node* member : taken.members) {
            member->number = 0;
            taken.set->member_list()->push_back(*member);
        }
}

} // namespace rkn
