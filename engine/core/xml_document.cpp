/*
 * Feeds a document's Read from one of three sources: a data file opened for shared reading, an
 * already open file, or text in memory. Each source is first turned into a CGXmlText, and any
 * failure before Read answers false.
 */
#include "engine/core/xml_document.h"

#include "engine/core/cg_file.h"
#include "engine/core/disk_file.h"
#include "engine/core/tag_scanner.h"
#include "platform/files/win_constants.h"

namespace DI20 {

bool CGXmlDocument::LoadDataFile(const char16_t* fileName) {
    CGDiskFile file(FILE_SHARE_READ);
    if (!OpenDataFile(file, fileName)) return false;
    return Parse(file);
}

bool CGXmlDocument::Parse(CGFile& file) {
    CGXmlText xml;
    if (!xml.Read(file)) return false;
    return Read(xml);
}

bool CGXmlDocument::ParseText(const char16_t* text, int32_t length) {
    CGXmlText xml;
    if (!xml.Assign(text, length)) return false;
    return Read(xml);
}

} // namespace DI20
