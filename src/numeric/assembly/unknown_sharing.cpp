#include "numeric/assembly/unknown_sharing.h"

#include "curves/measure/relation_values.h"
#include "curves/pairs/match.h"
#include "foundation/short_stable_sort.h"
#include "foundation/small_map.h"
#include "foundation/small_vector.h"
#include "foundation/struck_places.h"
#include "geometry/relations/carry.h"
#include "geometry/relations/distances.h"
#include "geometry/relations/identity_tests.h"
#include "kinds/sets/set_node.h"
#include "kinds/splines/conditions/condition_graph.h"
#include "kinds/splines/spline_node.h"
#include "numeric/assembly/freedom_layout.h"
#include "numeric/assembly/relations.h"
#include "numeric/entries.h"
#include "partition/chirality.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace rkn {
namespace {

// How far apart two nodes of one class may be and still be snapped together.
double snapping_size() { return std::sqrt(res_linear() * length_tolerance() / res_epsilon); }

// A total order on the records of a sub-problem.
int ordinal(const member_record* record) {
    if (!record) return 0;
    return record->is_moving()                  ? record->index + 1
           : record->role == member_role::fixed ? -1 - record->index
                                                : 0;
}

// A set's members keep places of their own: a set that goes onto its twin takes them along, or they would
// part from it.
void move_onto_twin(g_node& node, const g_node& twin) {
    if (!node.is_set()) return move_g_onto_g(node.geometry(), twin.geometry(), true);
    transform motion;
    transform_between_g(motion, node.geometry(), twin.geometry(), nullptr, nullptr, true);
    for (g_node& member : *node.member_list())
        if (!member.is_fixed_geometry()) member.compose_transform(motion, false);
    node.geometry().compose_mode_transform(motion);
}

// Brings a line's point onto the other line, leaving its direction as it is.
void move_along_itself_onto(internal_geometry& line, const internal_geometry& target) {
    transform motion;
    motion.translate(g_closest_point(line.line_point(), target).point - line.line_point());
    line.compose_mode_transform(motion);
}

void merge_member(subproblem& sub, member_record& member, member_record& into) {
    move_onto_twin(*member.node, *into.node);
    member.merged_into = &into;
    for (freedom& f : member.freedoms) f.owner = &into;
    sub.has_merged_members = true;
}

// The same relation between other copies of the same two nodes.
bool repeats(const d_node& later, const d_node& earlier) {
    const auto twin_ends = [&](const half_edge& first, const half_edge& second) {
        return member_record_of(first.node()) == member_record_of(earlier.first()) &&
               member_record_of(second.node()) == member_record_of(earlier.second()) &&
               &first.node_or_set() != &earlier.first_edge().node_or_set() &&
               &second.node_or_set() != &earlier.second_edge().node_or_set();
    };
    return twin_ends(later.first_edge(), later.second_edge()) ||
           twin_ends(later.second_edge(), later.first_edge());
}

void mark_repeated_relations(subproblem& sub) {
    std::map<std::tuple<d_type, int, int>, std::vector<int>> earlier;
    for (int i = 0; i < static_cast<int>(sub.entries.size()); ++i) {
        constraint_entry& entry = sub.entries[i];
        const d_node* relation = entry.node->as_d_node();
        if (!relation || entry.without_equation ||
            !(relation->is(d_type::concentric) || relation->is(d_type::parallel) || relation->bundle))
            continue;
        const int a = ordinal(member_record_of(relation->first())),
                  b = ordinal(member_record_of(relation->second()));
        std::vector<int>& alike = earlier[{relation->type(), std::min(a, b), std::max(a, b)}];
        const auto original = std::find_if(alike.begin(), alike.end(), [&](int k) {
            return repeats(*relation, *sub.entries[k].node->as_d_node());
        });
        entry.without_equation = original != alike.end();
        if (entry.without_equation)
            entry.served_by = *original;
        else
            alike.push_back(i);
    }
}

// The records of one list that may still take a freedom from a node of their class.
class class_index {
public:
    // Few records share a class with any one node, so the candidates are gathered in place.
    using record_list = small_vector<member_record*, 16>;

