/*
 * Implements the in-memory video source: one byte buffer and its read position serve read, seek
 * and tell. Both loaders clear the buffer first, so a failed load leaves it empty rather than half
 * filled.
 */
#include "engine/media/sfv_memory_data_source.h"

#include "engine/core/cg_file.h"

namespace DI20 {

CSFVMemoryDataSource::~CSFVMemoryDataSource() {
    Clear();
}

void CSFVMemoryDataSource::Clear() {
    // The old bytes are overwritten with zeros before the memory is given back.
    m_Bytes.ZeroFrom(0);
    m_Bytes.Free();
}

int CSFVMemoryDataSource::read(void* dst, int n) {
    if (n <= 0 || !dst) return 0;
    return static_cast<int>(m_Bytes.Read(static_cast<uint32_t>(n), dst));
}

std::string CSFVMemoryDataSource::repr() {
    return "SFVMEM:";
}

void CSFVMemoryDataSource::seek(uint64_t pos) {
    if (pos < m_Bytes.GetSize()) m_Bytes.SetReadPos(static_cast<uint32_t>(pos));
}

uint64_t CSFVMemoryDataSource::size() {
    return m_Bytes.GetSize();
}

uint64_t CSFVMemoryDataSource::tell() {
    return m_Bytes.GetReadPos();
}

bool CSFVMemoryDataSource::LoadFromMemory(const void* data, uint32_t n) {
    Clear();
    // Copying zero bytes succeeds with an empty buffer, whatever data is.
    if (n == 0) return true;
    if (!data || !m_Bytes.Allocate(n)) {
        m_Bytes.Free();
        return false;
    }
    if (m_Bytes.Assign(data, n) != n) {
        Clear();
        return false;
    }
    return true;
}

bool CSFVMemoryDataSource::LoadFromFile(CGFile& file) {
    if (!file.IsOpen()) return false;
    Clear();
    if (file.ReadAll(m_Bytes)) return true;
    Clear();
    return false;
}

} // namespace DI20
