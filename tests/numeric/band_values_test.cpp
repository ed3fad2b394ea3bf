/*
 * Compares the singular values found by the band routine with those of a dense decomposition, for
 * three band widths.
 */
#include "foundation/algebra/svd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace rkn {
namespace {

TEST(BandSingularValues, AgreeWithTheDenseOnesAlsoWhenRowsRepeatOrAreEmpty) {
    constexpr int order = 60;
    for (const int width : {1, 2, 7}) {
        sparse_matrix a(order, order);
        // Rows go in from last to first, so the band runs along the antidiagonal. Width 7 reaches
        // from i - 3 to i + 4, eight entries away from the edges.
        for (int i = 0; i < order; ++i)
            for (int j = std::max(0, i - width / 2); j <= std::min(order - 1, i + (width + 1) / 2); ++j)
                a.add(order - 1 - i, j, std::sin(1 + 3.7 * i * i + 1.3 * j));
        // With one row repeated and one empty, the rank is at most 58, so at least two singular
        // values are zero.
        a.row(10) = a.row(11);
        a.row(40).clear();

        dense_vector banded = band_singular_values(a)->values;
        dense_vector dense = dense_decomposition(a.to_dense(), singular_vectors::none)->values;
        // Sorted, so that the order in which either routine returns its values does not matter.
        std::sort(banded.begin(), banded.end());
        std::sort(dense.begin(), dense.end());
        for (int i = 0; i < order; ++i) EXPECT_NEAR(banded[i], dense[i], 1e-12) << width << ' ' << i;
    }
}

} // namespace
} // namespace rkn
