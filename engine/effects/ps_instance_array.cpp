/*
 * Keeps a list of particle systems, each held by reference inside an instance that the array owns,
 * together with that instance's position, name and keep-alive flag. Add wraps a system in a new
 * instance. Update steps every system and drops any instance whose system has stopped, unless the
 * instance is kept alive. Draw renders each system under a world translation to its own position.
 * Lookups take a signed index and return null, an empty vector or -1 when the index is out of
 * range or nothing matches, and the three resource calls pass the renderer's create, recreate and
 * free events on to each system.
 */
#include "engine/effects/ps_instance_array.h"

#include "engine/effects/particle_system.h"
#include "engine/render/renderer.h"

namespace DI20 {

CGPSInstance::~CGPSInstance() = default;

void CGPSInstance::SetSystem(CParticleSystem* system) {
    pSystem.Reset(system);
}

void CGPSInstance::ReleaseSystem() {
    pSystem = nullptr;
}

CGPSInstance* CGPSInstanceArray::At(int32_t index) const {
    // A negative index is turned away before the cast, since the cast to unsigned would make it
    // huge.
    return index < 0 ? nullptr : m_arrInstances.GetAt(static_cast<uint32_t>(index));
}

bool CGPSInstanceArray::Add(CParticleSystem* system, const CGVec3& pos, const char16_t* name,
                            bool keepAlive) {
    // A null system adds nothing and returns false.
    if (!system) return false;
    auto* instance = new CGPSInstance;
    instance->SetSystem(system);
    instance->vPos = pos;
    instance->strName.Assign(name);
    instance->blKeepAlive = keepAlive;
    // On success the array owns the instance; if AddPointer fails, the instance is deleted here so
    // that it does not leak.
    if (m_arrInstances.AddPointer(instance)) return true;
    delete instance;
    return false;
}

void CGPSInstanceArray::Update(float dt) {
    // Walks backward, so removing entry i never disturbs the entries still to be visited, which
    // all have smaller indexes.
    for (int32_t i = GetCount() - 1; i >= 0; --i) {
        CGPSInstance* instance = At(i);
        if (!instance || !instance->pSystem) continue;
        // This local reference keeps the system alive through Update even if RemoveAt below
        // destroys the instance that held it.
        TRefPtr<CParticleSystem> system(instance->pSystem);
        system->Update(dt, nullptr, nullptr);
        // An instance is dropped only when its system reports that it is no longer alive and the
        // instance is not marked keep-alive; a kept instance stays in the list with its finished
        // system.
        if (!system->IsAlive() && !instance->blKeepAlive) RemoveAt(i);
    }
}

void CGPSInstanceArray::Draw(CGERenderer* renderer, float alpha) {
    if (!renderer) return;
    for (int32_t i = 0; i < GetCount(); ++i) {
        CGPSInstance* instance = At(i);
        if (!instance->pSystem) continue;
        TRefPtr<CParticleSystem> system(instance->pSystem);
        CGMatrix move;
        move.SetTranslationVec(instance->vPos);
        // Each system is drawn inside its own push/pop pair, so the translation to one instance's
        // position never carries over to the next instance or back to the caller.
        renderer->PushWorldMatrix();
        renderer->MultiplyWorldMatrix(move);
        // The same alpha is set on every system before it renders.
        system->SetAlpha(alpha);
        system->Render();
        renderer->PopWorldMatrix();
    }
}

void CGPSInstanceArray::ResetAll() {
    for (int32_t i = 0; i < GetCount(); ++i) {
        if (CParticleSystem* system = At(i)->pSystem) system->Reset();
    }
}

bool CGPSInstanceArray::SetPosition(int32_t index, const CGVec3& pos) {
    CGPSInstance* instance = At(index);
    if (!instance) return false;
    instance->vPos = pos;
    return true;
}

CGVec3 CGPSInstanceArray::GetPosition(int32_t index) const {
    const CGPSInstance* instance = At(index);
    return instance ? instance->vPos : CGVec3{};
}

CParticleSystem* CGPSInstanceArray::GetSystem(int32_t index) const {
    const CGPSInstance* instance = At(index);
    return instance ? instance->pSystem.NewRef() : nullptr;
}

const char16_t* CGPSInstanceArray::GetName(int32_t index) const {
    const CGPSInstance* instance = At(index);
    return instance ? instance->strName.GetText() : nullptr;
}

int32_t CGPSInstanceArray::FindByName(const char16_t* name) const {
    if (!name) return -1;
    for (int32_t i = 0; i < GetCount(); ++i) {
        const char16_t* own = At(i)->strName.GetText(); // an unnamed instance has the empty name
        const char16_t* a = own;
        const char16_t* b = name;
        // Compares code units exactly, so case matters; the loop stops at the end of the own name
        // or at the first mismatch. For example, "fire" against "fire2" stops with a at the
        // terminator and b at '2'.
        while (*a && *a == *b) {
            ++a;
            ++b;
        }
        // The two current units are equal only when both strings ended together, so only a full
        // match returns. With duplicate names the lowest index wins; a null name or no match gives
        // -1.
        if (*a == *b) return i;
    }
    return -1;
}

bool CGPSInstanceArray::RemoveAt(int32_t index) {
    // A negative index fails here, before the unsigned cast.
    return index >= 0 && m_arrInstances.DeleteAt(static_cast<uint32_t>(index));
}

void CGPSInstanceArray::Clear() {
    m_arrInstances.DeleteAll();
}

void CGPSInstanceArray::CreateResources() {
    for (int32_t i = 0; i < GetCount(); ++i) {
        if (CParticleSystem* system = At(i)->pSystem) system->CreateResources();
    }
}

void CGPSInstanceArray::OnRecreateResources(int32_t kind) {
    for (int32_t i = 0; i < GetCount(); ++i) {
        if (CParticleSystem* system = At(i)->pSystem) system->OnRecreateResources(kind);
    }
}

void CGPSInstanceArray::OnFreeResources(int32_t kind) {
    for (int32_t i = 0; i < GetCount(); ++i) {
        if (CParticleSystem* system = At(i)->pSystem) system->OnFreeResources(kind);
    }
}

} // namespace DI20
