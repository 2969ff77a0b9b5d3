// The null-device renderer host now lives with the shared test helpers.
#pragma once

#include "tests/fixtures/render/null_renderer_host.h"
