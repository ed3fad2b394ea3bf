// What the test's external solver has been asked to do for one model.
#pragma once

struct plug_calls {
    int added = 0;
    int deleted = 0;
};
