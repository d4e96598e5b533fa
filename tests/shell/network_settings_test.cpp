// The network settings: the 'INET' 1 resource byte for byte, what a missing,
// short or damaged one gives, the folder resolved at load and kept as
// stored, writing it back in place, and the page's address field on a
// headless screen.
#include "shell/network_settings.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/preferences_dialog.h"
#include "tests/brush/brush_prefs_fixture.h"

namespace network_settings_test {
namespace {

// Reads a counted string: the first byte is the length and the text follows without a terminator.
std::string text(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// Clears the whole slot first, so no bytes of an earlier, longer value stay behind the new text
// and upset a byte for byte comparison. The value must fit in N - 1 bytes; nothing here checks it.
template <size_t N> void set(uint8_t (&slot)[N], const std::string& value)
{
    std::memset(slot, 0, N);
    slot[0] = uint8_t(value.size());
    std::memcpy(slot + 1, value.data(), value.size());
}

// The resource as its layout gives it: the value big-endian at 0, then
// counted strings in zero-filled slots at 4 (128 bytes), 132 and 196 (64).
std::vector<uint8_t> golden(uint32_t value, const std::string& folder, const std::string& first,
                            const std::string& address)
{
    std::vector<uint8_t> bytes(260, 0);
    bytes[0] = uint8_t(value >> 24);
    bytes[1] = uint8_t(value >> 16);
    bytes[2] = uint8_t(value >> 8);
    bytes[3] = uint8_t(value);
    // Writes the length and the text without a bounds check, so a string longer than its slot less
    // one byte would run into the next slot.
    const auto put = [&](size_t at, const std::string& s) {
        bytes[at] = uint8_t(s.size());
        std::memcpy(bytes.data() + at + 1, s.data(), s.size());
    };
    put(4, folder);
    put(132, first);
    put(196, address);
    return bytes;
}

TEST(NetworkSettingsResource, IsTheValueAndThreeCountedStringsInTheirSlots)
{
    NetworkSettings record;
    // Four different bytes, so a wrong byte order shows: 12 34 56 78 must be stored in that order.
    record.value = 0x12345678;
    set(record.folder_slot, "/srv/received/");
    set(record.text, "ring");
    set(record.web_address, "https://example.org/a b");
    uint8_t bytes[kNetworkSettingsSize];
    // The filler makes a byte the encoder fails to write stand out against the zeros in the
    // expected resource.
    std::memset(bytes, 0xEE, sizeof bytes);
    encode_network_settings(record, bytes);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 260),
              golden(0x12345678, "/srv/received/", "ring", "https://example.org/a b"));
    NetworkSettings back;
    ASSERT_TRUE(decode_network_settings(bytes, 260, &back));
    EXPECT_EQ(back.value, 0x12345678u);
    EXPECT_EQ(text(back.folder_slot), "/srv/received/");
    EXPECT_EQ(text(back.text), "ring");
    EXPECT_EQ(text(back.web_address), "https://example.org/a b");
}

TEST(NetworkSettingsResource, AShortOneIsRefusedAndLengthsPastTheirSlotsAreCut)
{
    std::vector<uint8_t> bytes = golden(7, "/a/", "b", "c");
    NetworkSettings untouched;
    untouched.value = 99;
    // The sizes are nothing, the value alone, everything before the address, and one byte less
    // than the full 260. A refusal must also leave the caller's record as it was.
    for (const int32_t size : {0, 4, 196, 259}) {
        EXPECT_FALSE(decode_network_settings(bytes.data(), size, &untouched)) << size;
        EXPECT_EQ(untouched.value, 99u) << size;
    }
    // A slot holds one byte less than its size, as the first is the length: 255 is cut to 127 in
    // 128 bytes, and 100 to 63 in 64. The 64 given to the address is just one too many.
    bytes[4] = 255;   // the folder claims more than its 128 bytes
    bytes[132] = 100; // the text more than its 64
    bytes[196] = 64;
    NetworkSettings cut;
    ASSERT_TRUE(decode_network_settings(bytes.data(), 260, &cut));
    EXPECT_EQ(cut.folder_slot[0], 127);
    EXPECT_EQ(cut.text[0], 63);
    EXPECT_EQ(cut.web_address[0], 63);
    EXPECT_EQ(std::memcmp(cut.text + 1, bytes.data() + 133, 63), 0) << "the text reads only its own slot";
    uint8_t out[260];
    // The cut lengths are what gets written, so the false ones do not return on the next save.
    encode_network_settings(cut, out);
    EXPECT_EQ(out[4], 127);
    EXPECT_EQ(out[132], 63);
    EXPECT_EQ(out[196], 63);
}

// Runs against the fixture's preferences resources. The settings record is shared by the whole
// program, so it is reset after each test.
class NetworkSettingsPrefs : public brush_prefs::BrushPrefsScreen {
  protected:
    void TearDown() override
    {
        network_settings_record() = NetworkSettings{};
        BrushPrefsScreen::TearDown();
    }
    static std::string default_address()
    {
        uint8_t address[256];
        OktGetIndString(address, kNetworkDefaultAddressList, kNetworkDefaultAddressItem);
        return text(address);
    }
    std::vector<uint8_t> stored()
    {
        // Gives bytes only when there is exactly one resource of the type and it has the right id.
        // A store that added a second one instead of replacing the first would therefore yield an
        // empty vector and fail the comparison.
        const std::vector<Stored> all = StoredOf(kNetworkSettingsType);
        return all.size() == 1 && all[0].id == kNetworkSettingsId ? all[0].bytes : std::vector<uint8_t>{};
    }
};

TEST_F(NetworkSettingsPrefs, AMissingOrShortResourceGivesTheDefaultAddressAndNoFolder)
{
    // An empty default would let the address checks below pass without proving anything.
    ASSERT_FALSE(default_address().empty());
    // A leftover value, so the 0 expected below shows that loading overwrites the record even when
    // there is no resource.
    network_settings_record().value = 5;
    load_network_settings();
    NetworkSettings copy;
    network_settings_copy(&copy);
    EXPECT_EQ(copy.value, 0u);
    EXPECT_EQ(copy.folder_slot[0], 0);
    EXPECT_EQ(copy.folder.volume, 0);
    EXPECT_EQ(copy.text[0], 0);
    EXPECT_EQ(text(copy.web_address), default_address());

    std::vector<uint8_t> short_one = golden(1, "", "", "https://short.example/");
    // One byte short, though the address itself is still whole in its slot: the resource is
    // refused altogether, not read as far as it goes.
    short_one.resize(259);
    Add(kNetworkSettingsType, kNetworkSettingsId, short_one);
    load_network_settings();
    EXPECT_EQ(text(network_settings_record().web_address), default_address());
}

TEST_F(NetworkSettingsPrefs, TheFolderIsResolvedAndKeptAsStored)
{
    // The stored folder ends in a slash. With "no such folder/" added below it must still fit in
    // 127 bytes, since golden does not check.
    const std::string folder = std::filesystem::canonical(folder_.path()).string() + "/";
    Add(kNetworkSettingsType, kNetworkSettingsId, golden(0xCAFE, folder, "x", "https://a.example/"));
    load_network_settings();
    const NetworkSettings& record = network_settings_record();
    EXPECT_EQ(record.value, 0xCAFEu);
    EXPECT_NE(record.folder.volume, 0) << "the folder did not resolve";
    EXPECT_EQ(text(record.web_address), "https://a.example/");

    // A folder that is gone names nothing, but is written back as it was.
    Remove(kNetworkSettingsType, kNetworkSettingsId);
    const std::vector<uint8_t> gone = golden(3, folder + "no such folder/", "", "https://b.example/");
    Add(kNetworkSettingsType, kNetworkSettingsId, gone);
    load_network_settings();
    EXPECT_EQ(network_settings_record().folder.volume, 0);
    // The shared record itself is passed, so the store must work when its argument and the record
    // it updates are the same object.
    ASSERT_TRUE(network_settings_store(network_settings_record()));
    EXPECT_EQ(stored(), gone);
}

TEST_F(NetworkSettingsPrefs, StoringReplacesTheResourceInPlaceAndReadsBack)
{
    // Storing must not depend on being able to read what is there already.
    Add(kNetworkSettingsType, kNetworkSettingsId, std::vector<uint8_t>(30, 0x41)); // damaged, too short
    NetworkSettings record = default_network_settings();
    record.value = 0x01020304;
    set(record.text, "kept");
    set(record.web_address, "https://new.example/");
    ASSERT_TRUE(network_settings_store(record));
    // A store updates the shared record as well as the resource, with no load in between.
    EXPECT_EQ(text(network_settings_record().web_address), "https://new.example/");
    EXPECT_EQ(stored(), golden(0x01020304, "", "kept", "https://new.example/"));
    set(record.web_address, "https://again.example/");
    ASSERT_TRUE(network_settings_store(record));
    EXPECT_EQ(stored(), golden(0x01020304, "", "kept", "https://again.example/"));
    // Emptied so that the values checked next can only have come from the resource.
    network_settings_record() = NetworkSettings{};
    load_network_settings();
    EXPECT_EQ(network_settings_record().value, 0x01020304u);
    EXPECT_EQ(text(network_settings_record().text), "kept");
}

class NetworkSettingsPage : public NetworkSettingsPrefs {
  protected:
    // Gives a script step that posts a key down and a key up for each character. The string is
    // captured by value because the step runs later, when the argument may be gone.
    static std::function<void()> type(const std::string& s)
    {
        return [s] {
            for (char c : s) {
                OktHeadlessPostKey(0, uint8_t(c), 0, true);
                OktHeadlessPostKey(0, uint8_t(c), 0, false);
            }
        };
    }
};

TEST_F(NetworkSettingsPage, OkTakesTheTypedAddressCutAt63AndCancelChangesNothing)
{
    NetworkSettings record = default_network_settings();
    set(record.web_address, "https://old.example/");
    // The page has no part in this field, so it must come through a confirmed edit unchanged.
    record.value = 77;
    {
        // The address starts selected: typing replaces it.
        window_test::Script script({type("https://typed.example/"), press_escape()});
        EXPECT_EQ(network_settings_page(&record), kPreferencesCancelled);
        EXPECT_EQ(text(record.web_address), "https://old.example/");
    }
    {
        // The same typing as in the cancelled run, ended by Return, so only the closing key
        // decides whether the record changes.
        window_test::Script script({type("https://typed.example/"), press_return()});
        EXPECT_EQ(network_settings_page(&record), kPreferencesConfirmed);
        EXPECT_EQ(text(record.web_address), "https://typed.example/");
        EXPECT_EQ(record.value, 77u);
    }
    // 8 + 80 + 9 = 97 characters, well past the 63 a slot can hold.
    const std::string long_address = "https://" + std::string(80, 'w') + ".example/";
    // Typed a few keys at a time, as the event queue holds only so many.
    std::vector<std::function<void()>> steps;
    // For 97 characters this makes seven steps, the last with a single character, as substr stops
    // at the end of the string.
    for (size_t at = 0; at < long_address.size(); at += 16)
        steps.push_back(type(long_address.substr(at, 16)));
    steps.push_back(press_return());
    window_test::Script script(steps);
    EXPECT_EQ(network_settings_page(&record), kPreferencesConfirmed);
    EXPECT_EQ(text(record.web_address), long_address.substr(0, 63));
    // Without a record the page reports a cancel, with no keys scripted to close it.
    EXPECT_EQ(network_settings_page(nullptr), kPreferencesCancelled);
}

} // namespace
} // namespace network_settings_test
