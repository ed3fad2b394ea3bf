// The singular value decomposition A = U W V^T, by Householder reduction and implicitly shifted QR sweeps.
#pragma once

#include "foundation/algebra/matrix.h"

#include <optional>

namespace rkn {

enum class singular_vectors { none, left, both };

struct decomposition {
    dense_vector values; // not negative, in no order
    // Row k is the singular vector of value k; empty when not asked for.
    dense_matrix left;
    dense_matrix right;
};

// Of a square matrix. Nothing when a value does not converge.
std::optional<decomposition> dense_decomposition(dense_matrix a, singular_vectors wanted);

// The values alone, one for each column, in time that grows with the square of the order times the band
// width. The band is the longest stretch of columns that one row spans.
std::optional<decomposition> band_singular_values(const sparse_matrix& a);
int band_width(const sparse_matrix& a);

} // namespace rkn
