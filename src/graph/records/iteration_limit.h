// The counter from which successive jigs take different, but repeatable, displacements.
#pragma once

namespace rkn {

class iteration_limit {
public:
    explicit iteration_limit(int limit = 10) : limit_(limit) {}

    // In (0, 1].
    double ratio() const { return static_cast<double>(count_) / limit_; }
    // Wraps round after the limit.
    int next() {
        if (++count_ > limit_) count_ -= limit_;
        return count_;
    }
    void reset(int limit) { count_ = 1, limit_ = limit; }
    // Sets the count, and the one that `restore` returns to. Answers the one saved before.
    int set_saved(int count) {
        const int before = saved_;
        count_ = saved_ = count;
        return before;
    }
    void restore() { count_ = saved_; }
    int count() const { return count_; }
    int limit() const { return limit_; }

private:
    int count_ = 1;
    int limit_;
    int saved_ = 1;
};

} // namespace rkn