    class_index(const subproblem& sub, std::vector<member_record>& records)
        : sub_(sub), moving_(&records == &sub.members), entries_(entries_of(records)),
          struck_(entries_.size()) {}

    // From index `first` on, in order. Each call must ask for a later start than the one before, or the same.
    record_list candidates(const g_node& reference, int first) {
        record_list found;
        for (const key& k : keys_of(reference)) {
            // A record that is passed over is passed over for good: it is struck from its class. A class of
            // many twins that give their freedoms to the first would otherwise be read through at every one.
            for (std::size_t i = struck_.first_open_from(class_begin(k));
                 i < entries_.size() && entries_[i].first == k; i = struck_.first_open_from(i + 1)) {
                member_record* record = entries_[i].second;
                if (record->index < first || !open(*record, k.first))
                    struck_.strike(i);
                else
                    found.push_back(record);
            }
        }
        std::sort(found.begin(), found.end(), [](auto* a, auto* b) { return a->index < b->index; });
        found.resize(static_cast<int>(std::unique(found.begin(), found.end()) - found.begin()));
        return found;
    }

    bool holds_moving_records() const { return moving_; }

private:
    using key = std::pair<relation_class, int>;
    using entry = std::pair<key, member_record*>;
    // A node that is no set has at most one key of each of five classes.
    using key_list = small_vector<key, 8>;

    static std::vector<entry> entries_of(std::vector<member_record>& records) {
        std::vector<entry> entries;
        entries.reserve(2 * records.size());
        for (member_record& record : records) {
            if (record.node->is_parameter_like()) continue;
            for (const key& k : keys_of(*record.node)) entries.push_back({k, &record});
        }
        // Within a class the records keep the order of the list.
        short_stable_sort(entries.begin(), entries.end(),
                          [](const entry& a, const entry& b) { return a.first < b.first; });
        return entries;
    }

    // Each key once, in their order.
    static key_list keys_of(const g_node& node) {
        key_list keys;
        const auto add = [&](relation_class which, int id) {
            if (id != 0) keys.push_back({which, id});
        };
        if (!node.is_set()) {
            // One key of each class, added in the order of the classes, so already in order.
            static_assert(relation_class::location < relation_class::bundle &&
                          relation_class::bundle < relation_class::direction &&
                          relation_class::direction < relation_class::radius &&
                          relation_class::radius < relation_class::minor_radius);
            add(relation_class::location, node.location_id());
            add(relation_class::bundle, std::max(node.cluster_id(), 0));
            add(relation_class::direction, std::abs(node.direction_id()));
            add(relation_class::radius, node.radius_id());
            add(relation_class::minor_radius, node.is_ellipse() ? node.minor_radius_id() : 0);
            return keys;
        }
        for (const g_node& item : *node.member_list())
            add(relation_class::direction, std::abs(item.direction_id()));
        std::sort(keys.begin(), keys.end());
        keys.resize(static_cast<int>(std::unique(keys.begin(), keys.end()) - keys.begin()));
        return keys;
    }

    // The place of the first entry of the class, or of the one after where it would be.
    std::size_t class_begin(const key& k) const {
        return static_cast<std::size_t>(
            std::lower_bound(entries_.begin(), entries_.end(), k,
                             [](const entry& e, const key& sought) { return e.first < sought; }) -
            entries_.begin());
    }

    bool open(const member_record& record, relation_class which) const {
        switch (which) {
        case relation_class::direction: return record.owns(rotation_freedom_index(sub_, *record.node));
        case relation_class::location: return record.owns(x_shift_freedom);
        case relation_class::radius: return record.owns(size_freedom_index(sub_, *record.node));
        case relation_class::minor_radius: return record.owns(minor_radius_freedom);
        default:
            for (int i = 0; i < record.freedom_count; ++i)
                if (record.owns(i)) return true;
            return false;
        }
    }

    const subproblem& sub_;
    bool moving_;
    std::vector<entry> entries_; // sorted by class
    struck_places struck_;       // the entries struck from their class
};

// Whether the nodes of a location class lie close enough together to be snapped; decided once for each.
class location_verdicts {
public:
    explicit location_verdicts(const subproblem& sub) : sub_(sub) {}

