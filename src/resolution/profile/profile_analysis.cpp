// Which members a profile node may move, and whether that is enough for it to reach its value by itself.
#include "curves/measure/dependence.h"
#include "foundation/scoped_value.h"
#include "geometry/internal_geometry.h"
#include "graph/queries/collections.h"
#include "resolution/apply_solution.h"
#include "resolution/profile/profile_node.h"
#include "resolution/profile/profile_runs.h"

#include <algorithm>

namespace rkn {
namespace {

// Sorts the profile's members by who may move them, then tries the simplest plan first: scaling
// the whole chain, and after that runs. A null node is neither own nor held, so `!own` and `!held`
// ask different questions; tests that must accept a missing point or curve use `held`, and tests
// that need a node they can move use `own`.
class profile_analysis {
public:
    // The own members are read once, here, so `sort_members` must have filled them before an
    // analysis is made.
    explicit profile_analysis(profile_node& profile) : profile_(profile), entries_(profile.entries()) {
        for (g_node* node : profile.own_members()) own_.set(*node);
    }

    profile_plan run() {
        // An empty chain counts as scalable. The two scale tests write their anchors into the plan
        // as they go, even when they then refuse.
        if (entries_.empty() || (entries_.size() == 1 ? scale_one_entry(entries_[0]) : scale_chain())) {
            plan_.mode = profile_solve_mode::uniform_scale;
            return plan_;
        }
        // Drops the anchors that a refused scaling has left, since a plan with runs must not carry
        // them.
        plan_ = {};
        // A closed chain has no free end to hang a run from. Both searches clear the visited marks
        // when they begin, so an entry of an end run can turn up in an interior run as well.
        if (!profile_.source.form.closed) find_end_runs();
        find_interior_runs();
        if (!plan_.end_runs.empty() || !plan_.interior_runs.empty()) plan_.mode = profile_solve_mode::runs;
        return plan_;
    }

private:
    bool own(const g_node* node) const { return node && own_.is_set(*node); }
    bool held(const g_node* node) const { return node && !own_.is_set(*node); }
    std::size_t index_of(const profile_entry& entry) const {
        return static_cast<std::size_t>(profile_.entry_index(entry));
    }

    // ---- Scaling the whole chain

    bool scale_one_entry(const profile_entry& entry) {
        // A held line still lies on itself after scaling about a point on it, but a held circle
        // would need another radius.
        if (held(entry.curve) && !entry.curve->is_line()) return false;
        // Two held ends fix the chord, which scaling would change. They may both stay only where
        // they coincide, as in a loop that is scaled about their common place.
        if (held(entry.start) && held(entry.end) && chord_of(entry).length() >= res_linear()) return false;
        anchor_at(entry);
        return true;
    }

    // A held point goes before a held curve, and the start before the end. With nothing held the
    // plan keeps its null anchors.
    void anchor_at(const profile_entry& entry) {
        if (held(entry.start) || held(entry.end))
            plan_.anchor_point = held(entry.start) ? entry.start : entry.end;
        else if (held(entry.curve))
            plan_.first_anchor = entry.curve;
    }

    // At most a corner may be held: a point, and the lines through it.
    bool scale_chain() {
        // `holding` lists the entries with a held node in chain order, and `held_count` the held
        // nodes, with the twins of a bundle counted as one. A held corner with both of its lines
        // held gives two entries and a count of 3, which still passes; a held node in a third
        // entry ends the attempt.
        std::vector<const profile_entry*> holding;
        node_set counted;
        int held_count = 0;
        for (const profile_entry& entry : entries_) {
            if (!held(entry.start) && !held(entry.curve) && !held(entry.end)) continue;
            holding.push_back(&entry);
            for (g_node* node : {entry.start, entry.end, entry.curve}) {
                if (!held(node) || counted.is_set(*node)) continue;
                ++held_count;
                for (g_node* twin : bundle_nodes(*node)) counted.set(*twin);
            }
            if (holding.size() > 2 || held_count > 3 || (held(entry.curve) && !entry.curve->is_line()))
                return false;
        }
        // In a closed chain of four the two entries may be 0 and 3. They are neighbours too, but
        // in the order 3, 0, which the callee sorts out.
        if (holding.size() == 2) return scale_about_corner(holding[0], holding[1]);
        if (holding.empty()) return true;
        anchor_at(*holding[0]);
        return !held(holding[0]->start) || !held(holding[0]->end);
    }

