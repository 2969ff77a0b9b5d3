// Shared pieces of the players' suites: a little-endian byte builder for expected records and
// hand-made texts, a readable memory stream over bytes, the bytes a saver wrote, and a step that
// advances a player and the manual device together.
#pragma once

#include "engine/core/mem_file.h"
#include "platform/files/win_constants.h"
#include "tests/engine/media/sound_test_env.h"
#include "tests/fixtures/support/byte_stream.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace players_test {

using sound_test::Bytes;

class CBytes {
public:
    CBytes& I32(int32_t v) { return Raw(&v, 4); }
    CBytes& U32(uint32_t v) { return Raw(&v, 4); }
    CBytes& U8(uint8_t v) { return Raw(&v, 1); }
    CBytes& F32(float v) { return Raw(&v, 4); }
    CBytes& Str(const std::u16string& s) {
        I32(static_cast<int32_t>(s.size()));
        return Text(s);
    }
    // UTF-16 LE units without a count.
    CBytes& Text(const std::u16string& s) {
        for (char16_t c : s) {
            U8(static_cast<uint8_t>(c & 0xFF));
            U8(static_cast<uint8_t>(c >> 8));
        }
        return *this;
    }
    CBytes& Append(const Bytes& b) {
        m_bytes.insert(m_bytes.end(), b.begin(), b.end());
        return *this;
    }
    CBytes& Raw(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        m_bytes.insert(m_bytes.end(), b, b + n);
        return *this;
    }
    const Bytes& Get() const { return m_bytes; }

private:
    Bytes m_bytes;
};

inline Bytes Utf16(const std::u16string& text) {
    return CBytes().Text(text).Get();
}

// Releases a standalone player after cleaning it up (it holds the manager).
template <class T>
struct CleanUpOnExit {
    T* p;
    ~CleanUpOnExit() {
        p->CleanUp();
        p->Release();
    }
};

using CStream = testsupport::CByteStream;
using testsupport::SavedBytes;

// The player loads the record whole, then holds that many sounds and writes the same bytes back.
template <class TPlayer>
void ExpectLoadsWhole(TPlayer* player, const Bytes& saved, DI20::CGSndManager* manager, int32_t sounds) {
    CStream record(saved);
    ASSERT_TRUE(player->Load(record.File(), manager));
    EXPECT_EQ(record.BytesLeft(), 0u);
    EXPECT_EQ(player->GetPalette()->GetCount(), sounds);
    EXPECT_EQ(SavedBytes([&](DI20::CGFile& f) { return player->Save(f); }), saved);
}

// A description record of version 3.
inline Bytes DescriptionRecord(uint32_t flags, int32_t type, const std::u16string& id,
                               const std::u16string& file, uint8_t playing, float fadeIn = 5.0f,
                               float fadeOut = 5.0f, float factor = 1.0f) {
    return CBytes()
        .I32(3)
        .U32(flags)
        .I32(type)
        .Str(id)
        .Str(file)
        .U8(playing)
        .F32(fadeIn)
        .F32(fadeOut)
        .F32(factor)
        .Get();
}

} // namespace players_test
