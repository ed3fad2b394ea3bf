#include "foundation/algebra/banded_solver.h"
#include "foundation/algebra/linear_solve.h"
#include "foundation/algebra/polynomial_roots.h"
#include "foundation/algebra/rank.h"
#include "foundation/algebra/svd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

namespace rkn {
namespace {

double random_entry() {
    static std::mt19937 generator(1);
    return std::uniform_real_distribution(-1.0, 1.0)(generator);
}

dense_vector random_vector(int n) {
    dense_vector v(n);
    std::generate(v.begin(), v.end(), random_entry);
    return v;
}

sparse_matrix random_band(int rows, int cols, int lower, int upper, bool wraps) {
    sparse_matrix a(rows, cols);
    for (int i = 0; i < rows; ++i)
        for (int j = i - lower; j <= i + upper; ++j)
            if (wraps || (j >= 0 && j < cols)) a.add(i, (j + cols) % cols, random_entry() + (i == j ? 2 : 0));
    return a;
}

double residual(const sparse_matrix& a, const dense_vector& x, const dense_vector& b) {
    dense_vector r = a * x;
    add_scaled(r, 1, b);
    return sum_abs(r);
}

TEST(LinearSolve, AnswersMinusTheInverseAtEverySize) {
    for (int rows : {1, 2, 3, 12, 41, 500})
        for (int spare : {0, 3}) {
            const sparse_matrix a = random_band(rows, rows + spare, std::min(2, rows - 1), 3, true);
            const dense_vector b = random_vector(rows);
            dense_vector x(rows + spare);
            ASSERT_TRUE(solve_linear_system(a, b, x));
            EXPECT_LT(residual(a, x, b), 1e-9) << rows;
        }
    const std::tuple<dense_matrix, dense_vector, dense_vector> known[] = {
        {{{1, 2}, {3, 4}}, {5, 6}, {4, -4.5}}, {{{3, 4}}, {5}, {-0.6, -0.8}}};
    for (const auto& [matrix, right, expected] : known) {
        dense_vector found(expected.size());
        ASSERT_TRUE(solve_linear_system(sparse_matrix(matrix), right, found));
        for (std::size_t i = 0; i < found.size(); ++i) EXPECT_NEAR(found[i], expected[i], 1e-14);
    }
    const dense_matrix a{{1, 2, 0}, {3, 4, 1}, {0, 5, 2}};
    const dense_vector b{1, 2, 3};
    dense_vector x(3);
    ASSERT_TRUE(solve_3x3(a, b, x));
    EXPECT_LT(residual(sparse_matrix(a), x, b), 1e-14);

    // The first two rows tie for the first pivot. Either is as stable; the first takes it.
    const dense_matrix tied{{2, 1, 0}, {2, 0, 1}, {0, 1, 3}};
    const std::optional<dense_matrix> inverted = inverse(tied);
    ASSERT_TRUE(inverted);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double product = 0;
            for (int k = 0; k < 3; ++k) product += tied[i][k] * (*inverted)[k][j];
            EXPECT_NEAR(product, i == j ? 1 : 0, 1e-15) << i << " " << j;
        }
}

// Every row ties its own point to one hub, so that A times its transpose would be dense: the step is still
// the shortest one, which lies in the rows' span, and dependent rows are still refused.
TEST(LinearSolve, GivesTheShortestStepWhereOneColumnTiesEveryRow) {
    constexpr int rows = 300, hub = rows;
    sparse_matrix a(rows, rows + 2);
    for (int i = 0; i < rows; ++i) {
        a.add(i, i, 1 + 0.1 * random_entry());
        a.add(i, hub, -1);
        if (i % 7 == 0) a.add(i, hub + 1, random_entry());
    }
    const dense_vector b = random_vector(rows);
    dense_vector x(rows + 2);
    ASSERT_TRUE(solve_linear_system(a, b, x));
    EXPECT_LT(residual(a, x, b), 1e-10);

    dense_vector y(rows);
    ASSERT_TRUE(solve_linear_system(a.gram(), b, y));
    const dense_vector shortest = transposed_product(a, y);
    for (int j = 0; j < rows + 2; ++j) EXPECT_NEAR(x[j], shortest[j], 1e-12) << j;

    a.row(rows - 1) = a.row(0);
    EXPECT_FALSE(solve_linear_system(a, b, x));
}

TEST(LinearSolve, RefusesASingularSystem) {
    for (int n : {2, 5, 100}) {
        sparse_matrix a = random_band(n, n, 1, 1, false);
        a.row(n - 1) = a.row(0);
        dense_vector x(n);
        EXPECT_FALSE(solve_linear_system(a, random_vector(n), x)) << n;
    }
    EXPECT_FALSE(inverse(dense_matrix{{1, 2}, {2, 4}}));

    // A row below the rounding of one, in a matrix of small rows that are all independent, cannot be told
    // from a zero row: it would be the pivot of its own column.
    const dense_vector ones{1, 1, 1};
    dense_vector x(3);
    EXPECT_FALSE(
        solve_linear_system(sparse_matrix(dense_matrix{{1e-3, 0, 0}, {0, 1e-3, 0}, {0, 0, 1e-16}}), ones, x));
    ASSERT_TRUE(solve_linear_system(sparse_matrix(dense_matrix{{1e-14, 0, 0}, {0, 2e-14, 0}, {0, 0, 1e-14}}),
                                    ones, x));
    EXPECT_NEAR(x[1], -5e13, 1e-2);
}

// A times its transpose entry by entry: each term added to its entry in turn, an entry made by its first term
// that is not zero.
sparse_matrix gram_term_by_term(const sparse_matrix& a) {
    sparse_matrix product(a.rows(), a.rows());
    for (int k = 0; k < a.rows(); ++k)
        for (const auto& [col, value] : a.row(k))
            for (int i = 0; i < a.rows(); ++i)
                for (const auto& [other_col, other] : a.row(i))
                    if (other_col == col) product.add(i, k, other * value);
    return product;
}

// Rows that cancel (the entry stays, at zero), a row of a stored zero, an empty row, and random rows.
sparse_matrix gram_fixture() {
    sparse_matrix a(7, 5);
    a.add(0, 1, 1.5);
    a.add(0, 3, -2);
    a.add(1, 1, 2);
    a.add(1, 3, 1.5);
    a.at(2, 2) = 0;
    for (int i = 4; i < 7; ++i)
        for (int j = 0; j < 5; ++j)
            if ((i + j) % 3 != 0) a.add(i, j, random_entry() * std::pow(10.0, i - j));
    return a;
}

TEST(SparseMatrix, GramSumsEachEntryTermByTermAndMakesNoneOfZeroTerms) {
    const sparse_matrix a = gram_fixture();
    const sparse_matrix expected = gram_term_by_term(a), found = a.gram();
    for (int i = 0; i < a.rows(); ++i) {
        ASSERT_EQ(found.row(i).size(), expected.row(i).size()) << "row " << i;
        for (int k = 0; k < found.row(i).size(); ++k) {
            EXPECT_EQ(found.row(i)[k].col, expected.row(i)[k].col);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(found.row(i)[k].value),
                      std::bit_cast<std::uint64_t>(expected.row(i)[k].value));
        }
    }
    EXPECT_EQ(found.get(0, 1), 0.0); // 1.5 * 2 - 2 * 1.5, kept as an entry
    EXPECT_EQ(found.row(0).size(), expected.row(0).size());
    EXPECT_TRUE(found.row(2).empty() && found.row(3).empty());
}

