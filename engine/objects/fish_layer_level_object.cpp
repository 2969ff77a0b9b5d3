// The fish layer level object.
#include "engine/objects/fish_layer_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/quick_sort.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"
#include "engine/events/event_kinds.h"
#include "engine/objects/second_stream_header.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace DI20 {

namespace {

// Written first in every record; ReadFields reads it but does not act on it.
constexpr int32_t kFishLayerVersion = 1;
// Used for both the flags and the available flags, so the object cannot offer a flag beyond these
// four.
constexpr uint32_t kFishLayerFlags =
    EGLevObjFlags_WantUI | EGLevObjFlags_WantTU | EGLevObjFlags_Enable | EGLevObjFlags_Visible;
// The phase wraps past this, and each wrap draws a new target count.
constexpr float kTwoPi = 6.2831855f;
// The x the school is chased away from.
constexpr float kGoAwayCentreX = 400.0f;

// Far to near: a before b when trunc((z of b - z of a) x 100) is negative.
int32_t CompareFishByDepth(const CGFishLayerLevelObject::CGFishData* fa,
                           const CGFishLayerLevelObject::CGFishData* fb) {
    // A fish with no object compares with the position a default CGVec3 holds. Example: z 0.5
    // against z 0.2 gives (0.2 - 0.5) x 100 = -30, so the 0.5 fish sorts first and is drawn first;
    // depths closer than 0.01 truncate to 0 and count as equal.
    CGVec3 pa;
    CGVec3 pb;
    if (fa->m_pObject) fa->m_pObject->GetPos(pa);
    if (fb->m_pObject) fb->m_pObject->GetPos(pb);
    const int32_t diff = TruncToInt32((static_cast<double>(pb.z) - pa.z) * 100.0);
    // NaN depths count as equal.
    if (diff == INT32_MIN) return 0;
    return diff;
}

} // namespace

// ---- CGFishData ----

CGFishLayerLevelObject::CGFishData::~CGFishData() = default;

// The x limits lie half the object's width plus 10 outside the area, so a fish starts and ends
// fully off it. Example: area 0..800 and width 60 give limits -40 and 840. The y limits keep the
// whole fish inside vertically. A fish starting at the left is mirrored with a negative x scale.
// The speed falls between minSpeed and minSpeed + maxSpeed, and the acceleration likewise.
void CGFishLayerLevelObject::CGFishData::Launch(const CGRect& area, float minSpeed, float maxSpeed,
                                                float minAccel, float maxAccel, float scale) {
    // No random draws are made without an object, so the generator's sequence shifts for the fish
    // that follow.
    if (!m_pObject) return;
    CGRect rc;
    m_pObject->GetBoundingRect(&rc, false);
    const float w = rc.right - rc.left;
    const float h = rc.bottom - rc.top;
    m_fMinX = area.left - w / 2.0f - 10.0f;
    m_fMaxX = area.right + w / 2.0f + 10.0f;
    m_fMinY = area.top + h / 2.0f;
    m_fMaxY = area.bottom - h / 2.0f;
    // The direction points at the area's centre x, so after normalising it is one unit along x,
    // toward the far side.
    float x = 0.0f;
    if (RandomUnit() > 0.5f) {
        x = m_fMinX;
        m_pObject->SetScale(-scale, scale, scale);
    } else {
        x = m_fMaxX;
        m_pObject->SetScale(scale, scale, scale);
    }
    const float y = m_fMinY + RandomUnit() * (m_fMaxY - m_fMinY);
    const float z = RandomUnit();
    m_pObject->SetPos(x, y, z);
    m_vDir = CGVec3{(area.left + area.right) / 2.0f - x, 0.0f, 0.0f};
    m_vDir.Normalize();
    m_fCurSpeed = minSpeed + RandomUnit() * maxSpeed;
    m_fCurAccel = minAccel + RandomUnit() * maxAccel;
}

