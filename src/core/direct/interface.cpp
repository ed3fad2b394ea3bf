/*
 * Turns the virtual calls of the direct interface into calls on the engine core, and their answers
 * into status codes and out parameters. The object holds nothing but a pointer to its core, so
 * whatever lasts between two calls lives in the core. Most methods run their body in framed, some
 * in held, which adds the snapshot mode, and a few in unscoped, which touches only a call already
 * in progress. Order counts for drags: a save_drag_targets call fills the batch that
 * dynamic_evaluate_direct and move_evaluate_direct then work from. The core keeps one interface at
 * a time, made on demand and unhooked by destroy.
 */
#include "core/direct/interface.h"

#include "core/add_nodes.h"
#include "core/direct/drag_batch.h"
#include "core/direct/evaluation_steps.h"
#include "core/direct/evaluations.h"
#include "core/direct/model_passes.h"
#include "core/direct/moves.h"
#include "core/direct/node_changes.h"
#include "core/direct/solved_values.h"
#include "core/edit_nodes.h"
#include "core/enquiries.h"
#include "core/evaluate.h"
#include "core/snapshot/saved_states.h"
#include "core/snapshot/tracking.h"
#include "core/transmit_driver.h"
#include "curves/measure/dependence.h"
#include "graph/constraints/kinds/profile_constraint.h"
#include "graph/node_predicates.h"
#include "graph/unknowns/e_node.h"
#include "host/journal/registry.h"
#include "host/routed_calls.h"
#include "partition/split.h"
#include "transmit/transmit_writer.h"

#include <rkn/direct.h>

#include <new>

namespace rkn {
namespace {

constexpr unsigned success = 0;
// Some methods answer 1 instead, written out in place: no journal, a null or parameter-like node
// in the two flag methods, and a dump that did not succeed. Test for a code other than 0 rather
// than for 2.
constexpr unsigned failure = 2;

// The sense turns round here: true from an engine function becomes 0, and false becomes 2.
constexpr unsigned status_of(bool ok) { return ok ? success : failure; }

// The frame switches take the refresh as a function to call, so leaving the patterns alone is
// expressed as a null function and not as a flag.
pattern_refresh pattern_refresh_if(bool wanted) { return wanted ? refresh_owned_patterns : nullptr; }

// The cast cannot be checked and moves no address, so the pointer has to be that of the node's
// graph_element. An extension's own item must go through dumped_node_of instead.
const graph_element* element_of(const void* node) { return static_cast<const graph_element*>(node); }

// The node of the dump in progress that the extension knows by this item; the extension may also name a node
// by its handle. Null when there is no dump, or no such node.
const graph_element* dumped_node_of(void* item) {
    const transmit_writer* dump = current_context->transmit_numbers;
    if (!dump || !item) return nullptr;
    // Geometry is searched before constraints, so an item known to both finds the geometry. The
    // handle is compared first, and the parameter-like test has to stand before geometry(): such a
    // node can be found by its handle only.
    for (const g_node* g : dump->contents.geometry)
        if (g == item || (!g->is_parameter_like() && g->geometry().extension_item() == item)) return g;
    // The dump lists its nodes as const while extension_d_item takes a mutable one, hence the
    // cast.
    for (const d_node* d : dump->contents.constraints)
        if (d == item || extension_d_item(const_cast<d_node*>(d)) == item) return d;
    return nullptr;
}

// Answers success whatever `made` is. A null node is stored in `out` as it stands, so a caller
// learns of it from the pointer and not from the code. With a null `out` the node is still made,
// but its handle is not given back.
template <class Node>
unsigned hand_out(Node* made, Node** out) {
    if (out) *out = made;
    return success;
}

// Many methods share their name with the engine function they call. Inside the class the plain
// name finds the method, so the rkn:: in the bodies is needed: without it the call would be looked
// up among the methods and either not compile or call itself.
class direct_interface final : public direct_interface_base {
private:
    // The frame of every operation: the model is current while the body runs, and nothing is journaled.
    template <class Body>
    auto framed(Body&& body) {
        // The scope has to be a named local so that it lasts until the body has run and its result
        // is computed. An unnamed temporary would end at its own semicolon, before the body
        // starts.
        const call_scope scope(*core_);
        return body(*core_);
    }
    // The same, with positions read from and stored in snapshot records where the model keeps them.
    template <class Body>
    auto held(Body&& body) {
        return framed([&](engine_core& core) {
            // Opened inside the call scope and therefore closed before it, so the mode is set and
            // given back while this model is still the current one.
            const snapshot_mode_scope hold(true);
            return body(core);
        });
    }
    // For the operations that act on the model of a call in progress. Outside every call there is none: they
    // then do nothing.
    template <class Body, class... Otherwise>
    auto unscoped(Body&& body, Otherwise... otherwise) {
        // With no fallback given the expression is void(), which suits the setters.
        // get_suppress_inverted_notice passes 0 and gets it back as an unsigned char, the type
        // that its body returns.
        if (current_context == &idle_context) return decltype(body())(otherwise...);
        return body();
    }

