// The vocabulary in which the rules of the cascade are written.
#pragma once

#include "cascade/match/incidence.h"
#include "cascade/match/links.h"
#include "cascade/match/rule_context.h"
#include "cascade/match/spans.h"
#include "cascade/match/traversal.h"
#include "graph/constraints/d_node.h"
#include "graph/g_node.h"
#include "partition/counts.h"
