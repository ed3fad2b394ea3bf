// Moves and measures of a stretch of a profile. A node that several entries share is moved once.
#pragma once

#include "foundation/transform.h"
#include "resolution/profile/profile_node.h"

namespace rkn {

struct arc_chord {
    vec2 start, end;

    vec2 middle() const { return 0.5 * (start + end); }
    vec2 direction() const { return unit(end - start); }
    double length() const { return distance(start, end); }
};

// The entry must have both its points.
arc_chord chord_of(const profile_entry& entry);
arc_chord counter_clockwise_chord(const profile_entry& entry);

// The line across which a run is stretched.
struct stretch_axis {
    vec2 point, direction;

    vec2 stretched_vector(vec2 v, double factor) const {
        return v + (factor - 1) * (v - dot(v, direction) * direction);
    }
    vec2 stretched(vec2 p, double factor) const { return point + stretched_vector(p - point, factor); }
};

// None unless the node is a dependent curve.
std::vector<g_node*> defining_nodes_of_curve(g_node* node);

// Whether a dependent curve is stretched across its chord when the nodes that define it are.
bool follows_stretching(const profile_entry& entry);

class run_editor {
public:
    run_editor(profile_node& profile, profile_run run)
        : profile_(profile), entries_(profile.entries_of(run)) {}

    g_node* start() const { return entries_.front()->start; }
    g_node* end() const { return entries_.back()->end; }
    double value(vec2 reference) const;

    // ---- Between two held points

    arc_chord span() const;
    stretch_axis chord_line() const;
    // How fast the run lengthens with the factor of a stretch across its chord.
    double length_derivative() const;
    // 0 flattens the run onto the axis, and a negative factor folds it over. A single arc keeps its ends, and
    // the factor applies to what it has more than its chord. False when some curve could not follow.
    bool stretch(const stretch_axis& axis, double factor);
    // Carries the run onto its present chord, keeping the area between them.
    void follow_ends();
    // Bends a run that lies flat on its chord, which no stretch could change.
    void spread_from_chord();

    // ---- Hanging from one point

    void scale_about(vec2 centre, double factor, std::initializer_list<g_node*> kept);
    // Gives the run the motion of the anchor.
    void follow(g_node& anchor);
    // Opens a run that has shrunk to a point.
    void spread_from_point(g_node* anchor);

private:
    enum class sizes { follow_scale, stay };
    void move_all(const transform& motion, sizes how, std::initializer_list<g_node*> kept);
    std::vector<g_node*> points() const;
    // Whether the run is still collapsed after its points have gone back to their snapshots.
    template <class Distance>
    bool stays_collapsed(Distance distance_of, std::initializer_list<g_node*> kept);

    profile_node& profile_;
    std::vector<profile_entry*> entries_;
};

} // namespace rkn
