// D3DX effects over the built-in programs (builtin_effects.cpp).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/ascii_fold.h"
#include "platform/gfx/builtin_effects.h"
#include "platform/gfx/d3dx9.h"
#include "platform/gfx/gfx_internal.h"

namespace plat {
namespace {

// Process-wide stem shared by every effect: FailValidation sets it, and Validates reads it again
// on each call, so changing it affects effects that already exist. An empty stem lets every effect
// validate.
std::string& FailingStem() {
    static std::string stem;
    return stem;
}

// The name as UTF-8 (ASCII names stay as they are).
std::string Narrow(const char16_t* text) {
    // Encodes each 16-bit unit on its own as one, two or three bytes. For example, U+00E9 gives
    // 0xC0|(0xE9>>6) = 0xC3, then 0x80|(0xE9&0x3F) = 0xA9. A null name gives an empty string.
    std::string out;
    if (text == nullptr) return out;
    for (; *text != 0; ++text) {
        const char32_t c = *text;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The name without folders (either slash) and without its last extension.
std::string StemOf(const std::string& name) {
    // Folders are cut before the dot is searched, so a dot in a folder name is never taken. For
    // example, "fx\\a.b.fx" gives "a.b", and "dir.x/name" gives "name".
    const size_t slash = name.find_last_of("\\/");
    std::string stem = slash == std::string::npos ? name : name.substr(slash + 1);
    const size_t dot = stem.find_last_of('.');
    if (dot != std::string::npos) stem.resize(dot);
    return stem;
}

// %g keeps six significant digits, so the int 1234567 logs as "1.23457e+06". Ints are widened to
// double before formatting.
std::string Number(double value) {
    char text[64];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// Holds a copy of the text plus a trailing NUL, so the pointer can be read as a C string, and the
// size counts that NUL ("abc" answers 4). The count starts at 1 for the receiver, and the private
// destructor means only Release deletes it.
class BufferImpl final : public ID3DXBuffer {
public:
    explicit BufferImpl(const std::string& text) : m_bytes(text.begin(), text.end()) {
        m_bytes.push_back('\0');
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }
    void* GetBufferPointer() override { return m_bytes.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(m_bytes.size()); }

private:
    ~BufferImpl() override = default;
    std::vector<char> m_bytes;
    ULONG m_refs = 1;
};

// Which members matter depends on def->type: integer for Int, values[0] for Float, values[0..3]
// for Vector, all 16 values for Matrix, and texture for Texture. A negative location means no
// uniform is set for it.
struct ParamValue {
    const BuiltinParam* def;
    int location;
    INT integer;
    float values[16];
    IDirect3DBaseTexture9* texture; // held
    DWORD lastBadValue;             // the last out-of-list value logged (particle ints)
    bool badLogged;
};

class EffectImpl final : public ID3DXEffect {
public:
    // Takes its own reference on the device but adopts the caller's reference on the program. The
    // destructor releases both, and unregisters the loss participant registered here.
    EffectImpl(IDirect3DDevice9* device, const BuiltinEffect* builtin, GfxProgram* program)
        : m_device(device), m_builtin(builtin), m_program(program) {
        m_device->AddRef();
        m_participant = m_device->RegisterLossParticipant();
        m_params.resize(static_cast<size_t>(builtin->paramCount));
        for (int i = 0; i < builtin->paramCount; ++i) {
            ParamValue& p = m_params[static_cast<size_t>(i)];
            p.def = &builtin->params[i];
            // Textures get -1 because they reach the program through texture units in Commit, not
            // through uniforms.
            p.location =
                p.def->type == EffectParamType::Texture ? -1 : program->GetUniformLocation(p.def->name);
            // The integer is seeded from initial[0] for every type, but it is only read for Int
            // parameters.
            p.integer = static_cast<INT>(p.def->initial[0]);
            std::memset(p.values, 0, sizeof(p.values));
            // Matrices ignore their initial values and start as identity: indices 0, 5, 10 and 15
            // are the diagonal of the 4x4.
            if (p.def->type == EffectParamType::Matrix) {
                for (int k = 0; k < 4; ++k)
                    p.values[k * 5] = 1.0f;
            } else {
                for (int k = 0; k < 4; ++k)
                    p.values[k] = p.def->initial[k];
            }
            p.texture = nullptr;
            p.lastBadValue = 0;
            p.badLogged = false;
        }
        m_technique = builtin->technique;
        // A location of -1 (uniform absent from the program) makes Commit skip that flag.
        m_hasLocations[0] = program->GetUniformLocation("zvHasTexture0");
        m_hasLocations[1] = program->GetUniformLocation("zvHasTexture1");
        m_hasLocations[2] = program->GetUniformLocation("zvHasTexture2");
    }

    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

    // Only top-level names are accepted. The handle returned is the definition's own name pointer,
    // which Find matches by identity before falling back to strcmp.
    D3DXHANDLE GetParameterByName(D3DXHANDLE parent, const char* name) override {
        if (parent != nullptr || name == nullptr) return nullptr;
        ParamValue* p = Find(name);
        return p != nullptr ? p->def->name : nullptr;
    }

    // Setters only store and log. The program sees the value at the next Commit (BeginPass or
    // CommitChanges). The type must match exactly, so SetFloat on an Int parameter answers
    // D3DERR_INVALIDCALL.
    HRESULT SetInt(D3DXHANDLE parameter, INT value) override {
        ParamValue* p = Find(parameter, EffectParamType::Int);
        if (p == nullptr) return D3DERR_INVALIDCALL;
        p->integer = value;
        Log(std::string("SetInt(") + p->def->name + ", " + Number(value) + ")");
        return D3D_OK;
    }
    HRESULT SetFloat(D3DXHANDLE parameter, FLOAT value) override {
        ParamValue* p = Find(parameter, EffectParamType::Float);
        if (p == nullptr) return D3DERR_INVALIDCALL;
        p->values[0] = value;
        Log(std::string("SetFloat(") + p->def->name + ", " + Number(value) + ")");
        return D3D_OK;
    }
    HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* value) override {
        ParamValue* p = Find(parameter, EffectParamType::Vector);
        if (p == nullptr || value == nullptr) return D3DERR_INVALIDCALL;
        p->values[0] = value->x;
        p->values[1] = value->y;
        p->values[2] = value->z;
        p->values[3] = value->w;
        Log(std::string("SetVector(") + p->def->name + ", " + Number(value->x) + ", " + Number(value->y) +
            ", " + Number(value->z) + ", " + Number(value->w) + ")");
        return D3D_OK;
    }
    HRESULT SetMatrix(D3DXHANDLE parameter, const D3DMATRIX* value) override {
        ParamValue* p = Find(parameter, EffectParamType::Matrix);
        if (p == nullptr || value == nullptr) return D3DERR_INVALIDCALL;
        // Copies the 64 bytes of a D3DMATRIX into values, keeping its element order.
        std::memcpy(p->values, value, sizeof(p->values));
        Log(std::string("SetMatrix(") + p->def->name + ")");
        return D3D_OK;
    }
    HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) override {
        ParamValue* p = Find(parameter, EffectParamType::Texture);
        if (p == nullptr) return D3DERR_INVALIDCALL;
        // The new texture is referenced before the old one is released, so setting the texture
        // that is already held never drops its count to zero in between.
        if (texture != nullptr) texture->AddRef();
        if (p->texture != nullptr) p->texture->Release();
        p->texture = texture;
        Log(std::string("SetTexture(") + p->def->name + ", " + (texture != nullptr ? "1" : "0") + ")");
        return D3D_OK;
    }
    HRESULT GetInt(D3DXHANDLE parameter, INT* value) override {
        return GetValue(parameter, EffectParamType::Int, value,
                        [](const ParamValue& p) { return p.integer; });
    }
    HRESULT GetFloat(D3DXHANDLE parameter, FLOAT* value) override {
        return GetValue(parameter, EffectParamType::Float, value,
                        [](const ParamValue& p) { return p.values[0]; });
    }
    HRESULT GetVector(D3DXHANDLE parameter, D3DXVECTOR4* value) override {
        return GetValue(parameter, EffectParamType::Vector, value, [](const ParamValue& p) {
            return D3DXVECTOR4{p.values[0], p.values[1], p.values[2], p.values[3]};
        });
    }

    // There is one technique. Only a null start handle yields it, and only while this effect
    // validates; any other handle ends the enumeration with null and D3D_OK.
    HRESULT FindNextValidTechnique(D3DXHANDLE technique, D3DXHANDLE* next) override {
        if (next == nullptr) return D3DERR_INVALIDCALL;
        *next = nullptr;
        if (technique == nullptr && Validates()) *next = m_builtin->technique;
        return D3D_OK;
    }
    D3DXHANDLE GetTechnique(UINT index) override { return index == 0 ? m_builtin->technique : nullptr; }
    // Accepts the technique by pointer or by equal text, but stores the built-in pointer, so
    // GetCurrentTechnique always answers that pointer.
    HRESULT SetTechnique(D3DXHANDLE technique) override {
        if (!IsTechnique(technique)) return D3DERR_INVALIDCALL;
        m_technique = m_builtin->technique;
        return D3D_OK;
    }
    D3DXHANDLE GetCurrentTechnique() override { return m_technique; }
    HRESULT GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) override {
        if (desc == nullptr || !IsTechnique(technique)) return D3DERR_INVALIDCALL;
        desc->Name = m_builtin->technique;
        desc->Passes = 1;
        desc->Annotations = 0;
        return D3D_OK;
    }
    // E_FAIL means FailValidation named this effect's stem.
    HRESULT ValidateTechnique(D3DXHANDLE technique) override {
        if (!IsTechnique(technique)) return D3DERR_INVALIDCALL;
        return Validates() ? D3D_OK : E_FAIL;
    }

    // Begin cannot nest. State is captured unless D3DXFX_DONOTSAVESTATE is given, and End applies
    // it back. The pass count is always 1.
    HRESULT Begin(UINT* passes, DWORD flags) override {
        if (passes == nullptr || m_inBegin) return D3DERR_INVALIDCALL;
        m_saved = (flags & D3DXFX_DONOTSAVESTATE) == 0;
        if (m_saved) m_device->CaptureState(&m_state);
        m_inBegin = true;
        *passes = 1;
        Log("Begin");
        return D3D_OK;
    }
    // Pass 0 is the only pass. The stored values are committed at once.
    HRESULT BeginPass(UINT pass) override {
        if (!m_inBegin || m_inPass || pass != 0) return D3DERR_INVALIDCALL;
        m_inPass = true;
        Log("BeginPass(" + Number(pass) + ")");
        return Commit();
    }
    // Re-sends every parameter and pass state, not only the ones changed since the last commit.
    HRESULT CommitChanges() override { return m_inPass ? Commit() : D3DERR_INVALIDCALL; }
    HRESULT EndPass() override {
        if (!m_inPass) return D3DERR_INVALIDCALL;
        m_inPass = false;
        m_device->SetEffectProgram(nullptr, nullptr);
        Log("EndPass");
        return D3D_OK;
    }
    HRESULT End() override {
        if (!m_inBegin) return D3DERR_INVALIDCALL;
        // Closes an open pass first, so the program is unbound before the saved state is applied
        // back.
        if (m_inPass) EndPass();
        m_inBegin = false;
        if (m_saved) m_device->ApplyState(m_state);
        Log("End");
        return D3D_OK;
    }

    // Only the participant's lost flag changes; parameter values and held textures are kept across
    // a reset.
    HRESULT OnLostDevice() override {
        m_device->SetParticipantLost(m_participant, true);
        Log("OnLostDevice");
        return D3D_OK;
    }
    HRESULT OnResetDevice() override {
        m_device->SetParticipantLost(m_participant, false);
        Log("OnResetDevice");
        return D3D_OK;
    }

    // The caller receives its own reference and must release it.
    HRESULT GetDevice(IDirect3DDevice9** device) override {
        if (device == nullptr) return D3DERR_INVALIDCALL;
        m_device->AddRef();
        *device = m_device;
        return D3D_OK;
    }

    // Call log, read and emptied through GetEffectCalls and ClearEffectCalls.
    std::vector<std::string> calls;

private:
    // The device is released last because the steps before it still call into it.
    ~EffectImpl() override {
        if (m_inPass) m_device->SetEffectProgram(nullptr, nullptr);
        for (ParamValue& p : m_params) {
            if (p.texture != nullptr) p.texture->Release();
        }
        m_program->Release();
        m_device->UnregisterLossParticipant(m_participant);
        m_device->Release();
    }

    void Log(const std::string& line) {
        // Past 4096 lines, new lines are dropped until ClearEffectCalls empties the log.
        if (calls.size() < 4096) calls.push_back(line);
    }

    bool Validates() const {
        // Fails only when a non-empty failing stem matches this effect's stem under
        // plat::FoldedEqual.
        return FailingStem().empty() || !plat::FoldedEqual(FailingStem(), m_builtin->stem);
    }

    bool IsTechnique(D3DXHANDLE technique) const {
        // Pointer equality is checked before strcmp, so both a handle and a copy of the name are
        // accepted.
        return technique != nullptr &&
               (technique == m_builtin->technique || std::strcmp(technique, m_builtin->technique) == 0);
    }

    // The first loop matches handles from GetParameterByName by pointer; the second accepts any
    // string with the same text. With duplicate names, the first parameter wins.
    ParamValue* Find(D3DXHANDLE name) {
        if (name == nullptr) return nullptr;
        for (ParamValue& p : m_params) {
            if (p.def->name == name) return &p;
        }
        for (ParamValue& p : m_params) {
            if (std::strcmp(p.def->name, name) == 0) return &p;
        }
        return nullptr;
    }
    ParamValue* Find(D3DXHANDLE name, EffectParamType type) {
        ParamValue* p = Find(name);
        return p != nullptr && p->def->type == type ? p : nullptr;
    }
    // The typed getters: read(parameter) into value when the parameter has that type.
    template <class T, class Read>
    HRESULT GetValue(D3DXHANDLE parameter, EffectParamType type, T* value, Read read) {
        const ParamValue* p = Find(parameter, type);
        if (p == nullptr || value == nullptr) return D3DERR_INVALIDCALL;
        *value = read(*p);
        return D3D_OK;
    }
    // A missing or non-Int parameter reads as 0. For example, a Text effect without g_dwZEnable
    // draws with z disabled.
    INT IntOf(const char* name) {
        ParamValue* p = Find(name, EffectParamType::Int);
        return p != nullptr ? p->integer : 0;
    }

    // The value a particle int draws with; an out-of-list value is logged once (until it changes).
    DWORD DrawnInt(ParamValue& p) {
        // Only Advanced passes check their ints; other passes draw the stored value unchanged.
        if (m_builtin->pass != EffectPassKind::Advanced) return static_cast<DWORD>(p.integer);
        bool bad = false;
        const DWORD value = SanitizeAdvancedInt(p.def->name, static_cast<DWORD>(p.integer), &bad);
        // Logs again only when the bad value differs from the last one logged. Setting 7, then a
        // valid value, then 7 logs once; setting 7, 9, 7 logs three times.
        if (bad && (!p.badLogged || p.lastBadValue != static_cast<DWORD>(p.integer))) {
            GfxLog("ID3DXEffect::BeginPass() ->> %s = %d is not a listed value; drawn as %u", p.def->name,
                   p.integer, static_cast<unsigned>(value));
            p.badLogged = true;
            p.lastBadValue = static_cast<DWORD>(p.integer);
        }
        return value;
    }

    // The pass states through the device's setters, then the program with its values and textures.
    HRESULT Commit() {
        // Stays linear unless g_dwTexFilter is present; any value of it other than D3DTEXF_LINEAR
        // samples with point (see the sampler step below).
        DWORD filter = D3DTEXF_LINEAR;
        // Ints go through DrawnInt here, so the out-of-list check and its log run on every commit.
        for (ParamValue& p : m_params) {
            switch (p.def->type) {
                case EffectParamType::Int: {
                    const DWORD value = DrawnInt(p);
                    if (std::strcmp(p.def->name, "g_dwTexFilter") == 0) filter = value;
                    if (p.location >= 0) m_program->SetInt(p.location, static_cast<int>(value));
                    break;
                }
                case EffectParamType::Float:
                    if (p.location >= 0) m_program->SetFloat(p.location, p.values[0]);
                    break;
                case EffectParamType::Vector:
                    if (p.location >= 0) m_program->SetVector(p.location, p.values);
                    break;
                case EffectParamType::Matrix:
                    if (p.location >= 0) {
                        D3DMATRIX m;
                        std::memcpy(&m, p.values, sizeof(m));
                        m_program->SetMatrix(p.location, m);
                    }
                    break;
                case EffectParamType::Texture:
                    break;
            }
        }
        // Defaults are blending on with source alpha over inverse source alpha. Advanced replaces
        // all three states from its ints, Additive sets the destination to ONE, and the other
        // kinds keep the defaults.
        DWORD src = D3DBLEND_SRCALPHA;
        DWORD dst = D3DBLEND_INVSRCALPHA;
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        switch (m_builtin->pass) {
            case EffectPassKind::Text:
                m_device->SetRenderState(D3DRS_ZENABLE, IntOf("g_dwZEnable") != 0 ? 1 : 0);
                break;
            case EffectPassKind::Advanced: {
                // These Find results are dereferenced without a check, so every Advanced effect
                // must declare g_dwZEnable, g_dwZWriteEnable, g_dwAlphaBlendEnable,
                // g_dwAlphaBlendSrc and g_dwAlphaBlendDst as parameters.
                ParamValue* z = Find("g_dwZEnable");
                ParamValue* zw = Find("g_dwZWriteEnable");
                ParamValue* blend = Find("g_dwAlphaBlendEnable");
                m_device->SetRenderState(D3DRS_ZENABLE, DrawnInt(*z));
                m_device->SetRenderState(D3DRS_ZWRITEENABLE, DrawnInt(*zw));
                m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, DrawnInt(*blend));
                src = DrawnInt(*Find("g_dwAlphaBlendSrc"));
                dst = DrawnInt(*Find("g_dwAlphaBlendDst"));
                break;
            }
            case EffectPassKind::Additive:
                dst = D3DBLEND_ONE;
                break;
            case EffectPassKind::Simple:
            case EffectPassKind::Mask:
            case EffectPassKind::SpotLight:
                break;
        }
        m_device->SetRenderState(D3DRS_SRCBLEND, src);
        m_device->SetRenderState(D3DRS_DESTBLEND, dst);

        // Only units 0 to 2 are filled here; texture parameters naming any other unit are skipped.
        GfxProgramTexture units[kGfxProgramTextureUnits];
        int has[3] = {0, 0, 0};
        for (ParamValue& p : m_params) {
            if (p.def->type != EffectParamType::Texture || p.def->unit < 0 || p.def->unit >= 3) continue;
            GfxProgramTexture& unit = units[p.def->unit];
            unit.texture = p.texture;
            const DWORD sampled = filter == D3DTEXF_LINEAR ? D3DTEXF_LINEAR : D3DTEXF_POINT;
            unit.sampler.magFilter = sampled;
            unit.sampler.minFilter = sampled;
            // A unit with a null texture uploads 0 to its zvHasTexture flag.
            has[p.def->unit] = p.texture != nullptr ? 1 : 0;
        }
        for (int i = 0; i < 3; ++i) {
            if (m_hasLocations[i] >= 0) m_program->SetInt(m_hasLocations[i], has[i]);
        }
        // The program stays bound with these units until EndPass or the destructor unbinds it.
        m_device->SetEffectProgram(m_program, units);
        return D3D_OK;
    }

