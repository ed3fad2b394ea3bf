// A partition of fixed geometry alone has nothing to place, and one of free geometry that nothing constrains
// nothing to solve, yet the evaluation of either leaves state that later calls and queries read: the
// statuses, the classes and their count, the balance, the order of the lists, the relations found between
// the fixed geometry, and the stage of the evaluation. These are recorded here, for the pool that the split
// leaves empty as well, after each kind of evaluation.
#include "graph/constraints/d_node.h"
#include "graph/g_node.h"
#include "partition/evaluate.h"
#include "partition/partition.h"
#include "partition/partitioned_model.h"
#include "support/host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace rkn::test {
namespace {

// Counts the calls of the abort callback. It stands at namespace scope because the callback
// installed in the first test is a lambda without captures, which can reach no local variable. The
// count runs on until it is reset, so a test must set it to zero before each call that it
// measures.
int polls = 0;

// How often the host is asked to abort follows the path that a build's own arithmetic takes through the
// rounds, so the count is held only in the optimised build that recorded it; the sanitized build compares the
// rest.
#ifdef NDEBUG
constexpr bool polls_held = true;
#else
constexpr bool polls_held = false;
#endif

// Blanks the poll count where it is not held, so that the recorded and the seen text can still be
// compared whole. Both sides must pass through here. With the count not held, "evaluate polls 220"
// followed by a newline becomes "evaluate polls " followed by the newline, and the rest stays as
// it was. The text must hold " polls " and a newline after it.
std::string as_compared(std::string state) {
    if (polls_held) return state;
    // The 7 is the length of " polls " with both its spaces, so count is the index of the first
    // digit. For "evaluate polls 220" the match is at 8, count is 15 and the newline is at 18, so
    // three characters go.
    const std::size_t count = state.find(" polls ") + 7;
    return state.erase(count, state.find('\n') - count);
}

// Writes the state that an evaluation left as text, so that a whole model is compared with one
// string comparison and a failure shows the differing lines. It keeps a reference to the host and
// reads it afresh on each call, so the host must outlive it.
class described_model {
public:
    // The names must not be empty, and the first must be that of geometry, since describe reaches
    // the partitions through that node. The others may be geometry or constraints, and their order
    // is the order of the status lines.
    described_model(host& h, std::vector<std::string> names) : h_(h), names_(std::move(names)) {}

    // With `deeply`, also what the next evaluation of each partition reads: the settings, the records of
    // its walks, the derivation of its chirality and what the analysis left for the next.
    std::string describe(bool deeply = false) {
        std::ostringstream text;
        // The owner is looked up on each call and not kept, because an evaluation may split the
        // model and leave the node in another partition. Whichever partition owns it, its core
        // leads to the ring of them all.
        const partitioned_model& core = h_.g(names_.front())->owner_partition()->core;
        // The partitions are written in ring order, so a change in that order alone fails a
        // comparison. The pool is told apart by its address, being the first partition of the
        // core, and not by its being empty.
        for (const partition& part : core.partition_ring) {
            describe(part, &part == core.first_partition, text);
            if (deeply) describe_deeply(part, text);
        }
        // The balance of the whole model comes from the solver's own query and is not added up
        // here. For the free point, line and circle the freedoms 2, 2 and 3 do add up to 7, but
        // the last number is 3 although each of the three partitions records 2 rigid freedoms.
        int freedoms = 0, removed = 0, rigid = 0;
        h_.solver().constraint_balance(&freedoms, &removed, &rigid);
        text << "balance " << freedoms << " " << removed << " " << rigid << "\n";
        // The statuses are asked for by name through the host, so named constraints are covered
        // here as well, such as d and g with D_BETWEEN_FIXED. In the constraint lists they appear
        // only by type and by the geometry they join.
        for (const std::string& name : names_) text << name << " " << h_.status(name) << "\n";
        return text.str();
    }

private:
    // Gives the name under which a node was declared, found by comparing addresses. The names may
    // include constraints, for which the host is asked as well, so the result of the lookup is
    // only compared and never dereferenced here.
    std::string name_of(const g_node& node) const {
        for (const std::string& name : names_)
            if (h_.g(name) == &node) return name;
        // Copies are looked for only after every name has failed to match the node itself, so a
        // declared node is never written as a copy. In the first case X and Y stand in one
        // partition under their own names and beside O as "copy of X" and "copy of Y".
        for (const std::string& name : names_)
            if (h_.g(name) == &node.proxy_original()) return "copy of " + name;
        // A node that is neither named nor a copy of a named one still gets a mark, so it shows in
        // the text instead of being dropped.
        return "?";
    }

    // Scoped enumerations have no stream output, so each code is written as its number. The
    // recorded states therefore hold enumerator values, and renumbering one of those enumerations
    // changes the expected text without any change in behaviour.
    static int value(auto code) { return static_cast<int>(code); }