// The move uses the speed from before this step's acceleration. Because a launch puts the fish
// exactly on a limit and the test below is strict, a fresh fish is not reported as out.
bool CGFishLayerLevelObject::CGFishData::Update(int32_t tickId, float dt, float speedOne) {
    if (!m_pObject) return false;
    CGVec3 p;
    m_pObject->GetPos(p);
    p.x += m_vDir.x * m_fCurSpeed * dt;
    p.y += m_vDir.y * m_fCurSpeed * dt;
    p.z += m_vDir.z * m_fCurSpeed * dt;
    m_pObject->SetPos(p.x, p.y, p.z);
    m_fCurSpeed += m_fCurAccel * dt;
    // The object's own animation runs at a rate of speed over speedOne. Example: speed 70 with
    // speedOne 140 gives it half of dt. The zero check avoids a division by zero.
    if (speedOne != 0.0f) m_pObject->OnTimeUpdate(tickId, dt * m_fCurSpeed / speedOne);
    // A NaN position compares as inside: such a fish never leaves, but never hangs an update.
    return p.x < m_fMinX || p.x > m_fMaxX || p.y < m_fMinY || p.y > m_fMaxY;
}

bool CGFishLayerLevelObject::CGFishData::HitTest(float x, float y, float* depth) {
    if (!m_pObject) return false;
    CGRect rc;
    if (!m_pObject->GetBoundingRect(&rc, true)) return false;
    if (!rc.Contains(x, y)) return false;
    if (depth) *depth = m_pObject->GetRealZ();
    return true;
}

// Calling this twice restores both the object and the kept values, which is why the layer always
// calls it in pairs.
void CGFishLayerLevelObject::CGFishData::SwapPlacement() {
    if (!m_pObject) return;
    CGVec3 pos;
    CGVec3 scale;
    m_pObject->GetStoredPos(pos);
    m_pObject->GetScale(scale);
    m_pObject->SetStoredPos(m_vStoredPos);
    m_pObject->SetScale(m_vStoredScale.x, m_vStoredScale.y, m_vStoredScale.z);
    m_vStoredPos = pos;
    m_vStoredScale = scale;
}

// ---- The layer ----

CGFishLayerLevelObject::CGFishLayerLevelObject() {
    m_nCLSID = EGLevObjCLSID_FishLayer;
    m_strID.Assign(u"fish_layer_");
    m_nFlags = kFishLayerFlags;
    m_nAvailableFlags = kFishLayerFlags;
}

CGFishLayerLevelObject::~CGFishLayerLevelObject() {
    ClearLists();
    m_arrActiveFish.FreeBuffer();
    m_arrFreeFish.FreeBuffer();
}

// Deleting a fish releases its object. The arrays are then emptied so that no deleted pointer
// stays in them.
void CGFishLayerLevelObject::ClearLists() {
    for (uint32_t i = 0; i < m_arrActiveFish.GetCount(); ++i)
        delete m_arrActiveFish.GetAt(i);
    for (uint32_t i = 0; i < m_arrFreeFish.GetCount(); ++i)
        delete m_arrFreeFish.GetAt(i);
    m_arrActiveFish.ResetValues();
    m_arrFreeFish.ResetValues();
}

// The fish are released before the container cleans up its children.
void CGFishLayerLevelObject::CleanUp() {
    ClearLists();
    m_arrActiveFish.FreeBuffer();
    m_arrFreeFish.FreeBuffer();
    CGContainerLevelObject::CleanUp();
}

// Negative indices return null here, before any call to GetAt.
CGFishLayerLevelObject::CGFishData* CGFishLayerLevelObject::GetActiveFish(int32_t index) const {
    return index < 0 ? nullptr : m_arrActiveFish.GetAt(static_cast<uint32_t>(index));
}

// The target is min + trunc(fraction x (max - min)). Example: min 3 and max 4 give 3 for any
// fraction below 1. When max is below min, the span is negative and the target falls under min.
// The result is clamped into int32 range.
int32_t CGFishLayerLevelObject::DrawTarget() {
    const float fraction = RandomUnit();
    // Wide arithmetic: a record may hold any two counts, even ones whose difference overflows.
    const double span = static_cast<double>(m_nMaxFishCount) - static_cast<double>(m_nMinFishCount);
    const double target = static_cast<double>(m_nMinFishCount) + std::trunc(fraction * span);
    return static_cast<int32_t>(std::clamp(target, double{INT32_MIN}, double{INT32_MAX}));
}

