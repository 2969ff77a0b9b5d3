// Registration of the static, text string and number classes.
#include "engine/objects/picture_text_object_classes.h"

#include "engine/objects/balloon_level_object.h"
#include "engine/objects/number_level_object.h"
#include "engine/objects/object_class_rows.h"
#include "engine/objects/static_level_object.h"
#include "engine/objects/text_message_level_object.h"
#include "engine/objects/text_string_level_object.h"

namespace DI20 {

namespace {

// Each row pairs a level-object class id with the factory that builds an object of that type;
// these five rows are every class this registration adds.
constexpr SObjectClassRow kClassRows[] = {
    {EGLevObjCLSID_Static, &NewLevelObject<CGStaticLevelObject>},
    {EGLevObjCLSID_TextMessage, &NewLevelObject<CGTxtMsgLevelObject>},
    {EGLevObjCLSID_BalonMsg, &NewLevelObject<CGBalonMsgLevelObject>},
    {EGLevObjCLSID_TextString, &NewLevelObject<CGTextStringLevelObject>},
    {EGLevObjCLSID_Number, &NewLevelObject<CGNumberLevelObject>},
};

} // namespace

// Hands the whole table to RegisterObjectClassRows in one call, so adding a class here only needs
// a new row above.
void RegisterPictureAndTextObjectClasses() {
    RegisterObjectClassRows(kClassRows);
}

} // namespace DI20