    // Shared by the length and the area form. The constraint is made in the core's first partition
    // from its measure and item alone; the entries of its chain come separately, through
    // set_profile_chain.
    unsigned add_profile(profile_measure what, void* item, d_node** d) {
        return framed([&](engine_core& core) {
            return hand_out<d_node>(&make_profile_constraint(*core.first_partition, what, item), d);
        });
    }
    // The four public forms differ only in the drag_builder they name and in which fields they
    // leave null. The fields are filled by position and several have the same type, so a swapped
    // pair would compile unnoticed.
    unsigned save_drag_targets_by(const drag_targets& targets) {
        return framed([&](engine_core& core) { return status_of(save_drag_targets_into(core, targets)); });
    }
    // Failure means a null argument only. When the host has no value for the item the answer is
    // still success and `*value` keeps what it held, so a caller who must tell the cases apart
    // sets it beforehand. Opens no frame itself: its callers do.
    static unsigned read_host_value(void* item, double* value) {
        if (!item || !value) return failure;
        const std::optional<double> found = frustum_dimension_value(item);
        if (found) *value = *found;
        return success;
    }
    // A null pointer reads as (0, 0), so a move without a centre or direction passes the zero
    // vector on to the engine function.
    static vec2 read_point(const double* xy) { return xy ? vec2{xy[0], xy[1]} : vec2{}; }
    // Serves directions as well as points. When there is no solved value the output stays
    // untouched, and nothing tells the caller so. A null `out` is accepted and the value is
    // dropped.
    void write_point(double* out, g_node* g, solved_value which) {
        framed([&](engine_core& core) {
            const std::optional<vec2> value = read_solved_value(core, g, which);
            if (out && value) out[0] = value->x, out[1] = value->y;
        });
    }
    double read_size(g_node* g, solved_size which) {
        return framed([&](engine_core& core) { return read_solved_size(core, g, which); });
    }
    // Answers how many related nodes there are, not how many were written. With 7 found and a size
    // of 4, the first 4 are written and 7 is returned, so an answer above the size means that the
    // list was cut. A null node gives 0.
    template <class Node, class Related, class Found>
    static int hand_over_related(Node* node, Related (*relation)(Node&), int size, Found** nodes) {
        if (!node) return 0;
        const Related found = within_owner_of(*node, [&](partition&) { return relation(*node); });
        const int count = static_cast<int>(found.size());
        // A null array writes nothing and leaves just the count. A size of zero or below ends the
        // loop at once, since the smaller of the two is the bound.
        for (int i = 0; nodes && i < std::min(count, size); ++i) nodes[i] = found[i];
        return count;
    }

public:
    explicit direct_interface(engine_core& core) : core_(&core) {}

    // Bit 0 of the flags decides: 1 and 3 delete the object and answer null, while 0 and 2 leave
    // it alive and answer it. After a null answer the old pointer must not be used.
    direct_interface_base* destroy(unsigned flags) override {
        if ((flags & 1) == 0) return this;
        // Has to come before the deletion, because it reads core_, and because
        // make_direct_interface would otherwise go on handing out the deleted object. The
        // comparison spares an entry that names another interface.
        if (core_->direct_interface == this) core_->direct_interface = nullptr;
        delete this;
        return nullptr;
    }

    // The pointer is kept as given and this class never deletes the object, so it has to live for
    // as long as it is installed. Null takes the extension away; prepare_direct_evaluation then
    // fails, and no item counts as owned by it.
    unsigned set_extension(extension* object) override {
        return framed([&](engine_core& core) { return core.context.extension = object, success; });
    }
    unsigned get_resolutions(double* linear, double* angular) override {
        return framed([&](engine_core& core) {
            if (linear) *linear = core.context.resolutions.linear;
            if (angular) *angular = core.context.resolutions.angular;
            return success;
        });
    }
    unsigned get_journal_registry(void** registry) override {
        return framed([&](engine_core&) {
            const std::shared_ptr<journal_writer> journal = current_journal();
            // No journal answers 1 and leaves `registry` unwritten.
            if (!journal) return 1u;
            // A plain pointer leaves here while the local share ends with the call. It stays valid
            // only as long as some other owner keeps the journal alive, so the caller should not
            // hold on to it.
            if (registry) *registry = journal.get();
            return success;
        });
    }