    bool allow(const g_node& reference) {
        if (sub_.members.size() == 1) return true;
        const int location = reference.location_id();
        if (const bool* known = verdicts_.find(location)) return *known;
        const bool verdict = all_of(members_at_location(sub_, reference), [&](const g_node* node) {
            return distance(node->geometry().generic_point(), reference.geometry().generic_point()) <=
                   2.25 * snapping_size();
        });
        verdicts_[location] = verdict;
        return verdict;
    }

private:
    // A sub-problem's points lie at a handful of locations, whose verdicts are kept without an allocation.
    static constexpr std::size_t kept_in_place = 16;

    const subproblem& sub_;
    small_map<int, bool, kept_in_place> verdicts_;
};

// Hands the freedoms of one record to later records of its classes. Fixed records take them without moving.
class sharing_source {
public:
    // `node` is the record's own or, for a set, one of its items.
    sharing_source(subproblem& sub, member_record& record, g_node& node, location_verdicts& locations)
        : sub_(sub), record_(record), node_(node), shape_(member_node_of(node).geometry()),
          locations_(locations), rotation_(rotation_freedom_index(sub, *record.node)) {}

    void share_with(member_record& other) {
        if (other.node->is_set()) return share_with_set(other);
        if (record_.node->is_set()) {
            if (!is_dependence_driven(sub_, *other.node)) share_direction(other, false);
            return;
        }
        if (share_identity(other)) return;
        share_direction(other, other.is_moving() && has_rotation() &&
                                   !record_.freedoms[rotation_].owner->is_moving());
        share_location(other);
        if (node_.is_circle() && (other.node->is(geometry_kind::circle) || !other.is_moving()) &&
            same_equal_radius_id(node_, *other.node))
            share(other, circle_radius_freedom, relation_class::radius, match_radius);
        if (node_.is_ellipse() && same_equal_radius_id(node_, *other.node))
            share(other, major_radius_freedom, relation_class::major_radius, match_major_radius);
        if (node_.is_ellipse() && same_minor_radius_id(node_, *other.node))
            share(other, minor_radius_freedom, relation_class::minor_radius, match_minor_radius);
    }

private:
    using snap = void (*)(internal_geometry&, const internal_geometry&);

    bool has_rotation() const { return rotation_ >= 0 && rotation_ < record_.freedom_count; }

    bool related(const member_record& other, g_node& node, relation_class relation) {
        if (!other.is_moving()) return fixed_related(node, relation);
        return related_.try_emplace(relation, sub_, node_, relation).first->second.contains(node);
    }

    // The analysis moves frozen geometry about, so there only a constraint of the host's relates two of them.
    bool fixed_related(const g_node& node, relation_class relation) const {
        if (!sub_.partition_mode || !node_.is_frozen_geometry() || !node.is_frozen_geometry()) return true;
        return any_of(node_.all_edges(), [&](const half_edge& edge) {
            return &edge.far_node() == &node && edge.constraint().merges(relation) &&
                   !is_internal_constraint(edge.constraint());
        });
    }

    void snap_onto_source(member_record& other, snap move) {
        if (!other.is_moving()) return;
        move(other.node->geometry(), shape_);
        sub_.moved = true;
    }

    // A member that the gauge holds keeps its own freedom, and its place: handed to another record, the
    // freedom would become that record's unknown, and the member would be left where it stood while the
    // other moved. A constraint between the two holds them together instead.
    bool share(member_record& other, int freedom, relation_class relation, snap move) {
        if (!other.owns(freedom) || any_in_state(other, freedom, freedom + 1, freedom_state::gauge) ||
            freedom >= record_.freedom_count || !related(other, *other.node, relation))
            return false;
        if (any_in_state(other, freedom, freedom + 1, freedom_state::held)) {
            if (!take_held(other, freedom, freedom + 1, move)) return false;
        } else {
            snap_onto_source(other, move);
        }
        other.freedoms[freedom].owner = record_.freedoms[freedom].owner;
        return true;
    }

