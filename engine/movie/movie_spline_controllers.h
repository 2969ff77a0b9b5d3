// The key-frame movie controllers and their shared key track:
// - CGMovieKeyTrackController: keys with a key time (to the next key) and a computed start time,
//   a spline type (0 "Linear", 1-3 Bezier quadratic, cubic, quartic: 2-5 keys per segment) and
//   the window of the current segment, stepped back and forward a segment at a time (segments
//   begin at keys 0, n - 1, 2(n - 1), ...). The action time is the sum of the key times;
// - CGMovieViewportController (kind 3): key viewports, the camera handed to the chunk's
//   m_pMovieViewport setter; it looks keys up by its local time (start delay included);
// - CGMovieVectorSplineController (kind 7) and CGMovieFloatSplineController (kind 9): key points
//   and key values written into their targets; they look keys up by the time since the delay.
//
// Kind blocks: 3 = int32 1, int32 spline type, int32 n, n x (f32 key time, viewport record);
// 7 = int32 1, int32 spline type, int32 n, n x (f32 key time, 3 f32); 9 = the same with one f32.
// Key counts are checked against the bytes left before anything is allocated.
//
// A segment of no length (key times 0 or negative, or not finite) is taken at its end: no NaN or
// infinity reaches the targets.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/movie/movie_chunk.h"
#include "engine/movie/movie_controller.h"

namespace DI20 {

class CGRecordReader;
class CGRecordWriter;

// A key of a key track: start time (computed) and key time.
class CGMovieTrackKey : public CEditParams {
public:
    CEditParams* GetObjectPtr() override { return this; }
    // The key's own clear (the viewport key releases its camera).
    virtual void ClearKey() {}

    float m_fStartTime = 0.0f;
    float m_fKeyTime = 1.0f;

protected:
    ~CGMovieTrackKey() override = default;
    // `copy` (a new key of the kind) given this key's times: the start of the kinds' Clone.
    template <class K>
    K* CloneTimes(K* copy) const {
        copy->m_fStartTime = m_fStartTime;
        copy->m_fKeyTime = m_fKeyTime;
        return copy;
    }
};

class CGMovieKeyTrackController : public CGMovieParamController {
public:
    explicit CGMovieKeyTrackController(int32_t kind);

    bool SetParam(const char16_t* name, const CEditParamValue& value) override;
    DI20_EDIT_PARAM_ARRAY_OVERRIDES;
    bool InsertArrayElement(const char16_t* name, int32_t index) override;
    void OnParamsChanged() override { RecomputeKeyTimes(); }
    // Window and spline type 0, every key cleared and released (delay, clock and links kept).
    void Clear() override;
    bool Save(CGFile& file) override;
    bool Load(CGFile& file) override;

    // Keys per segment of the spline type (2 for a type outside the table).
    int32_t KeysPerSegment() const;
    // The last index a segment may start at: key count - keys per segment.
    int32_t LastSegmentStart() const;
    void RecomputeKeyTimes();
    void RecomputeWindow();
    bool StepBack();
    bool StepForward();
    void SetSplineType(int32_t type);
    int32_t GetKeyCount() const { return static_cast<int32_t>(m_arrPoints.GetCount()); }
    CGMovieTrackKey* PeekKey(int32_t index) const;
    // Appends a key (with a reference) without recomputing.
    bool AppendKey(CGMovieTrackKey* key) { return m_arrPoints.AppendRef(key); }

    int32_t m_nSplineType = 0;
    int32_t m_nWindowIndex = 0;
    float m_fWindowDuration = 0.0f;
    float m_fWindowStart = 0.0f;

protected:
    ~CGMovieKeyTrackController() override;

    virtual CGMovieTrackKey* NewKey() = 0;
    virtual int32_t KeyClassID() = 0;
    // Key time and payload of src into dst.
    virtual void CopyKey(CGMovieTrackKey& dst, CGMovieTrackKey& src) = 0;
    // A new key of AddArrayElement, before it is appended.
    virtual void PrepareNewKey(CGMovieTrackKey&) {}
    virtual bool SaveKeyPayload(CGFile& file, CGMovieTrackKey& key) = 0;
    virtual bool LoadKeyPayload(CGFile& file, CGMovieTrackKey& key) = 0;
    // The smallest record of one key (key time and payload).
    virtual uint32_t KeyRecordBytes() const = 0;

    // Steps the window to the segment of time t; false when no segment holds it.
    bool FindWindow(float t);
    // Where t lies in the window, 0..1 (1 for a window of no length).
    float WindowFraction(float t) const;
    // One step of the track: nothing while the window is out of range, else the clock's step
    // (StepKeyed) and the window of the time (the local time when `byLocalTime`, else the elapsed
    // time); true with the place in the window in `f` when a value is due.
    bool StepWindow(float dt, bool byLocalTime, float& f);
    // The clock and window back to the start, the key times recomputed (the resets of the kinds).
    void RewindTrack();

