/*
 * Compares two points by the distance between them, so the tolerance is a radius with its edge
 * included; a failure prints both points.
 */
#pragma once

#include "foundation/vec2.h"

#include <gtest/gtest.h>

namespace rkn::test {

inline testing::AssertionResult lies_at(vec2 point, vec2 expected, double tolerance = 1e-9) {
    if (distance(point, expected) <= tolerance) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "(" << point.x << ", " << point.y << ") is not (" << expected.x << ", " << expected.y << ")";
}

} // namespace rkn::test
