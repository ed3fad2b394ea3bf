// A sketch of points in a row, each held at a distance from the one before: a chain as long as a test needs.
#pragma once

#include <string>

namespace rkn::test {

// Points p0 to p(count - 1) at x = 0, 1, ... on the x axis, and distances d1 to d(count - 1), each of 1
// between a point and the one before.
inline std::string chain_of_distances(int points) {
    std::string script;
    for (int i = 0; i < points; ++i) {
        script += "point p" + std::to_string(i) + " " + std::to_string(i) + " 0\n";
        if (i > 0)
            script += "distance d" + std::to_string(i) + " p" + std::to_string(i - 1) + " p" +
                      std::to_string(i) + " 1\n";
    }
    return script;
}

} // namespace rkn::test
