// What the solver knows of a model's surroundings: resolutions, options, callbacks and journal. Each model
// has one context, which is current during every call on that model.
#pragma once

#include "foundation/resolutions.h"
#include "foundation/scoped_value.h"
#include "host/options.h"
#include "host/statistics.h"

#include <rkn/frustum.h>

#include <cstdint>

namespace rkn {

class dimension_record_list;
class extension;
class snapshot_list;
class transmit_writer;

struct engine_context {
    void* application = nullptr;
    rkn::resolutions resolutions;
    option_table options;
    rkn::statistics statistics;
    // As the host registered it: the wrappers supply the defaults.
    RKN_frustum_functions frustum_functions{};

    bool journaling = false; // registered with the journal file
    bool journal_frustum_calls = true;

    // Geometry asks the host even for what it has stored; set while a model is dumped.
    bool ask_host_values = false;
    // A read from the host rewrote a shrink of some circle or ellipse; see `land_scalable_sets_together`.
    bool shrink_put_aside = false;
    // Counts the reads of the geometry from the host that land scalable sets together: what a circle or an
    // ellipse put aside holds only until the next one.
    std::uint64_t landing_read = 0;
    // The writer of the dump in progress, whose record numbers the extension may ask for; null at every other
    // time.
    transmit_writer* transmit_numbers = nullptr;

    // The rest is set through the direct interface only.
    rkn::extension* extension = nullptr;
    snapshot_list* snapshots = nullptr;                 // the records of a snapshot phase; owned
    dimension_record_list* dimension_records = nullptr; // exists while `snapshots` does; owned
    // Positions are read from, and stored in, snapshot records, and an evaluation keeps what the extension
    // placed. Set only by a `snapshot_mode_scope`, and only while `snapshots` exists.
    bool snapshot_mode = false;
    bool snapshots_suspended = false; // no new geometry record is made
    // A phase of direct evaluations is open: a partition that is committed, reset or dropped keeps the
    // chirality requests that wait for a later evaluation of the phase.
    bool keep_chirality_requests = false;
    bool regeneration_suspended = false;
    bool suppress_inverted_notice = false; // nobody is told that a circle turned inside out
    bool help_points_as_stored = false;    // they are neither moved with their geometry nor projected onto it
};

// Stands in outside every call, with the default options and no callbacks.
inline engine_context idle_context;
inline engine_context* current_context = &idle_context;

inline option_table& current_options() { return current_context->options; }
inline statistics& current_statistics() { return current_context->statistics; }

// Geometry keeps what it read from the host, and does not ask again for each use.
inline bool cache_frustum_on() { return current_options().cache_frustum || current_context->extension; }

// Makes a context current for as long as it lives. Scopes nest, so a callback may call any model.
class context_scope {
public:
    explicit context_scope(engine_context& entered);
    ~context_scope();
    context_scope(const context_scope&) = delete;
    context_scope& operator=(const context_scope&) = delete;

    // No open scope refers to this context any more; it is about to be freed.
    static void forget(const engine_context& context);
    // Whether the innermost scope is the only one: the call in progress is made by no callback of another.
    static bool is_outermost();

private:
    static void make_current();

    context_scope* outer_;
    engine_context* entered_;
    scoped_value<bool> abort_latch_;
    scoped_value<bool> walk_flag_;
};

class snapshot_mode_scope : scoped_value<bool> {
public:
    explicit snapshot_mode_scope(bool on)
        : scoped_value(current_context->snapshot_mode, on && current_context->snapshots) {}
};

// The host's answer that the work should stop, kept until the call on the model ends.
inline bool abort_latch = false;

// The first poll of a piece of work, which forgets an earlier answer.
bool abort_requested_afresh();
// Whether the host wants the work to stop. Once it has said so it is not asked again during the call. Inline,
// as the work polls often and the host is seldom asked.
inline bool abort_requested() { return abort_latch || (current_options().abort && abort_requested_afresh()); }

} // namespace rkn
