// tests/toolkit/temp_res_file.h: a small resource file made for one test,
// opened on top of the resource chain and closed and deleted at the end.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "tests/support/temp_folder.h"

// 'STR#': a 16-bit big-endian count, then the counted strings.
inline OktResItem string_list_resource(int16_t id, std::initializer_list<const char*> strings)
{
    OktResItem item;
    item.type = OktFourCC("STR#");
    item.id = id;
    item.data = {uint8_t(strings.size() >> 8), uint8_t(strings.size())};
    for (const char* s : strings) {
        const std::string text(s);
        item.data.push_back(uint8_t(text.size()));
        for (const char c : text)
            item.data.push_back(uint8_t(c));
    }
    return item;
}

// 'STR ': one counted string.
inline OktResItem string_resource(int16_t id, const std::string& text)
{
    OktResItem item;
    item.type = OktFourCC("STR ");
    item.id = id;
    item.data.push_back(uint8_t(text.size()));
    for (const char c : text)
        item.data.push_back(uint8_t(c));
    return item;
}

class TempResFile {
  public:
    explicit TempResFile(std::vector<OktResItem> items, int8_t permission = kOktResReadOnly)
    {
        OktResFileModel model;
        model.items = std::move(items);
        std::vector<uint8_t> bytes;
        if (OktSerializeResFile(model, bytes) != OktResFileStatus::Ok)
            return;
        const std::string path = folder_ / "test.rsr";
        if (folder_.made() && write_file_bytes(path, bytes))
            ref_ = OktOpenResFile(path.c_str(), permission);
    }
    ~TempResFile()
    {
        if (ref_ > 0)
            OktCloseResFile(ref_);
    }
    TempResFile(const TempResFile&) = delete;
    TempResFile& operator=(const TempResFile&) = delete;

    bool open() const { return ref_ > 0; }
    int16_t ref() const { return ref_; }

  private:
    TempFolder folder_;
    int16_t ref_ = -1;
};
