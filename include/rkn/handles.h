// The handles that a host holds. The library owns the nodes behind them: a handle is valid until its node is
// erased, directly or with a node that it depends on, or until the model is destroyed.
#pragma once

namespace rkn {
class g_node; // a geometry
class d_node; // a dimension or logical constraint
class r_node; // a dimension or constraint on a single geometry, such as a radius
class v_node; // a variable
class e_node; // an equation or inequality
class p_node; // the parameter at which a constraint meets a curve
} // namespace rkn

using rkn::d_node;
using rkn::e_node;
using rkn::g_node;
using rkn::p_node;
using rkn::r_node;
using rkn::v_node;
