/*
 * Works out which relations of one type hold and reports them to the host. The number of given
 * geometries picks the search: one over the partition's list lays everything out afresh and pairs
 * what it finds there, while one that has its whole configuration in hand refreshes just those
 * geometries. Classes are kept as numbers on the nodes, and flags in the partition's identical
 * tracker tell which families are worked out. The order matters: identical classes come first,
 * because their members are then parked out of the list, and parallel classes come before
 * perpendicular pairs, which rely on them.
 */
#include "automation/deduction/deduction.h"

#include "automation/deduction/deduction_tests.h"
#include "automation/deduction/identical_tracker.h"
#include "automation/relation_windows.h"
#include "curves/measure/kind_rules.h"
#include "geometry/internal_geometry.h"
#include "geometry/relations/symmetry_tests.h"
#include "graph/class_ids.h"
#include "graph/g_node_update.h"
#include "partition/partition.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace rkn {
namespace {

// with_two applies a wider test of its own, which lets extension items in as well.
bool takes_part(const g_node& node) { return node.geometry().is_application_item(); }

// The family of classes that a type's deduction works out, if any.
bool* known_flag(identical_tracker& tracker, d_type type) {
    // Perpendicular has no family of its own and gets null, although its search uses the parallel
    // classes.
    switch (type) {
    case d_type::concentric: return &tracker.known.concentric;
    case d_type::parallel: return &tracker.known.parallel;
    case d_type::identical: return &tracker.known.identical;
    case d_type::equal_radius: return &tracker.known.equal_radius;
    default: return nullptr;
    }
}

// Only the given geometry is read afresh. Meanwhile the partition says that its statuses serve a check, and
// afterwards what it said before, unless the host's callbacks have changed that.
class quick_preparation {
public:
    // The stage is copied in the initialiser list, before the body overwrites it; that copy is
    // what the destructor puts back.
    quick_preparation(partition& p, std::initializer_list<g_node*> nodes) : p_(p), kept_(p.stage) {
        for (g_node* node : nodes) node->offset_root_node().propagate_geometry(true);
        p.stage = solve_stage::checked;
    }
    ~quick_preparation() {
        if (p_.stage == solve_stage::checked) p_.stage = kept_;
    }
    quick_preparation(const quick_preparation&) = delete;
    quick_preparation& operator=(const quick_preparation&) = delete;

private:
    partition& p_;
    solve_stage kept_;
};

// The evaluation cache of a host's curve, open for the length of a test.
class open_curve_caches {
public:
    open_curve_caches(g_node& a, g_node& b) : a_(a), b_(b) {
        set_curve_cache(a, true);
        set_curve_cache(b, true);
    }
    // Closing in the destructor also covers a test or a callback that leaves by an exception.
    ~open_curve_caches() {
        set_curve_cache(a_, false);
        set_curve_cache(b_, false);
    }
    open_curve_caches(const open_curve_caches&) = delete;
    open_curve_caches& operator=(const open_curve_caches&) = delete;

private:
    g_node &a_, &b_;
};

// One object serves one request: the type and the tolerances stay fixed, while the partition's
// stage, class numbers and known flags change as the searches run.
class deduction {
public:
    deduction(partition& p, double linear, double angular, d_type type)
        : p_(p), tolerances_{linear, angular}, type_(type) {}

    int all_pairs();
    int with_one(g_node& g);
    int with_two(g_node& g1, g_node& g2);
    int with_three(g_node& g1, g_node& g2, g_node& g3);
    int with_four(g_node& g1, g_node& g2, g_node& g3, g_node& g4);

private:
    // The partition is analysed afresh at the next evaluation, and its geometry laid out for pairing. A
    // deduction over the whole list reads all of the geometry afresh.
    deduction_layout prepare_fully(bool whole_list);

    int class_relations(deduction_layout& layout, bool report);
    int classes(d_type type, bool report);
    // Works out the identical classes, silently, where they are not known yet.
    void know_identical_classes(deduction_layout& layout);

    int symmetric_partners(g_node& axis, g_node& a, bool whole_list);
    int midpoint_partners(g_node& middle, g_node& a, bool whole_list);
    int equal_distance_partners(g_node& g1, g_node& g2);