    bool scale_about_corner(const profile_entry* a, const profile_entry* b) {
        // After the swap `a` runs into `b`; two entries that are not neighbours share no corner to
        // scale about.
        if (a->next != b) std::swap(a, b);
        if (a->next != b) return false;
        const bool corner_held = held(a->end) || held(b->start);
        // With the start of `a` held, the shared corner can only be the other one, where `b` ends
        // and `a` starts. That takes a closed chain of two entries, and the corner between `a` and
        // `b` must then be free.
        if (!own(a->start)) {
            plan_.anchor_point = a->start;
            return !corner_held && b->next == a;
        }
        if (corner_held) {
            plan_.anchor_point = held(a->end) ? a->end : b->start;
        } else {
            // No point of `a` is held here, so its line is what holds it. The test on the end of
            // `b` below leaves only its line too, so on success both anchors are held lines and
            // the scaling has to keep both.
            plan_.first_anchor = a->curve;
            plan_.second_anchor = b->curve;
        }
        return own(b->end);
    }

    // ---- Runs

    enum class way { forwards, backwards };
    // Going backwards, an entry is entered at its end and left at its start.
    static g_node* entrance(const profile_entry& entry, way going) {
        return going == way::forwards ? entry.start : entry.end;
    }
    static g_node* exit(const profile_entry& entry, way going) {
        return going == way::forwards ? entry.end : entry.start;
    }

    // The last entry that joins a run on its way from `from`.
    std::size_t grow(const profile_entry& from, way going, bool stretched) {
        // The caller must have marked `from` as visited, as that is what stops the walk after one
        // lap of a closed chain. The entry at which a run stops is marked as well, though it does
        // not join, so no later interior run begins there. At an open end the exit or the
        // neighbour is missing, and the walk stops too.
        const profile_entry* last = &from;
        while (own(exit(*last, going))) {
            const profile_entry* next = going == way::forwards ? last->next : last->previous;
            if (!next || visited_[index_of(*next)]) break;
            visited_[index_of(*next)] = true;
            // Flagged curves would not come out as the stretched shape, so they bar only runs that
            // are to be stretched; end runs take them in.
            if (!own(entrance(*next, going)) || !own(next->curve) || (stretched && next->flagged)) break;
            last = next;
        }
        return index_of(*last);
    }

    // The outer point has to be free. Along a held line it can still slide, but then the run is
    // that one entry, because the rest of the chain cannot follow.
    std::optional<std::size_t> end_run_from(const profile_entry& entry, way going) {
        if (!own(entrance(entry, going)) || (held(entry.curve) && !entry.curve->is_line()))
            return std::nullopt;
        visited_[index_of(entry)] = true;
        return own(entry.curve) ? grow(entry, going, false) : index_of(entry);
    }

    void find_end_runs() {
        visited_.assign(entries_.size(), false);
        const std::size_t last = entries_.size() - 1;
        const std::optional<std::size_t> reach = end_run_from(entries_.front(), way::forwards);
        if (reach) plan_.end_runs.push_back({0, *reach});
        // A first run that covers the whole chain leaves nothing for the back. With a single entry
        // whose start is held, `reach` is empty and the same entry is tried again from its end.
        if (reach == last) return;
        if (const auto first = end_run_from(entries_.back(), way::backwards))
            plan_.end_runs.push_back({*first, last});
    }

    void find_interior_runs() {
        visited_.assign(entries_.size(), false);
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (visited_[i]) continue;
            visited_[i] = true;
            const profile_entry& entry = entries_[i];
            // Runs grow from a curve that may move and has both ends; a full circle without points
            // is passed over.
            if (!own(entry.curve) || !entry.start || !entry.end) continue;
            // Take a closed chain of five with held points between 1 and 2 and between 3 and 4.
            // From entry 0 the walk back reaches 4 and the walk on reaches 1, giving {4, 1}; entry
            // 2 then gives {2, 3}.
            const profile_run found{grow(entry, way::backwards, true), grow(entry, way::forwards, true)};
            const bool bends = entry.curve->is_circle() || entry.curve->is_ellipse() ||
                               entry.curve->is_parametric_or_spline();
            // Between two points that stay, a single straight line has nothing to give. It takes a
            // curve that bends, or a second entry with a movable corner in between.
            if ((found.first != found.last || bends) && entries_[found.first].start &&
                entries_[found.last].end)
                plan_.interior_runs.push_back(found);
        }
    }

    profile_node& profile_;
    std::span<profile_entry> entries_;
    node_set own_;
    std::vector<bool> visited_;
    profile_plan plan_;
};

const g_node& solve_record_of(const g_node& node) {
    return node.resolving_node ? *node.resolving_node : node;
}

} // namespace