    // Made in the core's first partition from the item alone: no end nodes are passed.
    unsigned add_extension_d(void* item, d_node** d) override {
        return framed([&](engine_core& core) {
            return hand_out<d_node>(&make_extension_constraint(*core.first_partition, item), d);
        });
    }
    unsigned add_d4(void* item, g_node* g1, g_node* g2, g_node* g3, g_node* g4, d_node** d) override {
        return framed(
            [&](engine_core& core) { return hand_out(rkn::add_d4(core, item, g1, g2, g3, g4, true), d); });
    }
    unsigned add_d3(void* item, g_node* g1, g_node* g2, g_node* g3, d_node** d) override {
        return framed(
            [&](engine_core& core) { return hand_out(rkn::add_d3(core, item, g1, g2, g3, true), d); });
    }
    unsigned add_d(void* item, g_node* g1, g_node* g2, d_node** d) override {
        return framed([&](engine_core& core) { return hand_out(rkn::add_d(core, item, g1, g2, true), d); });
    }
    unsigned add_profile_length_d(void* item, d_node** d) override {
        return add_profile(profile_measure::length, item, d);
    }
    unsigned add_profile_area_d(void* item, d_node** d) override {
        return add_profile(profile_measure::area, item, d);
    }
    unsigned enquire_item_value(void* item, double* value) override {
        return framed([&](engine_core&) { return read_host_value(item, value); });
    }
    // Reads the value of the constraint's `answer`, not of its `item`. A constraint of another
    // kind, or one whose answer is still null, gives failure and leaves `value` alone.
    unsigned enquire_extension_d_value(d_node* d, double* value) override {
        return framed([&](engine_core&) {
            // Must stand before the cast below, which holds only for an extension constraint.
            if (!d || !d->is_extension_constraint()) return failure;
            return read_host_value(static_cast<extension_d_node*>(d)->answer, value);
        });
    }
    unsigned set_profile_chain(d_node* profile, bool closed, bool positive, bool alternative_mode, int count,
                               const RKN_profile_entry* entries) override {
        return framed([&](engine_core&) {
            // Null entries or a count of zero or below become an empty span. Without the test on
            // the count, -1 would turn into a huge unsigned length.
            return status_of(rkn::set_profile_chain(
                profile, {closed, positive, alternative_mode},
                entries && count > 0 ? std::span(entries, count) : std::span<const RKN_profile_entry>()));
        });
    }
    unsigned erase_g(g_node* g) override {
        return framed([&](engine_core& core) { return erase_node(core, g), success; });
    }
    unsigned erase_e(e_node* e) override {
        return framed([&](engine_core& core) {
            // Done while the node still exists, so that it no longer names the caller's item when
            // it is erased. A null node skips this step but is still passed to erase_node.
            if (e) e->set_application_pointer(nullptr);
            return erase_node(core, e), success;
        });
    }
    unsigned erase_d(d_node* d) override {
        return framed([&](engine_core& core) {
            // An extension constraint keeps the caller's item in a member of its own, so that
            // member is cleared; other constraints clear the application pointer. Both happen
            // before the erasure, after which the node must not be touched.
            if (d && d->is_extension_constraint())
                static_cast<extension_d_node*>(d)->item = nullptr;
            else if (d)
                d->set_application_pointer(nullptr);
            return erase_node(core, d), success;
        });
    }
    // The node starts without a constant and with its item marked as the extension's. Geometry is
    // attached afterwards, one node per call of add_g_to_e.
    unsigned add_e(void* item, e_node** e) override {
        return framed([&](engine_core& core) {
            return hand_out(
                rkn::add_e(core, {.constant = std::nullopt, .host_item = item, .extension_owned = true}), e);
        });
    }
    unsigned add_g_to_e(e_node* e, g_node* g) override {
        return framed([&](engine_core& core) { return rkn::add_g_to_e(core, nullptr, e, g), success; });
    }
    unsigned deactivate_d(d_node* d) override {
        return framed([&](engine_core&) { return status_of(rkn::deactivate_d(d)); });
    }
    unsigned activate_d(d_node* d) override {
        return framed([&](engine_core&) { return status_of(rkn::activate_d(d)); });
    }
    unsigned activate_all_d() override {
        return framed([](engine_core& core) { return status_of(rkn::activate_all_d(core)); });
    }
    unsigned add_g(void* item, g_node** g) override {
        return framed([&](engine_core& core) { return hand_out(rkn::add_g(core, item, true), g); });
    }
    // Only tells the host; nothing is erased here. The host receives the address of the node that
    // proxy_original gives, which need not be `g` itself. A null node sends no notice and still
    // answers success.
    unsigned notify_g_erased(g_node* g, void* value) override {
        return framed([&](engine_core&) {
            if (g) frustum_erased_node(RKN_G_NODE, &g->proxy_original(), value);
            return success;
        });
    }
    // A null node is passed over and answers success, whereas set_g_extension_item hands it to the
    // engine function and reports what that makes of it.
    unsigned change_g_pointer(g_node* g, void* item) override {
        return framed([&](engine_core&) {
            if (g) change_extension_pointer(*g, item);
            return success;
        });
    }
    unsigned set_g_extension_item(g_node* g, void* item) override {
        return framed([&](engine_core& core) { return status_of(rkn::set_g_extension_item(core, g, item)); });
    }

    unsigned move_point(g_node* g, const double point[2], bool use_snapshot) override {
        return framed(
            [&](engine_core&) { return status_of(rkn::move_point(g, read_point(point), use_snapshot)); });
    }
    unsigned move_line(g_node* g, const double point[2], const double direction[2],
                       bool use_snapshot) override {
        return framed([&](engine_core&) {
            return status_of(rkn::move_line(g, read_point(point), read_point(direction), use_snapshot));
        });
    }
    unsigned move_circle(g_node* g, const double centre[2], double radius, bool use_snapshot) override {
        return framed([&](engine_core&) {
            return status_of(rkn::move_circle(g, read_point(centre), radius, use_snapshot));
        });
    }
    unsigned move_ellipse(g_node* g, const double centre[2], const double direction[2], double major,
                          double minor, bool use_snapshot) override {
        return framed([&](engine_core&) {
            return status_of(
                rkn::move_ellipse(g, read_point(centre), read_point(direction), major, minor, use_snapshot));
        });
    }
    unsigned move_curve(g_node* g, bool use_snapshot) override {
        return framed([&](engine_core&) { return status_of(rkn::move_curve(g, use_snapshot)); });
    }
    unsigned restore_g_snapshot(g_node* g) override {
        return framed([&](engine_core&) { return status_of(rkn::restore_g_snapshot(g)); });
    }

