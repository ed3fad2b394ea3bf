/*
 * Turns a pass's candidates into real constraints, solves with them, and keeps those that stand.
 * autocon_apply puts them in together, pulls out the rejected ones until the rest hold, and hands
 * the pulled ones to apply_one_by_one. Types reported singly are offered to the host straight
 * away, and adopt_proposed_constraint turns the trial on offer into the host's own constraint;
 * other trials stay in the partition's autodim list until autocon_report_classes reports them and
 * empties it. The holder travels along: the candidate owns it until a trial takes it, and gets it
 * back from destroy_trial.
 */
#include "automation/constraining/constraint_trials.h"

#include "automation/checks/checks.h"
#include "automation/dimensioning/autodimension.h"
#include "curves/measure/relation_values.h"
#include "foundation/heap_sort.h"
#include "foundation/resolutions.h"
#include "geometry/position_mode.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_node.h"
#include "graph/constraints/d_status.h"
#include "graph/constraints/kinds/equal_distance.h"
#include "graph/constraints/kinds/symmetric.h"
#include "graph/constraints/normal/normal.h"
#include "graph/dimensions/dimension_data.h"
#include "host/context.h"
#include "host/frustum_calls.h"
#include "partition/edit.h"
#include "partition/evaluate.h"
#include "partition/partition.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_set>