TEST(SparseMatrix, DenseGramHoldsTheBitsOfTheSparseOne) {
    // A Newton step solves with either, by the size of its system, and must not tell them apart.
    for (const sparse_matrix& a : {gram_fixture(), gram_fixture().transposed(), sparse_matrix(3, 4)}) {
        const dense_matrix expected = a.gram().to_dense(), found = a.dense_gram();
        ASSERT_EQ(found.rows(), expected.rows());
        ASSERT_EQ(found.cols(), expected.cols());
        for (int i = 0; i < found.rows(); ++i)
            for (int k = 0; k < found.cols(); ++k)
                EXPECT_EQ(std::bit_cast<std::uint64_t>(found[i][k]),
                          std::bit_cast<std::uint64_t>(expected[i][k]))
                    << i << ", " << k;
    }
}

TEST(BandedSolver, SolvesPlainAndWrappedBands) {
    for (int n : {3, 4, 5, 20}) {
        band_lu_solver plain(2, 1, n);
        cyclic_band_solver cyclic(2, 1, n);
        for (banded_solver* solver : std::initializer_list<banded_solver*>{&plain, &cyclic}) {
            const sparse_matrix a = random_band(n, n, 2, 1, solver == &cyclic);
            const dense_vector b = random_vector(n);
            dense_vector x = b;
            ASSERT_TRUE(solver->assign(a) && solver->factor());
            solver->solve(x);
            EXPECT_LT(residual(a, x, b), 1e-11) << n;
        }
    }
    EXPECT_FALSE(band_lu_solver(1, 1, 6).assign(random_band(6, 6, 1, 1, true)));
}

