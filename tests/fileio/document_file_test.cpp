// Saving never loses the document already on disk: failed, interrupted and
// disk-full saves leave the old file whole and no temporary file behind.
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "raster/text_services.h"
#include "tests/fileio/document_file_fixture.h"
#include "toolkit/buffered_file.h"

namespace {

class DocumentSaveTest : public DocumentFileTest {
  protected:
    // A first save of the document, whose bytes the failures must keep.
    std::vector<uint8_t> old_file(DocumentRecord* document)
    {
        std::vector<uint8_t> bytes = save(document);
        EXPECT_FALSE(bytes.empty());
        clear_alert_log();
        return bytes;
    }
};

TEST_F(DocumentSaveTest, ChunkThatCannotBeHadFailsTheSaveAndKeepsTheOldFile)
{
    // Native files are known by their extension, so the old file is of the same kind.
    static const OktFileTypeEntry kTypes[] = {{kNativeFileType, "RIF", "RIFF", "Native", {}}, {}};
    const OktFileTypeEntry* saved_types = OktGetFileTypeTable();
    OktSetFileTypeTable(kTypes, nullptr);
    DocumentRecord* document = make_document(20, 30);
    const std::vector<uint8_t> old = old_file(document);
    // A text floater whose text record cannot be had.
    void* memory = OktNewPtrClear(int32_t(sizeof(TextFloaterRecord)));
    auto* text = new (memory) TextFloaterRecord{};
    text->type = kFloaterText;
    for (CircularList* list : {&text->floaters, &text->paths, &text->annotations, &text->user_masks})
        list_init(list);
    list_insert_after(document->floaters.previous, text);

    EXPECT_EQ(write_native_document(document, true), 1);
    OktSetFileTypeTable(saved_types, nullptr);
    EXPECT_TRUE(alert_raised(kAlertDocNoMemory));
    EXPECT_TRUE(alert_raised(kAlertDocReplaceFailed)); // a file of the same kind was being replaced
    EXPECT_EQ(file_bytes(), old);
    EXPECT_TRUE(stray_files({"doc.rif"}).empty());
}

TEST_F(DocumentSaveTest, DiskFullThroughAFailingWriterKeepsTheOldFile)
{
    DocumentRecord* document = make_document(4, 4);
    const std::vector<uint8_t> old = old_file(document);
    DocumentRecord* bigger = make_document(200, 300);
    bigger->save_option = 1; // raw rows: far beyond the limit below
    // Writes past 8 KB fail as on a full disk.
    auto* previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = 8192;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const int16_t result = write_native_document(bigger, true);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous_handler);

    EXPECT_EQ(result, 1);
    EXPECT_TRUE(alert_raised(kAlertDocDiskFull));
    EXPECT_EQ(file_bytes(), old);
    EXPECT_TRUE(stray_files({"doc.rif"}).empty());
}

TEST_F(DocumentSaveTest, TemporaryFileRemovedMidSaveFailsAndKeepsTheOldFile)
{
    DocumentRecord* document = make_document(4, 4);
    const std::vector<uint8_t> old = old_file(document);
    ASSERT_TRUE(create_output_file(document, 100, kNativeFileType, kNativeFileCreator));
    ASSERT_TRUE(alloc_io_buffer_pool(0));
    output_file()->BeginWrite(0, 1);
    output_file()->Write("new bytes", 9);
    const std::vector<std::string> temp = stray_files({"doc.rif"});
    ASSERT_EQ(temp.size(), 1u);
    ASSERT_EQ(unlink(path(temp[0]).c_str()), 0);
    EXPECT_FALSE(commit_output_file());
    free_io_buffer_pool();
    EXPECT_EQ(file_bytes(), old);
    EXPECT_TRUE(stray_files({"doc.rif"}).empty());
}

TEST_F(DocumentSaveTest, TargetRemovedMidSaveGetsTheWholeNewFile)
{
    DocumentRecord* document = make_document(4, 4);
    old_file(document);
    ASSERT_TRUE(create_output_file(document, 100, kNativeFileType, kNativeFileCreator));
    ASSERT_TRUE(alloc_io_buffer_pool(0));
    output_file()->BeginWrite(0, 1);
    output_file()->Write("new bytes", 9);
    ASSERT_EQ(unlink(path().c_str()), 0);
    EXPECT_TRUE(commit_output_file());
    free_io_buffer_pool();
    EXPECT_EQ(file_bytes(), (std::vector<uint8_t>{'n', 'e', 'w', ' ', 'b', 'y', 't', 'e', 's'}));
    EXPECT_TRUE(stray_files({"doc.rif"}).empty());
}

TEST_F(DocumentSaveTest, DiscardedOutputLeavesNothingBehind)
{
    DocumentRecord* document = make_document(4, 4, "fresh.rif");
    ASSERT_TRUE(create_output_file(document, 100, kNativeFileType, kNativeFileCreator));
    discard_output_file();
    EXPECT_EQ(output_file(), nullptr);
    EXPECT_TRUE(stray_files({}).empty());
}

} // namespace
