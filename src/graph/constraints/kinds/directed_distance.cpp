// Replaces directed distances by help lines.
#include "graph/constraints/kinds/directed_distance.h"

#include "curves/measure/extreme_points.h"
#include "geometry/internal_geometry.h"
#include "graph/constraints/kinds/internal_edges.h"
#include "graph/constraints/measure.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/g_node_update.h"
#include "graph/implied_constraints.h"
#include "graph/queries/relation_queries.h"
#include "partition/node_passes.h"
#include "partition/partition.h"
#include "resolution/internal/help_geometry.h"

#include <algorithm>
#include <cmath>

namespace rkn {
namespace {

// A reference line goes through a point that no sketch is likely to use.
constexpr vec2 reference_line_point{101.23456, 106.5432};

// Keeps a help line on an end of the distance.
class implied_value_d_node final : public d_node {
public:
    // The help position is taken over from the replaced distance, so the line starts out touching
    // the end where the distance did.
    implied_value_d_node(g_node& line, g_node& end, const dimension_data& replaced, constraint_ring& owner)
        : d_node(type_for(end), line, end, owner, {holder_for(end, replaced)}) {}

    position_record* help_point_for_end() override {
        // With no help position, or with more than one, there is no single point to offer. The
        // position is brought up to date before it is handed out.
        if (data()->help_position_count() != 1) return nullptr;
        update_help_points();
        return data()->help_position_on(second().geometry());
    }
    void compute_help_configuration() override { help_configuration = help_layout::none; }

private:
    static d_type type_for(const g_node& end) {
        return end.is_point() ? d_type::coincident : d_type::tangent;
    }
    static std::unique_ptr<value_holder> holder_for(const g_node& end, const dimension_data& replaced) {
        const position_record* help = replaced.help_position_on(end.geometry());
        return help ? holder_at(type_for(end), *help, end.geometry())
                    : std::make_unique<value_holder>(type_for(end));
    }
};

// The fixed lines of a partition that can carry a fixed direction.
class reference_lines {
public:
    // Collects on the first question and keeps the result, so that the distances of one ring share
    // the same lines.
    explicit reference_lines(partition& part) : part_(part) {}

    g_node* across(vec2 direction) {
        if (!collected_) collect();
        for (const entry& candidate : lines_)
            if (std::abs(dot(direction, candidate.direction)) < res_angular()) return candidate.line;
        return nullptr;
    }

    g_node& make_across(vec2 direction) {
        // The line has no end of the distance to follow, so it is fixed at once, and the
        // partition's count of fixed geometry has to be raised with it.
        g_node& line = make_help_line(reference_line_point, perp(direction), -1, part_.unknown_list);
        line.set_fixity(fixed_state::fixed);
        line.reset_public_status();
        ++part_.counts.fixed_geometry;
        // Recorded by hand because the unknown list has been walked already by across. At the
        // front, it is found before the collected lines by the next distance along this direction.
        lines_.insert(lines_.begin(), {&line, perp(direction)});
        return line;
    }

private:
    struct entry {
        g_node* line;
        vec2 direction;
    };

    void collect() {
        // Set before the walk and whatever it finds, so a partition without fixed lines is not
        // searched again for each distance.
        collected_ = true;
        for (g_node& node : part_.unknown_list)
            if (node.is_line() && node.is_fixed_geometry() && !node.is_moved())
                lines_.push_back({&node, direction_after_move(node)});
    }

    vec2 direction_after_move(g_node& line) const {
        // Only in a move evaluation can a line have a listed motion ahead of it. That motion is
        // then applied just long enough to read the direction, which is copied before the
        // transform is refreshed.
        if (part_.kind != evaluation_kind::move || !line.flags.moved) return line.geometry().line_direction();
        for (const listed_node& listed : part_.listed)
            if (listed.node == &line) set_position_recursive(line, listed.motion);
        const vec2 direction = line.geometry().line_direction();
        line.refresh_mode_transform(false);
        return direction;
    }

    partition& part_;
    std::vector<entry> lines_;
    bool collected_ = false;
};

// One of the two lines under construction. make_line fills value_edge when it can share,
// place_at_fixed_parameter sets on_fixed_parameter, and hold_on_end reads both, so it has to come
// last.
struct help_line {
    g_node& end;
    g_node& line;
    d_node* value_edge = nullptr;
    bool on_fixed_parameter = false;
};

class decomposition {
public:
    // Members are initialised in the order of their declaration, and across_ reads along_, which
    // must stay declared before it. A distance parallel to a line is measured along that line, so
    // its help lines are perpendicular to it; in the other cases they run parallel to the
    // reference.
    decomposition(partition& part, d_node& distance, const directed_distance_record& directed)
        : part_(part), internal_(part.internal_constraint_list), distance_(distance),
          reference_(directed.line), along_(measuring_direction(directed)),
          across_(directed.type == directed_type::perpendicular_to_line ? -perp(along_) : perp(along_)),
          tie_(directed.type == directed_type::parallel_to_line ? d_type::perpendicular : d_type::parallel) {}

