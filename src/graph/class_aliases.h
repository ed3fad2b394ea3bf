// Joining two equivalence classes renames one of them. Done at once, that is a scan of the whole list for
// each join; while a `class_merge_scope` is open the new names are only noted, and nodes look theirs up.
#pragma once

#include <vector>

namespace rkn {

class partition;

// A signed union-find: where an id goes, its negation goes to the negation.
class id_aliases {
public:
    int find(int id) {
        const auto size = static_cast<unsigned>(id < 0 ? -id : id);
        return size < parents_.size() && parents_[size] != static_cast<int>(size) ? follow(id) : id;
    }
    // Both ids are current ones, and `old_id` is not zero.
    void rename(int old_id, int new_id);
    bool empty() const { return parents_.empty(); }
    void clear() { parents_.clear(); }

private:
    int follow(int id);
    std::vector<int> parents_;
};

struct class_aliases {
    id_aliases directions;
    id_aliases locations;
    id_aliases radii;
};

inline class_aliases* open_aliases = nullptr;

// Open one around a pass that may join many classes of one partition, but does not number them afresh. The
// nodes are given their new ids when it closes.
class class_merge_scope {
public:
    explicit class_merge_scope(partition& part);
    ~class_merge_scope();
    class_merge_scope(const class_merge_scope&) = delete;
    class_merge_scope& operator=(const class_merge_scope&) = delete;

    // Gives the nodes their new ids now. The numbering passes call this before they start.
    static void settle();

private:
    static class_merge_scope* innermost_;
    partition& partition_;
    class_aliases aliases_;
    class_merge_scope* outer_;
};

} // namespace rkn
