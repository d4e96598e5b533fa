// The brush definition's attribute table: every id once, in its group.
#include "brush/variant_xml_internal.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

TEST(VariantXmlTable, EveryIdOnceAndFoundInItsGroup)
{
    std::array<int, kXmlAttributeIds> uses{};
    std::array<int, kXmlGroupCount> per_group{};
    for (const XmlAttribute& a : xml_attributes()) {
        ++per_group[std::size_t(a.group)];
        // Comparing addresses, not names, also catches two entries of one group that share a name,
        // since the lookup can return only one of them.
        EXPECT_EQ(xml_group_attribute(a.group, a.name), &a) << a.name;
        // Entries without an id take part only in the group lookup and the group counts, and they
        // have to be of the stopping kind.
        if (a.id == kXmlNoId) {
            EXPECT_EQ(a.kind, XmlKind::kStop) << a.name;
            continue;
        }
        ++uses[std::size_t(a.id)];
        EXPECT_EQ(&xml_attribute_by_id(a.id), &a) << a.name;
        if (a.written && (a.kind == XmlKind::kReal || a.kind == XmlKind::kAngle)) {
            EXPECT_NE(a.format, nullptr) << a.name;
        }
    }
    for (int id = 0; id < kXmlAttributeIds; ++id)
        EXPECT_EQ(uses[std::size_t(id)], 1) << "id " << id;
    // Attributes per group, the read-only ones included.
    const std::array<int, kXmlGroupCount> expected = {2, 8, 19, 25, 15, 6, 5, 4, 32, 6, 2, 1};
    EXPECT_EQ(per_group, expected);
    // The ids the older layout fixed.
    EXPECT_STREQ(xml_attribute_by_id(108).name, "random-size");
    EXPECT_STREQ(xml_attribute_by_id(112).name, "bristle-random-volume");
    EXPECT_STREQ(xml_attribute_by_id(121).name, "diffuse-direction-amount");
    EXPECT_STREQ(xml_attribute_by_id(123).name, "brush-hash");
    EXPECT_STREQ(xml_attribute_by_id(83).name, "direction-angle");
    EXPECT_STREQ(xml_attribute_by_id(107).name, "brush-control-flags2");
}

TEST(VariantXmlTable, UnknownAttributeMessages)
{
    // Each of the first ten groups has its own message, from 6 for group 0 to 15 for group 9. The
    // last two share 16.
    for (int group = 0; group < kXmlGroupCount; ++group)
        EXPECT_EQ(xml_unknown_attribute_message(group), group < 10 ? 6 + group : 16);
}

} // namespace