    // Two codes come back. The returned one is success in any case, while `*status` is 0 when the
    // engine function answers true and 2 when it answers false, so a caller who passes null for
    // `status` cannot tell.
    unsigned begin_direct_evaluation(unsigned kind, unsigned* status) override {
        return framed([&](engine_core& core) {
            const bool fresh = rkn::begin_direct_evaluation(core, kind);
            if (status) *status = fresh ? success : failure;
            return success;
        });
    }
    // The flag is not read: both values end the evaluation in the same way.
    unsigned end_direct_evaluation(bool) override {
        return framed([](engine_core& core) { return rkn::end_direct_evaluation(core), success; });
    }
    unsigned evaluate_nodes_suspended_2() override {
        return framed([](engine_core& core) { return evaluate_nodes_suspended(core, 2), success; });
    }
    unsigned evaluate_nodes_suspended_1() override {
        return framed([](engine_core& core) { return evaluate_nodes_suspended(core, 1), success; });
    }
    unsigned notify_spline_updates() override {
        return framed([](engine_core& core) { return rkn::notify_spline_updates(core), success; });
    }
    unsigned prepare_constraint_statuses(unsigned code) override {
        return framed(
            [&](engine_core& core) { return rkn::prepare_constraint_statuses(core, code), success; });
    }
    unsigned track_snapshots(bool fresh) override {
        return framed([&](engine_core& core) { return status_of(rkn::track_snapshots(core, fresh)); });
    }
    unsigned save_drag_targets_coded(int n, g_node** nodes, double (**matrices)[3], double* values,
                                     RKN_dragging_transformation* codes, unsigned mode, int last) override {
        return save_drag_targets_by(
            {drag_builder::coded, n, nodes, matrices, nullptr, values, nullptr, codes, mode, last});
    }
    // The only one of the four forms that passes second values. The check after a drag compares an
    // ellipse's minor radius with them, so the other forms have no such radius to ask for.
    unsigned save_drag_targets(int n, g_node** nodes, double (**matrices)[3], double* first_values,
                               double* second_values, unsigned mode, int last) override {
        return save_drag_targets_by({drag_builder::general, n, nodes, matrices, nullptr, first_values,
                                     second_values, nullptr, mode, last});
    }
    unsigned save_drag_targets_radii(int n, g_node** nodes, double (**matrices)[3], double* values,
                                     unsigned mode, int last) override {
        return save_drag_targets_by(
            {drag_builder::radii, n, nodes, matrices, nullptr, values, nullptr, nullptr, mode, last});
    }
    // One matrix serves all the nodes. It goes into the field of the common matrix, and the array
    // of matrices stays null; the other three forms do the reverse.
    unsigned save_drag_targets_common(int n, g_node** nodes, double (*matrix)[3], double* values,
                                      unsigned mode, int last) override {
        return save_drag_targets_by(
            {drag_builder::common, n, nodes, nullptr, matrix, values, nullptr, nullptr, mode, last});
    }
    unsigned update_sign_codes() override {
        return framed([](engine_core& core) { return rkn::update_sign_codes(core), success; });
    }
    unsigned update_circle_inversions() override {
        return framed([](engine_core& core) { return rkn::update_circle_inversions(core), success; });
    }
    unsigned switch_snapshot_frames_by_flag(bool refresh_patterns) override {
        return framed([&](engine_core& core) {
            return status_of(rkn::switch_snapshot_frames_by_flag(core, pattern_refresh_if(refresh_patterns)));
        });
    }
    unsigned switch_snapshot_frames(unsigned frame, bool refresh_patterns) override {
        return framed([&](engine_core& core) {
            return status_of(rkn::switch_snapshot_frames(core, static_cast<int>(frame),
                                                         pattern_refresh_if(refresh_patterns)));
        });
    }
    unsigned reset_evaluated_partitions() override {
        return framed([](engine_core& core) { return status_of(rkn::reset_evaluated_partitions(core)); });
    }
    unsigned save_parametric_snapshots() override {
        return framed([](engine_core& core) { return status_of(rkn::save_parametric_snapshots(core)); });
    }
    unsigned restore_parametric_snapshots() override {
        return framed([](engine_core& core) { return status_of(rkn::restore_parametric_snapshots(core)); });
    }
    unsigned commit_positions(bool extension_only) override {
        return framed(
            [&](engine_core& core) { return status_of(rkn::commit_positions(core, extension_only)); });
    }
    // Runs in held, while commit_positions runs in framed. Exchanging the two would change whether
    // positions are read from and written to the snapshot records.
    unsigned discard_positions() override {
        return held([](engine_core& core) { return status_of(rkn::discard_positions(core)); });
    }
    unsigned clear_statuses() override {
        return held([](engine_core& core) { return rkn::clear_statuses(core), success; });
    }
    unsigned prepare_derived_nodes() override {
        return held([](engine_core& core) { return rkn::prepare_derived_nodes(core), success; });
    }