    // Whether any of the freedoms from `first` to before `end` of a member that moves is in `state`: held by
    // the gauge, or by the solve, as the solve holds the radii of an ellipse let out of its set.
    static bool any_in_state(const member_record& other, int first, int end, freedom_state state) {
        if (!other.is_moving()) return false;
        for (int freedom = first; freedom < end; ++freedom)
            if (other.freedoms[freedom].state == state) return true;
        return false;
    }

    // A member whose freedoms the solve holds keeps its values, so the sharing runs the other way: the source
    // takes them, and holds them too. Only where they are the source's own unknowns, which they are not of a
    // fixed or merged record, and while nothing has taken them yet, which would be left with the values that
    // it gives up; else the two keep their own. Where each record numbers its own freedoms, the source's
    // remain its unknowns, which the rows of the relation tie to the held values.
    bool take_held(const member_record& other, int first, int end, snap move) {
        for (int freedom = first; freedom < end; ++freedom)
            if (!record_.owns(freedom) || !record_.freedoms[freedom].is_unknown()) return false;
        for (const member_record& member : sub_.members)
            for (int freedom = first; freedom < end; ++freedom)
                if (&member != &record_ && member.freedoms[freedom].owner == &record_) return false;
        move(record_.node->geometry(), other.node->geometry());
        if (sub_.shares_unknowns)
            for (int freedom = first; freedom < end; ++freedom)
                if (other.freedoms[freedom].state == freedom_state::held)
                    record_.freedoms[freedom].state = freedom_state::held;
        sub_.moved = true;
        return true;
    }

    bool share_identity(member_record& other) {
        if (!same_cluster(node_, *other.node) || record_.freedom_count == 0 ||
            !related(other, *other.node, relation_class::bundle))
            return false;
        // Nothing moves a fixed record onto the source, so the host's fixed geometry takes the source's
        // freedoms only where it lies there already: else a member on the source would seem to meet its rows
        // to this one too. A drag's anchor, by contrast, gives way so to fixed geometry that holds its node
        // elsewhere, though only to one place: through it, host geometry of two places would be one.
        if (is_fixed_host_geometry(other)) {
            if (node_.not_application_owned() ? joins_host_geometry_elsewhere(other)
                                              : !geometries_identical(other.node->geometry(), shape_))
                return false;
        }
        const int shared = std::min(other.freedom_count, record_.freedom_count);
        if (any_in_state(other, 0, shared, freedom_state::gauge)) return false;
        if (other.is_moving() && is_point_or_circle(node_.kind()) && !locations_.allow(node_)) return false;
        if (any_in_state(other, 0, shared, freedom_state::held)) {
            if (!take_held(other, 0, shared, match_whole)) return false;
        } else if (line_of_a_set_along_source(other)) {
            snap_onto_source(other, move_along_itself_onto);
        } else {
            if (other.is_moving() && shape_has_direction(*other.node)) turn(*other.node);
            snap_onto_source(other, match_whole);
        }
        for (int i = 0; i < shared; ++i) other.freedoms[i].owner = record_.freedoms[i].owner;
        return true;
    }

    // A line of a set that runs along the source within the angular resolution already keeps its direction,
    // which its set gave it: turned onto the source alone, even by less than that resolution, it would leave
    // the set's shape by the turn times the set's reach, which far from the origin passes the resolution.
    bool line_of_a_set_along_source(const member_record& other) {
        const g_node& node = *other.node;
        if (!other.is_moving() || !node.is_line() || !node.home_set() ||
            !geometries_identical(node.geometry(), shape_))
            return false;
        const transform turn = motion_aligning(node);
        return std::abs(turn.sin) < res_angular() && turn.cos > 0;
    }

    static bool is_fixed_host_geometry(const member_record& member) {
        return !member.is_moving() && !member.node->not_application_owned();
    }

