// Moves the own members of a profile node until the chain has its value. A failure leaves them where the last
// step put them.
#include "geometry/position_mode.h"
#include "geometry/relations/distances.h"
#include "geometry/relations/profile_measures.h"
#include "graph/node_predicates.h"
#include "partition/partition.h"
#include "resolution/profile/profile_runs.h"

#include <algorithm>

namespace rkn {
namespace {

// Each pass reshapes the members once and measures the chain again. The number of the last pass
// also matters to solve(), which loosens its test for areas there.
constexpr int max_passes = 3;
constexpr int max_length_steps = 9;
constexpr int max_area_steps = 19;
// Bounds on the factor of one step, not on the whole stretch: a run that must stretch fiftyfold
// gets there in two or more steps.
constexpr double least_factor = 0.1, greatest_factor = 10;

// Compares two areas as lengths, by the sides of squares of those areas: 10000 and 10001 differ by
// 1, but their roots by only about 0.005.
double root_difference(double a, double b) {
    return std::abs(std::sqrt(std::abs(a)) - std::sqrt(std::abs(b)));
}

// The point of the chain that the host least minds staying where it is.
g_node* pick_centre_member(std::span<profile_entry> entries) {
    g_node* kept = nullptr;
    const profile_entry* home = nullptr;
    node_set seen;
    for (const profile_entry& entry : entries)
        for (g_node* node : {entry.start, entry.curve, entry.end}) {
            // A corner is the end of one entry and the start of the next, so it is looked at once;
            // absent members are passed over.
            if (!node || !seen.set(*node)) continue;
            const int order =
                kept ? compare_bias(transform_bias_of_g(*node), transform_bias_of_g(*kept)) : -1;
            // The lower bias wins. On a tie a curve gives way to whatever comes later, but a point
            // stays, so a curve is left only when no point ties with it.
            if (order < 0 || (order == 0 && !kept->is_point())) kept = node, home = &entry;
        }
    if (!kept || kept->is_point()) return kept;
    const profile_entry* next = home->next;
    // When the next curve ties with the kept one, the corner between them serves both; otherwise
    // the kept curve's own start is taken, which may be null. A closed chain of one entry is its
    // own next, hence the test against home.
    const bool shares_corner =
        next && next != home && next->start &&
        compare_bias(transform_bias_of_g(*kept), transform_bias_of_g(*next->curve)) == 0;
    return shares_corner ? next->start : home->start;
}

} // namespace

// Solves one profile in place. The runs are collected on construction, prepared once, and then
// snapped, reshaped and measured in each pass. The profile is held by reference and must outlive
// the solver.
class profile_solver {
public:
    explicit profile_solver(profile_node& profile)
        : profile_(profile), plan_(profile.plan()), target_(profile.target()) {
        for (const profile_run& run : plan_.interior_runs) interior_.emplace_back(profile, run);
        for (const profile_run& run : plan_.end_runs) {
            const run_editor editor(profile, run);
            // A run that begins the chain hangs from its end, any other from its start. A run
            // without a node there is left out, so the anchors in hanging_ are never null.
            if (g_node* anchor = run.first == 0 ? editor.end() : editor.start())
                hanging_.push_back({editor, anchor});
        }
    }

    mode_result solve() {
        const bool uniform = plan_.mode == profile_solve_mode::uniform_scale;
        if (profile_.entries().empty()) return mode_result::failed;
        uniform ? prepare_chain() : prepare_runs();
        for (int pass = 1; pass <= max_passes; ++pass) {
            snap_members();
            if (!uniform)
                reshape_runs();
            else if (!scale_chain())
                return mode_result::failed;
            const double reached = total();
            const bool close = std::abs(reached - target_) < res_linear() ||
                               (pass == max_passes && profile_.is_area() &&
                                root_difference(reached, target_) < res_linear());
            // The right value is not enough: while a member constraint is broken the next pass
            // tries again, and after the last one the solve fails.
            if (close && constraints_hold()) return grade(reached);
        }
        return mode_result::failed;
    }

private:
    struct hanging_run {
        run_editor run;
        g_node* anchor;
    };

    double total() { return profile_.value(profile_value::resolved); }
    // Needs at least one entry, or the last index would wrap round; solve() turns an empty chain
    // away first.
    run_editor chain() { return {profile_, {0, profile_.entries().size() - 1}}; }

    bool constraints_hold() const {
        return std::ranges::all_of(profile_.member_constraints(),
                                   [](d_node* constraint) { return constraint->check_satisfied(); });
    }