    // The code is success in any case; how the run went is in `result`. With three partitions of
    // which two were solved by the plan they had, it receives RKN_PARTIALLY_INCREMENTAL_EVAL; with
    // all three, RKN_FULLY_INCREMENTAL_EVAL; with none, RKN_FULL_EVAL.
    unsigned re_evaluate_direct(int n, g_node** nodes, RKN_solving_mode mode, bool saved_state, bool finish,
                                RKN_evaluation_type* result, bool skip_saved) override {
        return framed([&](engine_core& core) {
            // The three flags fill direct_re_evaluation by position, so their order here has to
            // follow its members. All are bool, and a swapped pair would compile.
            const RKN_evaluation_type type = rkn::re_evaluate_direct(core, listed_nodes(n, nodes), mode,
                                                                     {saved_state, finish, skip_saved});
            if (result) *result = type;
            return success;
        });
    }
    // Needs drag targets saved beforehand. Without them, or when the host aborts at the start,
    // `result` receives RKN_EVAL_ABORTED and `moved` receives 1, while the returned code is still
    // success.
    unsigned dynamic_evaluate_direct(RKN_solving_mode mode, RKN_evaluation_type* result, unsigned* moved,
                                     bool no_apply) override {
        return framed([&](engine_core& core) {
            const RKN_evaluation_type type = rkn::dynamic_evaluate_direct(core, mode, moved, no_apply);
            if (result) *result = type;
            return success;
        });
    }
    // Needs saved drag targets as well. `result` receives 0 once the partitions were gone through,
    // and otherwise the number of RKN_EVAL_ABORTED. A 0 says that the run took place, not that
    // each partition could be solved; the statuses tell that.
    unsigned move_evaluate_direct(RKN_solving_mode mode, bool in_saved_state, unsigned* result,
                                  bool skip_saved) override {
        return framed([&](engine_core& core) {
            const unsigned outcome = rkn::move_evaluate_direct(core, mode, in_saved_state, skip_saved);
            if (result) *result = outcome;
            return success;
        });
    }
    unsigned check_all_satisfied(unsigned char* all_hold, unsigned mode) override {
        return framed([&](engine_core& core) {
            const bool holds = rkn::check_all_satisfied(core, mode);
            if (all_hold) *all_hold = holds;
            return success;
        });
    }
    // The callback does nothing, so any effect is that of entering and leaving each partition's
    // scope. The number is not read, and the answer is success whatever is met.
    unsigned check_all_partitions(unsigned) override {
        return framed(
            [](engine_core& core) { return within_each_partition(core, [](partition&) {}), success; });
    }
    unsigned activate_solved_only() override {
        return framed([](engine_core& core) { return status_of(rkn::activate_solved_only(core)); });
    }
    // Shares its engine function with restore_node_states. The enumerator alone picks which set of
    // states comes back: the pending ones here, those of save_node_states there.
    unsigned restore_pending_node_states() override {
        return framed([](engine_core& core) {
            return status_of(rkn::restore_node_states(core, node_states::pending));
        });
    }
    unsigned rebase_snapshots(bool first, bool second) override {
        return framed(
            [&](engine_core& core) { return status_of(rkn::rebase_snapshots(core, first, second)); });
    }
    unsigned rebase_dimension_records(bool first, bool second) override {
        return framed(
            [&](engine_core& core) { return status_of(rkn::rebase_dimension_records(core, first, second)); });
    }
    // The direct evaluations tell the host nothing, so their caller has to ask for this step,
    // after the statuses have been analysed.
    unsigned publish_statuses() override {
        return framed([](engine_core& core) { return status_of(rkn::publish_statuses(core)); });
    }
    unsigned compute_statuses() override {
        return framed([](engine_core& core) { return status_of(rkn::compute_statuses(core)); });
    }
    unsigned recheck_constraint_statuses() override {
        return framed([](engine_core& core) { return rkn::recheck_constraint_statuses(core), success; });
    }
    unsigned notify_statuses_a() override {
        return framed([](engine_core& core) { return rkn::notify_statuses_a(core), success; });
    }
    unsigned notify_statuses_b() override {
        return framed([](engine_core& core) { return rkn::notify_statuses_b(core), success; });
    }
    unsigned refresh_curves_a() override {
        return held([](engine_core& core) { return status_of(rkn::refresh_curves_a(core)); });
    }
    unsigned refresh_curves_b() override {
        return held([](engine_core& core) { return status_of(rkn::refresh_curves_b(core)); });
    }
    // The arrays are parallel to `nodes` and fill the record by position. Both radius arrays have
    // the same type, so their order has to be kept by hand.
    unsigned apply_transforms(int n, g_node** nodes, double (**matrices)[3], double* radii,
                              double* minor_radii) override {
        return framed([&](engine_core&) {
            return rkn::apply_transforms({n, nodes, matrices, radii, minor_radii}), success;
        });
    }
    // Takes the same five arguments as apply_transforms, in the same order. The finding goes to
    // `unchanged` as 1 or 0 and does not affect the returned code. The unnamed bool is not read.
    unsigned transforms_keep_geometry(int n, g_node** nodes, double (**matrices)[3], double* radii,
                                      double* minor_radii, bool, unsigned* unchanged) override {
        return framed([&](engine_core&) {
            const bool kept = rkn::transforms_keep_geometry({n, nodes, matrices, radii, minor_radii});
            if (unchanged) *unchanged = kept;
            return success;
        });
    }
    unsigned any_partition_pending(unsigned kind, bool* pending) override {
        return framed([&](engine_core& core) {
            const bool any = rkn::any_partition_pending(core, kind);
            if (pending) *pending = any;
            return success;
        });
    }
    unsigned undo_evaluation_direct(RKN_undo_mode mode) override {
        return framed([&](engine_core& core) { return undo_evaluation(core, mode, false), success; });
    }
    unsigned finish_statuses(bool refresh) override {
        return framed([&](engine_core& core) { return rkn::finish_statuses(core, refresh), success; });
    }
    unsigned switch_transform_records(unsigned kind) override {
        return framed([&](engine_core& core) { return rkn::switch_transform_records(core, kind), success; });
    }
    unsigned get_g_flag(g_node* g, bool* flag) override {
        return framed([&](engine_core&) {
            // Has to come before geometry(), which is not asked of a parameter-like node anywhere
            // in this class where that test is made. The answer 1 leaves `flag` unwritten.
            if (!g || g->is_parameter_like()) return 1u;
            if (flag) *flag = g->geometry().state_flag();
            return success;
        });
    }
    unsigned set_g_flag(g_node* g, bool value, bool clear_constraints) override {
        return framed([&](engine_core&) {
            if (!g || g->is_parameter_like()) return 1u;
            return set_first_flag(*g, value, clear_constraints), success;
        });
    }
    unsigned spread_cleared_state_flags() override {
        return framed([](engine_core& core) { return status_of(rkn::spread_cleared_state_flags(core)); });
    }
    unsigned get_position_mode() override {
        return framed([](engine_core& core) { return public_position_mode(core); });
    }
    // This is the form that takes the core and a public code. The evaluations use another of the
    // same name, which takes a position_mode; the two numberings must not be mixed.
    void set_position_mode(unsigned code) override {
        framed([&](engine_core& core) { rkn::set_position_mode(core, code); });
    }
    // The three direct evaluations set this to RKN_EVAL_ABORTED when they start and to their
    // outcome at the end, so after a run that stopped early it still reads as aborted.
    RKN_evaluation_type last_evaluation_type() override {
        return framed([](engine_core& core) { return core.last_evaluation_type; });
    }
    // Overwrites the record only until the next direct evaluation, which resets it on starting.
    void set_last_evaluation_type(RKN_evaluation_type type) override {
        framed([&](engine_core& core) { core.last_evaluation_type = type; });
    }
    // Read from the context of the call in progress and not through core_, so it needs no frame.
    // Outside a call the answer is 0, whatever was set before.
    unsigned char get_suppress_inverted_notice() override {
        return unscoped([] { return static_cast<unsigned char>(current_context->suppress_inverted_notice); },
                        0);
    }
    // Takes effect only from within a call, for example from a host callback. Outside one the
    // setting is dropped without a sign. Any value but 0 suppresses.
    void set_suppress_inverted_notice(unsigned char suppress) override {
        unscoped([&] { current_context->suppress_inverted_notice = suppress != 0; });
    }
    unsigned char get_g_snapshot_tracked(g_node* g) override {
        return framed([&](engine_core&) { return static_cast<unsigned char>(g_snapshot_tracked(g)); });
    }
    void set_g_snapshot_tracked(g_node* g, unsigned char tracked) override {
        framed([&](engine_core&) { rkn::set_g_snapshot_tracked(g, tracked != 0); });
    }
    unsigned save_node_states() override {
        return framed([](engine_core& core) { return status_of(rkn::save_node_states(core)); });
    }
    unsigned restore_node_states() override {
        return framed(
            [](engine_core& core) { return status_of(rkn::restore_node_states(core, node_states::saved)); });
    }
    // RKN_CHIRALITY_NO_CHANGE is the one outcome reported as failure; each other outcome of
    // change_chirality counts as success.
    unsigned change_chirality_direct(d_node* d, g_node* g1, g_node* g2) override {
        return framed(
            [&](engine_core&) { return status_of(change_chirality(d, g1, g2) != RKN_CHIRALITY_NO_CHANGE); });
    }
    // Failure for a null constraint or one that lies outside every partition, as the refresh
    // itself answers.
    unsigned refresh_d_value(d_node* d, bool with_orientations) override {
        return framed([&](engine_core&) { return status_of(rkn::refresh_d_value(d, with_orientations)); });
    }
    unsigned refresh_all_d_values() override {
        return framed([](engine_core& core) { return rkn::refresh_all_d_values(core), success; });
    }
    unsigned refresh_d(d_node* d) override {
        return framed([&](engine_core&) { return status_of(rkn::refresh_d(d)); });
    }
    // Asks by a routed item reference, where enquire_item_value asks by the bare item. It answers
    // success in any case, even for a null item, so only a changed `*value` shows that one was
    // found.
    unsigned enquire_dimension_value(void* item, double* value) override {
        return framed([&](engine_core&) {
            const std::optional<double> found = routed_dimension_value(item_ref::of(item));
            if (found && value) *value = *found;
            return success;
        });
    }
    unsigned mark_new_failures() override {
        return framed([](engine_core& core) { return rkn::mark_new_failures(core), success; });
    }
    unsigned walk_g_parameters(g_node* g, unsigned char a, unsigned char b) override {
        return framed([&](engine_core&) { return status_of(rkn::walk_g_parameters(g, a != 0, b != 0)); });
    }
    unsigned walk_all_parameters(unsigned char a, unsigned char b) override {
        return framed(
            [&](engine_core& core) { return rkn::walk_all_parameters(core, a != 0, b != 0), success; });
    }
    void refresh_g(g_node* g) override {
        framed([&](engine_core& core) { rkn::refresh_g(core, g); });
    }
    unsigned refresh_g_geometry(g_node* g, unsigned how) override {
        return framed([&](engine_core&) { return rkn::refresh_g_geometry(g, how), success; });
    }
    unsigned reset_g_status(g_node* g, bool fixed) override {
        return framed([&](engine_core&) { return rkn::reset_g_status(g, fixed), success; });
    }
    unsigned fix_p_direct(p_node* p, bool fix) override {
        return framed([&](engine_core& core) { return rkn::fix_p_direct(core, p, fix), success; });
    }
    unsigned wrap_help_parameter(d_node* d, bool first) override {
        return framed([&](engine_core&) { return status_of(rkn::wrap_help_parameter(d, first)); });
    }
    unsigned wrap_help_parameter_at(d_node* d, g_node* g) override {
        return framed([&](engine_core&) { return status_of(rkn::wrap_help_parameter_at(d, g)); });
    }
    unsigned share_help_positions(d_node* d) override {
        return framed([&](engine_core&) { return status_of(rkn::share_help_positions(d)); });
    }