void profile_node::sort_members() {
    // `seen` serves for nodes and constraints alike, so each is listed once.
    node_set seen, placed_here;
    for (const profile_entry& entry : members_)
        for (g_node* node : {entry.start, entry.end, entry.curve}) {
            if (!node || !seen.set(*node)) continue;
            std::vector<g_node*>& group = profile_member_mobile(*node) ? own_ : held_;
            group.push_back(node);
            // The nodes that define a dependent curve join the group of the curve, without being
            // asked whether they are mobile themselves.
            for (g_node* driver : defining_nodes_of_curve(node))
                if (seen.set(*driver)) group.push_back(driver);
        }
    // A constraint is taken when it joins two members of which at least one is own. Going through
    // the held group as well finds those between a held and an own node.
    for (g_node* node : own_) placed_here.set(*node);
    for (const std::vector<g_node*>* group : {&own_, &held_})
        for (g_node* node : *group)
            for (half_edge& edge : node->all_edges())
                if (!edge.both_detached() && placed_here.is_set(edge.far_node()) &&
                    seen.set(edge.constraint()))
                    member_constraints_.push_back(&edge.constraint());
}

solve_code profile_node::solvability(g_node**, edge_stack*, bool) {
    own_.clear();
    held_.clear();
    member_constraints_.clear();
    plan_ = {};
    // Decided before completeness is looked at, so a profile with a free value is accepted even
    // where geometry is missing. Its member lists stay empty.
    if (radius_edges.first() && radius_edges.first()->is_detached()) {
        plan_.mode = profile_solve_mode::value_is_free;
        return solve_code::closed_form;
    }
    if (!complete_) return solve_code::none;
    sort_members();
    plan_ = profile_analysis(*this).run();
    if (plan_.mode == profile_solve_mode::none) return solve_code::none;
    // The model is made once and refilled from the two groups at each later call.
    if (!solve_model_) solve_model_ = std::make_unique<proxy_model>(*this);
    solve_model_->solve_from_sets(held_, own_);
    return solve_code::closed_form;
}

// The freer a profile is, and the less of it is being dragged, the sooner it is resolved.
double profile_node::ordering_key() {
    // Empty groups would give 0/0. Otherwise the share of own members lies between 0 and 1, so one
    // dragged member outweighs it: 3 own, 1 held and 1 dragged give 0.75 - 1 = -0.25.
    if (own_.empty() && held_.empty()) return 9e99;
    const auto dragged = std::ranges::count_if(
        collect_members(), [](g_node* node) { return node->is_moved() || node->move().anchor; });
    return static_cast<double>(own_.size()) / static_cast<double>(own_.size() + held_.size()) -
           static_cast<double>(dragged);
}

bool profile_node::resolve(node_list& resolved, node_list& unknown, constraint_ring& internal) {
    const scoped_value<bool> in_progress(resolving, true);
    // Dependent curves go first, and the partition keeps the order within both halves. It works on
    // a copy, so `own_` keeps its own order.
    std::vector<g_node*> in_order = own_;
    std::stable_partition(in_order.begin(), in_order.end(),
                          [](g_node* node) { return is_dependent_curve(*node); });
    for (g_node* node : in_order) node->resolve(resolved, unknown, internal);
    // A second loop, so that no geometry is refreshed before all own members, the defining nodes
    // of dependent curves among them, have been resolved.
    for (g_node* node : in_order) {
        node->orientation = no_orientation;
        node->refresh_geometry(false, false, true);
    }
    return g_node::resolve(resolved, unknown, internal);
}

void profile_node::mark_resolved(subproblem& solver, node_list& unknown) {
    // Only the mode changes; anchors and runs remain those of the last analysis.
    plan_.mode = profile_solve_mode::solved_numerically;
    g_node::mark_resolved(solver, unknown);
}

std::vector<g_node*> profile_node::followers() const {
    const g_node& record = solve_record_of(*this);
    // A serial below 1 on the profile's record means that nothing follows it. With serial 5,
    // members whose record has 4 or 5 are kept, and one with 7 is dropped unless its `member` is
    // set.
    std::vector<g_node*> found = record.serial < 1 ? std::vector<g_node*>() : collect_members();
    std::erase_if(
        found, [&](g_node* node) { return solve_record_of(*node).serial > record.serial && !node->member; });
    return found;
}

void profile_node::mark_not_consistent() {
    set_status(node_status::not_consistent_dimensions);
    for (g_node* node : followers()) node->set_status(node_status::not_consistent_dimensions);
    g_node::mark_not_consistent();
}

} // namespace rkn
