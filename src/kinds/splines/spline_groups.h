// A spline that keeps its shape moves as one body with its defining points: each is put into a set of its
// own.
#pragma once

namespace rkn {

class partition;

// Rigid and fixed splines get a rigid set, scalable ones a scalable set, and a spline that the host put in a
// set has its control points held in it. The splines must be prepared.
void spline_group_rigid(partition& part);

} // namespace rkn