    // Writes one line for a list, or nothing when it is empty, so a heading that is absent from
    // the text means an empty list. The nodes come in list order, which is thereby compared too.
    void describe(const node_list& list, const char* heading, std::ostringstream& text) const {
        if (list.empty()) return;
        text << " " << heading << ":";
        // The walk is the deep one: in the case of the fixed set, s is followed by b and a. In
        // "f(121010 11 c1 d0 l1 r0)" the first group is the current, previous and saved status run
        // together, 11 is the public status, and the rest are the ids of cluster, direction,
        // location and radius.
        for (const g_node& node : list.deep())
            text << " " << name_of(node) << "(" << value(node.status()) << value(node.statuses.previous)
                 << value(node.statuses.saved) << " " << value(node.public_g_status()) << " c"
                 << node.cluster_id() << " d" << node.direction_id() << " l" << node.location_id() << " r"
                 << node.radius_id() << ")";
        text << "\n";
    }

    // Writes constraints by type and by the two nodes they join, since relations that the
    // evaluation found have no declared name. In "5 Y-X(4 1 retired)" the type is 5, the status 4
    // and the public status 1. The order of the two ends is compared as well.
    void describe(const constraint_ring& list, const char* heading, std::ostringstream& text) const {
        if (list.empty()) return;
        text << " " << heading << ":";
        for (const d_node& constraint : list)
            text << " " << value(constraint.type()) << " " << name_of(constraint.first()) << "-"
                 << name_of(constraint.second()) << "(" << value(constraint.status()) << " "
                 << value(constraint.public_status) << (constraint.retired ? " retired" : "") << ")";
        text << "\n";
    }

    // Writes the scalars of one partition on a single line and then its lists. Codes without a
    // space between them are separate fields: "change 040" is the change kind 0, the saved change
    // kind 4 and the value state 0. In "balance 4 1 3 2" the last number is the class count kept
    // in the balance record, not a freedom.
    void describe(const partition& part, bool pool, std::ostringstream& text) const {
        text << (pool ? "pool" : "partition") << " kind " << value(part.kind) << " stage "
             << value(part.stage) << " previous " << value(part.previous_stage) << " mode "
             << value(part.order_mode) << " done " << part.status_done << " stale " << part.statuses_stale
             << " change " << value(part.change_kind) << value(part.saved_change_kind)
             << value(part.value_state) << " classes " << part.class_count << " radii "
             << part.radius_class_count << " clusters " << part.identity_cluster_count << " constraints "
             << part.constraint_counter << " variables " << part.internal_variable_counter << " resolutions "
             << part.resolution_counter << " accounting " << part.balance_accounting << " balance "
             << part.balance.freedoms << " " << part.balance.removed << " " << part.balance.rigid_freedoms
             << " " << part.balance.record.class_count << " steppers " << bool(part.length_stepper)
             << bool(part.angle_stepper) << " listed " << part.request.nodes.size() << "\n";
        // These calls go to the overloads for lists, chosen by the type of the first argument. An
        // empty pool adds no line in any of them, so in the recorded states it shows as its single
        // line of scalars.
        describe(part.unknown_list, "unknown", text);
        describe(part.level_1_list, "level 1", text);
        describe(part.resolved_list, "resolved", text);
        describe(part.unresolved_list, "unresolved", text);
        describe(part.unresolvable_list, "unresolvable", text);
        describe(part.constraint_list, "constraints", text);
        describe(part.internal_constraint_list, "relations", text);
    }