    // Within the class this name hides the enumeration d_type, so code added here has to write
    // rkn::d_type or enum d_type to mean the type. A null constraint reads as 0.
    unsigned d_type(d_node* d) override {
        return framed([&](engine_core&) { return d ? static_cast<unsigned>(d->type()) : 0u; });
    }
    unsigned d_status(d_node* d) override {
        return framed([&](engine_core&) { return d ? static_cast<unsigned>(d->public_status) : 0u; });
    }
    d_node_status measured_node_status(d_node* d) override {
        return framed([&](engine_core&) { return rkn::measured_node_status(d); });
    }
    bool has_companion_node(d_node* d) override {
        return framed([&](engine_core&) { return rkn::has_companion_node(d); });
    }
    // Opens no frame because internal_status_2, to which it forwards, opens one. The two answer
    // alike.
    unsigned internal_status(const void* node) override { return internal_status_2(node); }
    bool is_solved(const void* node) override {
        return framed([&](engine_core&) { return node && status_is_solved(element_of(node)->status()); });
    }
    bool check_d_satisfied(d_node* d) override {
        return framed([&](engine_core&) { return rkn::check_d_satisfied(d); });
    }
    double enquire_help_parameter_direct(g_node* g, d_node* d) override {
        return framed([&](engine_core&) { return help_parameter(g, d); });
    }
    // Null is the answer for a null node, for a parameter-like one, and for geometry without an
    // item, so it does not tell these apart.
    void* extension_item(g_node* g) override {
        return framed([&](engine_core&) {
            return g && !g->is_parameter_like() ? g->geometry().extension_item() : nullptr;
        });
    }
    void* extension_d_item(d_node* d) override {
        return framed([&](engine_core&) { return rkn::extension_d_item(d); });
    }
    unsigned g_kind(g_node* g) override {
        return framed([&](engine_core& core) { return rkn::g_kind(core, g); });
    }
    unsigned public_status(g_node* g) override {
        return framed([&](engine_core&) { return g ? static_cast<unsigned>(g->public_g_status()) : 0u; });
    }
    // A null node answers node_status::unknown by name, unlike public_status, which answers a
    // plain 0.
    unsigned internal_status_2(const void* node) override {
        return framed([&](engine_core&) {
            return static_cast<unsigned>(node ? element_of(node)->status() : node_status::unknown);
        });
    }
    bool is_determined(g_node* g) override {
        return framed([&](engine_core&) { return rkn::is_determined(g); });
    }
    // Runs without a frame, so rkn::p_not_fixed must not come to depend on this model being the
    // current one.
    bool p_not_fixed(p_node* p) override { return rkn::p_not_fixed(p); }
    // The null test is made here because the next step is a member call. is_determined and is_held
    // pass a null node on and leave the answer to their functions.
    bool is_fixed(g_node* g) override {
        return framed([&](engine_core&) { return g && g->is_fixed_geometry(); });
    }
    bool in_set(g_node* g) override {
        return framed([&](engine_core&) { return g && node_in_set(*g); });
    }
    bool is_held(g_node* g) override {
        return framed([&](engine_core&) { return rkn::is_held(g); });
    }
    // Calling with a null array gives the count; a second call with an array of that size then
    // receives the whole list, provided the model has not changed in between.
    int get_d_of_g_direct(g_node* g, int size, d_node** nodes) override {
        return framed([&](engine_core&) { return hand_over_related(g, constraints_of, size, nodes); });
    }
    int get_g_of_d_direct(d_node* d, int size, g_node** nodes) override {
        return framed(
            [&](engine_core&) { return hand_over_related(d, geometry_of_constraint, size, nodes); });
    }
    int get_v_of_d_direct(d_node* d, v_node** node) override {
        return framed([&](engine_core&) { return rkn::get_v_of_d_direct(d, node); });
    }
    bool d_involves_g(d_node* d, g_node* g, bool component) override {
        return framed([&](engine_core&) { return rkn::d_involves_g(d, g, component); });
    }
    p_node* find_p_node(d_node* d, g_node* g) override {
        return framed([&](engine_core&) { return rkn::find_p_node(d, g); });
    }
    // The last argument is not read, and the first one of parameter_node is passed as null.
    p_node* parameter_node_direct(g_node* g, d_node* d, void*) override {
        return framed([&](engine_core&) { return parameter_node(nullptr, g, d); });
    }
    bool enquire_help_parameter(g_node* g, d_node* d, double* parameter) override {
        return framed([&](engine_core&) { return rkn::enquire_help_parameter(g, d, parameter); });
    }
    bool enquire_dimension_pair(g_node* g, d_node* d, double* pair) override {
        return framed([&](engine_core&) { return rkn::enquire_dimension_pair(g, d, pair); });
    }
    bool enquire_help_point(g_node* g, d_node* d, double* point) override {
        return framed([&](engine_core&) { return rkn::enquire_help_point(g, d, point); });
    }
    unsigned update_curve_extensions(g_node* g) override {
        return framed([&](engine_core&) { return status_of(rkn::update_curve_extensions(g)); });
    }
    // False means a null curve and nothing else: it does not judge whether `t` lies on the curve.
    // The two unnamed numbers are not read. enquire_derivatives_at does the same without an
    // answer.
    bool enquire_curve_derivatives_at(g_node* g, double t, int, int, double* point, double* first,
                                      double* second) override {
        return framed([&](engine_core& core) {
            if (!g) return false;
            enquire_derivatives(core, *g, t, {point, first, second});
            return true;
        });
    }
    bool enquire_extension_types(unsigned* type, unsigned* start_type, unsigned* end_type, g_node* g,
                                 int end) override {
        return framed([&](engine_core&) {
            return rkn::enquire_extension_types({type, start_type, end_type}, g, end);
        });
    }
    void enquire_extension_values(double* start, double* end, g_node* g, int which) override {
        framed([&](engine_core&) { rkn::enquire_extension_values(start, end, g, which); });
    }

