// The renderer test host lives in the test-support library; this path stays for the suites that include it.
#pragma once

#include "tests/fixtures/render/test_render_host.h"
