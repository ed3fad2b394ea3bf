// An outline through a curve, and a second outline through its offset that runs beside it. Where two pieces
// of the first meet, the pieces beside them meet too; the contacts and the two gaps then imply each other.
#include "cascade/implied/curves/attachments.h"
#include "cascade/implied/placed_constraints.h"
#include "cascade/implied/rules.h"
#include "cascade/match/mirror_queries.h"
#include "geometry/relations/distances.h"
#include "graph/constraints/kinds/equal_distance.h"
#include "graph/incident_queries.h"
#include "graph/queries/collections.h"
#include "partition/partition.h"

#include <algorithm>

namespace rkn {
namespace {

// Contacts and tangencies are followed between pieces of these kinds; points only serve as the
// links in a contact path.
constexpr kinds outline_piece = kinds::line | kinds::circle | kinds::curve;

// Two pieces that meet: at a common point, or by a tangency.
struct piece_contact {
    enum { path, tangent } form;
    g_node *own, *other;
    // Null when the contact has no known parameter on that piece, so test before dereferencing.
    p_node *on_own, *on_other;
    witnesses constraints; // a path begins with the incidence of `own` and ends with that of `other`

    // The same contact seen from the other piece. The constraints are reversed with the ends,
    // which keeps the rule that a path begins at `own`.
    piece_contact turned() const {
        return {form, other, own, on_other, on_own, {constraints.rbegin(), constraints.rend()}};
    }
};

// Lines and circles qualify by parallelism or concentricity alone, with no offset node needed. For
// other curves one piece must be the root of the other, so two offsets of one curve, say at 5 and
// at 8, are not related here. A line and a circle never are.
bool offset_related(g_node& a, g_node& b) {
    if (a.is_circle() && b.is_circle()) return concentric(a, b);
    if (a.is_line() && b.is_line()) return parallel(a, b);
    const auto is_root_of = [](g_node& curve, g_node& offset) {
        return is_a(curve, kinds::curve) && offset.is_offset_node() &&
               identical(offset.offset_root_node(), curve);
    };
    return is_root_of(a, b) || is_root_of(b, a);
}

// A pruned incidence still counts when its point defines the piece.
bool contact_edge_usable(const link& point) {
    return point.attached() || link_between(point.from, d_type::dependence, point);
}

// Finds each piece that shares a point with this one, also when the shared point is a bundle of
// coincident points. With A on p1, p1 on p2 and p2 on B, the constraints are A-p1, p1-p2, p2-B in
// that order.
void collect_contact_paths(g_node& piece, std::vector<piece_contact>& contacts) {
    for (link point : active_links(piece, d_type::coincident, kinds::point).where(contact_edge_usable))
        for (link other : active_links(point, d_type::coincident, outline_piece).outside(piece)) {
            // The test expects the piece at the `from` end, hence the reversal.
            if (!contact_edge_usable(other.reversed())) continue;
            witnesses constraints{point};
            edge_stack bundle;
            if (point.to != other.from) find_bundle_path(point, *other.from, &bundle);
            for (half_edge* edge : bundle) constraints.push_back(edge->constraint());
            constraints.push_back(other);
            contacts.push_back({piece_contact::path, point.from, other.to, parameter_of(point),
                                parameter_of(other.reversed()), constraints});
        }
}

// A tangency between the mirror images counts too.
void collect_tangent_pairs(g_node& piece, std::vector<piece_contact>& contacts) {
    const auto add = [&](g_node* own, g_node* other, link tangency) {
        contacts.push_back({piece_contact::tangent,
                            own,
                            other,
                            parameter_of(tangency),
                            parameter_of(tangency.reversed()),
                            {tangency}});
    };
    for (link tangency : tangents_of(piece, outline_piece)) add(tangency.from, tangency.to, tangency);
    // If P has the image P', P' touches Q', and Q' has the image Q in the same axis, then P
    // touches Q. That contact carries the tangency P'-Q' as its constraint and takes its
    // parameters from there.
    for (link mirror : mirror_links(piece))
        for (link tangency : tangents_of(image_across(mirror), outline_piece))
            if (g_node* other = image_across(mirror_link(tangency, axis_of(mirror))))
                add(mirror.from, other, tangency);
}

std::vector<piece_contact> contacts_of(g_node& piece) {
    std::vector<piece_contact> contacts;
    collect_contact_paths(piece, contacts);
    collect_tangent_pairs(piece, contacts);
    // Paths were collected first, so after the reversal tangencies lead. The order matters: an
    // earlier contact can doom or protect constraints that a later one needs.
    std::reverse(contacts.begin(), contacts.end());
    return contacts;
}

std::vector<g_node*> pieces_beside(g_node& piece) {
    std::vector<g_node*> found;
    visited_nodes listed;
    for (link edge : own_links_with_detached(piece))
        if (offset_related(piece, edge) && listed.add(edge)) found.push_back(edge.to);
    // The offsets of a spline count even without a direct link; `listed` keeps a piece found both
    // ways from appearing twice.
    if (piece.is(geometry_kind::spline))
        for (g_node* offset : piece.offsets())
            if (listed.add(offset)) found.push_back(offset);
    return {found.rbegin(), found.rend()};
}

// An unknown parameter agrees with nothing, so a negated test holds for unknown places as well as
// for different ones.
bool same_parameter(const p_node* a, const p_node* b) { return a && b && p_nodes_same_position(*a, *b); }

// The contact of the first outline, and the one beside it.
struct contact_pair {
    // Only references are held. A pair built around the result of turned() must not outlive the
    // statement that builds it.
    const piece_contact &first, &second;