    // The nodes of the list from the first, or from the one after `after`.
    std::vector<g_node*> list_from(g_node* after) const;
    // Where the relation holds only between geometry near in some number, the window of it.
    std::optional<pair_window> window_for(d_type type, const std::vector<g_node*>& nodes) const;

    partition& p_;
    deduction_tolerances tolerances_;
    d_type type_;
};

// Callers keep the returned layout in a local while they search, since parking the identical
// members goes through it. The tracker receives the tolerances here, before its known flags are
// read.
deduction_layout deduction::prepare_fully(bool whole_list) {
    // The analysis takes no step: where the last step could not be taken back before it, an undo after it
    // takes back nothing either.
    const bool could_step_back = p_.step_back_stands();
    p_.clear_status_data_keeping_edits();
    if (!could_step_back) p_.leave_no_step_back();
    p_.stage = solve_stage::extended;
    p_.kind = evaluation_kind::deduction;
    p_.identical.set_tolerances(tolerances_.linear, tolerances_.angular);
    return deduction_layout(p_, true, whole_list);
}

std::vector<g_node*> deduction::list_from(g_node* after) const {
    // The searches walk this copy, so indices into it stay put whatever becomes of the partition's
    // own list.
    std::vector<g_node*> nodes = p_.unknown_list.snapshot();
    // `after` must itself be in the list: if it were not found, the erase would run to one past
    // the end. With a list P, Q, R and `after` = Q, only R is left.
    if (after) nodes.erase(nodes.begin(), std::find(nodes.begin(), nodes.end(), after) + 1);
    return nodes;
}

// The window speaks in indices of `nodes`, so it must be used with that same vector. Without a
// window the callers fall back to pairing with everything after the index.
std::optional<pair_window> deduction::window_for(d_type type, const std::vector<g_node*>& nodes) const {
    return relation_window(type, nodes, {tolerances_.linear, tolerances_.angular});
}

// Groups the list by one relation. The geometry that starts a class gets the number -k and those
// found to match it get k, and report_cached_classes later rebuilds the classes from these signs.
// Without `report` only the numbers are set, nothing reaches the host and the answer is 0.
int deduction::classes(d_type type, bool report) {
    std::vector<deduction_candidate> found;
    // Old numbers must go first, since a number other than 0 keeps a geometry from being taken as
    // a match below.
    for (g_node& node : p_.unknown_list) set_class_id_for_d_type(node, type, 0);
    const std::vector<g_node*> nodes = list_from(nullptr);
    const std::optional<pair_window> window = window_for(type, nodes);
    int k = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        g_node& a = *nodes[i];
        if (!deduction_kind_allowed(type, a.kind()) || !takes_part(a)) continue;
        // k rises for geometry that finds no match too, so class numbers can have gaps. With L1,
        // L2 and L3 where only L1 and L3 match, L1 gets -1, L3 gets 1, L2 uses up 2 and stays at
        // 0.
        ++k;
        if (report) found.emplace_back(a);
        for (std::size_t j : window ? window->later_near(i) : near_keys::all_after(i, nodes.size())) {
            g_node* b = nodes[j];
            // A later geometry that already has a number was matched by an earlier one, and is not
            // taken into a second class from here.
            if (!takes_part(*b) || class_id_for_d_type(*b, type) != 0) continue;
            if (!deduction_pair_allowed(type, a.kind(), b->kind())) continue;
            // The pair is tested silently, because the host is to hear of the class as a whole and
            // not of its pairs.
            if (deduce_pair(type, a, *b, tolerances_, false) == 0) continue;
            set_class_id_for_d_type(a, type, -k);
            set_class_id_for_d_type(*b, type, k);
            if (report) found.back().add(*b);
        }
    }
    int reports = 0;
    // A candidate begins with its starting geometry, so a size of 2 means that at least one match
    // was found.
    for (const deduction_candidate& candidate : found)
        if (candidate.size() >= 2) candidate.report(type), ++reports;
    return reports;
}

// Searches around given geometry need the identical members out of the list, but the host did not
// ask about them, hence no report.
void deduction::know_identical_classes(deduction_layout& layout) {
    if (p_.identical.known.identical) return;
    classes(d_type::identical, false);
    p_.identical.known.identical = true;
    layout.park_identical_members();
}

