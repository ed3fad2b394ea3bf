// The life of a constraint: how it is made, activated, taken out of the graph and erased.
#include "graph/constraints/d_node.h"

#include "curves/measure/kind_rules.h"
#include "geometry/internal_geometry.h"
#include "graph/component_walk.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/measure.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/constraints/sides.h"
#include "graph/erased_notices.h"
#include "graph/node_links.h"
#include "graph/node_predicates.h"
#include "graph/unknowns/v_node.h"
#include "numeric/subproblem.h"
#include "partition/partition.h"
#include "partition/partitioned_model.h"
#include "resolution/internal/structure_node.h"
#include "resolution/proxy/internal_unknown.h"

#include <cassert>
#include <unordered_map>
#include <utility>

namespace rkn {
namespace {

bool ends_are_related(const g_node& a, const g_node& b) {
    return &a != &b && (a.is_offset_node() || b.is_offset_node()) &&
           &a.offset_root_node() == &b.offset_root_node();
}

// Sets, patterns and unknowns have nothing to measure to.
internal_geometry* measurable_geometry(const g_node& node) {
    return node.is_line() || is_point_or_circle(node.kind()) || is_curve(node.kind()) ? &node.geometry()
                                                                                      : nullptr;
}

// The constraint may have been registered with any copy of its reference line.
void leave_reference_line(d_node& edge, g_node* line) {
    if (!line) return;
    g_node& original = line->proxy_original();
    original.dependants.constraints.remove(edge);
    for (g_node* copy : original.partition_copies()) copy->dependants.constraints.remove(edge);
}

void prune_own_p_node_edges(d_node& edge) {
    for (p_node* parameter : edge.p_nodes)
        if (parameter && &parameter->constraint() == &edge && parameter->own_edge)
            parameter->own_constraint()->set_status_and_detach(node_status::pruned);
}

half_edge* dependence_beside(const d_node& edge) {
    for (half_edge& other : edge.first().attached_edges())
        if (other.constraint().is_dependence() && &other.far_node() == &edge.second()) return &other;
    return nullptr;
}

// The parameters that the constraint shares go with it, unless a dependence between the same ends holds them.
void release_shared_parameters(d_node& edge) {
    half_edge* dependence = dependence_beside(edge);
    for (d_node* shared : shared_parameter_edges(edge)) {
        if (dependence)
            shared->valued_p_node()->own_edge = dependence;
        else
            shared->set_status_and_detach(node_status::pruned);
    }
}

// While no variable lives, no constraint is tied to one (`v_node::live_count`), and a question about the tie
// need not read the line of the link.
bool any_variable_lives([[maybe_unused]] const d_node& edge) {
    assert(v_node::live_count() != 0 || !edge.variable_link);
    return v_node::live_count() != 0;
}

#ifndef NDEBUG
// Left alive at exit, as models may outlive the statics.
std::unordered_map<const g_node*, int>& recording_counts() {
    static auto* counts = new std::unordered_map<const g_node*, int>;
    return *counts;
}

void note_recorded(const g_node* node) {
    if (node) ++recording_counts()[node];
}

void forget_recorded(const g_node* node) {
    if (!node) return;
    const auto found = recording_counts().find(node);
    assert(found != recording_counts().end() && found->second > 0);
    if (--found->second == 0) recording_counts().erase(found);
}
#endif

} // namespace

namespace {

// As `create_dimension_data`, with `related` saying whether the ends are of one offset family.
std::unique_ptr<dimension_data> create_dimension_data(d_type type, g_node& first, g_node& second,
                                                      value_source source, bool related) {
    internal_geometry* a = type == d_type::patterned ? &first.geometry() : measurable_geometry(first);
    internal_geometry* b = type == d_type::patterned ? &second.geometry() : measurable_geometry(second);
    help_ends ends = help_ends::none;
    if (type != d_type::patterned && !related) {
        ends = find_help_ends(type, source.host_item, source.holder.get(), a, b, source.extension_owned);
        if (!source.holder && !source.host_item) a = b = nullptr;
    }
    auto data =
        std::make_unique<dimension_data>(type, source.host_item, std::move(source.holder), a, b, ends);
    data->extension_owned = source.extension_owned;
    return data;
}

} // namespace

std::unique_ptr<dimension_data> create_dimension_data(d_type type, g_node& first, g_node& second,
                                                      value_source source) {
    const bool related = type != d_type::patterned && ends_are_related(first, second);
    return create_dimension_data(type, first, second, std::move(source), related);
}

d_node::d_node(constraint_ring& owner) : d_node_base(element_family::constraint, owner, d_type::distance) {
    register_snapshot();
}

d_node::d_node(d_type type, g_node& first, g_node& second, constraint_ring& owner, value_source source)
    : d_node_base(element_family::constraint, owner, type), recorded_ends_{&first, &second} {
#ifndef NDEBUG
    for (const g_node* end : recorded_ends_) note_recorded(end);
#endif
    register_snapshot();
    // The data and the classification both ask whether the ends are of one offset family; linking the
    // half-edges to them leaves the answer as it was.
    const bool related = ends_are_related(first, second);
    set_dimension_data(create_dimension_data(type, first, second, std::move(source), related));
    reset_status_words(false);
    edges_[0].link(first.incident);
    edges_[1].link(second.incident);
    first_half_edge = &edges_[0];
    // The class bits are still to come, and they go to the half-edges with the kind.
    classify_ends_but_half_edges(related);
    compute_class_bits();
}

void d_node::classify_ends() {
    classify_ends_but_half_edges();
    copy_kind_to_half_edges();
}

void d_node::classify_ends_but_half_edges() {
    classify_ends_but_half_edges(ends_are_related(first(), second()));
}

void d_node::classify_ends_but_half_edges(bool related) {
    note_graph_change();
    related_ends = related;
    find_bundle();
    merging = bundle || is(d_type::concentric) || is(d_type::relative_position) ||
              (is(d_type::distance) && first().is_line() && second().is_line());
}

void d_node::find_bundle() {
    if (is(d_type::coincident)) bundle = first().kind() == second().kind() || related_ends;
}

void d_node::recompute_bundle() {
    find_bundle();
    copy_kind_to_half_edges();
}

void d_node::copy_kind_to_half_edges() {
    // Both half-edges hold the same kind, so the first says whether they become bundle edges now. A linked
    // half-edge that already was one has told its node when it was linked or when it became one; an
    // attach or a detach leaves its node as it is.
    const bool becomes_bundle = bundle && !edges_[0].is_bundle();
    edges_[0].take_holder_kind(type(), bundle, class_bits_);
    edges_[1].take_holder_kind(type(), bundle, class_bits_);
    if (!becomes_bundle) return;
    for (half_edge& edge : edges_)
        if (edge.is_linked()) edge.node().note_bundle_edge_linked();
}

void d_node::compute_class_bits() {
    const auto bit = [](relation_class which) { return 1u << static_cast<int>(which); };
    const g_node& end = first();
    std::uint32_t bits = 0;
    // A bundle makes its ends one geometry: they share every class that the kind of geometry has.
    if (bundle) {
        bits = bit(relation_class::rigid_pair) | bit(relation_class::bundle);
        if (shape_has_centre(end)) bits |= bit(relation_class::location);
        if (is_curve_node(end)) bits |= bit(relation_class::direction);
        if (end.is_circle()) bits |= bit(relation_class::radius);
        if (end.is_ellipse()) bits |= bit(relation_class::major_radius) | bit(relation_class::minor_radius);
    }
    switch (type()) {
    case d_type::distance:
        if (end.is_line() && second().is_line()) bits |= bit(relation_class::rigid_pair);
        break;
    case d_type::concentric: bits |= bit(relation_class::location); break;
    case d_type::parallel:
    case d_type::perpendicular: bits |= bit(relation_class::direction); break;
    case d_type::equal_radius: bits |= bit(relation_class::radius); break;
    case d_type::equal_major_radius: bits |= bit(relation_class::major_radius); break;
    case d_type::equal_minor_radius: bits |= bit(relation_class::minor_radius); break;
    default: break;
    }
    class_bits_ = static_cast<std::uint8_t>(bits);
    copy_kind_to_half_edges();
}

// ---- Ends

g_node* d_node::other_end(const g_node& node) const {
    if (&node == &first()) return &second();
    return &node == &second() ? &first() : nullptr;
}

void d_node::attach_halves() {
    edges_[0].attach();
    edges_[1].attach();
}

void d_node::detach_halves() {
    edges_[0].detach();
    edges_[1].detach();
}

void d_node::move_end(g_node& from, g_node& to) {
    if (&first() == &from)
        edges_[0].move_to(to);
    else if (&second() == &from)
        edges_[1].move_to(to);
}

void d_node::restore_ends() {
    set_equivalent(nullptr);
    if (&first() != end_1()) edges_[0].move_to(*end_1());
    if (&second() != end_2()) edges_[1].move_to(*end_2());
}

void d_node::replace_end(g_node& old_node, g_node& new_node) {
    for (g_node*& end : recorded_ends_)
        if (end == &old_node) {
#ifndef NDEBUG
            forget_recorded(end);
            note_recorded(&new_node);
#endif
            end = &new_node;
        }
    note_ends();
    if (directed_distance_record directed = data()->directed_distance(); directed.line == &old_node) {
        directed.line = &new_node;
        data()->set_directed_record(directed);
    }
    data()->replace_geometry(&old_node.geometry(), &new_node.geometry());
}

d_node& d_node::chain_tail() {
    d_node* last = this;
    while (last->equivalent()) last = last->equivalent();
    return *last;
}

void d_node::plan_walk(walk_plan& plan) {
    plan.enter(first());
    plan.enter(second());
}

bool d_node::acts_on_centre(const g_node& node) const {
    return node.is_circle() && acts_on_centre_d_type(type());
}

// ---- Structures and shared values

// Each asks for the structure once: the question goes through the constraint's kind.

g_node* d_node::structure_axis() const {
    const structure_node* parts = structure();
    return parts ? &parts->reference() : nullptr;
}

g_node* d_node::structure_member_1() const {
    const structure_node* parts = structure();
    return parts ? &parts->first() : nullptr;
}

g_node* d_node::structure_member_2() const {
    const structure_node* parts = structure();
    return parts ? &parts->second() : nullptr;
}

g_node* d_node::structure_partner(const g_node& member) const {
    const structure_node* parts = structure();
    return parts ? parts->other_end(member) : nullptr;
}

bool d_node::relates_positions() const {
    const structure_node* parts = structure();
    return parts && parts->relates_positions();
}

bool d_node::relates_directions() const {
    const structure_node* parts = structure();
    return parts && parts->relates_directions();
}

dimension_data& d_node::governing_data() {
    return *(structure() ? structure()->decomposed_constraint() : *this).data();
}

int d_node::shared_value_key() const { return value_link() ? shared_unknown()->index : 0; }

// ---- Activation

void d_node::reset(bool keep_help_positions) {
    // The constructor reset the flags of the data of a constraint just made, and no kind's constructor or
    // maker writes them before this reset; without help positions, whose records the reset moves on, the
    // flags would be written the same again.
    if (classified_as_made_ && !has_help_positions())
        reset_status_words_but_data();
    else
        reset_status_words(keep_help_positions);
    if (equivalent()) set_equivalent(nullptr); // few have one, as the line of the flags says
    // The rings tally neither type, so their counts stay right. A new type calls for a new classification.
    if (is(d_type::concentric) && first().is_point() && second().is_point()) {
        change_type(d_type::coincident);
        classified_as_made_ = false;
    }
    // A constraint just made holds the default flags but for those that the classification of its ends set,
    // and nothing that the classification reads (the type, the ends, their kinds and offset families) has
    // changed since; classifying again would write the same flags and the same kind into the half-edges.
    if (!classified_as_made_) {
        static_cast<constraint_flags&>(*this) = {};
        classify_ends();
    }
    activate();
}

void d_node::reset_as_made() {
    classified_as_made_ = true;
    reset();
    // A kind whose own activation makes no class bits leaves the mark.
    classified_as_made_ = false;
}

void d_node::activate() {
    prepare();
    attach_halves();
    if (any_variable_lives(*this) && variable_link) variable_link->attach();
    set_status(node_status::unresolved);
    if (partition_counts* counts = partition_scope::counts_or_null()) {
        counts->count_constraint_kind(type());
        counts->dimension_position_records += data()->help_position_count();
    }
    data()->reload_held_help_position();
    set_tangent_alignment(*this);
    refresh_sign_code(*this);
    d_node_setup_flags(*this);
    clear_help_flags(*this);
    compute_help_configuration();
    // The bits of a constraint just made read only its type, its bundle flag and the kinds of its ends, none
    // of which its reset or this activation changes: they are the constructor's, and so is the kind that its
    // half-edges hold.
    if (!std::exchange(classified_as_made_, false)) compute_class_bits();
    retired = false;
}

void d_node::prepare() {
    freedoms_removed = freedoms_removed_by_kind(first().geometry(), second().geometry(), data()->type());
}

void d_node::reattach() {
    attach_halves();
    set_status(node_status::unresolved);
}

void d_node::refresh(bool full) {
    dimension_data& own = *data();
    if (!full) return refresh_value(own);
    // Only a full refresh reads the direction again, and with it the line that the distance may follow.
    g_node* const line_before = own.directed_distance().line;
    own.refresh(true);
    hand_value_to_equivalent(own);

    g_node* const line = distance_direction(*this).line;
    if (line == line_before) return;
    leave_reference_line(*this, line_before);
    if (line) line->dependants.constraints.add(*this);
}

// An equivalent takes the value of a directed distance alone.
void d_node::hand_value_to_equivalent(const dimension_data& own) {
    if (equivalent() && distance_direction(*this)) equivalent()->data()->set_value(own.current_value());
}

bool d_node::same_dimension_as(dimension_data& other, const g_node& first, const g_node& second,
                               const g_node*) {
    return &first == end_1() && &second == end_2() && data()->same_as(other);
}

// ---- Status

bool d_node::status_still_valid(bool recheck) {
    if (is_internal_constraint(*this)) return true;
    if (public_status == d_status::solved) return !recheck || check_satisfied();
    if (!d_status_is_satisfied(public_status)) return false;
    // A member stands outside its rigid set while the solve has the set split, and is a member of it all the
    // same.
    if (const g_node* set = first().home_set();
        public_status == d_status::between_set_members && set && set == second().home_set() &&
        !set->is(geometry_kind::scalable_set) && !distance_direction(*this).line)
        return true;
    return ends_fixed_relation() != fixity::free;
}

void d_node::reset_status_and_data(trial_start start, bool keep_help_positions) {
    reset_public_status();
    // Most dimensions have no help position, and every pass resets every constraint.
    if (!has_help_positions()) return;
    data()->update_help_positions(start, false, keep_help_positions);
    if (!keep_help_positions) data()->reload_held_help_position();
}

// ---- Resolution

bool d_node::set_status_and_detach(node_status status) {
    const bool acts = is_attached() || status == node_status::resolved;
    if (acts && retired) return false;
    if (has_p_node_edge) prune_own_p_node_edges(*this);
    if (p_node_edge_at_end) release_shared_parameters(*this);
    set_status(status);
    detach_halves();
    return acts;
}

void d_node::prune(node_list& revisit) {
    set_status_and_detach(node_status::pruned);
    set_status(node_status::resolved);
    release_unknown();
    pass_to_unknown(revisit);
}

void d_node::retire_resolved() {
    if (equivalent()) return chain_tail().retire_resolved();
    set_status_and_detach(node_status::pruned);
    data()->retired = true;
    set_status(node_status::resolved);
}

void d_node::notify_ends(node_list& revisit) {
    if (equivalent()) return chain_tail().notify_ends(revisit);
    edges_[0].node_or_set().queue_for_resolution(revisit);
    edges_[1].node_or_set().queue_for_resolution(revisit);
}

void d_node::release_unknown() {
    // A resolved node releases every constraint at it, and there is nothing to release without a variable.
    if (!any_variable_lives(*this)) return;
    if (is(d_type::curve_parameter))
        if (const p_node* parameter = p_node_at(edges_[0]); parameter && parameter->is_fixed()) return;
    if (is_resolved() && variable_link) variable_link->detach();
}

void d_node::pass_to_unknown(node_list& revisit) {
    if (any_variable_lives(*this) && variable_link && !variable_link->node().is_resolved())
        variable_link->node().queue_for_resolution(revisit);
}

void d_node::pass_if_unlinked(node_list& revisit) {
    if (!variable_link) pass_to_unknown(revisit);
}

void d_node::set_status_and_release(node_status status) {
    set_status(status);
    if (!variable_link) release_unknown();
}

half_edge* d_node::end_outside(const subproblem& problem) {
    for (half_edge* end : {&edges_[0], &edges_[1]})
        if (!subproblem_has_member(problem, end->node_or_set())) return end;
    return nullptr;
}

void d_node::detach_outside(subproblem& problem) {
    if (half_edge* end = end_outside(problem)) end->detach();
}

void d_node::notify_outside(subproblem& problem, node_list& revisit) {
    if (half_edge* end = end_outside(problem)) end->node_or_set().queue_for_resolution(revisit);
}

constraint_entry* d_node::solver_record() { return chain_tail().entry; }

// ---- Erasure

void d_node::notify_erased() {
    if (!is_internal_constraint(*this)) notify_d_erased(*this);
}

#ifndef NDEBUG
d_node::~d_node() {
    for (const g_node* end : recorded_ends_) forget_recorded(end);
}

int constraints_recording(const g_node& node) {
    const auto found = recording_counts().find(&node);
    return found == recording_counts().end() ? 0 : found->second;
}
#endif

void d_node::unlink() {
    partition& owner = *owner_partition();
    if (!is_internal_constraint(*this)) owner.core.begin_erasing(*this);
    for (subproblem* kept : owner.kept_subproblems) kept->forget_constraint(*this);
    release_p_nodes(*this);
    first().dependants.constraints.remove(*this);
    second().dependants.constraints.remove(*this);
    leave_reference_line(*this, data()->directed_distance().line);
    edges_[1].unlink();
    edges_[0].unlink();
    if (v_node* tied = variable()) tied->release_link();
    notify_erased();
    delete this;
}

} // namespace rkn
