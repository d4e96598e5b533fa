// tests/layers/front_document_fixture.h: the hand-built document of the
// floater tree tests made the front document, with its undo, redo and
// channel lists ready.
#pragma once

#include "tests/layers/floater_tree_fixture.h"

class FrontDocumentTest : public FloaterTreeTest {
  protected:
    void SetUp() override
    {
        FloaterTreeTest::SetUp();
        g_front_document = document_;
        list_init(&document_->undo_list);
        list_init(&document_->redo_list);
        list_init(&document_->channels);
    }
};