    // Needs no names and so can be static: containers are written by their sizes or emptiness, and
    // pointers only as set or not, or as equal to a known address. That keeps the text the same
    // between two hosts whose objects lie at different addresses.
    static void describe_deeply(const partition& part, std::ostringstream& text) {
        const partition_settings& settings = part.counts.settings;
        const kind_counts& counts = part.counts;
        const chirality_derivation& derived = part.chirality_derived;
        // Flags without a space between them are separate fields here too. Floating values take
        // the default precision of the stream, six significant digits, so the text compares them
        // to that precision and not bit for bit.
        text << " settings " << value(settings.mode) << value(settings.saved_mode) << settings.re_evaluating
             << settings.reduced_starts << settings.chirality_flag << settings.check_mode << " extent "
             << settings.extent.empty << " " << settings.extent.low.x << " " << settings.extent.low.y << " "
             << settings.extent.high.x << " " << settings.extent.high.y << " tolerance "
             << settings.length_tolerance << " scales " << settings.angle_scale << " "
             << settings.curvature_scale << "\n";
        text << " publication " << value(part.publication) << " request " << value(part.request.mode)
             << " edits " << part.forgotten_for_edit << part.step_back_kept << part.added_since_edit.size()
             << part.added_before_step.size() << " bias " << part.bias_refreshed << " solve " << part.solve_ok
             << part.growth_search_allowed << part.step_index << " pruned " << part.set_pruned_count
             << " queue " << part.level_queue.size() << " pairs " << part.direction_pairs.empty()
             << " identical " << part.identical.dirty << " records " << part.move_records.size() << " chains "
             << part.chain_list.size() << "\n";
        // The graph revision is written only as equal or not to the current one. Two runs in one
        // process need not reach the same number, but in both the record must be equally current.
        text << " counts " << counts.fixed_geometry << " " << counts.frozen_geometry << " "
             << counts.variables << " " << counts.circles << " " << counts.coincidences << " "
             << counts.parallels << " " << counts.rigid_dimensions << " " << counts.biased_geometry << " "
             << counts.subproblem_built << " front " << part.unknown_fixed_front.count << " "
             << (part.unknown_fixed_front.list != nullptr) << " " << part.unknown_fixed_front.list_revision
             << " " << (part.unknown_fixed_front.graph_revision == graph_revision) << "\n";
        // The epoch is treated like the graph revision, by whether it is current. The three
        // revisions of the followers are written as numbers and so must agree exactly between two
        // runs.
        text << " chirality " << derived.taken << derived.recorded_sides << derived.followers.all << " "
             << derived.followers.constraints.size() << " current " << (derived.epoch == chirality_epoch)
             << " revisions " << derived.followers.revisions[0] << " " << derived.followers.revisions[1]
             << " " << derived.followers.revisions[2] << "\n";
        text << " walks";
        for (const auto& record : part.constraint_walk.lists)
            text << " " << (record.list != nullptr) << ":" << record.revision << ":" << record.members.size();
        // The revisions of the lists are written as they are, so it is not enough for a shorter
        // way of evaluating to leave equal lists: their revisions must end at the same numbers
        // too. The plan order counts as set only if it refers to the resolved list of this very
        // partition.
        text << " plan " << (part.plan_order.list == &part.resolved_list) << ":" << part.plan_order.revision
             << ":" << part.plan_order.nodes.size() << " lists " << part.unknown_list.revision() << " "
             << part.resolved_list.revision() << " " << part.constraint_list.revision() << " "
             << part.internal_constraint_list.revision() << "\n";
    }