TEST(Decomposition, MultipliesBackToTheMatrix) {
    for (int n : {1, 2, 5, 30})
        for (int zero_rows : {0, 1, n / 2}) {
            dense_matrix a = random_band(n, n, n, n, false).to_dense();
            for (int i = 0; i < zero_rows; ++i) std::fill_n(a[2 * i].begin(), n, 0.0);
            const auto parts = dense_decomposition(a, singular_vectors::both);
            ASSERT_TRUE(parts);
            for (int k = 0; k < n; ++k) {
                EXPECT_NEAR(norm_squared(parts->left[k]), 1, 1e-13);
                for (int i = 0; i < n; ++i)
                    add_scaled(a[i], -parts->values[k] * parts->left[k][i], parts->right[k]);
            }
            EXPECT_LT(a.max_abs(), 1e-13) << n << " " << zero_rows;
        }
}

TEST(Rank, FlagsOnlyTheEquationsOfADependency) {
    const dense_matrix a{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 2}, {1, 1, 0, 0}};
    const rank_result found = rank_analysis(a, {.want_flags = true});
    EXPECT_EQ(found.rank, 3);
    EXPECT_EQ(found.independent, (std::vector{false, false, true, false}));
    EXPECT_EQ(rank_analysis(dense_matrix(2, 2)).rank, 0);

    dense_vector x(2);
    ASSERT_TRUE(solve_truncated(dense_matrix{{2, 0}, {0, 1e-14}}, dense_vector{2, 1}, x));
    EXPECT_EQ(x, (dense_vector{-1, 0}));
}

// Rows 0 to 2 are dependent; rows 3 and 4 are nearly parallel, with a singular value of 0.07 a jump of more
// than five below the next. That value is counted significant, and in doubt; only the cut at the lesser gap
// flags its rows too.
TEST(Rank, CutAtTheLesserGapFlagsTheRowsOfDoubtfulRankToo) {
    const dense_matrix a{
        {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {1, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 1, 0.1, 0}};
    for (const bool at_gap : {false, true}) {
        const rank_result found = rank_analysis(a, {.want_flags = true, .cut_at_gap = at_gap});
        EXPECT_EQ(found.rank, 4);
        EXPECT_EQ(found.gap, -1);
        EXPECT_EQ(found.independent, (std::vector{false, false, false, !at_gap, !at_gap})) << at_gap;
    }
    // Without a lesser gap the two cuts are one.
    const dense_matrix plain{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 2}, {1, 1, 0, 0}};
    EXPECT_EQ(rank_analysis(plain, {.want_flags = true, .cut_at_gap = true}).independent,
              (std::vector{false, false, true, false}));
}

// A point on one spot with a length to the origin given many times over, and its twins held to it: each copy
// of the length is its own row.
sparse_matrix repeated_length(int copies, bool written_alike) {
    sparse_matrix a(copies + 2, 4);
    a.add(0, 0, 1), a.add(0, 2, -1);
    a.add(1, 1, 1), a.add(1, 3, -1);
    for (int i = 2; i < copies + 2; ++i) {
        a.add(i, 0, 0.6), a.add(i, 1, 0.8);
        // An entry made with nothing in it keeps the row out of the fold, not out of the matrix.
        if (!written_alike && i % 2 == 1) a.at(i, 2);
    }
    return a;
}

