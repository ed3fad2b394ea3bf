// Builds the feet and tangent lines through which a normal constraint is solved.
#include "curves/measure/help_positions.h"
#include "curves/solve/curve_solution.h"
#include "geometry/basic_geometry.h"
#include "geometry/relations/pair_positions.h"
#include "graph/class_ids.h"
#include "graph/class_numbering.h"
#include "graph/constraints/kinds/internal_edges.h"
#include "graph/constraints/normal/feet.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/incident_queries.h"
#include "graph/queries/relation_queries.h"
#include "partition/partition.h"
#include "resolution/internal/help_geometry.h"
#include "resolution/proxy/internal_unknown.h"

namespace rkn {
namespace {

// The side comes from the parameter that the normal has on this curve. Without such a parameter
// the answer is none, which find_normal_feet takes as leave to refine the foot.
eval_side side_at(const d_node& normal, const g_node& curve) {
    const p_node* parameter = p_node_at_end(curve, normal);
    return parameter ? parameter->side() : eval_side::none;
}

// A start for the foot on `on` from the known foot on `from`.
void start_opposite(const internal_geometry& from, const position_record& known, eval_side side,
                    const internal_geometry& on, position_record& start) {
    // The opposite foot should lie along the normal through the known one, which need not lead to
    // the closest point. From (0, 0) with normal x = 0, a circle of radius 2 about (3, 5) gets the
    // start (1, 5), while its closest point is near (1.97, 3.29). If nothing is found, the start
    // keeps its former value.
    if (on.is_circle() && known.on_curve()) {
        const curve_frame frame = from.frame_at(known.parameter(), side);
        const point_pair nearest = g_nearest_points(internal_line(frame.point, perp(frame.first)), on);
        if (nearest.found) start.set_point(nearest.second);
    } else if (const closest_point closest = g_closest_point(known.point(), on); closest.found) {
        start.set_point(closest.point);
    }
}

// Where the incidence of `point` puts it on `on`.
std::optional<position_record> place_of(const d_node& incidence, const g_node& point,
                                        const internal_geometry& on) {
    // A stored help position is preferred because it tells which of several possible places is
    // meant; the nearest point is the fallback, and its second half is the one on this geometry.
    if (const position_record* help = incidence.data()->help_position_on(on)) return position_like(*help, on);
    const point_pair nearest = g_nearest_points(point.geometry(), on);
    if (!nearest.found) return std::nullopt;
    position_record position(on);
    position.set_point(nearest.second);
    return position;
}

// The help geometry on one of the two ends. A line is its own tangent, and has no foot.
struct side_geometry {
    g_node* foot = nullptr;
    g_node* tangent = nullptr;

    // For a line the result is the line itself, so the meeting edge can join a foot to a line as
    // well as two feet.
    g_node& meeting() const { return foot ? *foot : *tangent; }
};

// Replaces one normal by simpler edges. Both sides are built first, then their tangents are set at
// right angles and their feet are made to meet, and the edges are recorded in the parts of the
// normal.
class normal_decomposer {
public:
    normal_decomposer(normal_d_node& normal, partition& part) : normal_(normal), part_(part) {}

    // For a line and a circle, the line serves as its own tangent, while the circle gets a foot
    // and a tangent line. The result is a perpendicular between line and tangent and an incidence
    // of the foot on the line.
    void run() {
        curve_solution solution;
        const normal_feet feet = find_normal_feet(normal_, &solution);
        g_node &a = normal_.first(), &b = normal_.second();
        const side_geometry first =
            build_side(a, b, feet.first, which_end::first, solution.bound_on(a.geometry()));
        const side_geometry second =
            build_side(b, a, feet.second, which_end::second, solution.bound_on(b.geometry()));
        entry(normal_part::right_angle) = &add(d_type::perpendicular, *first.tangent, *second.tangent);

        g_node &x = first.meeting(), &y = second.meeting();
        // Both sides may have taken the same sketch point, or a taken point may already lie on the
        // other line. A second edge would then only repeat what is known.
        if (!same_cluster(x, y) && !find_coincident_in_cluster(x, y)) {
            d_node& meet = *(entry(normal_part::feet_meet) = &add(d_type::coincident, x, y));
            // Feet that the new edge has bundled must also carry one cluster id, or later cluster
            // comparisons would still tell them apart.
            if (meet.bundle) set_identity_cluster_id(x, y.cluster_id());
        }
        // This comes last because building the sides still looks up the parameters of the normal
        // at its ends.
        normal_.set_status_and_detach(node_status::redundant);
    }

private:
    // The entries for the two ends are neighbours, the second directly after the first. Entries
    // without a counterpart, such as right_angle and feet_meet, must be asked for with the default
    // end.
    d_node*& entry(normal_part which, which_end end = which_end::first) {
        return normal_.parts[static_cast<std::size_t>(which) + (end == which_end::first ? 0 : 1)];
    }

