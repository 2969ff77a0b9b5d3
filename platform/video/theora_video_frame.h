// One decoded picture of a clip's frame queue, in the clip's output pixel layout.
#pragma once

class TheoraVideoFrame {
public:
    // The pixels: height rows of stride pixels, 3 bytes (blue, green, red) or 4 bytes (blue, green,
    // red, 255) each. Valid until the clip's popFrame.
    unsigned char* getBuffer() const { return m_pBuffer; }
    // The frame's number in its stream, counted from 0 (duplicated frames take numbers too).
    int getFrameNumber() const { return m_nFrameNumber; }

private:
    friend class TheoraVideoClip;
    friend class TheoraVideoManager;

    enum class State {
        Free,
        Decoding,
        Ready,
        HandedOut,
    };

    unsigned char* m_pBuffer = nullptr;
    int m_nFrameNumber = 0;
    double m_fTime = 0.0;
    State m_eState = State::Free;
    // Handed out, then taken off the queue by a flush: kept away from the decoder until popFrame.
    bool m_bDetached = false;
};