    host& h_;
    std::vector<std::string> names_;
};

// One model with its recorded texts. The name only labels failures and printed states, while the
// statements are what the host builds the model from.
struct fixed_case {
    const char* name;
    const char* statements;
    // Geometry and constraints whose status is written, with geometry first. Geometry named f
    // marks a model that is also dragged, and such a case needs a third recorded state.
    std::vector<std::string> names;
    // After `evaluate`, after `re_evaluate` (a second leaves the same), and after a drag of the free
    // geometry, when there is some.
    std::vector<const char*> states;
};

// Runs each model through evaluate, two calls of re_evaluate and, where there is an f, a drag, and
// compares the text after each call with the recorded one. Both calls of re_evaluate are held to
// the same text, so the second must settle nothing further, nor poll differently where polls are
// held.
TEST(FixedAlonePartition, LeavesTheStateThatLaterCallsAndQueriesRead) {
    // In the raw strings every space and newline counts, including the newline before the closing
    // parenthesis, because describe ends each line with one. Between the fixed points, d asks for
    // 5 and a and b are exactly 5 apart, while g asks for 2 and b and e are about 7.81 apart. Both
    // are recorded as D_BETWEEN_FIXED, so that status does not tell whether the distance holds.
    const fixed_case cases[] = {
        {"origin and axes",
         "point O 0 0\n line X 0 0 1 0\n line Y 0 0 0 1\n fix O X Y\n",
         {"O", "X", "Y"},
         {
             R"(evaluate polls 220
pool kind 1 stage 1 previous 0 mode 1 done 0 stale 0 change 040 classes 0 radii 0 clusters 1 constraints 3 variables 1 resolutions 1 accounting 1 balance 0 0 0 0 steppers 00 listed 0
partition kind 1 stage 1 previous 0 mode 1 done 1 stale 0 change 040 classes 2 radii 2 clusters 4 constraints 4 variables 1 resolutions 4 accounting 1 balance 0 0 0 2 steppers 00 listed 0
 resolved: copy of Y(111010 1 c3 d-1 l0 r0) O(111010 1 c1 d0 l2 r0) copy of X(111010 1 c2 d1 l0 r0)
 relations: 5 copy of Y-copy of X(4 1 retired)
partition kind 1 stage 1 previous 0 mode 1 done 1 stale 0 change 040 classes 1 radii 2 clusters 3 constraints 4 variables 1 resolutions 3 accounting 1 balance 0 0 0 1 steppers 00 listed 0
 resolved: Y(111010 1 c2 d-1 l0 r0) X(111010 1 c1 d1 l0 r0)
 relations: 5 Y-X(4 1 retired)
balance 0 0 0
O G_FIXED
X G_FIXED
Y G_FIXED
)",
             R"(re_evaluate polls 39
pool kind 6 stage 1 previous 1 mode 1 done 0 stale 0 change 000 classes 0 radii 0 clusters 1 constraints 3 variables 1 resolutions 1 accounting 1 balance 0 0 0 0 steppers 00 listed 0
partition kind 6 stage 1 previous 1 mode 1 done 1 stale 0 change 000 classes 2 radii 2 clusters 4 constraints 4 variables 1 resolutions 4 accounting 1 balance 0 0 0 2 steppers 00 listed 0
 resolved: copy of Y(111110 1 c3 d-1 l0 r0) O(111110 1 c1 d0 l2 r0) copy of X(111110 1 c2 d1 l0 r0)
 relations: 5 copy of Y-copy of X(4 1 retired)
partition kind 6 stage 1 previous 1 mode 1 done 1 stale 0 change 000 classes 1 radii 2 clusters 3 constraints 4 variables 1 resolutions 3 accounting 1 balance 0 0 0 1 steppers 00 listed 0
 resolved: Y(111110 1 c2 d-1 l0 r0) X(111110 1 c1 d1 l0 r0)
 relations: 5 Y-X(4 1 retired)
balance 0 0 0
O G_FIXED
X G_FIXED
Y G_FIXED
)"}},
        {"circle",
         "circle c 1 2 3\n fix c\n",
         {"c"},
         {
             R"(evaluate polls 138
pool kind 1 stage 1 previous 0 mode 1 done 0 stale 0 change 040 classes 0 radii 0 clusters 1 constraints 0 variables 1 resolutions 1 accounting 1 balance 0 0 0 0 steppers 00 listed 0
partition kind 1 stage 1 previous 0 mode 1 done 1 stale 0 change 040 classes 1 radii 1 clusters 2 constraints 0 variables 1 resolutions 2 accounting 1 balance 0 0 0 1 steppers 00 listed 0
 resolved: c(111010 1 c1 d0 l1 r1)
balance 0 0 0
c G_FIXED
)",
             R"(re_evaluate polls 17
pool kind 6 stage 1 previous 1 mode 1 done 0 stale 0 change 000 classes 0 radii 0 clusters 1 constraints 0 variables 1 resolutions 1 accounting 1 balance 0 0 0 0 steppers 00 listed 0
partition kind 6 stage 1 previous 1 mode 1 done 1 stale 0 change 000 classes 1 radii 1 clusters 2 constraints 0 variables 1 resolutions 2 accounting 1 balance 0 0 0 1 steppers 00 listed 0
 resolved: c(111110 1 c1 d0 l1 r1)
balance 0 0 0
c G_FIXED
)"}},
        {"judged between fixed points",
         "point a 0 0\n point b 3 4\n point e 9 9\n fix a b e\n distance d a b 5\n distance g b e 2\n",
         {"a", "b", "e", "d", "g"},
         {
             R"(evaluate polls 153
pool kind 1 stage 1 previous 0 mode 1 done 0 stale 0 change 040 classes 0 radii 0 clusters 1 constraints 2 variables 1 resolutions 1 accounting 1 balance 0 0 0 0 steppers 00 listed 0
partition kind 1 stage 1 previous 0 mode 1 done 1 stale 0 change 040 classes 3 radii 0 clusters 4 constraints 2 variables 1 resolutions 4 accounting 1 balance 0 0 0 3 steppers 00 listed 0
 resolved: b(111010 1 c3 d0 l3 r0) a(111010 1 c2 d0 l2 r0) e(111010 1 c1 d0 l1 r0)
 constraints: 0 a-b(4 1) 0 b-e(4 1)
balance 0 0 0
a G_FIXED
b G_FIXED
e G_FIXED
d D_BETWEEN_FIXED
g D_BETWEEN_FIXED
)",
             R"(re_evaluate polls 25
pool kind 6 stage 1 previous 1 mode 1 done 0 stale 0 change 000 classes 0 radii 0 clusters 1 constraints 2 variables 1 resolutions 1 accounting 1 balance 0 0 0 0 steppers 00 listed 0
partition kind 6 stage 1 previous 1 mode 1 done 1 stale 0 change 000 classes 3 radii 0 clusters 4 constraints 2 variables 1 resolutions 4 accounting 1 balance 0 0 0 3 steppers 00 listed 0
 resolved: b(111110 1 c3 d0 l3 r0) a(111110 1 c2 d0 l2 r0) e(111110 1 c1 d0 l1 r0)
 constraints: 0 a-b(4 1) 0 b-e(4 1)
balance 0 0 0
a G_FIXED
b G_FIXED
e G_FIXED
d D_BETWEEN_FIXED
g D_BETWEEN_FIXED
)"}},
        {"fixed set",
         "point a 0 0\n point b 1 0\n fix a b\n set s a b\n",
         {"a", "b", "s"},
         {
             R"(evaluate polls 141
pool kind 1 stage 1 previous 0 mode 1 done 0 stale 0 change 040 classes 0 radii 0 clusters 1 constraints 0 variables 1 resolutions 1 accounting 1 balance 0 0 0 0 steppers 00 listed 0
partition kind 1 stage 1 previous 0 mode 1 done 1 stale 0 change 040 classes 4 radii 0 clusters 4 constraints 0 variables 1 resolutions 2 accounting 1 balance 0 0 0 4 steppers 00 listed 0
 resolved: s(111010 10 c1 d1 l2 r0) b(111010 1 c2 d0 l3 r0) a(111010 1 c3 d0 l4 r0)
balance 0 0 0
a G_FIXED
b G_FIXED
s G_WELL_DEFINED
)",
             R"(re_evaluate polls 17
pool kind 6 stage 1 previous 1 mode 1 done 0 stale 0 change 000 classes 0 radii 0 clusters 1 constraints 0 variables 1 resolutions 1 accounting 1 balance 0 0 0 0 steppers 00 listed 0
partition kind 6 stage 1 previous 1 mode 1 done 1 stale 0 change 000 classes 4 radii 0 clusters 4 constraints 0 variables 1 resolutions 2 accounting 1 balance 0 0 0 4 steppers 00 listed 0
 resolved: s(111110 10 c1 d1 l2 r0) b(111110 1 c2 d0 l3 r0) a(111110 1 c3 d0 l4 r0)
balance 0 0 0
a G_FIXED
b G_FIXED
s G_WELL_DEFINED
)"}},
        {"beside free geometry",
         "point O 0 0\n line X 0 0 1 0\n line Y 0 0 0 1\n fix O X Y\n point f 3 3\n line m 1 1 1 1\n"
         "coincident k f m\n",
         {"O", "X", "Y", "f", "m", "k"},
         {
             R"(evaluate polls 304
pool kind 1 stage 1 previous 0 mode 1 done 0 stale 0 change 040 classes 0 radii 0 clusters 1 constraints 4 variables 1 resolutions 1 accounting 1 balance 0 0 0 0 steppers 00 listed 0
partition kind 1 stage 1 previous 0 mode 1 done 1 stale 0 change 040 classes 2 radii 2 clusters 4 constraints 5 variables 1 resolutions 4 accounting 1 balance 0 0 0 2 steppers 00 listed 0
 resolved: copy of Y(111010 1 c3 d-1 l0 r0) O(111010 1 c1 d0 l2 r0) copy of X(111010 1 c2 d1 l0 r0)
 relations: 5 copy of Y-copy of X(4 1 retired)
partition kind 1 stage 1 previous 0 mode 1 done 1 stale 0 change 040 classes 2 radii 1 clusters 3 constraints 4 variables 1 resolutions 3 accounting 1 balance 4 1 3 2 steppers 00 listed 0
 resolved: m(121010 11 c2 d2 l0 r0) f(121010 11 c1 d0 l1 r0)
 constraints: 6 f-m(10 11)
partition kind 1 stage 1 previous 0 mode 1 done 1 stale 0 change 040 classes 1 radii 2 clusters 3 constraints 5 variables 1 resolutions 3 accounting 1 balance 0 0 0 1 steppers 00 listed 0
 resolved: Y(111010 1 c2 d-1 l0 r0) X(111010 1 c1 d1 l0 r0)
 relations: 5 Y-X(4 1 retired)
balance 4 1 0
O G_FIXED
X G_FIXED
Y G_FIXED
f G_UNDER_DEFINED
m G_UNDER_DEFINED
k D_SOLVED
)",
             R"(re_evaluate polls 53
pool kind 6 stage 1 previous 1 mode 1 done 0 stale 0 change 000 classes 0 radii 0 clusters 1 constraints 4 variables 1 resolutions 1 accounting 1 balance 0 0 0 0 steppers 00 listed 0
partition kind 6 stage 1 previous 1 mode 1 done 1 stale 0 change 000 classes 2 radii 2 clusters 4 constraints 5 variables 1 resolutions 4 accounting 1 balance 0 0 0 2 steppers 00 listed 0
 resolved: copy of Y(111110 1 c3 d-1 l0 r0) O(111110 1 c1 d0 l2 r0) copy of X(111110 1 c2 d1 l0 r0)
 relations: 5 copy of Y-copy of X(4 1 retired)
partition kind 6 stage 1 previous 1 mode 1 done 1 stale 0 change 000 classes 2 radii 1 clusters 3 constraints 4 variables 1 resolutions 3 accounting 1 balance 4 1 3 2 steppers 00 listed 0
 resolved: m(121210 11 c2 d2 l0 r0) f(121210 11 c1 d0 l1 r0)
 constraints: 6 f-m(10 11)
partition kind 6 stage 1 previous 1 mode 1 done 1 stale 0 change 000 classes 1 radii 2 clusters 3 constraints 5 variables 1 resolutions 3 accounting 1 balance 0 0 0 1 steppers 00 listed 0
 resolved: Y(111110 1 c2 d-1 l0 r0) X(111110 1 c1 d1 l0 r0)
 relations: 5 Y-X(4 1 retired)
balance 4 1 0
O G_FIXED
X G_FIXED
Y G_FIXED
f G_UNDER_DEFINED
m G_UNDER_DEFINED
k D_SOLVED
)",
             R"(drag f 1 0.5 2 polls 444
pool kind 6 stage 1 previous 1 mode 1 done 0 stale 0 change 000 classes 0 radii 0 clusters 1 constraints 4 variables 1 resolutions 1 accounting 1 balance 0 0 0 0 steppers 00 listed 0
partition kind 5 stage 1 previous 1 mode 1 done 0 stale 1 change 401 classes 2 radii 2 clusters 4 constraints 6 variables 1 resolutions 4 accounting 0 balance 0 0 0 2 steppers 00 listed 0
 resolved: copy of Y(121210 1 c3 d-1 l0 r0) O(121210 1 c1 d0 l2 r0) copy of X(121210 1 c2 d1 l0 r0)
 relations: 5 copy of Y-copy of X(4 1 retired)
partition kind 5 stage 1 previous 1 mode 1 done 0 stale 1 change 401 classes 2 radii 1 clusters 3 constraints 4 variables 1 resolutions 3 accounting 0 balance 4 1 3 2 steppers 00 listed 0
 resolved: f(121210 11 c1 d0 l1 r0) m(121210 11 c2 d2 l0 r0)
 constraints: 6 f-m(10 11)
partition kind 5 stage 1 previous 1 mode 1 done 0 stale 1 change 401 classes 1 radii 2 clusters 3 constraints 6 variables 1 resolutions 3 accounting 0 balance 0 0 0 1 steppers 00 listed 0
 resolved: Y(121210 1 c2 d-1 l0 r0) X(121210 1 c1 d1 l0 r0)
 relations: 5 Y-X(4 1 retired)
balance 4 1 0
O G_FIXED
X G_FIXED
Y G_FIXED
f G_UNKNOWN
m G_UNKNOWN
k D_UNKNOWN
)"}},
        {"free geometry that nothing constrains",
         "point f 1 2\n line g 0 0 1 1\n circle h 3 3 1\n",
         {"f", "g", "h"},
         {
             R"(evaluate polls 293
pool kind 1 stage 1 previous 0 mode 1 done 0 stale 0 change 040 classes 0 radii 0 clusters 1 constraints 0 variables 1 resolutions 1 accounting 1 balance 0 0 0 0 steppers 00 listed 0
partition kind 1 stage 1 previous 0 mode 1 done 1 stale 0 change 040 classes 1 radii 1 clusters 2 constraints 0 variables 1 resolutions 2 accounting 1 balance 3 0 2 1 steppers 00 listed 0
 resolved: h(121010 11 c1 d0 l1 r1)
partition kind 1 stage 1 previous 0 mode 1 done 1 stale 0 change 040 classes 1 radii 1 clusters 2 constraints 0 variables 1 resolutions 2 accounting 1 balance 2 0 2 1 steppers 00 listed 0
 resolved: g(121010 11 c1 d1 l0 r0)
partition kind 1 stage 1 previous 0 mode 1 done 1 stale 0 change 040 classes 1 radii 0 clusters 2 constraints 0 variables 1 resolutions 2 accounting 1 balance 2 0 2 1 steppers 00 listed 0
 resolved: f(121010 11 c1 d0 l1 r0)
balance 7 0 3
f G_UNDER_DEFINED
g G_UNDER_DEFINED
h G_UNDER_DEFINED
)",
             R"(re_evaluate polls 37
pool kind 6 stage 1 previous 1 mode 1 done 0 stale 0 change 000 classes 0 radii 0 clusters 1 constraints 0 variables 1 resolutions 1 accounting 1 balance 0 0 0 0 steppers 00 listed 0
partition kind 6 stage 1 previous 1 mode 1 done 1 stale 0 change 000 classes 1 radii 1 clusters 2 constraints 0 variables 1 resolutions 2 accounting 1 balance 3 0 2 1 steppers 00 listed 0
 resolved: h(121210 11 c1 d0 l1 r1)
partition kind 6 stage 1 previous 1 mode 1 done 1 stale 0 change 000 classes 1 radii 1 clusters 2 constraints 0 variables 1 resolutions 2 accounting 1 balance 2 0 2 1 steppers 00 listed 0
 resolved: g(121210 11 c1 d1 l0 r0)
partition kind 6 stage 1 previous 1 mode 1 done 1 stale 0 change 000 classes 1 radii 0 clusters 2 constraints 0 variables 1 resolutions 2 accounting 1 balance 2 0 2 1 steppers 00 listed 0
 resolved: f(121210 11 c1 d0 l1 r0)
balance 7 0 3
f G_UNDER_DEFINED
g G_UNDER_DEFINED
h G_UNDER_DEFINED
)",
             R"(drag f 1 0.5 2 polls 424
pool kind 6 stage 1 previous 1 mode 1 done 0 stale 0 change 000 classes 0 radii 0 clusters 1 constraints 0 variables 1 resolutions 1 accounting 1 balance 0 0 0 0 steppers 00 listed 0
partition kind 5 stage 1 previous 1 mode 1 done 0 stale 1 change 401 classes 1 radii 1 clusters 2 constraints 0 variables 1 resolutions 2 accounting 0 balance 3 0 2 1 steppers 00 listed 0
 resolved: h(121210 11 c1 d0 l1 r1)
partition kind 5 stage 1 previous 1 mode 1 done 0 stale 1 change 401 classes 1 radii 1 clusters 2 constraints 0 variables 1 resolutions 2 accounting 0 balance 2 0 2 1 steppers 00 listed 0
 resolved: g(121210 11 c1 d1 l0 r0)
partition kind 5 stage 1 previous 1 mode 1 done 0 stale 1 change 401 classes 1 radii 0 clusters 2 constraints 0 variables 1 resolutions 2 accounting 0 balance 2 0 2 1 steppers 00 listed 0
 resolved: f(121210 11 c1 d0 l1 r0)
balance 7 0 3
f G_UNKNOWN
g G_UNKNOWN
h G_UNKNOWN
)"}},
    };
    for (const fixed_case& c : cases) {
        // Each case gets its own host, so no revision, list or status of one model carries over
        // into the recorded state of the next.
        host h(c.statements);
        // The comma expression counts the call and then returns 0, so the evaluation is never told
        // to stop and runs to its end.
        h.replace_callbacks([](RKN_frustum_functions& table) { table.abort = [] { return ++polls, 0; }; });
        // The callback and this option go together and are set before the first evaluation. The
        // second test sets neither, since the evaluation by bookkeeping alone that it examines is
        // taken only where the host cannot abort.
        h.solver().set_option(RKN_OP_ABORT_ON);
        described_model model(h, c.names);
        // Each call is paired with the index of the recorded state it must leave. The indices
        // start at 0 and never fall or skip, which the printing and the check of the number of
        // states below rely on.
        const struct {
            const char* call;
            std::size_t state;
        } steps[] = {{"evaluate", 0}, {"re_evaluate", 1}, {"re_evaluate", 1}, {"drag f 1 0.5 2", 2}};
        std::vector<std::string> seen;
        std::vector<std::size_t> expected;
        for (const auto& step : steps) {
            // The drag is the last step, so leaving the loop is enough for a model without f. It
            // then has three texts and the expected indices 0, 1, 1.
            if (std::string(step.call).starts_with("drag") && std::ranges::count(c.names, "f") == 0) break;
            // Reset directly before the call, so the count leaves out the building of the model,
            // the earlier calls and the description of the state before.
            polls = 0;
            h.run(step.call);
            // The text is put together in the form of the recorded strings: the call, the count, a
            // newline and the state. The middle part is made a std::string because two character
            // pointers cannot be added.
            seen.push_back(step.call + std::string(" polls ") + std::to_string(polls) + "\n" +
                           model.describe());
            // Kept in step with seen, one entry for each call made, so that the same index serves
            // both below.
            expected.push_back(step.state);
        }
        // A case without recorded states prints what it saw, ready to be copied into the table,
        // and then fails, so it cannot pass unnoticed. The loop goes on to the next case, so one
        // run prints the states of every such case.
        if (c.states.empty()) {
            // Prints a text only where the expected index changes. With the indices 0, 1, 1, 2 the
            // texts 0, 1 and 3 are printed, and the second re_evaluate is left out because it
            // shares a state with the first.
            for (std::size_t i = 0; i < seen.size(); ++i)
                if (i == 0 || expected[i] != expected[i - 1]) std::cout << "@@" << c.name << "\n" << seen[i];
            ADD_FAILURE() << c.name << " has no recorded states";
            continue;
        }
        // The last index plus one is the number of states the calls need: 2 without an f and 3
        // with one. The assertion keeps the indexing below in range and ends the whole test when
        // it fails, so later cases are not run.
        ASSERT_EQ(expected.back() + 1, c.states.size()) << c.name;
        // Differences do not stop the loop, so each step that differs is reported with the name of
        // the case and its index, where 2 is the second re_evaluate.
        for (std::size_t i = 0; i < seen.size(); ++i)
            EXPECT_EQ(as_compared(seen[i]), as_compared(c.states[expected[i]])) << c.name << " " << i;
    }
}

