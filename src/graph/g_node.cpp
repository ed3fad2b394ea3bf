// The life of a geometry node, and its order among others.
#include "graph/g_node.h"

#include "geometry/relations/kinds.h"
#include "geometry/rounding_reach.h"
#include "graph/constraints/d_node.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/erased_notices.h"
#include "graph/node_links.h"
#include "graph/node_order.h"
#include "graph/records/component_transforms.h"
#include "graph/unknowns/r_node.h"
#include "host/context.h"
#include "host/extension.h"
#include "partition/edit.h"
#include "partition/partition.h"
#include "partition/partitioned_model.h"
#include "resolution/internal/help_geometry.h"
#include "resolution/proxy/proxy_model.h"

#include <array>
#include <cassert>
#include <cmath>
#include <limits>
#include <utility>

namespace rkn {
namespace {

// Indexed by kind across all models, so `profile` has to stay the highest value of
// `geometry_kind`: a kind after it would index past the end.
std::array<int, static_cast<std::size_t>(geometry_kind::profile) + 1> live_kinds{};

// A node keeps its kind and its mode words in a byte each.
constexpr unsigned byte_values = std::numeric_limits<std::uint8_t>::max() + 1u;
static_assert(static_cast<unsigned>(geometry_kind::profile) < byte_values);
static_assert(static_cast<unsigned>(mode_result::full) < byte_values);

int& live_count(geometry_kind kind) { return live_kinds[static_cast<std::size_t>(kind)]; }

// The bit of a kind follows its count between zero and one: a first circle sets it, a second
// leaves it alone, and `count_out` clears it when the last one goes.
void count_in(geometry_kind kind) {
    if (live_count(kind)++ == 0) live_kind_bits |= mask_of(kind);
}

void count_out(geometry_kind kind) {
    if (--live_count(kind) == 0) live_kind_bits &= ~mask_of(kind);
}

bool is_positive_zero(double value) { return value == 0 && !std::signbit(value); }

// Starts again from the front each time, because erasing one constraint may take several links out
// of the ring. The loop ends only if each `unlink` removes the link it was reached by.
void erase_constraints_of(edge_ring& ring) {
    while (!ring.empty()) ring.first()->holder().unlink();
}

} // namespace

// Members are initialised in the order of their declaration, not of this list. `host_item_` and
// `kind_` are read from the argument and so must stay declared before `geometry_`, which empties
// it.
g_node::g_node(node_list& list, std::unique_ptr<internal_geometry> geometry)
    : graph_element(element_family::geometry, &list), host_item_(geometry->is_application_item()),
      kind_(static_cast<std::uint8_t>(geometry->kind())), geometry_(std::move(geometry)) {
    count_in(kind());
    refresh_freedom_count();
    if (!is_parameter_like()) number_in_partition();
    register_snapshot();
}

g_node::g_node(node_list& list, geometry_kind kind)
    : g_node(list, std::make_unique<internal_geometry>(kind)) {}

g_node::~g_node() {
    // A constraint that still records the node as an end would read freed memory.
    assert(constraints_recording(*this) == 0);
    count_out(kind());
    forget_listed_number(*this);
    // Keeps step with `set_member_list`. A count that reached zero too early would make
    // `parent_set` answer null for nodes that are still in sets.
    if (member_list()) --nodes_with_members;
    // The proxy model and the help rule go first, while the rest of the node stands, as before they moved
    // into the record.
    if (has_rare_record()) {
        rare_->model.reset();
        rare_->help_rule.reset();
    }
}

const g_node::rare_record g_node::no_rare_record{};

g_node::rare_record::rare_record(g_node& node) : p_nodes{node} {}

g_node::rare_record& g_node::rare_for_writing() {
    if (!has_rare_record()) {
        rare_ = std::make_unique<rare_record>(*this);
        side_lists_.rare = true;
    }
    return *rare_;
}

// Both defaults are a positive zero; a negative one is kept, as its bits differ.
void g_node::set_level_distance(double distance) {
    // With a record in place even a zero is written, so that it replaces an earlier distance, say
    // 3.5. Without one, `rare()` answers a positive zero anyway.
    if (has_rare_record() || !is_positive_zero(distance)) rare_for_writing().level_distance = distance;
}

void g_node::note_held_reach(double place, double radius) {
    if (place > farthest_held_place() && keeps_short_of_resolution(place))
        rare_for_writing().farthest_held_place = place;
    if (radius > largest_held_radius() && keeps_short_of_resolution(radius))
        rare_for_writing().largest_held_radius = radius;
}

void g_node::set_bias(const transform_bias& bias) {
    if (has_rare_record() || bias.code != no_rare_record.bias.code || !is_positive_zero(bias.value))
        rare_for_writing().bias = bias;
}

void g_node::set_member_list(node_list* members) {
    if (!members && !has_rare_record()) return;
    rare_record& record = rare_for_writing();
    // Adds 1 when a list takes the place of none, -1 for the reverse and 0 when one list replaces
    // another, so it has to run before `members` is overwritten.
    nodes_with_members += (members != nullptr) - (record.members != nullptr);
    record.members = members;
    note_side_lists();
}

int live_nodes_of_kind(geometry_kind kind) { return live_count(kind); }

bool sets_live() { return live_count(geometry_kind::set) + live_count(geometry_kind::scalable_set) > 0; }

bool patterns_live() {
    return live_count(geometry_kind::linear_pattern) + live_count(geometry_kind::circular_pattern) > 0;
}

bool sets_or_patterns_live() { return sets_live() || patterns_live(); }

bool parametric_curves_or_splines_live() {
    return live_count(geometry_kind::parametric) + live_count(geometry_kind::spline) > 0;
}

// Takes the node out of the graph while it is whole and then frees it, so the caller's reference
// is dead on return. Its constraints have to be gone by then, as the destructor asserts.
void g_node::unlink() {
    partition* const part = owner_partition();
    const bool known_outside = !is_internal();
    if (known_outside && part) part->core.begin_erasing(*this);

    leave_set(*this);
    // Both sides are cut: the other node leaves this list first, which shortens the loop, and then
    // drops its own link to the node about to be freed.
    while (!dependants.attached.empty()) {
        g_node& other = *dependants.attached.front();
        release_node(other);
        other.release_attachment(*this);
    }
    erase_constraints_of(incident);
    while (!offsets().empty()) offsets().front()->unlink();
    if (has_rare_record()) rare_->p_nodes.unlink_members();
    if (known_outside && part) erase_dependent_constraints(*part, *this);
    erase_constraints_of(radius_edges);
    // A copy in another partition is not announced, since its address is not the one the host
    // holds.
    if (known_outside && &proxy_original() == this) notify_erased();

    if (has_rare_record()) rare_->model.reset();
    // A holder that answers true has dealt with the link itself; otherwise the term alone is
    // unlinked. Unlike the constraints above, the equation is not erased by this loop.
    while (!terms.empty()) {
        half_edge& term = *terms.first();
        if (!term.holder().release_variable_link(term)) term.unlink();
    }
    delete this;
}

// After adding A and then B, `sub_node_at(0)` is B. The bits must be noted after the change, since
// `has_sub_nodes` reads them and not the list.
void g_node::add_proxy(g_node& proxy) {
    std::vector<g_node*>& proxies = rare_for_writing().sub_nodes.items_;
    proxies.insert(proxies.begin(), &proxy);
    note_side_lists();
}

void g_node::remove_proxy(const g_node& proxy) {
    if (!has_rare_record()) return;
    std::erase(rare_->sub_nodes.items_, &proxy);
    note_side_lists();
}

// The list is empty before the caller gets its contents, so `remove_proxy` can be called during a
// walk of the answer without disturbing it.
std::vector<g_node*> g_node::take_sub_nodes() {
    if (!has_rare_record()) return {};
    std::vector<g_node*> taken = std::exchange(rare_->sub_nodes.items_, {});
    note_side_lists();
    return taken;
}

void g_node::add_offset(g_node& offset) {
    std::vector<g_node*>& built = rare_for_writing().offsets.items_;
    built.insert(built.begin(), &offset);
    note_side_lists();
}

void g_node::remove_offset(const g_node& offset) {
    if (!has_rare_record()) return;
    std::erase(rare_->offsets.items_, &offset);
    note_side_lists();
}

void g_node::add_partition_copy(g_node& copy) {
    rare_for_writing().partition_copies.items_.push_back(&copy);
    note_side_lists();
}

void g_node::remove_partition_copy(const g_node& copy) {
    if (!has_rare_record()) return;
    std::erase(rare_->partition_copies.items_, &copy);
    note_side_lists();
}

std::vector<g_node*> g_node::take_partition_copies() {
    if (!has_rare_record()) return {};
    std::vector<g_node*> taken = std::exchange(rare_->partition_copies.items_, {});
    note_side_lists();
    return taken;
}

void g_node::notify_erased() {
    if (geometry_->is_extension_item()) notify_g_erased(*this, true);
    if (geometry_->is_application_item()) notify_g_erased(*this, false);
}

void g_node::reset_internal_geometry() {
    if (!is_parameter_like()) geometry_->free_side_buffers();
    // `unlink` frees the node, so nothing of it may be touched afterwards and the return is
    // needed.
    if (is_internal()) return unlink();
    if (is(geometry_kind::circle_variant)) set_kind(geometry_kind::circle);
    if (has_rare_record()) rare_->sub_nodes.items_.clear();
    note_side_lists();
    resolving_node = nullptr;
    move_.reset();
    if (has_rare_record()) {
        rare_->help_rule.reset();
        rare_->model.reset();
    }
    for (p_node& parameter : p_nodes()) parameter.release();
}

void g_node::reset_solving_state() {
    if (!is_parameter_like()) {
        if (current_position_mode() != position_mode::original) geometry_->refresh_mode_transform(false);
        geometry_->free_side_buffers();
        geometry_->reset();
    }
    for (std::uint8_t& word : mode_words_) word = full_mode_word;

    set_status(node_status::unresolved);
    // The status is set first, so that the saved one becomes unresolved as well. The qualified
    // call runs this class's version, whatever a derived class overrides.
    g_node::save_status();
    clear_verdicts();

    code = solve_code::none;
    orientation = 0;
    level = no_level;
    serial = no_serial;
    forget_listed_number(*this);
    priority = 0;
    resolving_node = nullptr;
    member = nullptr;
    flags = {};
    move_.reset();
    if (has_rare_record()) {
        rare_->level_distance = 0;
        rare_->bias = {};
        rare_->help_rule.reset();
        rare_->model.reset();
    }

    g_node::count_statistics();
    // While no parameter node lives, every node's ring of them is empty, and its line is not read.
    if (p_node::live_count() != 0)
        for (p_node& parameter : p_nodes()) parameter.reset();
}

void g_node::count_statistics() {
    partition_counts* counts = partition_scope::counts_or_null();
    if (!counts) return;
    counts->count_geometry_kind(kind());
    counts->fixed_geometry += is_fixed_geometry();
    counts->frozen_geometry += is_frozen_geometry();
}

void g_node::attach_p_nodes() {
    for (p_node& parameter : p_nodes()) parameter.attach();
}

void g_node::set_kind(geometry_kind kind) {
    note_graph_change();
    geometry_->set_kind(kind);
    if (kind != this->kind()) {
        ++geometry_kind_epoch;
        ++chirality_epoch; // the chirality is derived between ends of given kinds
    }
    // The old kind has to be counted out before `kind_` is overwritten, and `this->` tells it from
    // the argument. With the kind unchanged the two calls cancel out.
    count_out(this->kind());
    count_in(kind);
    kind_ = static_cast<std::uint8_t>(kind);
    refresh_freedom_count();
}

void g_node::replace_geometry(std::unique_ptr<internal_geometry> geometry) {
    // The number is taken over before the old geometry is freed. `kind_` still holds the old kind
    // when `set_kind` is called at the end, which lets it move the counts and see the change.
    geometry->number = geometry_->number;
    host_item_ = geometry->is_application_item();
    geometry_ = std::move(geometry);
    // Whether a circle is inside out is read from its geometry.
    ++chirality_epoch;
    set_kind(geometry_->kind());
}

void g_node::refresh_freedom_count() { freedom_count = rkn::freedoms(kind()); }

bool g_node::is_internal() const { return geometry_->is_unflagged(); }
bool g_node::not_application_owned() const {
    assert(host_item_ == geometry_->is_application_item());
    return !host_item_;
}

void g_node::forget_host_item() {
    geometry_->forget_host_item();
    host_item_ = false;
}
bool g_node::is_extension_fixed_curve() const {
    extension* ext = current_context->extension;
    return ext && is(geometry_kind::parametric) && ext->is_fixed_curve(geometry().extension_item());
}

bool g_node::has_orientation() const { return is_oriented(kind()) || is_set(); }
void* g_node::application_pointer() const { return geometry_->application_pointer(); }

// Unknowns and structures answer 0; a variable has no shape either but answers its number.
int g_node::get_number() const { return !is_parameter_like() || is_variable() ? geometry_->number : 0; }

void g_node::number_in_partition() {
    if (partition* part = owner_partition()) geometry_->number = ++part->core.node_counter;
}

// A fixed node is fixed whatever its set, and a free one takes the state of its set. A frozen node
// counts as free in a free set, as the set can still move as a whole, and as frozen in a held one.
fixed_state g_node::fixed_level() const {
    const g_node* set = parent_set();
    if (!set || fixity == fixed_state::fixed) return fixity;
    if (fixity == fixed_state::free) return set->fixity;
    return set->fixity == fixed_state::free ? fixed_state::free : fixed_state::frozen;
}

freedom_split g_node::freedoms() const {
    return is_held_geometry() ? freedom_split{0, rigid_freedoms(kind())} : freedom_split{freedom_count, 0};
}

int g_node::removed_freedoms() const {
    if (!may_have_radius_edges_or_terms()) return 0;
    int removed = 0;
    for (half_edge& edge : radius_edges.attached()) removed += edge.constraint<r_node>().removes_freedom();
    return removed;
}

void g_node::move_to_list(node_list& target) {
    const partition* part = owner_partition();
    if (!part || !is_in(part->resolved_list)) move_to(target);
}

// Whatever touches a curve may have to follow a change of its shape, so all is solved again.
void g_node::mark_changed() {
    // `exchange` answers the old flag, so a repeated call stops here. The sweep below sets the
    // flags directly and does not call this function again.
    if (std::exchange(flags.changed, true)) return;
    if (!is_parametric_or_spline() && !is(geometry_kind::scalable_set)) return;
    if (partition* part = owner_partition())
        for (g_node& node : part->resolved_list) node.flags.changed = true;
}

move_record& g_node::ensure_move_record() {
    if (!move_) move_ = std::make_unique<move_record>();
    return *move_;
}

int g_node::compare(const g_node& other) const {
    return compare_in_order(g_node_reading(*this), g_node_reading(other));
}

// When the other is a variable the question is put to it and the answer negated, so its 1 becomes
// -1 here. Geometry is compared last, between two nodes that both have a shape.
int g_node::order_against(const g_node& other) const {
    if (other.is_variable()) return -other.order_against(*this);
    if (is_parameter_like() || other.is_parameter_like())
        return order_detail::smaller_first(is_parameter_like(), other.is_parameter_like());
    return g_order_compare(*geometry_, *other.geometry_);
}

// `terms` is left in the order of its links.
void g_node::sort_rings() {
    if (node_list* members = member_list()) sort_by_compare(*members);
    incident.sort();
    radius_edges.sort();
}

} // namespace rkn
