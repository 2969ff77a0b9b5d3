// The lever: a button with several positions. Each click moves it on to its next state (after the
// last, back to the first), which it then shows and announces by posting that state's messages.
// A state has a normal and a mouse-over geometry and a message list; saved games keep the current
// state in a data block and restore it without posting.
#pragma once

#include "engine/gui/gui_control.h"

namespace DI20 {

class CGExpSimpleGeometryR;
class CGUIMessageArray;

class CGUILever3 : public CGUIControl3 {
public:
    class CGUILeverState : public CEditParams {
    public:
        CGUILeverState();

        int32_t GetClassID() override { return 0x71B; }
        CEditParams* GetObjectPtr() override { return this; }
        const CGParamTable* GetParamTable() override { return &s_paramTable; }

        virtual void Clear();
        virtual void OnRecreateResources(CGERenderer* renderer, int32_t kind);
        virtual void OnFreeResources(CGERenderer* renderer, int32_t kind);
        virtual bool Save(CGFile& file);
        virtual bool Load(CGFile& file, CGERenderer* renderer);

        CGExpSimpleGeometryR* PeekNormGeometry() const { return m_pNormGeometry; }
        CGExpSimpleGeometryR* PeekOverGeometry() const { return m_pOverGeometry; }
        CGUIMessageArray* PeekMessages() const { return m_pOnCmdMsgArray; }
        // Holds the geometry (the old one cleared and released); null drops it.
        void SetNormGeometry(CGExpSimpleGeometryR* geometry);
        void SetOverGeometry(CGExpSimpleGeometryR* geometry);

    protected:
        ~CGUILeverState() override;

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

    private:
        friend class CGUILever3;
        TRefPtr<CGExpSimpleGeometryR> m_pNormGeometry;
        TRefPtr<CGExpSimpleGeometryR> m_pOverGeometry;
        TRefPtr<CGUIMessageArray> m_pOnCmdMsgArray;
    };

    CGUILever3();

    int32_t GetClassID() override { return 0x71C; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    DI20_EDIT_PARAM_LIST_OVERRIDES;

    // Posts the current state's messages through the lever (nothing for an index out of range).
    virtual void PostStateMessages();

    int32_t GetCurrentState() const { return m_nCurState; }
    void SetCurrentState(int32_t state) { m_nCurState = state; }
    int32_t GetStateCount() const { return static_cast<int32_t>(m_arrStates.GetCount()); }
    // Borrowed; null out of range.
    CGUILeverState* PeekState(int32_t index) const;
    // Appends a new empty state (borrowed: the lever holds it); null when none could be made.
    CGUILeverState* AddState();

    DI20_GUI_CONTROL_OVERRIDES;
    DI20_GUI_CONTROL_DATA_BLOCK_OVERRIDES;
    DI20_GUI_CONTROL_RESOURCE_OVERRIDES;
    DI20_GUI_CONTROL_MOUSE_OVERRIDES;
    void OnDeactivate() override { OnMouseLeave(0); }

    bool m_blActiveAreaEnable = true;
    CGRect m_rcActiveArea{};

protected:
    ~CGUILever3() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    CGUILeverState* PeekCurrentState() const { return PeekState(m_nCurState); }
    void ShowNormal();

    TRefArray<CGUILeverState> m_arrStates;
    int32_t m_nCurState = 0;
};

} // namespace DI20
