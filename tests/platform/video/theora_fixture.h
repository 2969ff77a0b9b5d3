// The Theora writer lives in the test-support library; this path stays for the suites that include it.
#pragma once

#include "tests/fixtures/video/theora_fixture.h"