    bool own_agree() const { return same_parameter(first.on_own, second.on_own); }
    bool others_agree() const { return same_parameter(first.on_other, second.on_other); }
    link own_gap() const { return span(first.own, second.own); }
    link other_gap() const { return span(first.other, second.other); }
};

// A known parameter places the end exactly. Otherwise circles and ellipse kinds get a point, that
// of the other piece's parameter or else the nearest one on this piece, and the remaining kinds go
// in without a place.
placed_end contact_end(g_node& piece, const p_node* own, g_node& other, const p_node* on_other) {
    if (own) return {piece, own->parameter()};
    if (!piece.is_circle() && !is_ellipse_or_its_offset(piece.kind())) return piece;
    return {piece,
            on_other ? on_other->point() : g_nearest_points(other.geometry(), piece.geometry()).second};
}

class tangent_chain_search {
public:
    tangent_chain_search(node_list& nodes, constraint_ring* implied) : nodes_(nodes), rule_(implied) {}

    void walk_from(g_node& curve, g_node& offset) {
        // A pair is marked when it is entered. The marks last for the whole search, so a later
        // start that an earlier walk has reached ends at once.
        const auto enter = [&](const piece_pair& pair) {
            if (identical(pair.first, pair.second) || !offset_related(*pair.first, *pair.second) ||
                visited_.contains(pair.first, pair.second))
                return walk::skip;
            visited_.add(pair.first, pair.second);
            return walk::descend;
        };
        const piece_pair start{&curve, &offset};
        if (enter(start) == walk::descend)
            depth_first(
                start, [&](const piece_pair& pair) { return next_pairs(pair); }, enter);
    }

    // Nothing is pruned during the walk, so that its decisions do not depend on each other's effects.
    bool finish() {
        for (d_node* constraint : doomed_) rule_.prune(constraint);
        return rule_.changed();
    }

private:
    using piece_pair = std::pair<g_node*, g_node*>;

