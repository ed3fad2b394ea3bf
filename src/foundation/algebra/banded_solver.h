// Solvers for the banded systems of spline fitting. As everywhere, a solve answers A x = -b.
#pragma once

#include "foundation/algebra/matrix.h"

#include <optional>

namespace rkn {

// Of order n, with `lower` diagonals below the main one and `upper` above it.
class banded_solver {
public:
    banded_solver(int lower, int upper, int n)
        : lower_(lower), upper_(upper), n_(n), band_(n, lower + upper + 1) {}
    virtual ~banded_solver() = default;

    // Null outside the band.
    virtual double* element(int i, int j) = 0;
    // False when the matrix is singular.
    virtual bool factor() = 0;
    // Replaces b by x.
    virtual void solve(std::span<double> b) const = 0;

    void clear() { band_.set_zero(); }
    // Takes the entries of a matrix. False when one lies outside the band.
    bool assign(const sparse_matrix& a);

protected:
    double* stored(int i, int position);

    int lower_;
    int upper_;
    int n_;
    dense_matrix band_;
};

class band_lu_solver final : public banded_solver {
public:
    using banded_solver::banded_solver;
    double* element(int i, int j) override { return stored(i, lower_ - i + j); }
    bool factor() override;
    void solve(std::span<double> b) const override;

private:
    dense_matrix multipliers_;
    std::vector<int> pivots_;
};

// A band that wraps around into the corners, as that of a periodic spline does.
class cyclic_band_solver final : public banded_solver {
public:
    using banded_solver::banded_solver;
    double* element(int i, int j) override;
    bool factor() override;
    void solve(std::span<double> b) const override;

private:
    void add_corner(int column, int first_row, int last_row);

    std::optional<band_lu_solver> inner_; // the band without its corners
    std::vector<int> corner_columns_;
    std::vector<dense_vector>
        corrections_; // the corner entries of each of those columns, solved by the inner band
    dense_matrix inverse_capacitance_;
};

} // namespace rkn
