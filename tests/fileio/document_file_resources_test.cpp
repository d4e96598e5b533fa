// The texts the document reader and writer show (messages and progress
// titles of string list 1) exist in the compiled localized library.
#include <gtest/gtest.h>

#include "fileio/doc_reader.h"
#include "fileio/doc_writer.h"
#include "shell/alerts.h"
#include "tests/shell/localized_library_fixture.h"

namespace {

class DocumentFileResources : public LocalizedLibraryTest {};

// Disabled until string list 1 of the localized library (the lead's) holds
// the texts this reader and writer need; the report lists them.
TEST_F(DocumentFileResources, EveryMessageAndTitleExists)
{
    const int16_t items[] = {1,
                             2,
                             16, // progress titles: opening, saving, building the codes
                             kAlertDocNoMemory,
                             kAlertDocReadError,
                             kAlertDocTooManyFiles,
                             kAlertDocCannotWrite,
                             kAlertDocDiskFull,
                             kAlertDocCannotCreate,
                             kAlertDocReplaceFailed,
                             kAlertDocCannotMake,
                             kAlertDocBadPixelKind,
                             kAlertFloaterNotMade,
                             kAlertShapeNotMade,
                             kAlertShapeTooLong,
                             558,
                             kAlertPluginRecordMissing,
                             kAlertPluginNotInstalled};
    for (const int16_t item : items) {
        uint8_t text[256] = {};
        OktGetIndString(text, kGeneralMessagesList, item);
        EXPECT_GT(text[0], 0) << "string list 1 item " << item;
    }
}

} // namespace