    // Looks for closed rings of four pieces. From a line a beside its parallel a', a contact a-b
    // leads to an arc b, b' is beside b, and a contact b'-a' closes the ring. The rules then see
    // a-b next to a'-b', and the walk goes on from (b, b').
    std::vector<piece_pair> next_pairs(const piece_pair& pair) {
        std::vector<piece_pair> next;
        for (const piece_contact& first : contacts_of(*pair.first))
            for (g_node* beside : pieces_beside(*first.other)) {
                if (identical(beside, first.other)) return {};
                // Without this the contact just crossed would be applied again from its far side.
                if (visited_.contains(first.other, beside)) continue;
                for (const piece_contact& back : contacts_of(*beside)) {
                    if (!identical(back.other, pair.second)) continue;
                    // `back` runs from `beside` to pair.second; turned, both contacts run in the
                    // same direction and their own and other ends correspond.
                    apply({first, back.turned()});
                    next.emplace_back(first.other, beside);
                }
            }
        std::reverse(next.begin(), next.end());
        return next;
    }

    void apply(const contact_pair& pair) {
        // The tangent rule needs equal gaps, so when adding, the equality comes first. When
        // pruning it comes last, because a doomed gap no longer counts as equal and would stop the
        // other two rules.
        if (rule_.adding()) offset_equal_distance_rule(pair);
        offset_tangent_rule(pair);
        if (rule_.adding()) return;
        offset_contact_point_rule(pair);
        offset_equal_distance_rule(pair);
    }

    bool is_doomed(constraint_ref constraint) const {
        return constraint && doomed_marks_.is_set(*constraint);
    }

    // No conclusion may rest on a constraint that is itself about to go.
    bool is_intact(const contact_pair& pair) const {
        const auto doomed = [&](constraint_ref constraint) { return is_doomed(constraint); };
        return std::none_of(pair.first.constraints.begin(), pair.first.constraints.end(), doomed) &&
               std::none_of(pair.second.constraints.begin(), pair.second.constraints.end(), doomed);
    }

    bool gaps_equal(const contact_pair& pair) const {
        return same_length(pair.own_gap(), pair.other_gap()) && !is_doomed(pair.own_gap()) &&
               !is_doomed(pair.other_gap());
    }

    // Everything else of the figure then has to stay.
    bool doom(constraint_ref constraint, const contact_pair& pair) {
        // The mark is set last, so a constraint refused for another reason stays unmarked and can
        // still serve as a witness.
        if (!constraint || !constraint->is_attached() || protected_.is_set(*constraint) ||
            !doomed_marks_.set(*constraint))
            return false;
        doomed_.push(constraint.get());
        // Protecting the witnesses stops two constraints from each being removed on the strength
        // of the other.
        for (const witnesses& kept :
             {pair.first.constraints, pair.second.constraints, witnesses{pair.own_gap(), pair.other_gap()}})
            for (constraint_ref witness : kept)
                if (witness && witness.get() != constraint.get()) protected_.set(*witness);
        return true;
    }

    // With equal gaps, outlines that meet at the same parameters meet smoothly.
    void offset_tangent_rule(const contact_pair& pair) {
        const piece_contact &first = pair.first, &second = pair.second;
        if (first.form != second.form || !is_intact(pair) || !gaps_equal(pair)) return;
        if ((first.on_own && !pair.own_agree()) || (second.on_other && !pair.others_agree())) return;
        const bool on_spline = is_a(second.own, kinds::spline) || is_a(second.other, kinds::spline);
        // For a tangent contact only `sooner` can go, and the other tangency stays as its witness.
        // For paths both can go, since the incidences and the gaps carry them.
        const link sooner = on_spline ? touches(first.own, first.other) : touches(second.own, second.other);
        const link later = on_spline ? touches(second.own, second.other) : touches(first.own, first.other);
        if (first.form == piece_contact::tangent) {
            if (rule_.pruning() && pair.own_agree() && pair.others_agree()) doom(sooner, pair);
        } else if (!pair.own_agree() && !pair.others_agree()) {
            return;
        } else if (rule_.adding()) {
            add_implied_tangent(first);
            add_implied_tangent(second);
        } else {
            doom(sooner, pair);
            doom(later, pair);
        }
    }

