// tests/support/default_folder.h: a folder made the default folder of the
// file calls for one scope; the old default comes back at the end.
#pragma once
#include <string>

#include <gtest/gtest.h>

#include "platform/okt_files.h"
#include "tests/support/temp_folder.h"

class DefaultFolderScope {
  public:
    explicit DefaultFolderScope(const std::string& path)
    {
        saved_ = OktHGetVol(nullptr, &savedVolume_, &savedDir_) == kOktNoErr;
        ok_ = saved_ && OktHSetVol(Counted(path), 0, 0) == kOktNoErr &&
              OktHGetVol(nullptr, &volume_, &dir_) == kOktNoErr;
    }
    ~DefaultFolderScope()
    {
        if (saved_)
            OktHSetVol(nullptr, savedVolume_, savedDir_);
    }
    DefaultFolderScope(const DefaultFolderScope&) = delete;
    DefaultFolderScope& operator=(const DefaultFolderScope&) = delete;

    bool ok() const { return ok_; }
    // The working-directory volume and folder id the folder was given.
    int16_t volume() const { return volume_; }
    int32_t dir() const { return dir_; }

  private:
    bool saved_ = false, ok_ = false;
    int16_t savedVolume_ = 0, volume_ = 0;
    int32_t savedDir_ = 0, dir_ = 0;
};

// A test whose default folder is a fresh temporary folder (root_): volume_
// and dir_ are the working-directory volume and folder id it was given.
class DefaultFolderTest : public testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(default_.ok());
        volume_ = default_.volume();
        dir_ = default_.dir();
    }

    TempFolder folder_;
    DefaultFolderScope default_{folder_.path()};
    const std::string root_{folder_.path()};
    int16_t volume_ = 0;
    int32_t dir_ = 0;
};