    void run(reference_lines& references) {
        const internal_geometry &a = distance_.first().geometry(), &b = distance_.second().geometry();
        // Where no tangent measurement can be had, the help points of the distance serve as
        // touching points.
        const extreme_pair touching = measure_pair_tangent(a, b, *distance_.data(), along_)
                                          .value_or(extreme_pair{distance_.data()->help_point_on(a),
                                                                 distance_.data()->help_point_on(b)});
        if (!reference_) reference_ = references.across(along_);
        // Taken before a reference line is made: a brand new line has no other lines related to it
        // yet, so a search for one to share would be pointless.
        const bool may_share = reference_ != nullptr;
        if (!reference_) reference_ = &references.make_across(along_);

        help_line first = make_line(which_end::first, touching.on_first, may_share);
        help_line second = make_line(which_end::second, touching.on_second, may_share);
        // A shared line brings its direction along. The implied distance links the two help lines,
        // so if one of them shares, neither needs a tie to the reference.
        const bool needs_tie = !first.value_edge && !second.value_edge;
        // Has to precede hold_on_end, which reads the flag set here, and the implied distance,
        // which is built on the lines as placed.
        place_at_fixed_parameter(first);
        place_at_fixed_parameter(second);

        auto& implied = *new implied_distance_d_node(first.line, second.line, distance_, internal_);
        implied.reset_as_made();
        implied.add_implied_constraints(internal_, true);
        implied.rigid = distance_.rigid;
        implied.first_value_edge = &hold_on_end(first);
        implied.second_value_edge = &hold_on_end(second);

        // A line that a fixed curve holds at a fixed parameter has its direction already.
        const bool first_is_held = first.on_fixed_parameter && first.end.is_fixed_geometry();
        // One tie serves both lines. It goes to the second when a fixed curve already determines
        // the direction of the first, where a tie would only repeat what is known.
        if (needs_tie)
            make_internal_d_node(*reference_, first_is_held ? second.line : first.line, tie_, internal_);
    }

private:
    // A line that is there already lends the new one its direction and its hold on the end.
    help_line make_line(which_end which, vec2 point, bool may_share) {
        g_node& end = which == which_end::first ? distance_.first() : distance_.second();
        const int level = std::max(distance_.first().level, distance_.second().level);
        help_line help{end, make_help_line(point, across_, level, part_.unknown_list)};
        help.line.rare_for_writing().help_rule = distance_line_rule(distance_, which == which_end::first);
        // Looks for a line that already touches this end at the same point and has the wanted
        // relation to the reference line.
        if (half_edge* existing =
                may_share ? line_through_point_towards(end, *reference_, point, tie_) : nullptr) {
            make_internal_d_node(help.line, existing->far_node(), d_type::coincident, internal_, nullptr,
                                 false)
                .add_implied_constraints(internal_, true);
            // hold_on_end returns this edge as it is, so no second constraint is made between the
            // end and a line in the same place.
            help.value_edge = &existing->constraint();
        }
        return help;
    }

    void place_at_fixed_parameter(help_line& help) {
        const p_node* parameter = p_node_at_end(help.end, distance_);
        help.on_fixed_parameter = parameter && parameter->is_fixed();
        if (!help.on_fixed_parameter) return;
        // At a fixed parameter the contact point cannot slide, so the line is laid through the
        // curve point there, along the curve's own direction, in place of the measured touching
        // point.
        const curve_frame frame = help.end.geometry().frame_at(parameter->parameter());
        help.line.geometry().set_line(frame.point, unit(frame.first));
    }

    d_node& hold_on_end(const help_line& help) {
        if (help.value_edge) return *help.value_edge;
        d_node& edge = *new implied_value_d_node(help.line, help.end, *distance_.data(), internal_);
        edge.reset_as_made();
        // The new edge gets a parameter node of its own at that end, fixed like the one of the
        // distance it replaces. For an end without a fixed parameter none is made.
        if (p_node* parameter = help.on_fixed_parameter ? get_or_make_p_node(help.end, edge) : nullptr) {
            parameter->toggle_fixed();
            parameter->attach();
        }
        return edge;
    }

    partition& part_;
    constraint_ring& internal_;
    d_node& distance_;
    g_node* reference_;
    vec2 along_;
    vec2 across_;
    d_type tie_;
};

} // namespace

bool decompose_directed_ring(partition& part, constraint_ring& constraints) {
    // Lives for the whole ring, so a line made for one distance is there for the next along the
    // same direction.
    reference_lines references(part);
    bool any = false;
    for_each_in<walk_reads::data_only>(
        part,
        [&](d_node& edge) {
            if (!edge.is_attached()) return;
            if (const directed_distance_record directed = distance_direction(edge)) {
                decomposition(part, edge, directed).run(references);
                any = true;
            }
        },
        constraints);
    return any;
}

void prepare_directed_distances(partition& part) {
    // The results are not needed here. The second call collects its reference lines afresh from
    // the unknown list, where the first call has put the ones it made.
    decompose_directed_ring(part, part.constraint_list);
    decompose_directed_ring(part, part.autodim_constraint_list);
}

} // namespace rkn