// Brings the classes that the type depends on up to date and reports those of the type itself. A
// family whose flag is already set is not worked out again; its classes are read back from the
// numbers on the nodes.
int deduction::class_relations(deduction_layout& layout, bool report) {
    identical_tracker& tracker = p_.identical;
    bool* flag = known_flag(tracker, type_);
    // Read before any work is done, because the steps below set the same flag. Read afterwards, it
    // would make the host hear freshly found classes a second time from report_cached_classes.
    const bool cached = flag && *flag;
    int reports = 0;
    if (!tracker.known.identical) {
        reports += classes(d_type::identical, report && type_ == d_type::identical);
        tracker.known.identical = true;
        // Parking comes before the other families are worked out, so that these pair the shortened
        // list.
        layout.park_identical_members();
    }
    const auto work_out = [&](bool& known, d_type family, bool report_it) {
        reports += classes(family, report_it);
        known = true;
    };
    // A perpendicular search works out the parallel classes silently, because all_pairs goes by
    // their numbers.
    if ((type_ == d_type::parallel || type_ == d_type::perpendicular) && !tracker.known.parallel)
        work_out(tracker.known.parallel, d_type::parallel, report && type_ == d_type::parallel);
    else if (type_ == d_type::concentric && !tracker.known.concentric)
        work_out(tracker.known.concentric, d_type::concentric, report);
    else if (type_ == d_type::equal_radius && !tracker.known.equal_radius)
        work_out(tracker.known.equal_radius, d_type::equal_radius, report);
    if (report && cached) reports += report_cached_classes(p_, type_);
    return reports;
}

int deduction::all_pairs() {
    // These types have no search over bare pairs. They leave before prepare_fully, so the
    // partition's status data stays as it was.
    switch (type_) {
    case d_type::symmetric:
    case d_type::equal_distance:
    case d_type::midpoint:
    case d_type::equal_parameter:
    case d_type::equal_direction:
    case d_type::equal_curvature:
    case d_type::equal_first_derivative:
    case d_type::equal_second_derivative: return 0;
    default: break;
    }
    deduction_layout layout = prepare_fully(true);
    const int classes_reported = class_relations(layout, true);
    // For the four types with a family the classes are the whole answer; going on would report the
    // same geometry again pair by pair.
    if (known_flag(p_.identical, type_)) return classes_reported;

    // Perpendicular lines are paired only where no parallel class holds them already.
    const auto pairable = [&](const g_node& node) {
        // The geometry that starts a parallel class has a negative number and still takes part, so
        // it speaks for its class. If L1 and L2 are parallel and L3 is perpendicular to both, L1
        // with L3 is reported and L2 with L3 is not.
        return takes_part(node) && (type_ != d_type::perpendicular || node.direction_id() < 1);
    };
    int count = 0;
    const std::vector<g_node*> nodes = list_from(nullptr);
    const std::optional<pair_window> window = window_for(type_, nodes);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        g_node& a = *nodes[i];
        if (!pairable(a) || !deduction_kind_allowed(type_, a.kind())) continue;
        for (std::size_t j : window ? window->later_near(i) : near_keys::all_after(i, nodes.size())) {
            g_node& b = *nodes[j];
            // deduce_pair answers with the number of places found, so two curves that touch twice
            // add 2 to the count.
            if (pairable(b) && deduction_pair_allowed(type_, a.kind(), b.kind()))
                count += deduce_pair(type_, a, b, tolerances_, true);
        }
    }
    return classes_reported + count;
}

