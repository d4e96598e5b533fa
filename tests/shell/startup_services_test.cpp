// A document handed to the program to be printed: printing is not built yet,
// so the user is told, and the document opened for it is closed again.
#include "shell/startup_services.h"

#include <gtest/gtest.h>

#include "tests/shell/document_window_fixture.h"
#include "tests/support/not_available_notes.h"

namespace startup_services_test {
namespace {

TEST_F(DocumentWindowTest, PrintingSaysItIsNotAvailableAndTheDocumentCloses)
{
    DocumentRecord* document = open_untitled();
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(open_document_count(), 1);
    NotAvailableNotes notes;
    print_document(document, true);
    EXPECT_EQ(NotAvailableNotes::texts(),
              std::vector<std::string>{"Printing is not available in this version."});
    close_document(document);
    EXPECT_EQ(open_document_count(), 0);
    EXPECT_EQ(front_document_window(), nullptr);
}

} // namespace
} // namespace startup_services_test
