#include "platform/video/clip_decoder.h"

#include <vorbis/codec.h>

namespace video_kit {
namespace {

constexpr char kHeaderError[] = "Error parsing Theora stream headers.";
constexpr char kInvalidStream[] = "invalid theora stream";

constexpr int kReadChunk = 4096;
// The game draws at most 1366 x 768; pictures above this are refused.
constexpr uint32_t kMaxPicture = 2048;
// A frame is the picture plus its offset (at most 255) rounded up to 16-pixel blocks.
constexpr uint32_t kMaxFrame = kMaxPicture + 256;

// The start of a Theora identification header: packet type 0x80 and the codec name.
bool LooksLikeTheoraHeader(const ogg_packet& packet) {
    static constexpr unsigned char kMagic[] = {0x80, 't', 'h', 'e', 'o', 'r', 'a'};
    if (packet.bytes < static_cast<long>(sizeof(kMagic))) return false;
    for (size_t i = 0; i < sizeof(kMagic); ++i) {
        if (packet.packet[i] != kMagic[i]) return false;
    }
    return true;
}

} // namespace

ClipDecoder::ClipDecoder() {
    ogg_sync_init(&m_sync);
    th_info_init(&m_info);
}

ClipDecoder::~ClipDecoder() {
    if (m_pDec) th_decode_free(m_pDec);
    if (m_pSetup) th_setup_free(m_pSetup);
    th_info_clear(&m_info);
    if (m_bStream) ogg_stream_clear(&m_stream);
    ogg_sync_clear(&m_sync);
}

bool ClipDecoder::readPage(ogg_page& page, uint64_t& offset) {
    for (;;) {
        const long n = ogg_sync_pageseek(&m_sync, &page);
        if (n > 0) {
            offset = m_nSyncPos;
            m_nSyncPos += static_cast<uint64_t>(n);
            return true;
        }
        if (n < 0) { // bytes skipped while looking for a page
            m_nSyncPos += static_cast<uint64_t>(-n);
            continue;
        }
        char* buffer = ogg_sync_buffer(&m_sync, kReadChunk);
        if (!buffer) return false;
        const int got = m_pSource->read(buffer, kReadChunk);
        if (got <= 0) return false;
        ogg_sync_wrote(&m_sync, got < kReadChunk ? got : kReadChunk);
    }
}

bool ClipDecoder::open(TheoraDataSource* source, std::string& error) {
    m_pSource = source;
    if (source->tell() != 0 && source->size() > 0) source->seek(0);
    m_nSyncPos = source->tell();

    th_comment comment;
    th_comment_init(&comment);
    struct CommentGuard {
        th_comment* c;
        ~CommentGuard() { th_comment_clear(c); }
    } commentGuard{&comment};

    bool found = false;
    bool headersDone = false;
    std::vector<int64_t> granules;

    // Hands the Theora stream's waiting packets to the header parser; false on a bad header.
    auto feedHeaders = [&](uint64_t pageOffset) {
        ogg_packet packet;
        int r;
        while (!headersDone && (r = ogg_stream_packetout(&m_stream, &packet)) != 0) {
            if (r < 0) continue;
            const bool hadSetup = m_pSetup != nullptr;
            const int h = th_decode_headerin(&m_info, &comment, &m_pSetup, &packet);
            if (h < 0) return false;
            // The first data packet ends the headers; decoding starts from the page that completed
            // the setup header, which gives this packet again.
            if (h == 0) headersDone = true;
            if (!hadSetup && m_pSetup) m_nFirstDataPage = pageOffset;
        }
        return true;
    };

    ogg_page page;
    uint64_t offset = 0;
    while (readPage(page, offset)) {
        const int serial = ogg_page_serialno(&page);
        if (!found) {
            if (!ogg_page_bos(&page)) break; // the streams' first pages are over: no video among them
            ogg_stream_init(&m_stream, serial);
            m_bStream = true;
            ogg_stream_pagein(&m_stream, &page);
            ogg_packet packet;
            if (ogg_stream_packetout(&m_stream, &packet) == 1) {
                const int h = th_decode_headerin(&m_info, &comment, &m_pSetup, &packet);
                if (h > 0) {
                    found = true;
                    m_nSerial = serial;
                    granules.push_back(ogg_page_granulepos(&page));
                    m_arrIndex.push_back({offset, -1, -1, 0});
                    if (!feedHeaders(offset)) {
                        error = kHeaderError;
                        return false;
                    }
                    continue;
                }
                if (LooksLikeTheoraHeader(packet)) {
                    error = kHeaderError;
                    return false;
                }
                // Audio and other streams are skipped page by page; a Vorbis stream is recognised.
                if (vorbis_synthesis_idheader(&packet) == 1) m_bVorbis = true;
            }
            ogg_stream_clear(&m_stream);
            m_bStream = false;
            continue;
        }
        if (serial != m_nSerial) continue;
        granules.push_back(ogg_page_granulepos(&page));
        m_arrIndex.push_back({offset, -1, -1, 0});
        if (!headersDone && ogg_stream_pagein(&m_stream, &page) == 0 && !feedHeaders(offset)) {
            error = kHeaderError;
            return false;
        }
    }
    if (!found) {
        error = kInvalidStream;
        return false;
    }
    if (!m_pSetup) {
        error = kHeaderError;
        return false;
    }
    if (!checkInfo()) {
        error = kInvalidStream;
        return false;
    }
    if (!newDecoder()) {
        error = kInvalidStream;
        return false;
    }

    const int shift = m_info.keyframe_granule_shift;
    for (size_t i = 0; i < m_arrIndex.size(); ++i) {
        const int64_t gp = granules[i];
        PageEntry& entry = m_arrIndex[i];
        // Header pages carry granule 0 and complete no frame.
        if (gp < 0 || (gp == 0 && entry.offset <= m_nFirstDataPage)) continue;
        entry.frame = th_granule_frame(m_pDec, gp);
        entry.keyGranule = gp >> shift;
        entry.keyframe = th_granule_frame(m_pDec, entry.keyGranule << shift);
    }
    int64_t lastFrame = -1;
    for (size_t i = m_arrIndex.size(); i-- > 0;) {
        if (m_arrIndex[i].frame >= 0) {
            lastFrame = m_arrIndex[i].frame;
            break;
        }
    }
    m_nFrames = lastFrame >= 0 ? lastFrame + 1 : 0;
    m_fFps = static_cast<double>(m_info.fps_numerator) / m_info.fps_denominator;
    m_fDuration = static_cast<double>(m_nFrames) * m_info.fps_denominator / m_info.fps_numerator;
    return true;
}

bool ClipDecoder::checkInfo() const {
    const th_info& i = m_info;
    if (i.fps_numerator == 0 || i.fps_denominator == 0) return false;
    if (i.pic_width == 0 || i.pic_height == 0) return false;
    if (i.pic_width > kMaxPicture || i.pic_height > kMaxPicture) return false;
    if (i.frame_width > kMaxFrame || i.frame_height > kMaxFrame) return false;
    if (uint64_t{i.pic_x} + i.pic_width > i.frame_width) return false;
    if (uint64_t{i.pic_y} + i.pic_height > i.frame_height) return false;
    return i.pixel_fmt == TH_PF_420 || i.pixel_fmt == TH_PF_422 || i.pixel_fmt == TH_PF_444;
}

bool ClipDecoder::newDecoder() {
    if (m_pDec) th_decode_free(m_pDec);
    m_pDec = th_decode_alloc(&m_info, m_pSetup);
    m_bHavePicture = false;
    m_bPictureDelivered = false;
    m_bUntouched = m_pDec != nullptr;
    return m_pDec != nullptr;
}

void ClipDecoder::resetStreamAt(uint64_t offset) {
    ogg_stream_reset(&m_stream);
    ogg_sync_reset(&m_sync);
    m_pSource->seek(offset);
    m_nSyncPos = m_pSource->tell();
    m_bPending = false;
}

bool ClipDecoder::rewind() {
    resetStreamAt(m_nFirstDataPage);
    // A decoder that has seen nothing is as good as a new one (the first decoding of a clip rewinds
    // the decoder its opening made).
    return m_bUntouched || newDecoder();
}

bool ClipDecoder::nextPacket(ogg_packet& packet) {
    if (m_bPending) {
        packet = m_pending;
        m_bPending = false;
        return true;
    }
    for (;;) {
        const int r = ogg_stream_packetout(&m_stream, &packet);
        if (r > 0) {
            if (packet.bytes > 0 && (packet.packet[0] & 0x80)) continue; // a header read again after a rewind
            return true;
        }
        if (r < 0) continue; // a gap: the stream was reset or a page is missing
        ogg_page page;
        uint64_t offset;
        if (!readPage(page, offset)) return false;
        ogg_stream_pagein(&m_stream, &page); // pages of other streams are refused here
    }
}

bool ClipDecoder::seekToFrame(int64_t frame) {
    // The latest keyframe at or before the target that a page's granule position names.
    int64_t keyframe = -1;
    int64_t keyGranule = 0;
    for (const PageEntry& entry : m_arrIndex) {
        if (entry.frame < 0 || entry.keyframe < 0 || entry.keyframe > frame) continue;
        if (entry.keyframe > keyframe) {
            keyframe = entry.keyframe;
            keyGranule = entry.keyGranule;
        }
    }
    if (keyframe <= 0) return rewind();
    // The last page that completes a frame before the keyframe: the keyframe's packet starts on it or
    // after it.
    const PageEntry* start = nullptr;
    for (const PageEntry& entry : m_arrIndex) {
        if (entry.offset >= m_nFirstDataPage && entry.frame >= 0 && entry.frame < keyframe) start = &entry;
    }
    if (!start) return rewind();

    if (!newDecoder()) return false;
    resetStreamAt(start->offset);
    ogg_page page;
    uint64_t offset;
    do {
        if (!readPage(page, offset)) return false;
    } while (ogg_page_serialno(&page) != m_nSerial);
    if (offset != start->offset) return rewind();
    ogg_stream_pagein(&m_stream, &page);
    ogg_packet packet;
    while (ogg_stream_packetout(&m_stream, &packet) != 0) {
        // frames up to the page's own, all before the keyframe
    }
    int64_t next = start->frame + 1;
    while (nextPacket(packet)) {
        if (next < keyframe) {
            ++next;
            continue;
        }
        if (th_packet_iskeyframe(&packet) != 1) return rewind(); // the index does not match the stream
        ogg_int64_t granule = keyGranule << m_info.keyframe_granule_shift;
        th_decode_ctl(m_pDec, TH_DECCTL_SET_GRANPOS, &granule, sizeof(granule));
        m_bUntouched = false;
        m_pending = packet;
        m_bPending = true;
        return true;
    }
    return false;
}

ClipDecoder::Result ClipDecoder::decodeFrame(int64_t discardBelow, th_ycbcr_buffer ycbcr, int64_t& index) {
    ogg_packet packet;
    while (nextPacket(packet)) {
        ogg_int64_t granule = -1;
        m_bUntouched = false;
        const int r = th_decode_packetin(m_pDec, &packet, &granule);
        if (r != 0 && r != TH_DUPFRAME) continue; // a damaged packet is skipped
        if (r == 0) {
            m_bHavePicture = true;
            m_bPictureDelivered = false;
        }
        const int64_t frame = granule >= 0 ? th_granule_frame(m_pDec, granule) : -1;
        if (frame < discardBelow) continue; // decoded for reference only
        // A duplicate keeps the last picture on show; after a seek that picture was not answered yet.
        if (!m_bHavePicture || m_bPictureDelivered) continue;
        if (th_decode_ycbcr_out(m_pDec, ycbcr) != 0) continue;
        m_bPictureDelivered = true;
        index = frame;
        return Result::Frame;
    }
    return Result::End;
}

} // namespace video_kit