// The map holds pointers into the old fish, so the new fish must copy their kept placements before
// ClearLists deletes them. A fish the free list cannot take is deleted at once.
void CGFishLayerLevelObject::Init() {
    m_fUpdateTimer = 0.0f;
    m_fPhase = 0.0f;
    m_nTargetFishCount = DrawTarget();
    // A fish launched before keeps the placement it had before its first launch; a child new to
    // the layer stores the one it has now.
    std::unordered_map<const CGLevelObject*, const CGFishData*> known;
    for (const TValueArray<CGFishData*>* list : {&m_arrActiveFish, &m_arrFreeFish})
        for (uint32_t i = 0; i < list->GetCount(); ++i)
            if (const CGFishData* fish = list->GetAt(i); fish->m_pObject)
                known.emplace(fish->m_pObject.Get(), fish);
    std::vector<CGFishData*> fishes;
    // The max with 0 keeps a negative child count from turning into a huge size_t.
    fishes.reserve(static_cast<size_t>(std::max(GetChildCount(), 0)));
    for (int32_t i = 0; i < GetChildCount(); ++i) {
        auto* fish = new CGFishData;
        fish->m_pObject = TRefPtr<CGLevelObject>::Adopt(GetChild(i));
        if (const auto at = known.find(fish->m_pObject.Get()); at != known.end()) {
            fish->m_vStoredPos = at->second->m_vStoredPos;
            fish->m_vStoredScale = at->second->m_vStoredScale;
        } else if (fish->m_pObject) {
            fish->m_pObject->GetStoredPos(fish->m_vStoredPos);
            fish->m_pObject->GetScale(fish->m_vStoredScale);
        }
        fishes.push_back(fish);
    }
    ClearLists();
    for (CGFishData* fish : fishes)
        if (!m_arrFreeFish.Add(fish)) delete fish;
    Launch(m_nTargetFishCount);
}

// Both lists are covered, so waiting fish are also written at their level placement.
void CGFishLayerLevelObject::SwapStoredPlacements() {
    for (const TValueArray<CGFishData*>* list : {&m_arrActiveFish, &m_arrFreeFish})
        for (uint32_t i = 0; i < list->GetCount(); ++i)
            list->GetAt(i)->SwapPlacement();
}

// A free fish is picked at random, and the clamp handles a product that truncates to freeCount.
// The fish is placed before it is added, so if the active list refuses it, it stays free but has
// already moved, and the loop ends. Sorting happens once, after all the launches.
void CGFishLayerLevelObject::Launch(int32_t count) {
    for (int32_t n = 0; n < count; ++n) {
        const uint32_t freeCount = m_arrFreeFish.GetCount();
        if (freeCount == 0) break;
        uint32_t index = static_cast<uint32_t>(TruncToInt32(RandomUnit() * static_cast<float>(freeCount)));
        if (index >= freeCount) index = freeCount - 1;
        CGFishData* fish = m_arrFreeFish.GetAt(index);
        fish->Launch(m_rcGame, m_fFishMinSpeed, m_fFishMaxSpeed, m_fFishMinAccel, m_fFishMaxAccel,
                     m_fScaleFactor);
        if (!m_arrActiveFish.Add(fish)) break; // no room: the fish stays free
        m_arrFreeFish.EraseAt(index);
    }
    if (m_arrActiveFish.GetCount() > 0)
        QuickSortItems(m_arrActiveFish.GetData(), m_arrActiveFish.GetCount(), &CompareFishByDepth);
}

// The desired count is trunc((sin(phase) + 0.9) x target). With target 4: phase 0 gives 3, phase
// π/2 gives 7, and phase 3π/2 gives 0. This only launches fish; surplus fish leave on their own by
// swimming out.
void CGFishLayerLevelObject::TopUp() {
    const int32_t desired = TruncToInt32((std::sin(static_cast<double>(m_fPhase)) + 0.9) *
                                         static_cast<double>(m_nTargetFishCount));
    const int32_t active = GetActiveCount();
    if (active < desired) Launch(desired - active);
}

// Launches as many fish as already swim, doubling the school as far as the free list allows.
void CGFishLayerLevelObject::Feed() {
    Launch(GetActiveCount());
}

