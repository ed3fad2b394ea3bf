// Stand-ins for the snapshot records that the direct interface keeps and restores. No geometry has a record
// yet: whatever needs one fails, and the saved state is the present one.
#pragma once

namespace rkn {

class engine_core;
class g_node;

namespace snapshots {

inline bool save_state(g_node&) { return false; }
inline bool restore_geometry(g_node*) { return false; }
inline bool track(engine_core&, bool /*fresh*/) { return false; }
inline bool tracked(const g_node*) { return false; }
inline void set_tracked(g_node*, bool) {}
inline bool switch_frames_by_flag(engine_core&, bool /*refresh_patterns*/) { return false; }
inline bool switch_frames(engine_core&, unsigned /*frame*/, bool /*refresh_patterns*/) { return false; }
inline bool save_parametric(engine_core&) { return false; }
inline bool restore_parametric(engine_core&) { return false; }
inline bool activate_solved_only(engine_core&) { return false; }
inline bool rebase(engine_core&, bool, bool) { return false; }
inline bool rebase_dimension_records(engine_core&, bool, bool) { return false; }
inline bool refresh_curves(engine_core&, int /*which*/) { return false; }
inline void enter_saved_state(engine_core&, bool /*raw*/) {}
inline void leave_saved_state(engine_core&) {}

} // namespace snapshots
} // namespace rkn