    IDirect3DDevice9* m_device;
    const BuiltinEffect* m_builtin;
    GfxProgram* m_program;
    std::vector<ParamValue> m_params;
    // Set to the built-in technique by the constructor.
    D3DXHANDLE m_technique = nullptr;
    int m_hasLocations[3] = {-1, -1, -1};
    int m_participant = 0;
    ULONG m_refs = 1;
    bool m_inBegin = false;
    bool m_inPass = false;
    // Whether End applies m_state, which Begin captured.
    bool m_saved = false;
    GfxStateBlock m_state{};
};

} // namespace

void FailValidation(const char* stem) {
    // Null clears the failing stem, so every effect validates again.
    FailingStem() = stem != nullptr ? stem : "";
}

const std::vector<std::string>& GetEffectCalls(ID3DXEffect* effect) {
    static const std::vector<std::string> none;
    // The cast requires that the effect came from D3DXCreateEffect. Null answers a shared empty
    // list.
    return effect != nullptr ? static_cast<EffectImpl*>(effect)->calls : none;
}

void ClearEffectCalls(ID3DXEffect* effect) {
    if (effect != nullptr) static_cast<EffectImpl*>(effect)->calls.clear();
}

} // namespace plat

// The effect source, defines, include, flags and pool are ignored; the built-in is chosen by the
// file name's stem, so "Effects\\Text.fx" looks up "Text". Every outcome is reported through
// plat::Rec.
HRESULT D3DXCreateEffect(IDirect3DDevice9* device, const void* data, UINT size, const D3DXMACRO* defines,
                         ID3DXInclude* include, DWORD flags, ID3DXEffectPool* pool, ID3DXEffect** effect,
                         ID3DXBuffer** errors, const char16_t* fileName) {
    (void)data;
    (void)size;
    (void)defines;
    (void)include;
    (void)flags;
    (void)pool;
    if (errors != nullptr) *errors = nullptr;
    if (effect == nullptr) return plat::Rec("D3DXCreateEffect", {}, D3DERR_INVALIDCALL);
    *effect = nullptr;
    if (device == nullptr) return plat::Rec("D3DXCreateEffect", {}, D3DERR_INVALIDCALL);
    const std::string name = plat::Narrow(fileName);
    const std::string stem = plat::StemOf(name);
    const plat::BuiltinEffect* builtin = plat::FindBuiltinEffect(stem.c_str());
    if (builtin == nullptr) {
        // The error buffer starts with one reference, which the caller releases.
        if (errors != nullptr) *errors = new plat::BufferImpl("no built-in effect for " + name);
        return plat::Rec("D3DXCreateEffect", {}, D3DXERR_INVALIDDATA);
    }
    plat::GfxProgram* program = nullptr;
    std::string buildErrors;
    const HRESULT hr = device->CreateProgram(builtin->vertex, builtin->fragment, &program, &buildErrors);
    // A success code with no program still counts as a failure and answers E_FAIL.
    if (FAILED(hr) || program == nullptr) {
        if (errors != nullptr && !buildErrors.empty()) *errors = new plat::BufferImpl(buildErrors);
        return plat::Rec("D3DXCreateEffect", {}, FAILED(hr) ? hr : E_FAIL);
    }
    *effect = new plat::EffectImpl(device, builtin, program);
    return plat::Rec("D3DXCreateEffect", {}, D3D_OK);
}
