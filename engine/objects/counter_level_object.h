// DI20::CGCounterLevelObject (class id 32): a whole number shown as one line of bitmap-font text:
// prefix, the value (or, with the total shown, the value or what remains of the total, a separator
// and the total) and suffix. It may hold one child object (an icon), drawn first, whose bounding
// rectangle's centre anchors the text at one of nine grid positions. Counter events add to or set
// the value; the flight handler counts a silhouette counter down and an icon counter up.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/name_index.h"
#include "engine/objects/level_object.h"

#include <cstdint>

namespace DI20 {

class CGImgFontR;

class CGCounterLevelObject : public CGLevelObject {
public:
    CGCounterLevelObject();

    // Stores the value and rebuilds the text (and, with a font, its offset and extent). With
    // m_blInvisibleWhenZero a value of 0 or below hides the counter; it never shows it again.
    void SetValue(int32_t value);
    int32_t GetValue() const { return m_nValue; }
    // With a frame: takes the frame's font named m_strFontName and rebuilds the text.
    virtual void Refresh();

    const char16_t* GetID() override { return m_strID.GetText(); }
    void SetID(const char16_t* id) override { AssignObjectID(m_strID, id); }
    bool HandleEvent(CGEvent* event) override;
    int32_t GetChildCount() override { return m_pChild ? 1 : 0; }
    // AddChild replaces the child (the old one loses its parent and frame); false for null.
    DI20_SCENE_NODE_CHILD_OVERRIDES;
    void GetWorldTransform(CGMatrix& out) override;
    void CleanUp() override;
    void SetPos(float x, float y, float z) override { m_vPos = CGVec3{x, y, z}; }
    // m_vPos, plus the child's position.
    void GetPos(CGVec3& out) override;
    void GetStoredPos(CGVec3& out) override { out = m_vPos; }
    void SetStoredPos(const CGVec3& pos) override { m_vPos = pos; }
    // ID + "_clone", a clone of the child, the same font and display settings; position and alpha
    // keep their defaults.
    CGCounterLevelObject* Clone() override;
    void RefreshTexts() override { Refresh(); }
    DI20_LEVEL_OBJECT_DRAW_OVERRIDES;
    DI20_LEVEL_OBJECT_RECORD_OVERRIDES;

    int32_t GetClassID() override { return 1106; }
    DI20_OWN_PARAM_TABLE;
    // The position type and the text anchors also take a plain int.
    bool SetParam(const char16_t* name, const CEditParamValue& value) override;

    // Where the text stands around the anchor (m_nCounterPosType).
    enum : int32_t {
        PosNone = 0,
        PosLeftTop = 1,
        PosCenterTop = 2,
        PosRightTop = 3,
        PosLeftCenter = 4,
        PosCenter = 5,
        PosRightCenter = 6,
        PosLeftBottom = 7,
        PosCenterBottom = 8,
        PosRightBottom = 9,
    };

    CGString m_strID;
    CGVec3 m_vPos;
    int32_t m_nCounterPosType = PosRightBottom;
    CGVec3 m_vCounterPos;
    float m_fAlpha = 1.0f;
    CGString m_strFontName;
    uint32_t m_dwFontColor = 0xFFFFFFFFu;
    uint32_t m_dwFontTextParams = 3;
    CGString m_strPrefix;
    CGString m_strSeparator;
    CGString m_strSuffix;
    int32_t m_nValue = 0;
    int32_t m_nTotal = 0;
    bool m_blShowTotal = false;
    bool m_blTotalForwardCounter = false;
    bool m_blInvisibleWhenZero = true;

    // Run-time state.
    CGString m_strText;
    TRefPtr<CGImgFontR> m_pFont;
    CGRect m_rcText;
    CGVec3 m_vTextOffset;
    TRefPtr<CGLevelObject> m_pChild;

protected:
    ~CGCounterLevelObject() override;

private:
    // Holds child (not null) as the child, without a rebuild.
    void TakeChild(CGLevelObject* child);
    // Drops the child and releases it; a child of this counter is cleaned up (cleanUp) or only
    // loses its parent and frame.
    void DropChild(bool cleanUp);
    void ReleaseFont();
    // The font, text and total fields after the child; the level record also carries the
    // total's low byte (its form before 32-bit totals) ahead of the separator.
    void WriteDisplayFields(CGRecordWriter& w, bool totalByte);
    // Reads them as the given version wrote them.
    void ReadDisplayFields(CGRecordReader& r, int32_t version, bool totalByte);
};

} // namespace DI20