// For symmetric the given geometry is the axis and for midpoint the middle point, and pairs are
// sought around it. For the other types it is one side of the pair.
int deduction::with_one(g_node& g) {
    switch (type_) {
    case d_type::equal_distance:
    case d_type::equal_parameter:
    case d_type::equal_direction:
    case d_type::equal_curvature:
    case d_type::equal_first_derivative:
    case d_type::equal_second_derivative: return 0;
    default: break;
    }
    if (!takes_part(g)) return 0;
    deduction_layout layout = prepare_fully(true);
    know_identical_classes(layout);
    int count = 0;
    const auto others = [&] {
        std::vector<g_node*> nodes = list_from(nullptr);
        std::erase(nodes, &g);
        return nodes;
    };
    if (type_ == d_type::symmetric) {
        if (!g.is_line()) return 0;
        // Every geometry of the list gets its turn as `a`, so partners are sought only after it.
        // From P, Q and R this gives P with Q, P with R and Q with R, each once.
        for (g_node* a : others()) count += symmetric_partners(g, *a, false);
        return count;
    }
    if (type_ == d_type::midpoint) {
        if (!g.is_point()) return 0;
        for (g_node* a : others()) count += midpoint_partners(g, *a, false);
        return count;
    }
    if (!deduction_kind_allowed(type_, g.kind())) return 0;
    for (g_node* n : others())
        if (deduction_pair_allowed(type_, g.kind(), n->kind()))
            count += deduce_pair(type_, g, *n, tolerances_, true);
    // Identical members were parked by know_identical_classes and are missing from the list above,
    // so they are tried separately. The given geometry may be among them and must not be paired
    // with itself.
    if (type_ == d_type::identical)
        for (g_node* n : p_.identical.identical_list.snapshot())
            if (n != &g) count += deduce_pair(type_, g, *n, tolerances_, true);
    return count;
}

// Two geometries can be a complete pair, which is tested directly, or part of a larger
// configuration: an axis and one side, a middle point and one side, or the pair that sets a
// distance. In the latter cases the rest is sought in the whole list.
int deduction::with_two(g_node& g1, g_node& g2) {
    const auto accepted = [](const g_node& node) {
        return node.geometry().is_application_item() || node.geometry().is_extension_item();
    };
    if (!accepted(g1) || !accepted(g2) || type_ == d_type::equal_parameter) return 0;
    // The layout is a local of this lambda and so outlives the search that runs inside it.
    const auto around_the_whole_list = [&](auto search) {
        deduction_layout layout = prepare_fully(false);
        know_identical_classes(layout);
        return search();
    };
    switch (type_) {
    case d_type::symmetric:
        if (!g1.is_line()) return 0;
        return around_the_whole_list([&] { return symmetric_partners(g1, g2, true); });
    case d_type::midpoint:
        if (!g1.is_point()) return 0;
        return around_the_whole_list([&] { return midpoint_partners(g1, g2, true); });
    case d_type::equal_distance:
        if (&g1 == &g2 || !deduction_kind_allowed(type_, g1.kind())) return 0;
        return around_the_whole_list([&] { return equal_distance_partners(g1, g2); });
    default: break;
    }
    if (!deduction_kind_allowed(type_, g1.kind()) || !deduction_pair_allowed(type_, g1.kind(), g2.kind()))
        return 0;
    const quick_preparation prepared(p_, {&g1, &g2});
    // Declared after `prepared` and so destroyed before it: the caches close while the stage still
    // says checked. Both last until deduce_pair has made its callbacks.
    const open_curve_caches caches(g1, g2);
    return deduce_pair(type_, g1, g2, tolerances_, true);
}

// The first geometry is the axis or the middle point and the other two are the pair. Types other
// than symmetric and midpoint leave `holds` false and give 0.
int deduction::with_three(g_node& g1, g_node& g2, g_node& g3) {
    if (!takes_part(g1) || !takes_part(g2) || !takes_part(g3)) return 0;
    if (!symmetric_pair_allowed(type_, g2.geometry(), g3.geometry(), g1.geometry())) return 0;
    const quick_preparation prepared(p_, {&g1, &g2, &g3});
    bool holds = false;
    if (type_ == d_type::symmetric)
        holds = is_mirror_image(g2.geometry(), g3.geometry(), g1.geometry(), tolerances_.linear,
                                tolerances_.angular);
    else if (type_ == d_type::midpoint)
        holds = equidistant_from_point(g2.geometry(), g3.geometry(), g1.geometry(), tolerances_.linear);
    if (!holds) return 0;
    // The order changes here: the callback takes the pair first and the axis or middle point
    // third.
    report_deduced_geometries(type_, g2, g3, g1, nullptr);
    return 1;
}