    // This reader and those after it that go through write_point differ only in the solved_value
    // they name. A caller should preset the two numbers, since they keep their content when there
    // is no value.
    void enquire_point_point(double* point, g_node* g) override {
        write_point(point, g, solved_value::point_point);
    }
    void enquire_line_point(double* point, g_node* g) override {
        write_point(point, g, solved_value::line_point);
    }
    void enquire_line_direction(double* direction, g_node* g) override {
        write_point(direction, g, solved_value::line_direction);
    }
    void enquire_circle_center(double* centre, g_node* g) override {
        write_point(centre, g, solved_value::circle_center);
    }
    double enquire_circle_radius(g_node* g) override { return read_size(g, solved_size::circle_radius); }
    void enquire_ellipse_center(double* centre, g_node* g) override {
        write_point(centre, g, solved_value::ellipse_center);
    }
    void enquire_ellipse_direction(double* direction, g_node* g) override {
        write_point(direction, g, solved_value::ellipse_direction);
    }
    double enquire_ellipse_major_radius(g_node* g) override {
        return read_size(g, solved_size::ellipse_major_radius);
    }
    double enquire_ellipse_minor_radius(g_node* g) override {
        return read_size(g, solved_size::ellipse_minor_radius);
    }
    // The upper limit comes before the lower one. Both are pointers to double, so an exchange
    // would compile and give a reversed range.
    bool enquire_parameter_limits(double* upper, double* lower, g_node* g) override {
        return framed(
            [&](engine_core& core) { return rkn::enquire_parameter_limits(core, upper, lower, g); });
    }
    // Answers whether the node is a parametric curve, and gives the resolution along with it. With
    // a null `resolution` it serves as that test alone. On false the output is unwritten.
    bool enquire_parameter_resolution(g_node* g, double* resolution) override {
        return framed([&](engine_core&) {
            if (!g || !g->is(geometry_kind::parametric)) return false;
            if (resolution) *resolution = g->geometry().parameter_resolution();
            return true;
        });
    }
    // Tests for geometry that is not bounded, so the answer is true for whatever is_bounded
    // denies. A null node gives false.
    bool is_closed_curve(g_node* g) override {
        return framed([&](engine_core&) { return g && !g->geometry().is_bounded(); });
    }
    bool is_dependent_curve(g_node* g) override {
        return framed([&](engine_core&) { return g && rkn::is_dependent_curve(*g); });
    }
    double enquire_parametric_period(g_node* g) override {
        return read_size(g, solved_size::parametric_period);
    }
    void enquire_curve_direction(double* direction, g_node* g) override {
        write_point(direction, g, solved_value::curve_direction);
    }
    void enquire_derivatives_at(double* point, double* first, double* second, g_node* g, double t) override {
        framed([&](engine_core& core) {
            if (g) enquire_derivatives(core, *g, t, {point, first, second});
        });
    }
    void enquire_tangent_at(double* tangent, g_node* g, double t) override {
        framed([&](engine_core& core) {
            if (g) rkn::enquire_tangent_at(core, *g, t, tangent);
        });
    }
    // A null node counts 0, so a loop over the count never goes on to enquire_discontinuity for
    // it.
    unsigned enquire_discontinuity_count(g_node* g) override {
        return framed([&](engine_core& core) { return g ? rkn::enquire_discontinuity_count(core, *g) : 0u; });
    }
    void enquire_discontinuity(double* parameter, double* point, double* first, double* second, g_node* g,
                               int index, RKN_discontinuity_side side) override {
        framed([&](engine_core& core) {
            if (g) rkn::enquire_discontinuity(core, *g, index, side, parameter, {point, first, second});
        });
    }
    void enquire_mode_transform(g_node* g, void** record, unsigned char* periodic,
                                double (*matrix)[3]) override {
        framed([&](engine_core& core) { rkn::enquire_mode_transform(core, g, record, periodic, matrix); });
    }
    double enquire_offset_distance(g_node* g) override { return read_size(g, solved_size::offset_distance); }
    // Gives the address of a node of the graph and no copy, so the caller must not free it.
    g_node* offset_root_node(g_node* g) override {
        return framed([&](engine_core&) { return g ? &g->offset_root_node() : nullptr; });
    }
    // Only the matrix is asked for; the other three fields of the request are null.
    void enquire_transform_direct(double (*matrix)[3], g_node* g) override {
        framed([&](engine_core&) { enquire_transform(g, {matrix, nullptr, nullptr, nullptr}); });
    }
    void reset_partitions() override {
        framed([](engine_core& core) {
            // The evaluations are forgotten first, so that the partitions are worked out without
            // them. In the reverse order evaluate_partitions would still meet the old ones.
            forget_all_evaluations(core);
            evaluate_partitions(core);
        });
    }