    // Full when the error is small relative to the size of the target, otherwise partial. An area
    // of 400 counts as a size of 20, the side of its square.
    mode_result grade(double reached) const {
        const double size = profile_.is_area() ? std::sqrt(std::abs(target_)) : target_;
        return std::abs(reached - target_) < size * length_tolerance() ? mode_result::full
                                                                       : mode_result::partial;
    }

    void snap_members() {
        profile_.solve_model_->refresh();
        profile_.solve_model_->write_back();
        profile_.owner_partition()->group_proxy_model = nullptr;
    }

    // ---- Scaling the whole chain

    void prepare_chain() {
        if (plan_.anchor_point) chain().follow(*plan_.anchor_point);
        chain().spread_from_point(plan_.anchor_point);
    }

    // Scaling about a point of a line maps that line onto itself. So the centre is the anchor
    // point if there is one, else the corner of two anchor lines, else the foot of the preferred
    // point on the first line.
    vec2 scale_centre() {
        if (plan_.anchor_point) return plan_.anchor_point->geometry().point_point();
        const g_node* chosen = pick_centre_member(profile_.entries());
        const vec2 preferred = chosen ? chosen->geometry().point_point() : profile_.reference_point();
        if (!plan_.first_anchor) return preferred;
        const internal_geometry& line = plan_.first_anchor->geometry();
        const std::optional<vec2> corner = plan_.second_anchor
                                               ? line_line_intersection(line, plan_.second_anchor->geometry())
                                               : std::nullopt;
        return corner.value_or(point_foot_on_line(preferred, line));
    }

    bool scale_chain() {
        const double present = total();
        // A chain of almost no value gives no usable ratio, and no scale changes the sign of an
        // area.
        if (std::abs(present) < length_tolerance() || target_ / present < 0) return false;
        // An area grows with the square of the scale: from 4 to 9 takes a factor of 1.5.
        const double factor = profile_.is_length() ? target_ / present : std::sqrt(target_ / present);
        chain().scale_about(scale_centre(), factor,
                            {plan_.anchor_point, plan_.first_anchor, plan_.second_anchor});
        return true;
    }

    // ---- Reshaping runs

    void prepare_runs() {
        // Every run first catches up with its ends or its anchor, and only then are the flat and
        // shrunken ones opened, so that they open from where they now belong.
        for (run_editor& run : interior_) run.follow_ends();
        for (hanging_run& end : hanging_) end.run.follow(*end.anchor);
        for (run_editor& run : interior_) run.spread_from_chord();
        for (hanging_run& end : hanging_) end.run.spread_from_point(end.anchor);
    }

    template <class Measure>
    double sum_over_interior(Measure measure) const {
        double sum = 0;
        for (const run_editor& run : interior_) sum += measure(run);
        return sum;
    }

    double hanging_value(vec2 reference = {}) const {
        double sum = 0;
        for (const hanging_run& end : hanging_) sum += end.run.value(reference);
        return sum;
    }

    double free_value(vec2 reference = {}) const {
        return hanging_value(reference) +
               sum_over_interior([&](const run_editor& run) { return run.value(reference); });
    }

    bool stretch_interior(double factor) {
        bool followed = true;
        // No short circuit: the remaining runs are stretched by the same factor even after one
        // could not follow.
        for (run_editor& run : interior_) followed &= run.stretch(run.chord_line(), factor);
        return followed;
    }

    bool stretch_all(double factor) {
        if (!stretch_interior(factor)) return false;
        for (hanging_run& end : hanging_)
            end.run.scale_about(end.anchor->geometry().point_point(), factor, {end.anchor});
        return true;
    }

    void reshape_runs() {
        const vec2 reference = profile_.reference_point();
        // The part of the total outside the free runs stays as it is, so they must take up the
        // whole difference. With a target of 100, a total of 90 and 30 in the free runs, they must
        // come to 40.
        const double present = free_value(reference), wanted = present + target_ - total();
        if (!profile_.is_area()) return length_step(present, wanted);
        // The ends of the interior runs are held, so what their chords sweep is the same before
        // and after a stretch. Taking it from both values leaves the part that the factor governs.
        const double chords = profile_.area_sign() * sum_over_interior([&](const run_editor& run) {
                                  return segment_swept_area(run.span().start, run.span().end, reference);
                              });
        area_step(present - chords, wanted - chords);
    }