    // A position passed here must belong to the first geometry, since the holder is made for that
    // one. Callers with a position therefore put the curve first.
    d_node& add(d_type type, g_node& first, g_node& second, const position_record* on_first = nullptr) {
        auto& edge =
            *new helper_bound_d_node(type, first, second, part_.internal_constraint_list, normal_,
                                     on_first ? holder_at(type, *on_first, first.geometry()) : nullptr);
        edge.reset_as_made();
        return edge;
    }

    // A fresh id keeps new help geometry in a cluster of its own until an identity is established
    // for it.
    g_node& numbered(g_node& help) {
        help.set_cluster_id(part_.fresh_identity_id());
        return help;
    }

    // At a corner the curve has no tangent of its own to offer.
    curve_frame frame_at_foot(g_node& own, const g_node& other, const position_record& foot,
                              bool at_corner) const {
        // An analytic foot here is on a circle, as lines do not get this far. The tangent is the
        // radius turned by a right angle: with centre (0, 0) and foot (3, 0) the radius direction
        // is (1, 0) and the tangent runs along y.
        if (foot.is_analytic())
            return {.point = foot.point(),
                    .first = perp(unit(foot.point() - own.geometry().circle_center()))};
        curve_frame frame = own.geometry().frame_at(foot.parameter(), side_at(normal_, own));
        // With a line at the other end the needed direction is known, as the tangent must be
        // perpendicular to that line.
        frame.first =
            at_corner && other.is_line() ? perp(other.geometry().line_direction()) : unit(frame.first);
        return frame;
    }

    // Makes or finds the foot, makes the tangent line, and ties both to the curve. Foot and
    // tangent start from one frame, so they agree before any solving.
    side_geometry build_side(g_node& own, g_node& other, const position_record& position, which_end end,
                             bool at_corner) {
        // The test looks at the offset root, so an offset of a line also serves as its own
        // tangent.
        if (own.offset_root_node().is_line()) return {nullptr, &own};
        const curve_frame frame = frame_at_foot(own, other, position, at_corner);

        // A reference into the parts, so the entry is filled both when a shared point is taken and
        // when a help point is made.
        d_node*& on_curve = entry(normal_part::foot_on_first, end);
        g_node* foot = take_shared_point(own, other, position, on_curve);
        if (!foot) {
            foot = &numbered(make_help_point(frame.point, own.level, part_.unknown_list));
            on_curve = &add(d_type::coincident, own, *foot, &position);
        }
        g_node& tangent = numbered(make_help_line(frame.point, frame.first, own.level, part_.unknown_list));
        d_node& touching =
            *(entry(normal_part::tangent_to_first, end) = &add(d_type::tangent, own, tangent, &position));

        // If both edges know a place on the curve, equal parameters already put the tangent at the
        // foot. Otherwise an explicit incidence of the foot on the tangent has to do it. An edge
        // taken over from a sketch point may lack the help position.
        if (position.on_curve() && on_curve->data()->has_help_position_on(own.geometry())) {
            join_parameters(own, *on_curve, touching);
        } else {
            entry(normal_part::foot_on_first_tangent, end) = &add(d_type::coincident, *foot, tangent);
            derive_parameter(own, touching);
        }
        return {foot, &tangent};
    }

    // A point of the sketch that lies on both geometries at the foot serves as the foot.
    g_node* take_shared_point(g_node& own, g_node& other, const position_record& foot, d_node*& on_own) {
        // A candidate must have places on both geometries that are normal feet and must agree with
        // the wanted foot. A point where the two cross at another angle, or at another of several
        // feet, is passed over.
        for (half_edge* incidence : incident_edges(own, d_type::coincident)) {
            g_node& point = incidence->far_node();
            d_node* on_other = point.is_point() ? find_coincident_in_cluster(point, other) : nullptr;
            if (!on_other) continue;
            std::optional<position_record> here = place_of(incidence->constraint(), point, own.geometry());
            std::optional<position_record> there = place_of(*on_other, point, other.geometry());
            if (!here || !there) continue;
            // The search below moves positions that are not held, so the candidate has to be held
            // just as the foot is.
            here->held = foot.is_held();
            // The positions are refined in place, so the distance is measured from the refined
            // place and not from where the point was first put.
            if (!g_normal_positions_near({own.geometry(), *here}, {other.geometry(), *there}) ||
                distance(here->point(), foot.point()) >= res_linear())
                continue;
            // The recorded edges are the existing ones of the point. The parts can therefore refer
            // to edges that this class did not create.
            on_own = &incidence->constraint();
            entry(normal_part::feet_meet) = on_other;
            return &point;
        }
        return nullptr;
    }