// A non-negative product means the fish is heading toward x 400 or standing on it, so it is turned
// to head away. Example: at x 100 with dir +1, the product is 300, so dir becomes -1. The scale is
// not mirrored here.
void CGFishLayerLevelObject::GoAway() {
    for (uint32_t i = 0; i < m_arrActiveFish.GetCount(); ++i) {
        CGFishData* fish = m_arrActiveFish.GetAt(i);
        if (fish->m_pObject) {
            CGVec3 p;
            fish->m_pObject->GetPos(p);
            if ((kGoAwayCentreX - p.x) * fish->m_vDir.x >= 0.0f) fish->m_vDir.x = -fish->m_vDir.x;
        } else {
            fish->m_vDir.x = -fish->m_vDir.x;
        }
        // Both boosts add up on every command, so repeated "go_away" keeps speeding the school.
        fish->m_fCurSpeed += 7.0f * m_fFishMaxSpeed;
        fish->m_fCurAccel += 12.0f * m_fFishMaxAccel;
    }
}

// The smallest depth wins. Because the test is strict, ties keep the earlier fish in the active
// list.
CGFishLayerLevelObject::CGFishData* CGFishLayerLevelObject::FindFishAt(float x, float y) {
    CGFishData* best = nullptr;
    float bestDepth = 0.0f;
    for (uint32_t i = 0; i < m_arrActiveFish.GetCount(); ++i) {
        CGFishData* fish = m_arrActiveFish.GetAt(i);
        float depth = 0.0f;
        if (!fish->HitTest(x, y, &depth)) continue;
        if (!best || depth < bestDepth) {
            best = fish;
            bestDepth = depth;
        }
    }
    return best;
}

// Any command-string event is marked processed and consumed, even one with an unknown command.
// Other events go to the CGLevelObject handler rather than the container's.
bool CGFishLayerLevelObject::HandleEvent(CGEvent* event) {
    if (event && event->GetEventID() == EGLEID_CmdStringEvent) {
        const CGString& cmd = static_cast<CGCmdStringEvent*>(event)->m_strCmdID;
        if (cmd.Compare(u"feed") == 0)
            Feed();
        else if (cmd.Compare(u"go_away") == 0)
            GoAway();
        event->SetProcessed(true);
        return true;
    }
    return CGLevelObject::HandleEvent(event);
}

// Each call adds to the speed and acceleration again, so a pointer resting on a fish keeps
// speeding it up.
bool CGFishLayerLevelObject::OnMouseOver(float x, float y, uint32_t flags) {
    (void)flags;
    CGFishData* fish = FindFishAt(x, y);
    if (!fish) return false;
    fish->m_fCurSpeed += m_fFishMinSpeed;
    fish->m_fCurAccel += m_fFishMaxAccel;
    return true;
}

// The flag is cleared on every press and set only on a hit, so a miss never reports consumed
// input.
bool CGFishLayerLevelObject::OnMouseLBtnDown(float x, float y, uint32_t flags) {
    (void)flags;
    m_blInputConsumed = false;
    CGFishData* fish = FindFishAt(x, y);
    if (!fish) return false;
    m_blInputConsumed = true;
    fish->m_vDir.x = -fish->m_vDir.x;
    if (fish->m_pObject) {
        CGVec3 scale;
        fish->m_pObject->GetScale(scale);
        fish->m_pObject->SetScale(-scale.x, scale.y, scale.z);
    }
    return true;
}

// Reading the flag clears it, so a second query after the same press returns false.
bool CGFishLayerLevelObject::IsInputConsumed() {
    const bool consumed = m_blInputConsumed;
    m_blInputConsumed = false;
    return consumed;
}

// Only active fish are drawn, in list order (far to near as of the last launch); the container's
// own rendering is not called.
bool CGFishLayerLevelObject::Render(CGERenderer* renderer) {
    for (uint32_t i = 0; i < m_arrActiveFish.GetCount(); ++i) {
        CGFishData* fish = m_arrActiveFish.GetAt(i);
        if (fish->m_pObject) fish->m_pObject->Render(renderer);
    }
    return true;
}