    void length_step(double present, double wanted) {
        const double tolerance = std::max(
            length_tolerance(), std::min(length_tolerance() * std::max(present, wanted), res_linear()));
        const double chords = sum_over_interior([](const run_editor& run) { return run.span().length(); });
        // The wanted length is that of the chords alone: factor 0 flattens the interior runs and
        // draws the hanging ones into their anchors.
        if (std::abs(chords - wanted) < tolerance) return void(stretch_all(0));
        // No stretch makes a run shorter than its chord, so the members stay put and solve()
        // judges the total.
        if (chords > wanted) return;
        for (int step = 0; step < max_length_steps && std::abs(present - wanted) >= tolerance; ++step) {
            // A Newton step on the factor. A hanging run is scaled as a whole, so its length is
            // its own derivative. With 30 present, 36 wanted and a slope of 20, the factor is 1.3.
            const double slope = hanging_value() + sum_over_interior([](const run_editor& run) {
                                     return run.length_derivative();
                                 });
            if (!stretch_all(std::clamp(1 - (present - wanted) / slope, least_factor, greatest_factor)))
                return;
            present = free_value();
        }
    }

    // The areas are those between the runs and their chords, which are proportional to the stretch.
    void area_step(double present, double wanted) {
        // Seen from the middle of its chord, a run's chord sweeps nothing, which leaves just the
        // area between the two.
        const auto bulge = [&] {
            return sum_over_interior([](const run_editor& run) { return run.value(run.span().middle()); });
        };
        if (std::abs(wanted) < std::sqrt(std::max(std::abs(present), std::abs(wanted))) * length_tolerance())
            return void(stretch_interior(0));
        // Runs with almost no area beside their chords have nothing for a factor to enlarge.
        if (std::abs(present) < res_linear()) return;
        for (int step = 0; step < max_area_steps && std::abs(present - wanted) >= res_linear(); ++step) {
            // With 5 present and 8 wanted the factor is 1.6; with -5 wanted it is -1, which folds
            // the runs over. The sign is kept apart from the clamping, so -30 becomes -10.
            const double factor = 1 - (present - wanted) / bulge();
            if (!stretch_interior((factor > 0 ? 1 : -1) *
                                  std::clamp(std::abs(factor), least_factor, greatest_factor)))
                return;
            present = bulge();
        }
    }

    profile_node& profile_;
    const profile_plan& plan_;
    double target_;
    std::vector<run_editor> interior_;
    std::vector<hanging_run> hanging_;
};

// A trial pass only learns whether the chain can be solved, and the real pass starts again from the drawn
// positions; so it must start from the directions that they were drawn with too, or the same arcs measure on
// their other sides. The solves of automatic constraining only try constraints out and leave the drawing as
// it was, so they keep the drawn directions likewise.
class drawn_directions_kept {
public:
    explicit drawn_directions_kept(profile_node& profile) : profile_(profile) {
        // Outside these solves the list stays empty, and the destructor then restores nothing.
        if (!in_trial_mode() && profile.owner_partition()->kind != evaluation_kind::autoconstrain) return;
        for (const profile_entry& entry : profile.entries()) forward_.push_back(entry.forward);
    }
    ~drawn_directions_kept() {
        // Directions are matched by position in the chain, so the entries must keep their order
        // during the solve.
        const std::span<profile_entry> entries = profile_.entries();
        for (std::size_t i = 0; i < forward_.size() && i < entries.size(); ++i)
            if (entries[i].forward != forward_[i]) profile_.reverse_entry(entries[i]);
    }
    // A copy would restore the directions a second time.
    drawn_directions_kept(const drawn_directions_kept&) = delete;
    drawn_directions_kept& operator=(const drawn_directions_kept&) = delete;

private:
    profile_node& profile_;
    std::vector<bool> forward_;
};

bool profile_node::apply_solution(const solve_request&) {
    if (plan_.mode == profile_solve_mode::value_is_free ||
        plan_.mode == profile_solve_mode::solved_numerically)
        return true;
    // The inner scope ends the keeper once the result is graded, so the directions are back before
    // any mode value is set.
    const mode_result result = [&] {
        if (plan_.mode == profile_solve_mode::none) return mode_result::failed;
        const drawn_directions_kept kept(*this);
        return profile_solver(*this).solve();
    }();
    const std::vector<g_node*> following = followers();
    set_mode_value(result);
    for (g_node* node : following) node->set_mode_value(result);
    // A failure is recorded on the profile and its followers too; only the demotion is left out.
    if (result == mode_result::failed) return false;
    demote_resolved();
    for (g_node* node : following) node->demote_resolved();
    return true;
}

} // namespace rkn
