#pragma once

// What the code at work on one partition reads all the time: how many nodes of each kind it holds, its
// position mode and its length tolerance. A `partition_scope` makes those of one partition current.

#include "foundation/box.h"
#include "foundation/resolutions.h"
#include "geometry/geometry_kind.h"
#include "geometry/position_mode.h"

#include <cstdint>

namespace rkn {

class partition;
enum class d_type : std::uint32_t;

struct partition_settings : partition_tolerance, position_settings {
    // The mode of the last solve, kept while the geometry shows the host's positions.
    position_mode saved_mode = position_mode::original;
    double angle_scale = 0; // make an angle, and a curvature, a length in the rows of a numeric solve
    double curvature_scale = 0;
    box extent;                 // of the origin and the geometry, before the solve
    bool chirality_flag = true; // sign codes and alignments may be stored
    bool check_mode = false;    // a dimension check is making its trial solve
};
// Counted afresh for every evaluation. A rule returns at once when the count of its kind is zero.
// Geometry is counted when the partition's nodes are reset at the start of an evaluation, and a constraint
// each time it is activated, implied ones included; nothing lowers a count before the next reset. So a zero
// is never stale for constraints. For geometry it would be stale only if the evaluation itself made geometry
// of that kind; what the cascade makes is help points, and circles, curves and sets come from the host.
struct kind_counts {
    int fixed_geometry = 0; // help points included
    int frozen_geometry = 0;
    int variables = 0;
    int circles = 0;
    int ellipses = 0;
    int parametric_curves = 0;
    int splines = 0;
    int offsets = 0;
    int rigid_sets = 0;
    int tangents = 0;
    int coincidences = 0;
    int angles = 0;
    int parallels = 0; // and perpendiculars
    int symmetries = 0;
    int equal_radii = 0;
    int equal_distances = 0;
    int equal_parameters = 0;
    int equal_derivatives = 0; // equal direction, curvature, first and second derivative
    int patterned = 0;
    int pattern_members = 0;
    int midpoints = 0;            // centre edges of decomposed midpoints
    int midpoint_constraints = 0; // the midpoints themselves
    int curve_lengths = 0;
    int simple_dependences = 0;
    int normals = 0;
    int scalable_sets = 0;
    int profiles = 0;
    int dimension_position_records = 0;
    int rigid_dimensions = 0;
    bool subproblem_built = false;
    int biased_geometry = 0;

    // Ellipses, parametric curves, splines and their offsets.
    bool has_curves() const { return ellipses + parametric_curves + splines + offsets > 0; }
    // Whether a constraint may keep help positions: the records of a dimension's own data are counted, and
    // an equal distance keeps a second data record besides.
    bool may_keep_help_positions() const { return dimension_position_records > 0 || equal_distances > 0; }
};

struct partition_counts : kind_counts {
    explicit partition_counts(partition& owner) : owner(owner) {}

    void count_constraint_kind(d_type type);
    void count_geometry_kind(geometry_kind kind);
    void reset();

    partition& owner;
    partition_settings settings;
};

// Makes a partition current for as long as it lives. Scopes nest.
class partition_scope {
public:
    explicit partition_scope(partition& entered);
    // A scope in which no partition is current, for a call that a host callback makes into the library.
    explicit partition_scope(decltype(nullptr));
    ~partition_scope();
    partition_scope(const partition_scope&) = delete;
    partition_scope& operator=(const partition_scope&) = delete;

    // No open scope refers to these counts any more; they are about to be freed.
    static void forget(const partition_counts& counts);

    // Outside every scope these are neutral: no nodes, the host's own positions.
    static partition_counts* counts_or_null() { return counts_; }
    static partition_settings& settings() { return *settings_; }

private:
    static void make_current(partition_counts* counts);

    partition_scope* outer_;
    partition_counts* entered_;

    static partition_scope* innermost_;
    static partition_counts* counts_;
    static partition_settings* settings_;
};

// Only inside a scope.
inline partition_counts& current_counts() { return *partition_scope::counts_or_null(); }
inline partition& current_partition() { return current_counts().owner; }

inline partition_settings& current_settings() { return partition_scope::settings(); }
// Whether the partition in scope stores sign codes and alignments.
inline bool records_sides() { return current_settings().chirality_flag; }

} // namespace rkn
