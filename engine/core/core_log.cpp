/*
 * Routes core failure lines to one settable sink, falling back to standard error with a line such
 * as "CGLevel::Load ->> failed: step".
 */
#include "engine/core/core_log.h"

#include "engine/core/utf_convert.h"

#include <cstdio>
#include <string>

namespace DI20 {

namespace {

CoreLogSink g_pCoreLogSink = nullptr;

void WriteToStandardError(const char16_t* method, const char16_t* step) {
    std::string line = Utf16ToUtf8(method ? method : u"?");
    line += " ->> failed: ";
    line += Utf16ToUtf8(step ? step : u"?");
    // The line is built whole and written with one fputs, so its parts go out together.
    line += '\n';
    std::fputs(line.c_str(), stderr);
}

} // namespace

void CoreLogFailure(const char16_t* method, const char16_t* step) {
    if (g_pCoreLogSink) {
        g_pCoreLogSink(method ? method : u"?", step ? step : u"?");
        return;
    }
    WriteToStandardError(method, step);
}

CoreLogSink SetCoreLogSink(CoreLogSink sink) {
    CoreLogSink previous = g_pCoreLogSink;
    g_pCoreLogSink = sink;
    return previous;
}

} // namespace DI20