    // Whether host geometry that lies elsewhere than the fixed `other` has taken the source's freedoms
    // already.
    bool joins_host_geometry_elsewhere(const member_record& other) const {
        return any_of(sub_.fixed_members, [&](const member_record& fixed) {
            return &fixed != &other && fixed.freedom_count > 0 && !fixed.node->not_application_owned() &&
                   fixed.freedoms[0].owner == record_.freedoms[0].owner &&
                   !geometries_identical(fixed.node->geometry(), other.node->geometry());
        });
    }

    void share_location(member_record& other) {
        if (!shape_has_centre(*other.node) || !same_location_id(node_, *other.node) ||
            !other.owns(x_shift_freedom))
            return;
        if (other.is_moving() &&
            !(related(other, *other.node, relation_class::location) && locations_.allow(node_)))
            return;
        if (share(other, x_shift_freedom, relation_class::location, match_point))
            other.freedoms[y_shift_freedom].owner = record_.freedoms[y_shift_freedom].owner;
    }

    // With `fixed_direction` the ids suffice, since nothing can make the two turn apart.
    void share_direction(member_record& other, bool fixed_direction) {
        g_node& node = *other.node;
        if (!may_take_rotation(other) || !shape_has_direction(node) ||
            !same_or_opposite_direction_id(node, node_))
            return;
        if (!fixed_direction && !related(other, node, relation_class::direction)) return;
        if (other.is_moving())
            turn(node);
        else if (!fixed_pair_shares_direction(node))
            return;
        take_rotation(other);
    }

    void share_with_set(member_record& set) {
        if (!may_take_rotation(set) || !shape_has_direction(node_)) return;
        for (g_node& item : *set.node->member_list()) {
            if (item.attached_edges().empty() || !shape_has_direction(item) ||
                !same_or_opposite_direction_id(item, node_) || !related(set, item, relation_class::direction))
                continue;
            const int turn = rotation_freedom_index(sub_, *set.node);
            if (any_in_state(set, turn, turn + 1, freedom_state::held)) {
                if (record_.is_moving() ? !take_held_rotation(item) : !stands_aligned(item)) return;
            } else if (set.is_moving()) {
                set.node->compose_transform(alignment_of(item), false);
            }
            return take_rotation(set);
        }
    }

    bool may_take_rotation(const member_record& other) const {
        return has_rotation() && other.owns(rotation_freedom_index(sub_, *other.node));
    }

    // A set that the solve keeps from turning keeps its direction, so the sharing runs the other way, as in
    // `take_held`: the moving source turns onto the set's item and holds its rotation too. Only where the
    // rotation is the source's own unknown and nothing has taken it yet; else the two keep their own, and a
    // relation between them keeps its row. Handed to the set, the source's unknown would turn the source
    // alone, away from the set that its steps leave where it is.
    bool take_held_rotation(const g_node& item) {
        if (!record_.owns(rotation_) || !record_.freedoms[rotation_].is_unknown() ||
            rotation_taken_by_another())
            return false;
        if (const std::optional<transform> back = inverse(alignment_of(item))) {
            if (record_.node->is_set())
                record_.node->compose_transform(*back, false);
            else
                record_.node->geometry().compose_mode_transform(*back);
        }
        if (sub_.shares_unknowns) record_.freedoms[rotation_].state = freedom_state::held;
        return true;
    }

    // A set that the solve keeps from turning cannot be turned onto a fixed source either: its stand-ins for
    // fixed geometry would leave that geometry, and the set its place. It takes the source's rotation only
    // where its item runs as the source already does; else the two keep their own, and a relation between
    // them keeps its row.
    bool stands_aligned(const g_node& item) { return motion_aligning(item).is_identity(precision::rounding); }

    // Whether the rotation of another member is already the source's unknown.
    bool rotation_taken_by_another() const {
        for (const member_record& member : sub_.members) {
            const int turn = rotation_freedom_index(sub_, *member.node);
            if (&member != &record_ && turn >= 0 && turn < member.freedom_count &&
                member.freedoms[turn].owner == &record_)
                return true;
        }
        return false;
    }

    void take_rotation(member_record& other) const {
        other.freedoms[rotation_freedom_index(sub_, *other.node)].owner = record_.freedoms[rotation_].owner;
    }

