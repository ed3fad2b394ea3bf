// A constraint seen from one end, as the tests on positions need it.
#pragma once

#include "cascade/match/links.h"
#include "foundation/vec2.h"
#include "graph/dimensions/sign_code.h"

namespace rkn {

class dimension_data;
class internal_geometry;

struct end_record {
    internal_geometry* own = nullptr;
    internal_geometry* other = nullptr;
    dimension_data* data = nullptr;
    bool primary = false; // seen from the constraint's first end
    sign_code side{};

    end_record() = default;
    end_record(half_edge& edge);
    end_record(const link& seen) : end_record(*seen.edge) {}

    // Where the constraint acts on either geometry: at its help point, else nearest to the other geometry.
    vec2 contact() const;
    vec2 far_contact() const;
};

} // namespace rkn