    // Ties the parameter at the tangent to the one given on the normal. The result is null if the
    // normal has none on this curve.
    p_node* derive_parameter(g_node& curve, d_node& touching) {
        p_node* given = p_node_at_end(curve, normal_);
        return given ? make_derived_p_node(curve, touching, {*given}, part_.unknown_list,
                                           part_.internal_constraint_list)
                     : nullptr;
    }

    // The tangent touches at the foot.
    void join_parameters(g_node& curve, d_node& on_curve, d_node& touching) {
        // An edge taken over from the sketch may name the point first, while the help edges name
        // the curve first.
        p_node* at_foot =
            get_or_make_p_node(on_curve.first().is_point() ? on_curve.second() : on_curve.first(), on_curve);
        p_node* at_tangent = derive_parameter(curve, touching);
        // Without a parameter on the normal to derive from, the tangency gets one of its own,
        // which has to be attached here.
        if (!at_tangent && (at_tangent = get_or_make_p_node(curve, touching))) at_tangent->attach();
        if (!at_foot || !at_tangent) return;

        // As long as one parameter is free an equation can bring them together. Two fixed ones can
        // only be compared, and if they mean different points the normal and both edges are marked
        // as not resolvable.
        if (!at_foot->is_fixed() || !at_tangent->is_fixed())
            equate_parameters(*at_tangent, *at_foot, part_.unknown_list, part_.internal_constraint_list);
        else if (!curve.geometry().same_parameter_point(at_foot->parameter(), at_tangent->parameter()))
            for (d_node* edge : {&touching, &on_curve, static_cast<d_node*>(&normal_)})
                edge->set_status(node_status::not_resolvable);
        set_p_node_side(*at_foot, at_tangent);
    }

    normal_d_node& normal_;
    partition& part_;
};

} // namespace

normal_feet find_normal_feet(const normal_d_node& normal, curve_solution* solution) {
    const dimension_data& data = *normal.data();
    const internal_geometry &a = normal.first().geometry(), &b = normal.second().geometry();
    normal_feet feet{position_record(a), position_record(b)};
    // Reports whether the place is known from a help position. Without one an analytic position
    // still gets a point to start from, but counts as unknown.
    const auto start = [&](const internal_geometry& on, position_record& position) {
        if (data.has_help_position_on(on)) return measure_pair_core(on, data, position);
        if (position.is_analytic()) position.set_point(on.generic_point());
        return false;
    };
    const bool first_known = start(a, feet.first), second_known = start(b, feet.second);
    // With nothing known on either geometry there is no place to stay near, so the general search
    // is used and its result is final.
    if (!first_known && !second_known) {
        g_normal_positions(a, b, feet.first, feet.second);
        return feet;
    }
    // A foot at a corner of its curve is not to be refined.
    if (!first_known) {
        const eval_side side = side_at(normal, normal.second());
        start_opposite(b, feet.second, side, a, feet.first);
        if (side != eval_side::none) return feet;
    } else if (!second_known) {
        const eval_side side = b.is_circle() ? side_at(normal, normal.first()) : eval_side::none;
        start_opposite(a, feet.first, side, b, feet.second);
        if (side != eval_side::none) return feet;
    }
    // Both positions now hold a start and are refined in place. The return value is not needed, as
    // the positions carry the result.
    g_normal_positions_near({a, feet.first}, {b, feet.second}, solution);
    return feet;
}

void normal_d_node::decompose(partition& part) {
    // Entries of an earlier decomposition must not survive. Those that do not apply, such as the
    // foot on a line, stay null, so readers have to test them.
    parts = {};
    normal_decomposer(*this, part).run();
}

bool normal_decomposition_step(partition& part) {
    if (part.counts.normals == 0) return false;
    bool any = false;
    for (constraint_ring* ring : {&part.constraint_list, &part.autodim_constraint_list})
        for (d_node& edge : *ring) {
            // Decomposing detaches the normal, so a later run passes over it. The new edges go to
            // the internal list, which leaves the two rings walked here undisturbed.
            if (!edge.is(d_type::normal) || !edge.is_attached()) continue;
            static_cast<normal_d_node&>(edge).decompose(part);
            any = true;
        }
    if (!any) return false;
    // Done once after the last decomposition, when the help nodes of all the normals are in the
    // list.
    for (g_node& node : part.unknown_list)
        if (internal_unknown_chain* chain = node_cast<internal_unknown_chain>(node)) chain->analyse_owners();
    return true;
}

} // namespace rkn
