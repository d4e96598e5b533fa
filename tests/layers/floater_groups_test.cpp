// What a group holds: the "only" predicates look at every descendant, the
// "contains" searches stop inside the first child group they meet.
#include "layers/floater_groups.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/layers/floater_tree_fixture.h"

namespace floater_groups_test {
namespace {

using Predicate = bool (*)(const FloaterRecord*);

struct Predicates {
    const char* name;
    Predicate predicate;
};
const Predicates kPredicates[] = {
    {"only_images", group_contains_only_image_floaters},
    {"only_shapes", group_contains_only_shapes},
    {"only_plugins", group_contains_only_plugin_floaters},
    {"any_image", group_contains_image_floater},
    {"any_shape", group_contains_shape},
    {"any_plugin", group_contains_plugin_floater},
    {"any_locked", group_contains_locked_floater},
};

// A tree written as text: a letter per child (i image, s shape, p plug-in,
// w water colour, L a locked image), brackets for a child group.
struct GroupCase {
    const char* tree;
    // The answers of kPredicates in order, as 0 and 1.
    const char* answers;
};
const GroupCase kCases[] = {
    {"", "1110000"},       {"ii", "1001000"},   {"ss", "0100100"}, {"pp", "0010010"},
    {"is", "0001100"},     {"[i]s", "0001000"}, // the search stays inside the first child group
    {"[[i]]i", "1001000"},                      // "only" goes into nested groups
    {"w", "0000000"},                           // water colour is no image floater here
    {"sL", "0001101"},     {"[s]L", "0000100"}, // the lock after the group is not looked at
    {"[L]", "1001001"},
};

class GroupPredicates : public FloaterTreeTest, public ::testing::WithParamInterface<GroupCase> {
  protected:
    // Builds `tree` from `at` into `group`; returns where it stopped.
    size_t build(FloaterRecord* group, const std::string& tree, size_t at)
    {
        while (at < tree.size()) {
            const char c = tree[at++];
            if (c == ']')
                return at;
            if (c == '[') {
                at = build(add_group(group), tree, at);
                continue;
            }
            const int16_t type = c == 's'   ? kFloaterShape
                                 : c == 'p' ? kFloaterPlugin
                                 : c == 'w' ? kFloaterWaterColor
                                            : kFloaterImage;
            FloaterRecord* child = add(group, type);
            if (c == 'L')
                child->flags |= kFloaterLocked;
        }
        return at;
    }
};

TEST_P(GroupPredicates, AnswerAsTheTableSays)
{
    FloaterRecord* group = add_group(document_);
    build(group, GetParam().tree, 0);
    for (size_t i = 0; i < std::size(kPredicates); ++i)
        EXPECT_EQ(kPredicates[i].predicate(group), GetParam().answers[i] == '1')
            << GetParam().tree << ": " << kPredicates[i].name;
}

INSTANTIATE_TEST_SUITE_P(Trees, GroupPredicates, ::testing::ValuesIn(kCases));

TEST_F(FloaterTreeTest, GroupPredicatesAreFalseForNullAndNonGroups)
{
    FloaterRecord* image = add(document_, kFloaterImage);
    add(image, kFloaterImage); // an image container is no group
    for (const Predicates& each : kPredicates) {
        EXPECT_FALSE(each.predicate(nullptr)) << each.name;
        EXPECT_FALSE(each.predicate(image)) << each.name;
    }
}

} // namespace
} // namespace floater_groups_test