TEST(Rank, OfRepeatedRowsIsThatOfOneRowInTheirPlace) {
    for (const bool strict : {false, true}) {
        const rank_options options{.want_flags = true, .strict = strict};
        const rank_result folded = rank_analysis(repeated_length(7, true), options);
        const rank_result plain = rank_analysis(repeated_length(7, false), options);
        EXPECT_EQ(folded.rank, 3);
        EXPECT_EQ(plain.rank, 3);
        EXPECT_EQ(folded.gap, plain.gap);
        EXPECT_NEAR(folded.ratio, plain.ratio, 1e-14);
        EXPECT_EQ(folded.independent, plain.independent);
        EXPECT_EQ(std::count(folded.independent.begin(), folded.independent.end(), true), 2);
    }
    // Without the fold this would take the square of the copies in memory and their cube in time.
    const rank_result many = rank_analysis(repeated_length(100000, true), {.want_flags = true});
    EXPECT_EQ(many.rank, 3);
    EXPECT_FALSE(many.independent[2]);
    EXPECT_FALSE(many.independent[100001]);
    EXPECT_TRUE(many.independent[0]);
}

TEST(Rank, IsRememberedOnlyForTheVeryMatrixAndOptions) {
    const sparse_matrix dependent(dense_matrix{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 2}, {1, 1, 0, 0}});
    sparse_matrix regular = dependent;
    regular.at(3, 3) = 1;
    rank_memo memo;
    EXPECT_EQ(memo.analyse(dependent, {}).rank, 3);
    EXPECT_EQ(memo.analyse(dependent, {}).rank, 3);
    EXPECT_EQ(memo.analyse(regular, {}).rank, 4);
    // Two matrices in turn are each given their own analysis.
    EXPECT_EQ(memo.analyse(dependent, {}).rank, 3);
    EXPECT_EQ(memo.analyse(regular, {}).rank, 4);
    EXPECT_EQ(memo.analyse(dependent, {.want_flags = true}).independent,
              (std::vector{false, false, true, false}));
    EXPECT_EQ(memo.analyse(sparse_matrix(4, 4), {.want_flags = true}).rank, 0);
    EXPECT_EQ(memo.analyse(dependent, {.want_flags = true}).rank, 3);
}

TEST(Roots, OfAQuarticAreAllFound) {
    const struct {
        double a, b, c, d;
        std::vector<double> expected;
    } cases[] = {{0, 3, 0, -4, {-1, 1}}, {0, -5, 0, 4, {-2, -1, 1, 2}},
                 {0, 0, 0, 1, {}},       {-8, 24, -32, 16, {2, 2}},
                 {-2, 2, -2, 1, {1}},    {1e5, 0, -2e4, -1, {-1e5, -0.44719, -5e-5, 0.44724}}};
    for (const auto& [a, b, c, d, expected] : cases) {
        for (auto solve : {quartic_roots, quartic_roots_scaled}) {
            roots found = solve(a, b, c, d);
            std::sort(found.begin(), found.end());
            ASSERT_EQ(found.size(), static_cast<int>(expected.size())) << a << " " << b;
            for (int i = 0; i < found.size(); ++i)
                EXPECT_NEAR(found[i], expected[i], 1e-4 * std::abs(expected[i]));
        }
    }
}

TEST(Roots, SatisfyTheirPolynomial) {
    for (int trial = 0; trial < 500; ++trial) {
        const double a = 9 * random_entry(), b = 9 * random_entry(), c = 9 * random_entry(),
                     d = random_entry();
        for (double x : quadratic_roots(1, a, b)) EXPECT_NEAR((x + a) * x + b, 0, 1e-12);
        for (double x : cubic_roots(a, b, c)) EXPECT_NEAR(((x + a) * x + b) * x + c, 0, 1e-10);
        const roots found = quartic_roots(a, b, c, d);
        for (double x : found) EXPECT_NEAR((((x + a) * x + b) * x + c) * x + d, 0, 1e-10);
        EXPECT_EQ(found.size() % 2, 0);
        EXPECT_TRUE(d > 0 || !found.empty());
    }
}

} // namespace
} // namespace rkn