    // How the node's direction stands to the source's. A set's member that is, or stands for, fixed geometry
    // keeps that geometry's direction, and a fixed source cannot turn away from it: the two stand as the
    // fixed geometries do, whatever a path of constraints between them says. Such a path may run through
    // geometry whose recorded senses contradict each other.
    std::optional<unsigned> chirality_towards(const g_node& node) {
        if (node_.is_fixed_geometry() && node.parent_set() && holds_its_set(node))
            return chirality_of_pair(node.original_node().geometry(), shape_);
        if (!directions_) directions_.emplace(sub_, node_);
        return directions_->chirality_of(node);
    }

    transform alignment_of(const g_node& node) {
        const transform motion = motion_aligning(node);
        sub_.moved |= !motion.is_identity(precision::rounding);
        return motion;
    }

    // The turn that brings the node's direction onto the source's.
    transform motion_aligning(const g_node& node) {
        const std::optional<unsigned> chirality = chirality_towards(node);
        const internal_geometry &from = node.geometry(), &onto = node_.geometry();
        transform motion;
        if (opposite_direction_id(node, node_)) {
            if (chirality)
                transform_match_direction_by_code(from, onto, *chirality, true, motion);
            else
                transform_match_direction_ccw(from, onto, motion);
        } else {
            if (chirality)
                transform_match_direction(from, onto, *chirality, motion);
            else
                transform_match_direction_nearer(from, onto, motion);
        }
        return motion;
    }

    void turn(g_node& node) { node.geometry().compose_mode_transform(alignment_of(node)); }

    // Whether two fixed nodes of one direction class may share one rotation. The host holds fixed geometry
    // where it put it, which need not be as the class says: constraints that contradict each other can join
    // two fixed lines that cross into one class. Through one rotation a member turned onto one of them would
    // seem turned onto the other as well, so each keeps its own, unless the two stand within what snapping
    // closes. A distance from a fixed line that is only nearly parallel to another cannot be met exactly.
    bool fixed_pair_shares_direction(const g_node& other) {
        if (!node_.is_fixed_geometry() || !other.is_fixed_geometry()) return true;
        const internal_geometry &a = node_.geometry(), &b = other.geometry();
        const bool parallel = same_direction_id(node_, other);
        if (parallel ? directions_parallel(a, b, res_epsilon) : directions_perpendicular(a, b, res_epsilon))
            return true;
        const vec2 u = a.generic_direction(), v = b.generic_direction();
        if (2 * length_tolerance() <= std::abs(cross(u, v)) * snapping_size())
            for (const half_edge& edge : node_.all_edges())
                sub_.inexact_data |=
                    edge.constraint().is(d_type::distance) && subproblem_has_entry(sub_, edge.constraint());
        // Nearly as the class says, within what snapping would close.
        return 2 * length_tolerance() > std::abs(parallel ? cross(u, v) : dot(u, v)) * snapping_size();
    }