// The distance between the first two is compared with that between the last two, so the order of
// the four matters.
int deduction::with_four(g_node& g1, g_node& g2, g_node& g3, g_node& g4) {
    for (g_node* node : {&g1, &g2, &g3, &g4})
        if (!takes_part(*node)) return 0;
    if (!equal_distance_pairs_valid(type_, g1.geometry(), g2.geometry(), g3.geometry(), g4.geometry()))
        return 0;
    const quick_preparation prepared(p_, {&g1, &g2, &g3, &g4});
    if (!pair_distances_equal(g1.geometry(), g2.geometry(), g3.geometry(), g4.geometry(), tolerances_.linear,
                              tolerances_.angular))
        return 0;
    report_deduced_geometries(type_, g1, g2, g3, &g4);
    return 1;
}

// With `whole_list` the partner may stand before or after `a`, which is needed when the host named
// `a` itself. Without it only later geometry is tried, for callers that pass every `a` in turn.
int deduction::symmetric_partners(g_node& axis, g_node& a, bool whole_list) {
    if (!takes_part(a) || !deduction_kind_allowed(d_type::symmetric, a.kind())) return 0;
    int count = 0;
    for (g_node* b : list_from(whole_list ? nullptr : &a)) {
        if (b == &axis || b == &a || !deduction_pair_allowed(d_type::symmetric, a.kind(), b->kind()))
            continue;
        if (!is_mirror_image(a.geometry(), b->geometry(), axis.geometry(), tolerances_.linear,
                             tolerances_.angular))
            continue;
        report_deduced_geometries(d_type::symmetric, a, *b, axis, nullptr);
        ++count;
    }
    return count;
}

int deduction::midpoint_partners(g_node& middle, g_node& a, bool whole_list) {
    if (!takes_part(a) || !deduction_kind_allowed(d_type::midpoint, a.kind())) return 0;
    int count = 0;
    for (g_node* b : list_from(whole_list ? nullptr : &a)) {
        if (b == &middle || b == &a || !deduction_pair_allowed(d_type::midpoint, a.kind(), b->kind()))
            continue;
        if (!equidistant_from_point(a.geometry(), b->geometry(), middle.geometry(), tolerances_.linear))
            continue;
        report_deduced_geometries(d_type::midpoint, a, *b, middle, nullptr);
        ++count;
    }
    return count;
}

// Tries pairs of the list against the distance between g1 and g2, so the work grows with the
// square of the list's length.
int deduction::equal_distance_partners(g_node& g1, g_node& g2) {
    const d_type type = d_type::equal_distance;
    if (!takes_part(g2) || !deduction_kind_allowed(type, g1.kind()) ||
        !deduction_pair_allowed(type, g1.kind(), g2.kind()))
        return 0;
    int count = 0;
    const std::vector<g_node*> nodes = list_from(nullptr);
    for (g_node* c : nodes) {
        if (!deduction_kind_allowed(type, c->kind())) continue;
        for (g_node* d : nodes) {
            // The given pair trivially has its own distance and is left out in either order.
            if (d == c || ((c == &g1 && d == &g2) || (c == &g2 && d == &g1))) continue;
            // For two geometries of one kind only the order of rising numbers is tried: points
            // numbered 3 and 7 come up as 3 with 7, not again as 7 with 3.
            if (c->kind() == d->kind() && c->get_number() > d->get_number()) continue;
            if (!deduction_pair_allowed(type, c->kind(), d->kind())) continue;
            if (!pair_distances_equal(g1.geometry(), g2.geometry(), c->geometry(), d->geometry(),
                                      tolerances_.linear, tolerances_.angular))
                continue;
            report_deduced_geometries(type, g1, g2, *c, d);
            ++count;
        }
    }
    return count;
}

} // namespace

// The order of the nodes carries meaning: with up to three, the first is the axis of a symmetry or
// the middle of a midpoint.
int partition_deduce_constraints(partition& p, const deduction_request& request) {
    deduction run(p, request.linear_tolerance, request.angular_tolerance, static_cast<d_type>(request.type));
    const auto& g = request.nodes;
    switch (g.size()) {
    case 0: return run.all_pairs();
    case 1: return run.with_one(*g[0]);
    case 2: return run.with_two(*g[0], *g[1]);
    case 3: return run.with_three(*g[0], *g[1], *g[2]);
    default: return run.with_four(*g[0], *g[1], *g[2], *g[3]);
    }
}

} // namespace rkn
