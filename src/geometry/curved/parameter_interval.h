// Where a solver's parameter may go: a fixed window, the range of a curve, one period, or the range cut into
// pieces at the curve's discontinuities.
#pragma once

#include "geometry/curved/interval_bound.h"

#include <memory>

namespace rkn {

// A stretch of parameters over which the curve is smooth.
struct interval_piece {
    interval_bound* lower = nullptr;
    interval_bound* upper = nullptr;

    double lower_limit() const { return lower->lower_end_value(); }
    double upper_limit() const { return upper->upper_end_value(); }
};

enum class step_verdict { stays_inside = 0, leaves = 1, already_outside = 2 };

class piece_interval;

class parameter_interval {
public:
    parameter_interval() = default;
    parameter_interval(const parameter_interval&) = delete;
    parameter_interval& operator=(const parameter_interval&) = delete;
    virtual ~parameter_interval() = default;

    virtual const piece_interval* as_pieces() const { return nullptr; }
    virtual bool suits_curve() { return true; } // still the right sort of interval for its curve
    virtual bool prepare() { return true; }     // brings the ends up to date
    virtual void clear_marks() = 0;             // before a solve
    virtual curve_range range() const = 0;      // not `bounded` when periodic
    virtual double tolerance() const { return res_epsilon; }

    // Finds the piece of t, wrapping t if need be. False when t lay outside; a window then clamps it.
    // With `commit` the piece becomes the current one.
    virtual bool locate(double& t, interval_piece& piece, bool commit) = 0;
    // The piece that begins, or ends, at a bound.
    virtual std::optional<interval_piece> piece_above(const interval_bound&, bool /*commit*/) { return {}; }
    virtual std::optional<interval_piece> piece_below(const interval_bound&, bool /*commit*/) { return {}; }
    virtual void save_piece() {}
    virtual void restore_piece() {}
    virtual step_verdict step_test(double t, double step) const = 0;
};

// Between two bounds that the caller owns.
class given_interval : public parameter_interval {
public:
    given_interval(interval_bound& lower, interval_bound& upper) : piece_{&lower, &upper} {}

    void clear_marks() override { piece_.lower->hit = piece_.upper->hit = bound_hit::untouched; }
    curve_range range() const override { return {piece_.lower_limit(), piece_.upper_limit(), true}; }
    bool locate(double& t, interval_piece& piece, bool commit) override;
    step_verdict step_test(double t, double step) const override;

protected:
    given_interval() = default;

    interval_piece piece_;
};

// Between two numbers.
class fixed_interval : public given_interval {
public:
    static constexpr double unbounded = 1e10;

    explicit fixed_interval(double lower = -unbounded, double upper = unbounded);

private:
    interval_bound lower_, upper_;
};

// The angle of a whole ellipse, which is kept in [0, 2 pi] and meets no bound.
class ellipse_interval : public given_interval {
public:
    explicit ellipse_interval(const internal_geometry& ellipse);

    bool locate(double& t, interval_piece& piece, bool commit) override;
    step_verdict step_test(double, double) const override { return step_verdict::stays_inside; }

private:
    interval_bound lower_, upper_;
};

// Between two parameters of a bounded curve; `prepare` moves them to its limits.
class limited_interval : public given_interval {
public:
    limited_interval(const internal_geometry& curve, double lower, double upper);

    bool suits_curve() override;
    bool prepare() override;
    double tolerance() const override;

private:
    const internal_geometry& curve_;
    interval_bound lower_, upper_;
};

// One period of a periodic curve.
class periodic_interval : public given_interval {
public:
    periodic_interval(const internal_geometry& curve, double lower, double upper);

    bool suits_curve() override;
    bool prepare() override;
    curve_range range() const override { return {piece_.lower_limit(), piece_.upper_limit(), false}; }
    bool locate(double& t, interval_piece& piece, bool commit) override;
    std::optional<interval_piece> piece_above(const interval_bound&, bool) override { return piece_; }
    std::optional<interval_piece> piece_below(const interval_bound&, bool) override { return piece_; }
    step_verdict step_test(double, double) const override { return step_verdict::stays_inside; }

private:
    const internal_geometry& curve_;
    interval_bound lower_, upper_;
};

// The range of a curve cut at its discontinuities. Piece i lies between entries i and i + 1; the first and
// the last entry are the ends of the range. It must be prepared before use.
class piece_interval : public parameter_interval {
public:
    explicit piece_interval(const internal_geometry& curve);

    int entry_count() const { return static_cast<int>(entries_.size()); }
    interval_bound& entry(int i) const { return *entries_[i]; }

    const piece_interval* as_pieces() const override { return this; }
    bool suits_curve() override;
    bool prepare() override;
    void clear_marks() override;
    curve_range range() const override;
    double tolerance() const override;
    bool locate(double& t, interval_piece& piece, bool commit) override;
    std::optional<interval_piece> piece_above(const interval_bound& from, bool commit) override;
    std::optional<interval_piece> piece_below(const interval_bound& from, bool commit) override;
    void save_piece() override { saved_ = current_; }
    void restore_piece() override { current_ = saved_; }
    step_verdict step_test(double t, double step) const override;

private:
    void fit_entries();
    bool place_ends();
    void place_end(int index, double value, double far_value);
    std::optional<int> index_of(const interval_bound& bound) const;
    std::optional<int> piece_of(double wrapped) const;
    std::optional<int> piece_at_entry(int k, double wrapped) const;
    interval_piece open_piece(int i, bool commit);
    double wrapped(double t) const { return periodic_ ? range().wrap(t) : t; }

    const internal_geometry& curve_;
    std::vector<std::unique_ptr<interval_bound>> entries_;
    std::vector<int> handed_out_; // the pieces whose bounds may carry marks
    int current_ = 0;
    int saved_ = 0;
    bool built_ = false;
    bool periodic_;
};

// The interval that suits the curve as it is now, prepared.
std::unique_ptr<parameter_interval> make_interval_for(const internal_geometry& curve);

} // namespace rkn