    subproblem& sub_;
    member_record& record_;
    g_node& node_;
    const internal_geometry& shape_;
    location_verdicts& locations_;
    int rotation_;
    std::map<relation_class, related_members> related_;
    std::optional<direction_paths> directions_;
};

void share_from(subproblem& sub, member_record& record, class_index& index, int first,
                location_verdicts& locations) {
    g_node& node = *record.node;
    // An offset's rigid freedoms are its root's, which it takes only after the others are numbered.
    if (node.is_parameter_like() || node.is_offset_node()) return;
    const auto share_through = [&](g_node& reference) {
        // A point shares only its place and identity, which it cannot give to moving members whose place is
        // too far from it to snap them together. Asking each twin of a long row of them would take the
        // square.
        if (reference.is_point() && index.holds_moving_records() && !locations.allow(reference)) return;
        const class_index::record_list candidates = index.candidates(reference, first);
        if (candidates.empty()) return;
        sharing_source source(sub, record, reference, locations);
        for (member_record* other : candidates) source.share_with(*other);
    };
    if (!node.is_set()) return share_through(node);
    for (g_node& item : *node.member_list())
        if (shape_has_direction(item)) share_through(item);
}

void follow_shared_freedoms(const subproblem& sub, const member_record& leader,
                            const member_record& follower) {
    const g_node &from = *leader.node, &node = *follower.node;
    const auto shares = [&](int own, int other) {
        return own >= 0 && other >= 0 && own < follower.freedom_count && other < leader.freedom_count &&
               follower.column(own) == leader.column(other);
    };
    internal_geometry& shape = node.geometry();
    bool identical = same_cluster(node, from);
    for (int i = 0; i < follower.freedom_count; ++i) identical &= shares(i, i);
    if (identical) return match_whole(shape, from.geometry());

    if (same_location_id(node, from) && shares(0, 0)) match_point(shape, from.geometry());
    if (shares(rotation_freedom_index(sub, node), rotation_freedom_index(sub, from))) {
        if (same_direction_id(node, from)) match_direction_nearer(shape, from.geometry());
        if (opposite_direction_id(node, from)) match_perpendicular_nearer(shape, from.geometry());
    }
    if (node.is_circle() && from.is_circle() && shares(circle_radius_freedom, circle_radius_freedom))
        match_radius(shape, from.geometry());
    if (!node.is_ellipse() || !from.is_ellipse()) return;
    if (shares(major_radius_freedom, major_radius_freedom)) match_major_radius(shape, from.geometry());
    if (shares(minor_radius_freedom, minor_radius_freedom)) match_minor_radius(shape, from.geometry());
}

} // namespace

void merge_duplicate_members(subproblem& sub) {
    // A drag moves the fixed geometry that it holds, and its copies are to follow: where each record numbers
    // its own freedoms, a copy merged into the fixed record would have none, and its rows alone could never
    // be judged. It keeps its own, which its identity with the fixed geometry ties down.
    const auto merges_into = [&](const member_record& fixed) {
        return sub.shares_unknowns || !fixed.node->is_moved();
    };
    for (member_record& fixed : sub.fixed_members)
        if (merges_into(fixed))
            for (g_node* twin : members_of_original(sub, *fixed.node))
                if (!twin->is_parameter_like()) merge_member(sub, *twin->member, fixed);
    for (member_record& member : sub.members) {
        if (member.merged_into || member.node->is_parameter_like()) continue;
        for (g_node* twin : members_of_original(sub, *member.node))
            if (twin->member->index > member.index) merge_member(sub, *twin->member, member);
    }
    mark_repeated_relations(sub);
}

namespace {

// A free point that stands for itself in the sub-problem.
member_record* own_point_record(const g_node& node) {
    member_record* record = node.member;
    if (!node.is_point() || !record || !record->is_moving() || node.parent_set() || node.is_parameter_like())
        return nullptr;
    return record;
}

} // namespace

std::optional<std::pair<member_record*, member_record*>> twins_joined_by(const constraint_entry& entry) {
    const d_node* constraint = entry.node->as_d_node();
    if (!constraint || !constraint->is(d_type::coincident) || entry.state != entry_state::to_solve ||
        entry.without_equation)
        return std::nullopt;
    member_record *a = own_point_record(constraint->first()), *b = own_point_record(constraint->second());
    if (!a || !b) return std::nullopt;
    return std::pair{a, b};
}

bool has_twin_points(const subproblem& sub) {
    return any_of(sub.entries,
                  [](const constraint_entry& entry) { return twins_joined_by(entry).has_value(); });
}

void merge_twin_points(subproblem& sub) {
    // Each class of twins is listed under its first member, which the others are merged into.
    std::vector<std::vector<member_record*>> twins(sub.members.size());
    for (member_record& member : sub.members)
        if (member.merged_into && member.merged_into->is_moving())
            twins[static_cast<std::size_t>(member.merged_into->index)].push_back(&member);
    const auto first_of = [](member_record* record) {
        return record->merged_into ? record->merged_into : record;
    };
    for (constraint_entry& entry : sub.entries) {
        const auto joined_pair = twins_joined_by(entry);
        if (!joined_pair) continue;
        member_record *a = first_of(joined_pair->first), *b = first_of(joined_pair->second);
        // A twin of fixed geometry keeps its rows, which hold it there.
        if (a == b || !a->is_moving() || !b->is_moving()) continue;
        if (b->index < a->index) std::swap(a, b);
        std::vector<member_record*>& joined = twins[static_cast<std::size_t>(b->index)];
        joined.push_back(b);
        for (member_record* twin : joined) merge_member(sub, *twin, *a);
        std::vector<member_record*>& into = twins[static_cast<std::size_t>(a->index)];
        into.insert(into.end(), joined.begin(), joined.end());
        joined.clear();
        entry.without_equation = true;
    }
}