    // One outline is smooth there, so the other's pieces meet, and one of their incidences is enough.
    void offset_contact_point_rule(const contact_pair& pair) {
        if (pair.first.form == pair.second.form || !pair.own_agree() || !pair.others_agree()) return;
        if (!is_intact(pair) || !gaps_equal(pair)) return;
        const witnesses& path =
            (pair.first.form == piece_contact::path ? pair.first : pair.second).constraints;
        // The second incidence is tried only if the first is refused, for instance because it is
        // protected. The bundle constraints between them are never candidates.
        if (!doom(path.front(), pair)) doom(path.back(), pair);
    }

    void offset_equal_distance_rule(const contact_pair& pair) {
        // Two paths need agreement at both ends. Take the x axis offset by 5 and the y axis offset
        // by 3: the corners are (0, 0) and (3, 5), the parameters differ, and nothing follows
        // about the gaps. Two tangencies never determine the gaps.
        const bool determined =
            pair.first.form != pair.second.form
                ? pair.own_agree() || pair.others_agree()
                : pair.first.form == piece_contact::path && pair.own_agree() && pair.others_agree();
        // Adding goes on only while the gaps are not yet equal, pruning only when they are.
        if (!determined || !is_intact(pair) || gaps_equal(pair) == rule_.adding()) return;
        // The other gap becomes protected. If a chain starting at g1 finds g1, g2 and g3 equal, g1
        // goes, g2 stays, and the step from g2 to g3 can no longer remove g2.
        if (rule_.pruning()) return void(doom(pair.own_gap(), pair));
        if (stated_equal(pair)) return;
        auto* equality = new equal_distance_d_node(*pair.first.own, *pair.second.own, *pair.first.other,
                                                   *pair.second.other, rule_.implied());
        equality->reset();
        equality->decompose(nodes_, rule_.implied(), current_partition().internal_variable_counter);
        make_redundant(equality);
        rule_.note();
    }

    // An equality that another rule has pruned again must not be added in every round.
    static bool stated_equal(const contact_pair& pair) {
        const link_list others = active_links(pair.first.other, d_type::distance).inside(pair.second.other);
        for (link gap : active_links(pair.first.own, d_type::distance).inside(pair.second.own))
            if (others.first_where([&](link other) { return same_length(other, gap); })) return true;
        return false;
    }

    void add_implied_tangent(const piece_contact& contact) {
        g_node &own = *contact.own, &other = *contact.other;
        // A live tangency between the two is enough; a second would also report a change in every
        // round.
        if (active_link_between(own, d_type::tangent, other)) return;
        d_node& tangency =
            add_placed_constraint(d_type::tangent, contact_end(own, contact.on_own, other, contact.on_other),
                                  contact_end(other, contact.on_other, own, contact.on_own), rule_.implied());
        if (contact.on_own) make_derived_p_node(own, tangency, {*contact.on_own}, nodes_, rule_.implied());
        if (contact.on_other)
            make_derived_p_node(other, tangency, {*contact.on_other}, nodes_, rule_.implied());
        rule_.note();
    }

    node_list& nodes_;
    rule_context rule_;
    cluster_pairs visited_;
    constraint_stack doomed_;
    node_set doomed_marks_;
    node_set protected_;
};

} // namespace

// A null ring selects pruning; otherwise the implied constraints are added to it.
bool rule_tangent_chains(node_list& nodes, constraint_ring* implied) {
    if (current_counts().offsets == 0) return false;
    tangent_chain_search search(nodes, implied);
    // The rules hand the node list on while they add, so the loop runs over a snapshot.
    const node_snapshot curves = nodes_and_members_of(nodes, kinds::curve);
    for (int i = curves.size() - 1; i >= 0; --i)
        for (g_node* offset : curves[i]->offsets()) search.walk_from(*curves[i], *offset);
    // Must follow the last walk, since the dooms of all walks are collected in one search and take
    // effect here.
    return search.finish();
}

} // namespace rkn
