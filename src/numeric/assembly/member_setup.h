// What a sub-problem sets up around one solve, and takes down again.
#pragma once

#include "numeric/subproblem.h"

namespace rkn {

// Lets proxies answer the host's enquiries for their originals, tells host equations which help parameters
// are unknowns, and refreshes scalable sets; for as long as it lives.
class solve_links {
public:
    explicit solve_links(subproblem& sub);
    ~solve_links();
    solve_links(const solve_links&) = delete;
    solve_links& operator=(const solve_links&) = delete;

private:
    subproblem& sub_;
};

// Makes an extra entry for every help parameter on a curve; false when there is none.
bool subproblem_build_extra_entries(subproblem& sub);
void release_extra_entries(subproblem& sub);

void delete_equations(subproblem& sub);

// Undoes `setup_members`: no node points into the sub-problem afterwards.
void subproblem_reset_members(subproblem& sub);
void subproblem_release_anchors(subproblem& sub);

} // namespace rkn
