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