    TRefArray<CGMovieTrackKey> m_arrPoints;
};

class CGMovieViewportController : public CGMovieKeyTrackController {
public:
    class CGMVPSplineKey : public CGMovieTrackKey {
    public:
        CGMVPSplineKey();
        int32_t GetClassID() override { return 518; }
        const char16_t* GetDisplayText() override;
        CEditParams* Clone() override;
        const CGParamTable* GetParamTable() override { return &s_paramTable; }
        void ClearKey() override;

        TRefPtr<CGMovieViewport> m_pVP;

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

    protected:
        ~CGMVPSplineKey() override;
    };

    CGMovieViewportController();
    int32_t GetClassID() override { return 519; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    bool CanControlParamType(int32_t type) override { return type == EPT_EMBEDDED_OBJECT; }
    bool UpdateControl(int32_t updateId, float timeStep) override;
    void ResetControllers() override;
    void Clear() override;
    CGMovieViewport* PeekCurrentViewport() const { return m_pCurrent; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGMovieViewportController() override;
    CGMovieTrackKey* NewKey() override { return new CGMVPSplineKey(); }
    int32_t KeyClassID() override { return 518; }
    void CopyKey(CGMovieTrackKey& dst, CGMovieTrackKey& src) override;
    bool SaveKeyPayload(CGFile& file, CGMovieTrackKey& key) override;
    bool LoadKeyPayload(CGFile& file, CGMovieTrackKey& key) override;
    uint32_t KeyRecordBytes() const override { return 36; }

private:
    TRefPtr<CGMovieViewport> m_pCurrent;
};

class CGMovieVectorSplineController : public CGMovieKeyTrackController {
public:
    class CGMVSplineKey : public CGMovieTrackKey {
    public:
        int32_t GetClassID() override { return 533; }
        const char16_t* GetDisplayText() override;
        CEditParams* Clone() override;
        const CGParamTable* GetParamTable() override { return &s_paramTable; }

        CGVec3 m_vPos;

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

    protected:
        ~CGMVSplineKey() override = default;
    };

    CGMovieVectorSplineController() : CGMovieKeyTrackController(MCK_VECTOR_SPLINE) {}
    int32_t GetClassID() override { return 534; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    bool CanControlParamType(int32_t type) override { return type == EPT_VEC3; }
    bool UpdateControl(int32_t updateId, float timeStep) override;
    void ResetControllers() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGMovieVectorSplineController() override = default;
    CGMovieTrackKey* NewKey() override { return new CGMVSplineKey(); }
    int32_t KeyClassID() override { return 533; }
    void CopyKey(CGMovieTrackKey& dst, CGMovieTrackKey& src) override;
    void PrepareNewKey(CGMovieTrackKey& key) override;
    bool SaveKeyPayload(CGFile& file, CGMovieTrackKey& key) override;
    bool LoadKeyPayload(CGFile& file, CGMovieTrackKey& key) override;
    uint32_t KeyRecordBytes() const override { return 16; }
};

class CGMovieFloatSplineController : public CGMovieKeyTrackController {
public:
    class CGMFSplineKey : public CGMovieTrackKey {
    public:
        int32_t GetClassID() override { return 537; }
        const char16_t* GetDisplayText() override;
        CEditParams* Clone() override;
        const CGParamTable* GetParamTable() override { return &s_paramTable; }

        float m_fValue = 0.0f;

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

    protected:
        ~CGMFSplineKey() override = default;
    };

    CGMovieFloatSplineController() : CGMovieKeyTrackController(MCK_FLOAT_SPLINE) {}
    int32_t GetClassID() override { return 538; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    bool CanControlParamType(int32_t type) override { return type == EPT_FLOAT; }
    // "Add_Text_Template" runs whatever the record holds.
    bool SetParam(const char16_t* name, const CEditParamValue& value) override;
    bool UpdateControl(int32_t updateId, float timeStep) override;
    void ResetControllers() override;
    // Appends a 0.25 s rise to 1, a 5.5 s hold and a 0.25 s fall to 0 after the present keys.
    void AddTextTemplate();

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGMovieFloatSplineController() override = default;
    CGMovieTrackKey* NewKey() override { return new CGMFSplineKey(); }
    int32_t KeyClassID() override { return 537; }
    void CopyKey(CGMovieTrackKey& dst, CGMovieTrackKey& src) override;
    void PrepareNewKey(CGMovieTrackKey& key) override;
    bool SaveKeyPayload(CGFile& file, CGMovieTrackKey& key) override;
    bool LoadKeyPayload(CGFile& file, CGMovieTrackKey& key) override;
    uint32_t KeyRecordBytes() const override { return 8; }
};

// Registers kinds 3, 7 and 9.
void RegisterSplineMovieControllerKinds();

} // namespace DI20
