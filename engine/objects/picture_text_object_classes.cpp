// Registration of the static, text string and number classes.
#include "engine/objects/picture_text_object_classes.h"

#include "engine/objects/balloon_level_object.h"
#include "engine/objects/number_level_object.h"
#include "engine/objects/static_level_object.h"
#include "engine/objects/text_message_level_object.h"
#include "engine/objects/text_string_level_object.h"

namespace DI20 {

void RegisterPictureAndTextObjectClasses() {
    CGLevelObject::RegisterObjectClass(EGLevObjCLSID_Static,
                                       []() -> CGLevelObject* { return new CGStaticLevelObject; });
    CGLevelObject::RegisterObjectClass(EGLevObjCLSID_TextMessage,
                                       []() -> CGLevelObject* { return new CGTxtMsgLevelObject; });
    CGLevelObject::RegisterObjectClass(EGLevObjCLSID_BalonMsg,
                                       []() -> CGLevelObject* { return new CGBalonMsgLevelObject; });
    CGLevelObject::RegisterObjectClass(EGLevObjCLSID_TextString,
                                       []() -> CGLevelObject* { return new CGTextStringLevelObject; });
    CGLevelObject::RegisterObjectClass(EGLevObjCLSID_Number,
                                       []() -> CGLevelObject* { return new CGNumberLevelObject; });
}

} // namespace DI20
