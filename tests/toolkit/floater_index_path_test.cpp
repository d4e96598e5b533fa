/*
 * Walks textual index paths such as "/2/1,2" down a small layer tree and compares what was
 * selected, expanded and alerted. A slash goes down a level and a comma names another sibling on
 * the same level. The walk reaches the tree through the calls that FakeTree offers, and the fake
 * records them so that their order can be checked. Selections made before an error stay in force.
 */
#include "toolkit/floater_index_path.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A layer tree in a table: node 0 is the container, each node lists its
// children first to last and records what the walk did to it.
struct FakeTree {
    // The child pointers do not own their nodes; FakeLayers holds them and must outlive the walk.
    struct Node {
        std::string name;
        bool group = false;
        std::vector<Node*> children;
        bool selected = false, expanded = false;
    };

    int32_t child_count(Node* n) { return int32_t(n->children.size()); }
    // at() throws on a position outside the list, so a wrong index from the walk fails the test
    // instead of reading past the end.
    Node* child_at(Node* n, int32_t position) { return n->children.at(size_t(position)); }
    bool is_group(Node* n) { return n->group; }
    void expand(Node* n) { n->expanded = true; }
    // The space follows the name, which is why the expected strings end in one.
    void select(Node* n) { order += n->name + " "; }
    void alert(int16_t message) { alerts.push_back(message); }

    std::string order; // names selected, in order
    std::vector<int16_t> alerts;
};

// doc: a, g (group: g.first, g.last), c
struct FakeLayers {
    FakeTree::Node doc, a, g, c, g_first, g_last;
    // The child lists point at members of this same object, so a copy would still refer to the
    // nodes of the original.
    FakeLayers()
    {
        doc.name = "doc", a.name = "a", g.name = "g", c.name = "c", g_first.name = "g.first",
        g_last.name = "g.last";
        doc.group = g.group = true;
        doc.children = {&a, &g, &c};
        g.children = {&g_first, &g_last};
    }
};

struct PathCase {
    const char* name;
    const char* path;
    bool result;
    const char* selected; // in order
    std::vector<int16_t> alerts;
    bool group_expanded;
};

// Index 0 is the first child; other numbers count back from the end, so with three children 1 is
// c, 2 is g and 3 is a. A number followed by a slash is descended into and not selected, as in
// "/1,2/1". A missing digit fails silently after a slash but raises an alert after a comma. The
// huge index must not wrap round to a valid one.
const PathCase kPathCases[] = {
    {"zero_is_the_first_child", "/0", true, "a ", {}, false},
    {"one_is_the_last_child", "/1", true, "c ", {}, false},
    {"count_is_the_first_child_too", "/3", true, "a ", {}, false},
    {"siblings", "/2,1", true, "g c ", {}, false},
    {"descend_into_a_group", "/2/0", true, "g.first ", {}, true},
    {"descend_then_siblings", "/2/1,2", true, "g.last g.first ", {}, true},
    {"select_then_descend", "/1,2/1", true, "c g.last ", {}, true},
    {"leading_zeros", "/0002", true, "g ", {}, false},
    {"past_the_list", "/9", false, "", {kFloaterPathAlertNoSuchChild}, false},
    {"huge_index", "/99999999999999999999", false, "", {kFloaterPathAlertNoSuchChild}, false},
    {"past_a_group_list", "/2/3", false, "", {kFloaterPathAlertNoSuchChild}, true},
    {"descend_into_no_group", "/1/0", false, "", {kFloaterPathAlertNotGroup}, false},
    {"bad_character_keeps_earlier", "/1,2x", false, "c g ", {kFloaterPathAlertBadCharacter}, false},
    {"comma_without_digit", "/1,", false, "c ", {kFloaterPathAlertBadCharacter}, false},
    {"no_leading_slash", "1", false, "", {}, false},
    {"empty", "", false, "", {}, false},
    {"slash_without_digit", "/", false, "", {}, false},
    {"minus_sign", "/-1", false, "", {}, false},
    {"double_slash", "/2//0", false, "", {}, true},
};

class FloaterIndexPath : public testing::TestWithParam<PathCase> {};

TEST_P(FloaterIndexPath, WalksTheTree)
{
    const PathCase& c = GetParam();
    // The walk changes both objects, so each case starts with new ones.
    FakeLayers layers;
    FakeTree tree;
    EXPECT_EQ(walk_floater_index_path(tree, &layers.doc, c.path), c.result);
    EXPECT_EQ(tree.order, c.selected);
    EXPECT_EQ(tree.alerts, c.alerts);
    EXPECT_EQ(layers.g.expanded, c.group_expanded);
}

// The case names become test names, so they must be unique and use letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FloaterIndexPath, testing::ValuesIn(kPathCases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(FloaterIndexPath, EmptyContainerHasNoChildToName)
{
    FakeTree::Node empty;
    empty.group = true;
    FakeTree tree;
    // Index 0 normally means the first child, so a count of 0 has to be refused before the tree is
    // asked for one.
    EXPECT_FALSE(walk_floater_index_path(tree, &empty, "/0"));
    EXPECT_EQ(tree.alerts, std::vector<int16_t>{kFloaterPathAlertNoSuchChild});
    EXPECT_FALSE(walk_floater_index_path(tree, &empty, nullptr));
}

} // namespace
