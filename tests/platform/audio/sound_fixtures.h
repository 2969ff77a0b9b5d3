// The sound files made in memory lives in the test-support library; this path stays for the suites that
// include it.
#pragma once

#include "tests/fixtures/audio/sound_fixtures.h"