// A non-zero result from the container's update stops the layer for this tick.
int32_t CGFishLayerLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    const int32_t done = CGContainerLevelObject::OnTimeUpdate(tickId, dt);
    if (done != 0) return done;
    m_fUpdateTimer += dt;
    m_fPhase += dt * m_fTimeFactor;
    // The loop walks backwards so that EraseAt does not skip the fish moved into the erased slot.
    for (uint32_t i = m_arrActiveFish.GetCount(); i-- > 0;) {
        CGFishData* fish = m_arrActiveFish.GetAt(i);
        if (!fish->Update(tickId, dt, m_fFishSpeedOne)) continue;
        if (!m_arrFreeFish.Add(fish)) continue; // no room: it keeps swimming
        m_arrActiveFish.EraseAt(i);
    }
    if (m_fPhase > kTwoPi) {
        m_fPhase -= kTwoPi;
        m_nTargetFishCount = DrawTarget();
    }
    // The timer restarts at 0 and drops any excess. Example: with period 2 and dt 0.5, the timer
    // exceeds 2 only at 2.5, so the top-up runs on every fifth update.
    if (m_fUpdateTimer > m_fUpdatePriod) {
        m_fUpdateTimer = 0.0f;
        TopUp();
    }
    return 0;
}

// The layer's rect is offset by its position, edges count as inside, and depth is m_vPos.z alone,
// without m_rcGame.z.
bool CGFishLayerLevelObject::HitTest(float x, float y, float* depth) {
    const bool hit = m_vPos.x + m_rcGame.left <= x && x <= m_vPos.x + m_rcGame.right &&
                     m_vPos.y + m_rcGame.top <= y && y <= m_vPos.y + m_rcGame.bottom;
    if (depth) *depth = m_vPos.z;
    return hit;
}

bool CGFishLayerLevelObject::GetBoundingRect(CGRect* out, bool world) {
    return GetRectBoundsAt(this, m_rcGame, m_vPos, world, out);
}

// Every precache rebuilds the lists and relaunches the school.
void CGFishLayerLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    CGContainerLevelObject::PrecacheResources(renderer, sound);
    Init();
}

// ---- Records ----

void CGFishLayerLevelObject::WriteFields(CGRecordWriter& w) {
    // The field order here must match ReadFields exactly.
    w.WriteInt32(kFishLayerVersion);
    w.WriteRect(m_rcGame);
    w.WriteInt32(m_nMinFishCount);
    w.WriteInt32(m_nMaxFishCount);
    w.WriteFloat(m_fFishMinSpeed);
    w.WriteFloat(m_fFishMaxSpeed);
    w.WriteFloat(m_fFishMinAccel);
    w.WriteFloat(m_fFishMaxAccel);
    w.WriteFloat(m_fFishSpeedOne);
    w.WriteFloat(m_fTimeFactor);
    w.WriteFloat(m_fUpdatePriod);
    w.WriteFloat(m_fScaleFactor);
}

// All fields are read into locals first, so a short or bad record leaves every member unchanged.
void CGFishLayerLevelObject::ReadFields(CGRecordReader& r) {
    r.ReadInt32(); // version, every field read whatever it says
    const CGRect game = r.ReadRect();
    const int32_t minCount = r.ReadInt32();
    const int32_t maxCount = r.ReadInt32();
    float values[8];
    for (float& v : values)
        v = r.ReadFloat();
    if (!r.Ok()) return;
    m_rcGame = game;
    m_nMinFishCount = minCount;
    m_nMaxFishCount = maxCount;
    m_fFishMinSpeed = values[0];
    m_fFishMaxSpeed = values[1];
    m_fFishMinAccel = values[2];
    m_fFishMaxAccel = values[3];
    m_fFishSpeedOne = values[4];
    m_fTimeFactor = values[5];
    m_fUpdatePriod = values[6];
    m_fScaleFactor = values[7];
}

// The second swap runs even when the container's save fails, so the fish never stay at their level
// placement.
bool CGFishLayerLevelObject::Save(CGFile& file) {
    // The children write where the level placed them; then they swim on where they were.
    SwapStoredPlacements();
    const bool saved = CGContainerLevelObject::Save(file);
    SwapStoredPlacements();
    if (!saved) return false;
    CGRecordWriter w(file, u"CGFishLayerLevelObject::Save");
    WriteFields(w);
    return w.Ok();
}

