// The extension object is part of the public interface; see <rkn/extension.h>.
#pragma once

#include <rkn/extension.h>
