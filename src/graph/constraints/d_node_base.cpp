#include "graph/constraints/d_node_base.h"

#include "graph/dimensions/dimension_data.h"
#include "graph/graph_revision.h"
#include "graph/unknowns/v_node.h"
#include "host/routed_calls.h"
#include "partition/partition.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <utility>

namespace rkn {
namespace {

// The types run from the first to this one without a gap.
constexpr d_type last_type = d_type::profile_tie;
constexpr std::size_t past_last_type = static_cast<std::size_t>(last_type) + 1;
// A constraint keeps its type in a byte.
static_assert(past_last_type <= 256);

// One count for each type, and one more that all types past the last share: a type added after it without
// moving `last_type` is counted there, so that its count is never none while one lives, and nothing is
// written outside the counts.
std::array<int, past_last_type + 1> live_by_type{};

int& live_count(d_type type) {
    assert(type <= last_type);
    return live_by_type[std::min(static_cast<std::size_t>(type), past_last_type)];
}

} // namespace

int live_of_type(d_type type) { return live_count(type); }

d_node_base::d_node_base(element_family family, element_ring& owner, d_type type)
    : graph_element(family, &owner), type_(static_cast<std::uint8_t>(type)) {
    ++live_count(type);
    if (partition* part = owner.owner_partition()) number_ = ++part->constraint_counter;
}

d_node_base::~d_node_base() { --live_count(type()); }

void d_node_base::change_type(d_type type) {
    --live_count(this->type());
    ++live_count(type);
    type_ = static_cast<std::uint8_t>(type);
    ++constraint_type_revision;
}

void d_node_base::set_dimension_data(std::unique_ptr<dimension_data> data) {
    data_ = std::move(data);
    ++dimension_data_epoch;
    // The chirality is derived from the data's codes and flips.
    ++chirality_epoch;
    has_help_positions_ = data_ && data_->help_position_count() != 0;
}

void d_node_base::reset(bool keep_help_positions) { reset_status_words(keep_help_positions); }

void d_node_base::refresh(bool) { data_->refresh(); }

void d_node_base::set_application_pointer(void* pointer) { data_->host_item = pointer; }

void* d_node_base::application_pointer() const { return data_ ? data_->host_item : nullptr; }

// ---- Status

void d_node_base::reset_status_words(bool keep_help_positions) {
    reset_status_words_but_data();
    if (data_) data_->reset_flags(keep_help_positions);
}

void d_node_base::reset_status_words_but_data() {
    save_status();
    set_status(node_status::unresolved);
    planned_status_ = node_status::unknown;
    public_status = d_status::unknown;
    // The counts say when there is nothing to clear, and then the line of these words is not read.
    if (bounded_by_inequality_count != 0) bounded_by_inequality = false;
    if (placed_in_subproblem_count != 0) entry = nullptr;
}

void d_node_base::save_status() {
    previous_public_status = saved_public_status = public_status;
    statuses.save();
}

void d_node_base::save_previous_status() {
    statuses.previous = statuses.current;
    previous_public_status = public_status;
    if (has_help_positions_) data_->save_changes();
}

void d_node_base::swap_saved_status() {
    set_status(std::exchange(statuses.saved, status()));
    std::swap(public_status, saved_public_status);
}

void d_node_base::swap_previous_status() {
    set_status(std::exchange(statuses.previous, status()));
    std::swap(public_status, previous_public_status);
}

d_status d_node_base::worse_status(d_status status) { return worse_d_status(public_status, status); }

d_status d_node_base::merge_status(d_status status) { return public_status = worse_status(status); }

void d_node_base::notify_status(bool against_previous) {
    report_status(reported_status(against_previous), public_status);
}

void d_node_base::report_status(d_status from, d_status to) const {
    if (from != to && data_->host_item)
        routed_d_status(for_host(from), for_host(to), item_ref::of(data_->host_item, data_->extension_owned));
}

void d_node_base::replace_public_status(d_status status, bool tell_host) {
    const d_status held = std::exchange(public_status, status);
    if (tell_host) report_status(held, status);
}

void d_node_base::reset_public_status() {
    const node_status planned = std::exchange(planned_status_, node_status::unknown);
    if (planned != node_status::unknown && is(settled_status_))
        set_status(planned);
    else if (status_reads_as_failure(status()))
        set_status(node_status::resolved);
    public_status = d_status::unknown;
}

void d_node_base::settle_from_plan(node_status status) {
    const node_status planned = this->status();
    if (!lower_status(status)) return;
    planned_status_ = status_reads_as_failure(status) ? planned : node_status::unknown;
    settled_status_ = status;
}

bool d_node_base::public_status_unset() const {
    return public_status == d_status::unknown && previous_public_status == d_status::unknown &&
           saved_public_status == d_status::unknown;
}

void d_node_base::set_change_state(change_longevity state) {
    change_state = state;
    report_status(public_status, d_status::unknown);
    public_status = previous_public_status = d_status::unknown;
    if (v_node* tied = variable()) tied->set_change_state(state);
}

void d_node_base::clear_change_state(bool re_evaluation) {
    // Most evaluations follow no change of a constraint, and then no state is read.
    if (changed_constraint_count == 0) return;
    if (!re_evaluation || change_state == change_longevity::until_re_evaluate)
        change_state = change_longevity::unchanged;
}

// ---- Value

std::optional<double> d_node_base::solve_one_unknown(half_edge&) {
    const std::optional<double> measured = measure();
    const v_node* tied = variable();
    return measured && tied && tied->record().negative ? -*measured : measured;
}

void d_node_base::set_value(double value, bool) { data_->set_value(value); }

void d_node_base::set_position_state(bool state) {
    if (data_) data_->set_position_state(state);
}

void d_node_base::reset_help_increments() {
    if (data_) data_->reset_help_increments();
}

// ---- Variable

v_node* d_node_base::variable() const {
    // While no variable lives, none is tied, and the line of the link is not read.
    if (v_node::live_count() == 0) {
        assert(!variable_link);
        return nullptr;
    }
    return variable_link ? node_cast<v_node>(variable_link->node()) : nullptr;
}

bool d_node_base::release_variable_link(half_edge& link) {
    if (variable_link != &link) return false;
    variable_link = nullptr;
    return true;
}

mode_result d_node_base::variable_mode() {
    // While no variable lives, no constraint is tied to one, and the line of the link is not read.
    if (v_node::live_count() == 0) {
        assert(!variable_link);
        return mode_result::full;
    }
    const bool partial = variable_link && variable_link->is_detached() &&
                         variable_link->node().current_mode_word() == mode_result::partial;
    return partial ? mode_result::partial : mode_result::full;
}

} // namespace rkn