// Init runs only after the fields are read, so the launch uses the loaded rect, counts and speeds.
bool CGFishLayerLevelObject::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) {
    if (!CGContainerLevelObject::Load(file, renderer, sound, flag)) return false;
    CGRecordReader r(file, u"CGFishLayerLevelObject::Load");
    ReadFields(r);
    if (!r.Ok()) return false;
    Init();
    return true;
}

bool CGFishLayerLevelObject::SaveState(CGFile* main, CGFile* second) {
    SwapStoredPlacements();
    const bool saved = CGContainerLevelObject::SaveState(main, second);
    SwapStoredPlacements();
    if (!saved) return false;
    CGRecordWriter w(*main, u"CGFishLayerLevelObject::SaveState");
    WriteFields(w);
    // The second stream's header carries the layer version.
    WriteSecondHeader(w, second, u"CGFishLayerLevelObject::SaveState", {kFishLayerVersion});
    return w.Ok();
}

// withSecond is taken before SkipSecondHeader, and the school is relaunched only when a second
// stream was open.
bool CGFishLayerLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                       CGSndManager* sound, int32_t flag) {
    if (!CGContainerLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    CGRecordReader r(*main, u"CGFishLayerLevelObject::LoadState");
    ReadFields(r);
    const bool withSecond = second && second->IsOpen();
    SkipSecondHeader(r, second, u"CGFishLayerLevelObject::LoadState", 1);
    if (!r.Ok()) return false;
    if (withSecond) Init();
    return true;
}

// ---- Properties ----

const CGParamTable* CGFishLayerLevelObject::GetParamTable() {
    return &s_paramTable;
}

// The "Init" command row rebuilds and relaunches the school from the editor with the current
// values.
constinit const CGParamRow CGFishLayerLevelObject::s_paramRows[] = {
    ParamSection(u"Fish Layer Level Object"),
    ParamRow(u"m_rcGame", EPT_RECT, u"Fish Layer Rect").Member<&CGFishLayerLevelObject::m_rcGame>(),
    ParamRow(u"m_nMinFishCount", EPT_INT, u"Min Fish Count")
        .Member<&CGFishLayerLevelObject::m_nMinFishCount>(),
    ParamRow(u"m_nMaxFishCount", EPT_INT, u"Max Fish Count")
        .Member<&CGFishLayerLevelObject::m_nMaxFishCount>(),
    ParamRow(u"m_fFishMinSpeed", EPT_FLOAT, u"Fish Min Speed")
        .Member<&CGFishLayerLevelObject::m_fFishMinSpeed>(),
    ParamRow(u"m_fFishMaxSpeed", EPT_FLOAT, u"Fish Max Speed")
        .Member<&CGFishLayerLevelObject::m_fFishMaxSpeed>(),
    ParamRow(u"m_fFishMinAccel", EPT_FLOAT, u"Fish Min Accel")
        .Member<&CGFishLayerLevelObject::m_fFishMinAccel>(),
    ParamRow(u"m_fFishMaxAccel", EPT_FLOAT, u"Fish Max Accel")
        .Member<&CGFishLayerLevelObject::m_fFishMaxAccel>(),
    ParamRow(u"m_fFishSpeedOne", EPT_FLOAT, u"Fish Speed One")
        .Member<&CGFishLayerLevelObject::m_fFishSpeedOne>(),
    ParamRow(u"m_fTimeFactor", EPT_FLOAT, u"Time Factor").Member<&CGFishLayerLevelObject::m_fTimeFactor>(),
    ParamRow(u"m_fUpdatePriod", EPT_FLOAT, u"Update Priod").Member<&CGFishLayerLevelObject::m_fUpdatePriod>(),
    ParamRow(u"m_fScaleFactor", EPT_FLOAT, u"Scale Factor").Member<&CGFishLayerLevelObject::m_fScaleFactor>(),
    ParamRow(u"m_btnInit", EPT_COMMAND, u"Init").Set([](CEditParams* self, const void*) -> bool {
        static_cast<CGFishLayerLevelObject*>(self)->Init();
        return true;
    }),
    ParamSectionEnd(u"__Fish Layer Level Object"),
};
// Rows not found here fall through to the container's table.
constinit const CGParamTable CGFishLayerLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGContainerLevelObject::s_paramTable);

} // namespace DI20
