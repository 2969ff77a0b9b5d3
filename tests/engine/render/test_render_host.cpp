// The renderer test host is built once, in the test-support library that every suite links
// (tests/fixtures/render/test_render_host.cpp); this file stays empty for suites that list it.
