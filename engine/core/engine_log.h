// The engine log: UTF-16LE text lines appended to log files in a log folder. Every subsystem logs
// through WriteLog with a FormatWide format (wide_format.h); nested operations indent their lines
// with LogIndent / LogUnindent. Each line is opened, appended and closed at once, so the log
// survives a crash up to the last line.
//
// A log file starts with the byte-order mark FF FE; each line is one tab per nesting level, the
// formatted text (at most 4093 units, cut before a surrogate pair rather than inside it), then CR
// LF; an empty text writes the indent alone. There is no header beyond the mark.
//
// Files are reached by direct path: the log folder joined with the file name (an absolute name is
// taken as it is; with no log folder set the current folder is used). Writing a line never looks
// in the search folders and never changes the current or the remembered folder, so the game's
// next relative open looks where it did before.
//
// Start-up: SetLogFolder (the user folder), then OpenLogFile (product log name, remember); from
// then on failures reported with CoreLogFailure also go to the log. Exit: ShutdownLog. Main thread
// only.
#pragma once

#include "engine/core/wide_format.h"

#include <cstddef>
#include <cstdint>

namespace DI20 {

// Drops the stored folder; with a path, stores a copy and makes it the current folder,
// remembered as the base folder (an explicit folder call made once at start-up).
void SetLogFolder(const char16_t* path);

// Chooses the file: with remember and a name, the name (which becomes the default log); with a
// name and no remember, the name (the default stays); with no name, "log.txt". Creates or empties
// that file in the log folder and writes the byte-order mark. With remember set and the file made,
// failure lines of the core (CoreLogFailure) go to the log from then on. Answers whether the file
// could be made.
bool OpenLogFile(const char16_t* name, bool remember);

// The log's switch (on at start): while off, OpenLogFile makes no file and answers false and no
// line is written anywhere (a game without a usable user folder keeps no log).
void SetLogEnabled(bool enabled);
bool IsLogEnabled();

// Increments / decrements the nesting depth (callers pair them).
void LogIndent();
void LogUnindent();

// Frees the stored folder and default name and routes core failure lines back to the standard
// error stream (exit clean-up). FreeLogNames is the same call.
void ShutdownLog();
void FreeLogNames();

// The named form's file: an explicit wrapper, so that a call can never be read as the other form.
struct SLogFileName {
    const char16_t* pName;
};
inline SLogFileName LogFileName(const char16_t* name) {
    return SLogFileName{name};
}

// The untyped core: formats the line and appends it to the named file (null: the default log,
// else "log.txt"). A null format counts as an empty text. Nothing is reported; a line that cannot
// be written is lost.
void WriteLogArgs(const char16_t* fileName, const char16_t* format, const SFormatArg* args, int32_t count);

// Short form: one line to the default log. A text passed as the format alone prints as it is
// (see wide_format.h for a "%" that forms a conversion).
template <class... Args>
void WriteLog(const char16_t* format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        WriteLogArgs(nullptr, format, nullptr, 0);
    } else {
        const SFormatArg list[] = {MakeFormatArg(args)...};
        WriteLogArgs(nullptr, format, list, static_cast<int32_t>(sizeof...(Args)));
    }
}

// Named form: WriteLog(LogFileName(u"DragLogic.log"), format, ...) or WriteLog(nullptr, format, ...)
// for the default log.
template <class... Args>
void WriteLog(SLogFileName file, const char16_t* format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        WriteLogArgs(file.pName, format, nullptr, 0);
    } else {
        const SFormatArg list[] = {MakeFormatArg(args)...};
        WriteLogArgs(file.pName, format, list, static_cast<int32_t>(sizeof...(Args)));
    }
}
template <class... Args>
void WriteLog(std::nullptr_t, const char16_t* format, const Args&... args) {
    WriteLog(SLogFileName{nullptr}, format, args...);
}

} // namespace DI20
