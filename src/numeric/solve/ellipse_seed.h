// A conic fillet, an ellipse that touches two lines at given points and passes at a given distance from
// their corner, is hard to iterate to but has a closed form.
#pragma once

namespace rkn {

class subproblem;

// Places the ellipse and its contact parameters when the assembled sub-problem is such a fillet.
bool ellipse_seed(subproblem& sub);

} // namespace rkn
