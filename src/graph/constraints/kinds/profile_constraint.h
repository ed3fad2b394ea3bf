// Constraints that stand for items of the extension object and have no ends of their own: above all the
// length of a chain of curves, or the area that it encloses. A profile node does the measuring and solving.
#pragma once

#include <span>
#include <vector>

#include "graph/constraints/d_node.h"

namespace rkn {

class extension_d_node : public d_node {
public:
    extension_d_node(void* item, constraint_ring& owner);

    bool is_extension_constraint() const final { return true; }
    void unlink() override;
    void* application_pointer() const override { return answer; }
    void set_application_pointer(void* pointer) override;
    void notify_status(bool against_previous) override;
    void notify_erased() override;
    void refresh(bool = true) override {}
    bool refreshes_data_alone() const override { return false; }
    void reset(bool keep_help_positions = false) override { reset_status_words(keep_help_positions); }
    void set_change_state(change_longevity state) override { change_state = state; }
    void prepare() override {}
    void plan_walk(walk_plan&) override {}
    void activate() override { set_status(node_status::unresolved); }

    void* item;   // the extension object's
    void* answer; // the pointer by which the host knows it
};

// One curve of a chain, from point to point.
struct profile_segment {
    bool forward = true;
    g_node* start = nullptr; // null for a full circle
    g_node* end = nullptr;
    g_node* curve = nullptr;

    bool operator==(const profile_segment&) const = default;
};

struct profile_entry : profile_segment {
    // Between the curve and each of its points.
    d_node* start_coincidence = nullptr;
    d_node* end_coincidence = nullptr;
    // Null at the ends of an open chain.
    profile_entry* next = nullptr;
    profile_entry* previous = nullptr;
    bool flagged = false;
    std::uint64_t marks = 0;

    bool all_fixed() const;
};

struct profile_form {
    bool closed = false;
    bool positive = false; // the area is not negated
    bool alternative_mode = false;

    bool operator==(const profile_form&) const = default;
};

enum class profile_measure { length, area };

class profile_constraint final : public extension_d_node {
public:
    profile_constraint(profile_measure what, void* item, constraint_ring& owner);
    ~profile_constraint() override;

    bool is_length() const { return what_ == profile_measure::length; }
    bool is_area() const { return what_ == profile_measure::area; }
    // Invalidates the partition unless the chain is the same as before.
    void set_chain(profile_form new_form, std::span<const profile_segment> segments,
                   std::span<void* const> items);
    // Each once, in the order of the chain.
    std::vector<g_node*> geometries() const;
    double host_value() const;
    v_node& get_or_make_variable(void* host_item, node_list& owner);

    bool is_profile_constraint() const override { return true; }
    void unlink() override;
    void refresh(bool = true) override { target = host_value(); }
    void restore_ends() override { profile = nullptr; }
    bool check_satisfied(check_options how = {}) override;

    double target = 0.0;
    profile_form form;
    std::vector<profile_entry> entries;
    std::vector<void*> entry_items;
    g_node* profile = nullptr; // the profile node, while the partition is analysed
    v_node* value_variable = nullptr;

private:
    void release_entries();

    profile_measure what_;
};

extension_d_node& make_extension_constraint(partition& part, void* item);
profile_constraint& make_profile_constraint(partition& part, profile_measure what, void* item);

// Builds the profile node of each profile constraint that has none.
void create_profile_nodes(partition& part);

} // namespace rkn
