// The balloon seam: a class-29 object that offers the balloon operations is reached from its
// level-object side by dynamic_cast; an object that does not offer them is no balloon.
#include "engine/objects/balloon_dialog.h"
#include "engine/objects/level_object.h"
#include "tests/engine/objects/test_util.h"

#include <gtest/gtest.h>

#include <string>

using namespace DI20;
using namespace objects_test;

namespace {

// Implements both the level object and the balloon interface; each balloon call appends a tag to
// m_calls so the order of calls can be checked.
class CBalloonRecorder : public CGLevelObject, public IGBalloonDialog {
public:
    // The balloon message class ID is what marks this object as a balloon.
    CBalloonRecorder() { m_nCLSID = EGLevObjCLSID_BalonMsg; }
    void SetLocID(const char16_t* id) override { m_calls += u"loc:" + std::u16string(id) + u";"; }
    void SetText(const char16_t* text) override { m_calls += u"text:" + std::u16string(text) + u";"; }
    void SetModal() override { m_calls += u"modal;"; }
    bool Close() override {
        m_calls += u"close;";
        return true;
    }
    void PlaceNearPoint(float, float) override { m_calls += u"place;"; }
    // A null name is stored as empty.
    void SetOnCloseVarName(const char16_t* name) override { m_strOnClose = name ? name : u""; }
    // The pointer refers to m_strOnClose's buffer and is valid only until the next
    // SetOnCloseVarName.
    const char16_t* GetOnCloseVarName() override { return m_strOnClose.c_str(); }
    bool IsModalDialogPosByTemplate() override { return false; }
    std::u16string m_calls;
    std::u16string m_strOnClose;
};

} // namespace

TEST(BalloonSeam, ReachedFromTheLevelObjectSide) {
    CGLevelObject* balloon = new CBalloonRecorder;
    // A cross cast from the level-object base to the interface base, which dynamic_cast resolves
    // through the object's runtime type.
    IGBalloonDialog* dialog = dynamic_cast<IGBalloonDialog*>(balloon);
    ASSERT_NE(dialog, nullptr);
    dialog->SetLocID(u"msg");
    dialog->SetText(u"Hello");
    dialog->SetModal();
    dialog->PlaceNearPoint(10, 20);
    dialog->SetOnCloseVarName(u"closed");
    EXPECT_TRUE(dialog->Close());
    // Setting the close variable adds no tag, so the string holds the other five calls in the
    // order made.
    EXPECT_EQ(static_cast<CBalloonRecorder*>(balloon)->m_calls, u"loc:msg;text:Hello;modal;place;close;");
    EXPECT_EQ(std::u16string(dialog->GetOnCloseVarName()), u"closed");
    Destroy(balloon);

    CGLevelObject* plain = new CGLevelObject;
    // An object without the interface casts to null.
    EXPECT_EQ(dynamic_cast<IGBalloonDialog*>(plain), nullptr);
    Destroy(plain);
}
