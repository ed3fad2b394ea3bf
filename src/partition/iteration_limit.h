#pragma once

// Counts from 1 up to a limit and starts again, so that each jigged node gets another displacement.

namespace rkn {

class iteration_limit {
public:
    int count() const { return count_; }
    int limit() const { return limit_; }
    double ratio() const { return static_cast<double>(count_) / limit_; }

    int next() { return count_ = count_ < limit_ ? count_ + 1 : count_ + 1 - limit_; }
    void restart() { count_ = start_; }
    void reset(int limit) { count_ = 1, limit_ = limit; }
    // Answers the former start.
    int start_at(int start) {
        const int former = start_;
        count_ = start_ = start;
        return former;
    }

private:
    int count_ = 1;
    int limit_ = 10;
    int start_ = 1;
};

} // namespace rkn
