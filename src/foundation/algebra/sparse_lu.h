// Gaussian elimination that keeps a sparse matrix sparse, so that a large framework costs about as much as
// its edges.
#pragma once

#include "foundation/algebra/matrix.h"

#include <optional>

namespace rkn {

class sparse_lu {
public:
    // Of a square matrix. Singular by the same tests as `dense_lu`.
    static std::optional<sparse_lu> factor(sparse_matrix a, double tolerance);
    // Writes the x of A x = -b.
    void solve(std::span<const double> b, std::span<double> x) const;

private:
    class elimination;
    struct pivot {
        int row;
        int col;
        double value;
    };
    // Row `target` lost `factor` times row `source`.
    struct row_operation {
        int target;
        int source;
        double factor;
    };

    sparse_matrix upper_;
    std::vector<pivot> pivots_;
    std::vector<row_operation> operations_;
};

} // namespace rkn
