// The Ogg and Theora side of a clip: header parsing, the page index, decoding, rewinding and
// keyframe seeking over a data source. Used by one thread at a time.
#pragma once

#include "platform/video/theora_data_source.h"

#include <cstdint>
#include <ogg/ogg.h>
#include <string>
#include <theora/theoradec.h>
#include <vector>

namespace video_kit {

class ClipDecoder {
public:
    enum class Result {
        Frame, // a picture at or after the target, ready in the Y'CbCr buffer
        End,   // no more packets
    };

    ClipDecoder();
    ~ClipDecoder();
    ClipDecoder(const ClipDecoder&) = delete;
    ClipDecoder& operator=(const ClipDecoder&) = delete;

    // Reads the headers and indexes every Theora page of the source. On failure answers false with
    // the log text in error. The source is only read, never kept beyond the decoder's life.
    bool open(TheoraDataSource* source, std::string& error);

    const th_info& info() const { return m_info; }
    int64_t numFrames() const { return m_nFrames; }
    double fps() const { return m_fFps; }
    double duration() const { return m_fDuration; }

    // The decoder positioned before the first frame (a new one unless it has not decoded yet).
    bool rewind();
    // Positions the decoder so that the next decoded frames start at the keyframe at or before frame.
    bool seekToFrame(int64_t frame);
    // Decodes on until a new picture numbered at least discardBelow is ready (pictures below it are
    // decoded for reference only). index receives its number.
    Result decodeFrame(int64_t discardBelow, th_ycbcr_buffer ycbcr, int64_t& index);
    // A Vorbis stream was recognised beside the video (it is skipped).
    bool hasVorbis() const { return m_bVorbis; }

private:
    struct PageEntry {
        uint64_t offset;
        int64_t frame;    // last frame completed on the page, -1 for none
        int64_t keyframe; // keyframe of that frame
        int64_t keyGranule;
    };

    bool readPage(ogg_page& page, uint64_t& offset);
    bool nextPacket(ogg_packet& packet);
    bool newDecoder();
    void resetStreamAt(uint64_t offset);
    bool checkInfo() const;

    TheoraDataSource* m_pSource = nullptr;
    ogg_sync_state m_sync;
    ogg_stream_state m_stream;
    bool m_bStream = false;
    int m_nSerial = 0;
    uint64_t m_nSyncPos = 0; // source offset of the first byte the sync has not consumed

    th_info m_info;
    th_setup_info* m_pSetup = nullptr;
    th_dec_ctx* m_pDec = nullptr;

    std::vector<PageEntry> m_arrIndex;
    uint64_t m_nFirstDataPage = 0;
    int64_t m_nFrames = 0;
    double m_fFps = 0.0;
    double m_fDuration = 0.0;

    ogg_packet m_pending{};
    bool m_bPending = false;
    bool m_bHavePicture = false;      // the decoder holds a picture
    bool m_bPictureDelivered = false; // and it was answered by decodeFrame
    bool m_bUntouched = false;        // the decoder has been given no packet or position yet
    bool m_bVorbis = false;
};

} // namespace video_kit