    // The four reserved methods fill places of the base class. They neither open a frame nor touch
    // the model, so their success says nothing about any work done.
    unsigned reserved_1() override { return success; }
    unsigned reserved_2() override { return success; }
    unsigned reserved_3() override { return success; }
    unsigned reserved_4() override { return success; }

    unsigned debug_xmit_direct(const char* file_name, unsigned samples, bool ask_host,
                               bool with_extension) override {
        return framed([&](engine_core& core) {
            // A dump that did not succeed answers 1 here, not the 2 that status_of would give.
            return transmit_model(core, file_name, static_cast<int>(samples), ask_host, with_extension) ? 0u
                                                                                                        : 1u;
        });
    }
    // Counts from 1 where transmit_index counts from 0. An index of 0 becomes 1, and an unknown
    // item's -1, held as the largest unsigned number, wraps round to 0, so 0 means not found.
    unsigned transmit_number(void* item) override { return transmit_index(item) + 1; }
    unsigned transmit_index(void* item) override {
        return framed([&](engine_core&) {
            const graph_element* node = dumped_node_of(item);
            // An item that is not in the dump, or a call without a dump in progress, gives -1
            // turned into the largest unsigned number.
            return static_cast<unsigned>(node ? rkn::transmit_index(*node) : -1);
        });
    }
    // Works only while a dump is in progress. Outside one, or for an item that the dump does not
    // hold, it answers failure and sets nothing.
    unsigned set_transmit_number(void* item, unsigned number) override {
        return framed([&](engine_core&) {
            const graph_element* node = dumped_node_of(item);
            return status_of(node && rkn::set_transmit_number(*node, static_cast<int>(number)));
        });
    }
    unsigned abort_requested_direct(bool reset, bool* requested) override {
        return framed([&](engine_core&) {
            // With `reset` the question is asked afresh, as the two drag evaluations do when they
            // start; without it, as a partition does while a re-evaluation runs. A wish to abort
            // shows in `requested`, not in the returned code.
            const bool asked = reset ? abort_requested_afresh() : abort_requested();
            if (requested) *requested = asked;
            return success;
        });
    }
    // The body is empty, yet the call scope is still opened and closed around it. no_op_3 gets the
    // same by way of no_op_2.
    unsigned no_op_1(void*, void*) override {
        return framed([](engine_core&) { return success; });
    }
    unsigned no_op_2() override {
        return framed([](engine_core&) { return success; });
    }
    unsigned no_op_3() override { return no_op_2(); }
    // Acts on the statistics of the call in progress. Outside a call it leaves the idle context's
    // figures alone, as freeze_statistics does.
    void reset_statistics() override {
        unscoped([] { current_context->statistics.reset(); });
    }
    void freeze_statistics() override {
        unscoped([] { current_context->statistics.freeze(); });
    }

    // Not owned. destroy reads it, so the core has to outlive the interface.
    engine_core* core_;
};

} // namespace

// Repeated calls give the same object until it is destroyed. The allocation does not throw: when
// memory runs out the answer is null, nothing is recorded as made, and a later call tries again.
// Callers have to test for null.
direct_interface_base* make_direct_interface(engine_core& core) {
    if (!core.direct_interface) core.direct_interface = new (std::nothrow) direct_interface(core);
    return core.direct_interface;
}

// Passes 1 so that destroy really deletes. destroy also clears the core's pointer, so a second
// call finds nothing and does nothing.
void free_direct_interface(engine_core& core) {
    if (core.direct_interface) core.direct_interface->destroy(1);
}

} // namespace rkn
