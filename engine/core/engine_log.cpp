#include "engine/core/engine_log.h"

#include "engine/core/cg_string.h"
#include "engine/core/core_log.h"
#include "engine/core/disk_file.h"
#include "engine/core/folders.h"
#include "engine/core/utf_convert.h"
#include "platform/files/paths.h"
#include "platform/files/win_constants.h"

#include <string>

namespace DI20 {

namespace {

// The longest formatted text of one line, in units; CR LF always fits after it.
constexpr int32_t kMaxLineUnits = 4093;

// Process-wide log state (main thread only).
struct SLogState {
    char16_t* pFolder = nullptr;      // the folder as given
    std::u16string folderPath;        // its absolute path once resolved, else empty
    char16_t* pDefaultName = nullptr; // the default log file, or null ("log.txt")
    int32_t nDepth = 0;
    bool blSinkInstalled = false;
    bool blWriting = false;           // a line is being written (a failure inside it is dropped)
    bool blEnabled = true;            // off: no file is made or written
    char16_t line[kMaxLineUnits + 3]; // text, CR LF, NUL
};

SLogState& GetLogState() {
    static SLogState s_state;
    return s_state;
}

// The path a log file name is reached by: an absolute name as it is, else the log folder joined
// with the name, else the name (the current folder).
std::u16string LogFilePath(const char16_t* name) {
    const SLogState& state = GetLogState();
    std::u16string path;
    if (name[0] == u'/' || !state.pFolder) {
        path = name;
        return path;
    }
    path = state.folderPath.empty() ? std::u16string(state.pFolder) : state.folderPath;
    if (!path.empty() && path.back() != u'/' && path.back() != u'\\') path += u'/';
    path += name;
    return path;
}

void WriteCoreFailure(const char16_t* method, const char16_t* step) {
    WriteLog(u"%s ->> failed: %s", method, step);
}

} // namespace

void SetLogFolder(const char16_t* path) {
    SLogState& state = GetLogState();
    FreeWideString(state.pFolder);
    state.pFolder = nullptr;
    state.folderPath.clear();
    if (!path) return;
    state.pFolder = DuplicateWideString(path);
    if (SetCurrentFolder(path, true)) state.folderPath = Utf8ToUtf16(plat::GetCurrentFolder());
}

bool OpenLogFile(const char16_t* name, bool remember) {
    SLogState& state = GetLogState();
    if (!state.blEnabled) return false;
    const char16_t* fileName = u"log.txt";
    if (name) {
        fileName = name;
        if (remember) {
            char16_t* copy = DuplicateWideString(name);
            if (copy) {
                FreeWideString(state.pDefaultName);
                state.pDefaultName = copy;
            }
        }
    }
    CGDiskFile file(0);
    if (!file.Create(LogFilePath(fileName).c_str(), GENERIC_WRITE)) return false;
    const bool ok = file.Write(u"\xFEFF", 2) == 2;
    file.Close();
    if (ok && remember && !state.blSinkInstalled) {
        SetCoreLogSink(WriteCoreFailure);
        state.blSinkInstalled = true;
    }
    return ok;
}

void SetLogEnabled(bool enabled) {
    GetLogState().blEnabled = enabled;
}

bool IsLogEnabled() {
    return GetLogState().blEnabled;
}

void LogIndent() {
    SLogState& state = GetLogState();
    if (state.nDepth < INT32_MAX) ++state.nDepth;
}

void LogUnindent() {
    SLogState& state = GetLogState();
    if (state.nDepth > INT32_MIN) --state.nDepth;
}

void ShutdownLog() {
    SLogState& state = GetLogState();
    FreeWideString(state.pFolder);
    FreeWideString(state.pDefaultName);
    state.pFolder = nullptr;
    state.pDefaultName = nullptr;
    state.folderPath.clear();
    state.folderPath.shrink_to_fit();
    if (state.blSinkInstalled) {
        SetCoreLogSink(nullptr);
        state.blSinkInstalled = false;
    }
}

void FreeLogNames() {
    ShutdownLog();
}

void WriteLogArgs(const char16_t* fileName, const char16_t* format, const SFormatArg* args, int32_t count) {
    SLogState& state = GetLogState();
    if (state.blWriting || !state.blEnabled) return;
    state.blWriting = true;
    std::u16string indent(state.nDepth > 0 ? static_cast<size_t>(state.nDepth) : 0, u'\t');
    int32_t length = FormatWideArgs(state.line, kMaxLineUnits + 1, format ? format : u"", args, count);
    if (length > 0) {
        state.line[length++] = u'\r';
        state.line[length++] = u'\n';
        state.line[length] = 0;
    }
    const char16_t* name = fileName ? fileName : (state.pDefaultName ? state.pDefaultName : u"log.txt");
    const std::u16string path = LogFilePath(name);
    CGDiskFile file(FILE_SHARE_WRITE);
    bool ready = file.Open(path.c_str(), GENERIC_WRITE, false);
    if (!ready && file.Create(path.c_str(), GENERIC_WRITE)) ready = file.Write(u"\xFEFF", 2) == 2;
    if (ready && file.Seek(0, SEEK_ORIGIN_END) != 0xFFFFFFFFu) {
        if (!indent.empty()) file.Write(indent.data(), static_cast<uint32_t>(indent.size() * 2));
        if (length > 0) file.Write(state.line, static_cast<uint32_t>(length) * 2);
    }
    file.Close();
    state.blWriting = false;
}

} // namespace DI20
