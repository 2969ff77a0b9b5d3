// DI20::CGGameCleaningLevelObject (class id 26, "Game Cleaning"): a picture wiped clean with the
// mouse. It is drawn through a two-picture mask material whose 8-bit mask holds how far each pixel
// is wiped (0 not at all, 255 fully). Holding the left button and moving adds a pen image to the
// mask under the pointer; only the rectangle under the pen goes to a system-memory A8 copy and on
// to the material's mask texture. A release or a leave measures the mean of the mask; once it
// reaches the completion value the whole picture shows wiped and the game completes. Bursts and a
// sound accompany the wiping, each paced by its delay; a cursor picture follows the pointer.
//
// The mask is not stored: a saved game keeps only whether the picture was finished.
#pragma once

#include "engine/minigames/common/wipe_game_level_object.h"

namespace DI20 {

class CGERMaskMaterial;
class CGERTexture;
class CGImg8;
class CParticleSystem;

class CGGameCleaningLevelObject : public CGWipeGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 26;

    CGGameCleaningLevelObject();

    int32_t GetClassID() override { return 1098; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    bool Render(CGERenderer* renderer) override;
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    bool Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) override;
    void Skip() override { Complete(true); }

    // Makes what is missing: the default material, the mask and pen images, the cursor picture, the
    // game rect and mask size from the bottom picture, the A8 copy of the mask.
    void PrepareResources();
    // A clean start: nothing wiped (or completed at once on a material without its mask effect).
    void Restart();
    bool Wipe(float x, float y) override;
    void CheckProgress() override;
    // The mask full; with raiseFlags the completion flags rise.
    void Complete(bool raiseFlags);
    // Holds the material (a mask material; null leaves none).
    void SetMaterial(CGERMaskMaterial* material);
    // Stores the pen (or cursor) picture's name and loads it again.
    void SetPictureName(bool pen, const CGString& name);

    CGImg8* PeekMask() const { return m_pMask; }
    CGERMaskMaterial* PeekMaterial() const { return m_pMaterial; }
    CGERTexture* PeekMaskCopy() const { return m_pMaskCopy; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    CGString m_strPenFilename;

protected:
    ~CGGameCleaningLevelObject() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    // The material follows the burst system in the state record's second stream.
    void WriteStateObject(CGRecordWriter& s) override;
    void ReadStateObject(CGRecordReader& s, CGERenderer* renderer, bool build) override;
    void ReleaseGameObjects() override { ReleaseAll(); }
    // Completed records show the full mask, others start clean.
    void AfterRead(bool completed) override;
    // A state record without its second stream is shown as well.
    bool AfterReadWithoutSecond() const override { return true; }

private:
    void ReleaseAll();
    // The whole mask image into the A8 copy.
    void CopyWholeMask();

    TRefPtr<CGERMaskMaterial> m_pMaterial;
    TRefPtr<CGImg8> m_pMask;
    TRefPtr<CGImg8> m_pPen;
    TRefPtr<CGERTexture> m_pMaskCopy;
    CGVec2 m_vBottomUV;
};

} // namespace DI20
