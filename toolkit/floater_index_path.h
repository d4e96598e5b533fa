// toolkit/floater_index_path.h: a recorded selection of layers, given as an
// index path, applied to a layer tree.
//
// The path is a C string of decimal indexes, each after "/" (descend one
// level: into the container first, then into the child just named) or ","
// (a further sibling at the same level): "/2,1" selects two children of the
// container, "/1/0" the first child of one of its groups. Index 0 names the
// first child of a container's list; n >= 1 counts back from the last (1 is
// the last child). The path comes from script data, so every index is
// checked against the list and every level against the tree.
//
// The walk reports its errors through the program's message alert, leaving
// what it selected before the error selected:
#pragma once
#include <cstdint>

constexpr int16_t kFloaterPathAlertNotGroup = 243;     // "/" after a child that is no group
constexpr int16_t kFloaterPathAlertBadCharacter = 244; // anything but "/", "," + digit or the end
constexpr int16_t kFloaterPathAlertNoSuchChild = 245;  // an index that names no child

// Reads the decimal index at *at (a digit must stand there), moving *at past
// it; false without a digit. Indexes past INT32_MAX read as INT32_MAX, which
// names no child of any list.
bool read_floater_path_index(const char*& at, int32_t* index);

// The list position (0 = first) that `index` names among `count` children, or -1.
int32_t floater_path_position(int32_t index, int32_t count);

// Applies `path` below `container`. Tree is the layers code's view of its
// tree:
//   Tree::Node;
//   int32_t child_count(Node*);  Node* child_at(Node*, int32_t position);
//   bool is_group(Node*);  void expand(Node*);  void select(Node*);
//   void alert(int16_t message);
// False (without an alert) when the path does not start with "/" or a digit
// is missing where an index belongs; false after the alert for the errors
// above; true when the whole path was applied.
template <class Tree>
bool walk_floater_index_path(Tree& tree, typename Tree::Node* container, const char* path)
{
    if (path == nullptr || *path != '/')
        return false;
    const char* at = path + 1;
    for (;;) {
        int32_t index = 0;
        if (!read_floater_path_index(at, &index))
            return false;
        const int32_t position = floater_path_position(index, tree.child_count(container));
        if (position < 0) {
            tree.alert(kFloaterPathAlertNoSuchChild);
            return false;
        }
        typename Tree::Node* child = tree.child_at(container, position);
        if (*at == '/') {
            if (!tree.is_group(child)) {
                tree.alert(kFloaterPathAlertNotGroup);
                return false;
            }
            tree.expand(child);
            container = child;
            ++at;
            continue;
        }
        tree.select(child);
        if (*at == '\0')
            return true;
        if (at[0] != ',' || at[1] < '0' || at[1] > '9') {
            tree.alert(kFloaterPathAlertBadCharacter);
            return false;
        }
        ++at;
    }
}