namespace rkn {
namespace {

bool solve(partition& p) { return autocon_solve(p); }

d_node& make_trial(partition& p, autocon_candidate& c) {
    constraint_ring& list = p.autodim_constraint_list;
    // Read before the move below, which leaves the candidate without a holder while the trial
    // stands. It is the holder's type, so an identical pass makes coincident trials.
    const d_type type = c.holder->kind;
    value_source source{.holder = std::move(c.holder)};
    g_node &a = *c.nodes[0], &b = *c.nodes[1];
    d_node* made = nullptr;
    if (type == d_type::symmetric)
        made = new symmetric_d_node(a, b, *c.nodes[2], list, std::move(source));
    else if (type == d_type::equal_distance)
        made = new equal_distance_d_node(a, b, *c.nodes[2], *c.nodes[3], list, std::move(source));
    else if (type == d_type::normal)
        made = new normal_d_node(a, b, list, std::move(source));
    else
        made = new d_node(type, a, b, list, std::move(source));
    made->reset();
    made->refresh();
    c.trial = made;
    return *made;
}

// The trial gives its holder back, so that the candidate can be tried again.
void destroy_trial(autocon_candidate& c) {
    if (!c.trial) return;
    c.holder = c.trial->data()->take_holder();
    c.trial->unlink();
    c.trial = nullptr;
}

// How far apart two splines lie at most, sampled at eleven even steps over the first one's parameter range.
double widest_gap(const internal_geometry& a, const internal_geometry& b) {
    // Both splines are read at the same parameter, so they are compared point for point and not by
    // nearest distance. A range from 0 to 5 is sampled at 0, 0.5, 1 and so on up to 5.
    constexpr int steps = 10;
    const curve_range range = a.parameter_range();
    double widest = 0;
    for (int k = 0; k <= steps; ++k) {
        const double t = range.lower + range.width() * k / steps;
        widest = std::max(widest, distance(a.point_at(t), b.point_at(t)));
    }
    return widest;
}

} // namespace

// Works with or without a trial, taking the type from whichever holds it. Where no measure
// applies, the deviation keeps its default of 0 and stays marked unknown, which makes retry_order
// ignore it.
void autocon_candidate_deviation(autocon_candidate& c) {
    const internal_geometry &a = c.nodes[0]->geometry(), &b = c.nodes[1]->geometry();
    const d_type type = c.trial ? c.trial->type() : c.holder->kind;
    // The samples order the candidates, but say nothing of the relation's value.
    if (type == d_type::coincident && a.as_spline() && b.as_spline()) {
        c.deviation = widest_gap(a, b);
        return;
    }
    if (c.arity() == 2 && relation_value_applies(a, b, type)) {
        c.deviation = std::abs(relation_value(a, b, type));
        c.deviation_known = true;
    } else if (const std::optional<double> value = c.trial ? c.trial->measured_value() : std::nullopt) {
        c.deviation = std::abs(*value);
        c.deviation_known = true;
    }
}

// Reads what the last solve left on the trial, so a solve has to come first. The trial must pass a
// test that depends on its type, and its status must also come out as solved. A redundant trial of
// the plain types passes the first test just when the maximum of constraints is asked for.
bool autocon_trial_accepted(d_node& trial) {
    bool stands;
    if (trial.is(d_type::symmetric))
        stands = trial.decomposition() != nullptr;
    else if (trial.is(d_type::normal))
        stands = static_cast<const normal_d_node&>(trial).leader == &trial;
    else if (trial.is(d_type::equal_distance))
        stands = trial.shared_unknown() != nullptr;
    else
        stands = current_options().autocon_max_constraints || !trial.is(node_status::redundant);
    return stands && trial.worse_status(public_d_status(trial.status())) == d_status::solved;
}

namespace {

int line_count(const autocon_candidate& c) { return int(c.nodes[0]->is_line()) + int(c.nodes[1]->is_line()); }

// True when a is to be tried after b.
bool retry_order(const autocon_candidate& a, const autocon_candidate& b) {
    // Tried earlier are, in turn: higher rank, higher weight, smaller deviation if both are known,
    // more lines, fixed geometry, the order of the nodes, earlier creation. Values within the
    // angular resolution count as equal: ranks 4 and 3 settle it at once, while equal ranks pass
    // the choice on to the weights.
    const double near = res_angular();
    if (std::abs(a.rank - b.rank) > near) return a.rank < b.rank;
    if (std::abs(a.weight - b.weight) > near) return a.weight < b.weight;
    if (a.deviation_known && b.deviation_known && std::abs(a.deviation - b.deviation) > near)
        return a.deviation > b.deviation;
    if (const int la = line_count(a), lb = line_count(b); la != lb) return la < lb;
    const auto fixed = [](const g_node* g) { return g->is_fixed_geometry(); };
    if (fixed(a.nodes[0]) != fixed(b.nodes[0])) return fixed(b.nodes[0]);
    if (fixed(a.nodes[1]) != fixed(b.nodes[1])) return fixed(b.nodes[1]);
    const auto ordered = [](const autocon_candidate& c) {
        return c.nodes[0]->order_against(*c.nodes[1]) == -1 ? std::pair{c.nodes[1], c.nodes[0]}
                                                            : std::pair{c.nodes[0], c.nodes[1]};
    };
    const auto [a1, a2] = ordered(a);
    const auto [b1, b2] = ordered(b);
    // First nodes of one identity cluster decide nothing, and the second nodes are asked; if those
    // share a cluster as well, the order of creation decides.
    const int order = !same_cluster(*a1, *b1)   ? a1->order_against(*b1)
                      : !same_cluster(*a2, *b2) ? a2->order_against(*b2)
                                                : 0;
    if (order != 0) return order == -1;
    return a.created > b.created;
}

void report(const autocon_pass& pass, const d_node& trial, const autocon_candidate& c) {
    const position_mode_scope solved(position_mode::original);
    const value_holder& holder = *trial.data()->holder();
    if (pass.type == d_type::symmetric)
        holder.report_automatic_constraint(*c.nodes[0], *c.nodes[1], *c.nodes[2]);
    else
        holder.report_automatic_constraint(*c.nodes[0], *c.nodes[1]);
}

// Offers an accepted trial to the host; answers whether the host took it.
bool offer(autocon_pass& pass, autocon_candidate& c) {
    // Set just for the length of the report, so that adopt_proposed_constraint can find the trial
    // when the host adds it from the callback. A changed pointer afterwards is the sign that it
    // was taken.
    pass.p.automatic_candidate = c.trial;
    report(pass, *c.trial, c);
    const bool adopted = pass.p.automatic_candidate != c.trial;
    pass.p.automatic_candidate = nullptr;
    // The constraint is the host's now, and a null keeps destroy_trial from unlinking it.
    if (adopted) c.trial = nullptr;
    return adopted;
}

bool apply_one_by_one(autocon_pass& pass, std::vector<autocon_candidate>& retries, int unsolved_at_start) {
    partition& p = pass.p;
    // retry_order tells what comes after, so its arguments are swapped to give the sort what comes
    // before.
    heap_sort(retries,
              [](const autocon_candidate& a, const autocon_candidate& b) { return retry_order(b, a); });
    for (autocon_candidate& c : retries) {
        if (abort_requested()) return false;
        // The check is repeated because constraints accepted since the search may have made the
        // candidate impossible. The holder is back in the candidate at this point, as the check
        // needs.
        if (!current_options().autocon_max_constraints &&
            check_candidate(p, *c.holder, c.nodes) == RKN_CHECK_NOT_POSSIBLE)
            continue;
        make_trial(p, c);
        if (!solve(p)) return destroy_trial(c), false;
        // A trial that stands can still upset other constraints, so the total is compared as well:
        // with 2 unsolved at the start, a trial that leaves 3 is taken out again.
        if (autocon_trial_accepted(*c.trial) && unsolved_constraint_count(p) <= unsolved_at_start) {
            if (!pass.reports_each()) {
                c.trial = nullptr; // kept for the class report
            } else if (!offer(pass, c)) {
                p.clear_status_data();
                destroy_trial(c);
                if (!solve(p)) return false;
                continue;
            }
            if (autodim_is_complete(p)) break;
            continue;
        }
        p.clear_status_data();
        destroy_trial(c);
        if (!solve(p)) return false;
    }
    return !abort_requested();
}

} // namespace

bool autocon_solve(partition& p) {
    if (current_options().autocon_v49) return solve_partition_for(p, evaluation_kind::autoconstrain, false);
    return solve_partition_with_two_jigs(p);
}

// The trials' list is counted with the two others, so a rise can come from the trials or from
// constraints they upset. A constraint with several of these statuses counts once.
int unsolved_constraint_count(partition& p) {
    int count = 0;
    const auto add = [&](constraint_ring& list) {
        for (d_node& constraint : list)
            if (constraint.is(node_status::unresolved) || constraint.is(node_status::not_resolvable) ||
                constraint.is(node_status::over_defined))
                ++count;
    };
    add(p.constraint_list);
    add(p.internal_constraint_list);
    add(p.autodim_constraint_list);
    return count;
}

// Answers false on an abort or a failed solve. On return no candidate holds a trial any more;
// those kept for the class report are found through the autodim list.
bool autocon_apply(autocon_pass& pass, int unsolved_at_start) {
    partition& p = pass.p;
    if (abort_requested()) return false;
    std::vector<autocon_candidate>& kept = pass.candidates;
    if (kept.empty()) return true;

    // The deviation is measured before the solve, which may move the geometry and so wipe out the
    // difference that orders the candidates.
    for (autocon_candidate& c : kept) {
        make_trial(p, c);
        autocon_candidate_deviation(c);
    }
    const auto destroy_all = [&] {
        p.clear_status_data();
        for (autocon_candidate& c : kept) destroy_trial(c);
    };
    if (!solve(p)) return destroy_all(), false;

    // Smaller deviations first; of equal ones, the later made.
    heap_sort(kept, [](const autocon_candidate& a, const autocon_candidate& b) {
        if (std::abs(a.deviation - b.deviation) > res_linear()) return a.deviation < b.deviation;
        return a.created > b.created;
    });

    std::vector<autocon_candidate> retries;
    // Moves the rejected candidates to the retries, without their trials. The status data is
    // cleared once, before the first removal, and the answer tells whether a new solve is needed.
    const auto requeue_where = [&](auto rejected) {
        bool any = false;
        for (auto c = kept.begin(); c != kept.end();) {
            if (!rejected(*c)) {
                ++c;
                continue;
            }
            if (!any) p.clear_status_data();
            any = true;
            destroy_trial(*c);
            retries.push_back(std::move(*c));
            c = kept.erase(c);
        }
        return any;
    };
    // Taking a trial out can change the standing of the others, so the rest are solved and judged
    // again until a round rejects none. It ends, since a round that goes on has removed at least
    // one.
    while (requeue_where([](const autocon_candidate& c) { return !autocon_trial_accepted(*c.trial); }))
        if (!solve(p)) return destroy_all(), false;
    // Together they leave more unsolved than before: each has to prove itself alone.
    bool changed = unsolved_constraint_count(p) > unsolved_at_start &&
                   requeue_where([](const autocon_candidate&) { return true; });
    if (pass.reports_each())
        for (autocon_candidate& c : kept)
            if (!offer(pass, c)) {
                if (!changed) p.clear_status_data();
                changed = true;
                destroy_trial(c);
            }
    for (autocon_candidate& c : kept) c.trial = nullptr; // adopted, or kept for the class report
    kept.clear();
    // The retries have to start from a solved state that no longer feels the removed trials.
    if (changed && !solve(p)) return false;
    return apply_one_by_one(pass, retries, unsolved_at_start);
}

namespace {

// Each group of kept equal-distance trials that share one distance, as its pairs.
void report_equal_distance_classes(autocon_pass& pass) {
    partition& p = pass.p;
    struct group {
        const void* shared;
        std::vector<std::pair<g_node*, g_node*>> pairs;
    };
    std::vector<group> groups;
    // A pair enters once, whichever way round. Trials (A, B) = (C, D) and (A, B) = (E, F) on one
    // shared unknown thus give the three pairs AB, CD and EF, reported as six nodes.
    const auto add = [](group& to, g_node* x, g_node* y) {
        for (const auto& [u, v] : to.pairs)
            if ((u == x && v == y) || (u == y && v == x)) return;
        to.pairs.emplace_back(x, y);
    };
    for (d_node& constraint : p.autodim_constraint_list) {
        if (!constraint.is(d_type::equal_distance)) continue;
        const void* shared = static_cast<equal_distance_d_node&>(constraint).shared_unknown();
        if (!shared) continue;
        auto at =
            std::find_if(groups.begin(), groups.end(), [&](const group& g) { return g.shared == shared; });
        if (at == groups.end()) at = groups.insert(groups.end(), group{shared, {}});
        add(*at, &constraint.first(), &constraint.second());
        add(*at, constraint.third_end(), constraint.fourth_end());
    }
    p.clear_status_data();
    while (d_node* constraint = p.autodim_constraint_list.first()) constraint->unlink();
    for (const group& g : groups) {
        if (g.pairs.size() < 2) continue;
        std::vector<void*> nodes, items;
        for (const auto& [x, y] : g.pairs)
            for (g_node* end : {x, y}) {
                nodes.push_back(end);
                items.push_back(end->geometry().application_pointer());
            }
        frustum_automatic_class(RKN_EQUAL_DISTANCE, static_cast<int>(nodes.size()), nodes.data(),
                                items.data());
    }
}

} // namespace

void autocon_report_classes(autocon_pass& pass) {
    partition& p = pass.p;
    if (p.autodim_constraint_list.empty()) return;
    if (pass.type == d_type::equal_distance) {
        solve(p);
        return report_equal_distance_classes(pass);
    }
    solve(p);
    p.clear_status_data();
    std::vector<g_node*> collected;
    std::unordered_set<const g_node*> seen;
    const auto collect = [&](g_node& g) {
        if (seen.insert(&g).second) collected.push_back(&g);
    };
    const d_type sought = pass.type;
    // Unlinking takes the constraint off the list, so first() moves on and the loop ends with the
    // list empty.
    while (d_node* constraint = p.autodim_constraint_list.first()) {
        collect(constraint->first());
        collect(constraint->second());
        constraint->unlink();
    }
    const d_type id_type = sought == d_type::perpendicular ? d_type::parallel : sought;
    // A class opens at its last collected member and takes the others from the last to the first. The
    // solve may join classes through constraints that do not yet hold where the geometry is drawn: a member
    // that does not stand in the relation with the one that opened its class opens a class of its own.
    struct reported_class {
        int id;
        std::vector<g_node*> members;
    };
    std::vector<reported_class> classes; // in the order of their openings
    {
        const position_mode_scope drawn(position_mode::original);
        // Counts down to 0 without the index passing below it. With A, B, C collected in one
        // class, C opens it and the members are C, B, A.
        for (std::size_t i = collected.size(); i-- > 0;) {
            g_node& g = *collected[i];
            const int id = class_id_for_d_type(g, id_type);
            if (id == 0) continue;
            // Several classes can carry the same id, so the id alone does not settle where a node
            // goes; the member that opened the class is compared too.
            const auto joined = std::find_if(classes.begin(), classes.end(), [&](const reported_class& c) {
                return c.id == id && relation_holds(pass, *c.members.front(), g);
            });
            if (joined == classes.end())
                classes.push_back({id, {&g}});
            else
                joined->members.push_back(&g);
        }
    }
    const RKN_d_type reported =
        static_cast<RKN_d_type>(sought == d_type::identical ? d_type::coincident : sought);
    for (reported_class& each : classes) {
        std::vector<g_node*>& members = each.members;
        if (members.size() < 2) continue;
        // Preferred geometry comes first; the stable sort leaves members of equal rank in the
        // order above.
        std::stable_sort(members.begin(), members.end(),
                         [&](g_node* a, g_node* b) { return pass.rank_of({a}) > pass.rank_of({b}); });
        std::vector<void*> nodes, items;
        for (g_node* member : members) {
            nodes.push_back(member);
            items.push_back(member->geometry().application_pointer());
        }
        frustum_automatic_class(reported, static_cast<int>(nodes.size()), nodes.data(), items.data());
    }
}

// Null tells the caller that the constraint is not the one on offer: there is none, the type
// differs, or the comparison fails. On a match the trial itself is adopted for the host's item.
d_node* adopt_proposed_constraint(partition& p, void* item, d_type type, g_node& first, g_node& second,
                                  g_node& third) {
    d_node* candidate = p.automatic_candidate ? p.automatic_candidate->as_d_node() : nullptr;
    if (!candidate || !candidate->is(type)) return nullptr;
    dimension_data offered(type, item, nullptr, &first.geometry(), &second.geometry());
    offered.reset_flags();
    offered.refresh();
    if (!candidate->same_dimension_as(offered, first, second, &third)) return nullptr;
    return &adopt_as_host_constraint(p, *candidate, item);
}

} // namespace rkn
