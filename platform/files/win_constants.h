// Win32-named constants that the engine passes through its own calls. The values matter only
// where a file stores them or a caller compares them.
#pragma once

#include <cstdint>

constexpr uint32_t GENERIC_READ = 0x80000000u;
constexpr uint32_t GENERIC_WRITE = 0x40000000u;

constexpr uint32_t FILE_SHARE_READ = 0x00000001u;
constexpr uint32_t FILE_SHARE_WRITE = 0x00000002u;
constexpr uint32_t FILE_SHARE_DELETE = 0x00000004u;

constexpr uint32_t INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;

// File handles are POSIX descriptors; a closed handle is -1.
constexpr int INVALID_HANDLE_VALUE = -1;

// Seek origins.
constexpr int FILE_BEGIN = 0;
constexpr int FILE_CURRENT = 1;
constexpr int FILE_END = 2;
