// The journal's forms of the callback table and of the spline record.
#pragma once

#include "host/journal/forms.h"

#include <rkn/frustum.h>

#include <optional>

namespace rkn::form {

struct frustum_table {
    const RKN_frustum_functions* table;
};

// What a spline node knows of the sizes that a record may leave out.
struct spline_facts {
    int degree = -1;
    bool periodic = false;
    int control_points = -1;
    int conditions = -1;
};

enum class spline_detail { addresses, values, values_and_errors };

struct spline_record {
    const RKN_bs_data* data;
    spline_detail detail;
    std::optional<spline_facts> facts = std::nullopt;
};

void write(journal_writer& out, frustum_table value);
void write(journal_writer& out, const spline_record& value);

} // namespace rkn::form