// A partition that holds nothing, as the pool is after the split, is evaluated by bookkeeping alone where the
// host cannot abort. Whatever calls follow, each leaves the partitions as the full evaluation would.
TEST(FixedAlonePartition, EmptyPoolIsLeftAsTheFullEvaluationLeavesIt) {
    // No states are recorded for these models, because the two ways of evaluating are compared
    // with each other. Not every constraint holds at the start: f lies about 4.24 from O where d
    // asks for 5, so the solver has something to move.
    const struct {
        const char* statements;
        std::vector<std::string> names;
    } models[] = {
        {"point O 0 0\n line X 0 0 1 0\n line Y 0 0 0 1\n fix O X Y\n", {"O", "X", "Y"}},
        {"point O 0 0\n line X 0 0 1 0\n line Y 0 0 0 1\n fix O X Y\n point f 3 3\n line m 1 1 1 1\n"
         "coincident k f m\n distance d O f 5\n",
         {"O", "X", "Y", "f", "m", "k", "d"}},
        {"point a 0 0\n point f 1 0\n circle c 4 4 1\n fix a\n set s a f\n tangent t c f\n",
         {"a", "f", "c", "s", "t"}},
        {"point f 1 2\n line g 0 0 1 1\n", {"f", "g"}},
    };
    // The order matters, as each call starts from what the ones before it left. The drag and the
    // calls of undo come between evaluations of different modes, so a field that the short path
    // leaves different can show in a later call even if it does not at once.
    const char* const calls[] = {"evaluate",
                                 "re_evaluate",
                                 "evaluate minimum_move",
                                 "drag f 1 0.5 2",
                                 "undo",
                                 "evaluate relaxation",
                                 "re_evaluate",
                                 "evaluate weighted",
                                 "autodimension",
                                 "evaluate",
                                 "undo",
                                 "evaluate"};
    // Sets the global switch for the short paths and puts back the former value when it goes out
    // of scope, also on an early exit, so that other tests in the process are not affected. It
    // must be a named object, as a temporary would restore the switch at the end of its own
    // statement.
    struct short_paths {
        explicit short_paths(bool taken) : kept(std::exchange(evaluation_short_paths, taken)) {}
        ~short_paths() { evaluation_short_paths = kept; }
        bool kept;
    };
    // Takes the model as auto because the type of the table entries has no name. The result has
    // one text for each call made, headed by the call.
    const auto run = [&](const auto& model, bool short_taken) {
        // Declared before the host, so it is destroyed after it, and the host is built, used and
        // torn down under one setting of the switch.
        const short_paths taken(short_taken);
        host h(model.statements);
        described_model described(h, model.names);
        std::vector<std::string> states;
        for (const char* call : calls) {
            // Unlike in the first test the loop goes on, because other calls follow the drag. A
            // model without f gives 11 texts instead of 12, and the same number in both runs.
            if (std::string(call).starts_with("drag") && std::ranges::count(model.names, "f") == 0) continue;
            h.run(call);
            const partitioned_model& core = h.g(model.names.front())->owner_partition()->core;
            // Matches the calls that begin with "evaluate", with or without a mode, but not
            // "re_evaluate". It checks the premise of the test: if the pool still held something,
            // the two runs could agree without the empty pool ever having been evaluated.
            if (std::string(call).starts_with("evaluate")) {
                EXPECT_TRUE(core.first_partition->is_empty()) << call;
            }
            states.push_back(call + std::string("\n") + described.describe(true));
        }
        return states;
    };
    for (const auto& model : models) {
        // Each run builds its own host from the same statements, first with the short paths off
        // and then with them on, so the only intended difference is the switch.
        const std::vector<std::string> full = run(model, false), shortened = run(model, true);
        ASSERT_EQ(full.size(), shortened.size());
        // Every call that differs is reported. The first line of each text names the call, so the
        // message shows where the runs part, and the first difference is the one to look at, since
        // later calls build on it.
        for (std::size_t i = 0; i < full.size(); ++i) EXPECT_EQ(shortened[i], full[i]) << model.statements;
    }
}

} // namespace
} // namespace rkn::test
