// A sketch that splits into many partitions: pieces hung on two fixed axes.
#pragma once

#include <string>

namespace rkn::test {

// Two fixed axes x and y, written when `first` is 0, and the pieces `first` to `first + count - 1`. Piece i
// is a pair of points pi and qi held to x by the distances pxi and qxi and to y by pyi, with pqi between
// them. Enough pieces that the later ones share partitions.
inline std::string pieces_on_axes(int first, int count) {
    std::string script;
    if (first == 0) script = "line x 0 0 1 0 \n line y 0 0 0 1 \n fix x y \n";
    for (int i = first; i < first + count; ++i) {
        const std::string n = std::to_string(i), at = std::to_string(3 * i + 1);
        script += "point p" + n + " " + at + " 1.2 \n point q" + n + " " + at + ".5 1.9 \n";
        script += "distance pq" + n + " p" + n + " q" + n + " 1 \n";
        script += "distance px" + n + " p" + n + " x 1 \n distance qx" + n + " q" + n + " x 2 \n";
        script += "distance py" + n + " p" + n + " y " + at + " \n";
    }
    return script;
}

} // namespace rkn::test