void copy_merged_geometry(subproblem& sub) {
    for (const member_record& member : sub.members) {
        if (!member.merged_into) continue;
        g_node& stand_in = member_node_of(*member.node);
        if (&stand_in != member.node) move_g_onto_g(member.node->geometry(), stand_in.geometry(), true);
    }
}

void release_merged_copies(subproblem& sub) {
    for (member_record& member : sub.members)
        if (member.merged_into && &member.node->original_node() == &member.merged_into->node->original_node())
            member.merged_into = nullptr;
}

void share_unknowns(subproblem& sub) {
    location_verdicts locations(sub);
    class_index fixed_classes(sub, sub.fixed_members), moving_classes(sub, sub.members);
    for (member_record& fixed : sub.fixed_members)
        share_from(sub, fixed, fixed_classes, fixed.index + 1, locations);
    for (member_record& fixed : sub.fixed_members) share_from(sub, fixed, moving_classes, 0, locations);
    for (member_record& member : sub.members)
        if (member.freedom_count > 0) share_from(sub, member, moving_classes, member.index + 1, locations);

    for (const member_record& member : sub.members)
        for (half_edge& edge : member.node->attached_edges()) update_dimension_chirality(edge.constraint());
}

void mark_duplicate_concentric(subproblem& sub) {
    std::set<std::pair<int, int>> joined;
    for (auto entry = sub.entries.rbegin(); entry != sub.entries.rend(); ++entry) {
        const d_node* constraint = entry->node->as_d_node();
        if (!constraint || !constraint->is(d_type::concentric) || entry->without_equation) continue;
        const auto centre_of = [](g_node& node) {
            return is_point_or_circle(node.kind())
                       ? ordinal(member_node_of(node).member->freedoms[x_shift_freedom].owner)
                       : 0;
        };
        const int a = centre_of(constraint->first()), b = centre_of(constraint->second());
        if (a != 0 && b != 0 && a != b) entry->without_equation = !joined.insert(std::minmax(a, b)).second;
    }
}

void align_spline_condition_lines(subproblem& sub) {
    for (const member_record& member : sub.members) {
        const spline_g_node* spline = node_cast<spline_g_node>(member.node);
        if (!spline) continue;
        for (interpolation_condition* condition : spline->conditions()) {
            if (!condition->holds_always() || condition->has_detached_variable()) continue;
            spline_condition_place_help_geometry(*condition);
            const g_node* line = condition->geometry();
            if (!line || !line->is_line() || !is_moving_member(*line)) continue;
            const member_record* turning = line->member->freedoms[line_rotation_freedom].owner;
            for (const member_record& other : sub.members)
                if (other.node != line && other.node->is_line() &&
                    other.freedoms[line_rotation_freedom].owner == turning) {
                    if (opposite_direction_id(*other.node, *line))
                        match_perpendicular_nearer(other.node->geometry(), line->geometry());
                    else
                        match_direction_nearer(other.node->geometry(), line->geometry());
                }
        }
    }
}

void propagate_to_sharing_members(subproblem& sub, g_node& node) {
    if (!node.member) return;
    for (const member_record& member : sub.members)
        if (member.node != &node && !member.node->is_parameter_like())
            follow_shared_freedoms(sub, *node.member, member);
    for (const member_record& fixed : sub.fixed_members)
        if (fixed.node != &node && fixed.node->is_frozen_geometry())
            follow_shared_freedoms(sub, *node.member, fixed);
}

} // namespace rkn
