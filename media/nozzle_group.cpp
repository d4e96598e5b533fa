// media/nozzle_group.cpp: "Make Nozzle From Group": a nozzle picture with
// one cell for each member of a group, and the dispatcher bindings of the
// nozzle commands.
#include "media/nozzle.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "layers/channel_list.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_lifecycle.h"
#include "platform/okt_files.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/tile_rows.h"
#include "script/command_dispatch.h"
#include "shell/alerts.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "toolkit/integer_sqrt.h"

namespace {

// The members of a group from the end of its list to its start.
std::vector<FloaterRecord*> group_members_from_end(FloaterRecord* group)
{
    std::vector<FloaterRecord*> members;
    if (list_is_empty(&group->floaters))
        return members;
    // The list is circular and its head is the group's own link, so the walk stops on returning
    // there. Item 0 of the nozzle is therefore the last member of the list.
    for (CircularList* node = group->floaters.previous; node != &group->floaters; node = node->previous)
        members.push_back(static_cast<FloaterRecord*>(node));
    return members;
}

// Copies the member's colour plane into its cell of the nozzle, centred.
void nozzle_copy_member(DocumentRecord* nozzle, FloaterRecord* member, int32_t cell_left, int32_t cell_top,
                        int32_t cell_width, int32_t cell_height, std::vector<uint32_t>& row)
{
    // A member with no pixels still keeps its place: its cell stays as the new picture was
    // created.
    if (member->width <= 0 || member->height <= 0 || !member->color_plane.valid)
        return;
    // The cell is as large as the largest member, so the margin is never negative. An odd
    // remainder goes to the right and bottom: a member 7 wide in a cell of 10 starts at 1.
    const int32_t left = cell_left + (cell_width - member->width) / 2;
    const int32_t top = cell_top + (cell_height - member->height) / 2;
    row.resize(size_t(member->width));
    for (int32_t y = 0; y < member->height; ++y) {
        (void)tile_grid_get_row(&member->color_plane, int16_t(y), 0, member->width, row.data());
        (void)tile_grid_put_row(&nozzle->color_plane, int16_t(top + y), int16_t(left), member->width,
                                row.data());
    }
}

} // namespace

// Takes the smallest total, from the member count up, that splits into rows and columns with
// columns / rows below 3, rows being the largest divisor up to the square root. For 7 members, 7
// splits only as 1 x 7 and is passed over, while 8 gives 2 x 4 with one cell left over. A perfect
// square passes, so the search ends.
void nozzle_group_grid(int32_t members, int32_t* rows, int32_t* columns)
{
    for (int32_t t = std::max(members, 1);; ++t) {
        const int32_t root = isqrt_fast(t);
        int32_t c = std::max(root, 1);
        while (t % c != 0)
            --c;
        if (t / (c * c) < 3) {
            *rows = c;
            *columns = t / c;
            return;
        }
    }
}

DocumentRecord* nozzle_picture_from_group(FloaterRecord* group)
{
    if (group == nullptr || group->type != kFloaterGroup)
        return nullptr;
    const std::vector<FloaterRecord*> members = group_members_from_end(group);
    if (members.empty())
        return nullptr;
    // Checked before anything is created, so a refusal leaves nothing to release.
    for (const FloaterRecord* member : members)
        if (member->type == kFloaterGroup) {
            (void)alert_message(kAlertNozzleGroupMember);
            return nullptr;
        }
    const auto n = int32_t(members.size());
    int32_t cell_width = 0, cell_height = 0;
    for (FloaterRecord* member : members) {
        // Done before the size is read, as the cell must fit the bounds this call leaves.
        if (member->type == kFloaterImage)
            layer_update_bounds(member, 0);
        cell_width = std::max<int32_t>(cell_width, member->width);
        cell_height = std::max<int32_t>(cell_height, member->height);
    }
    if (cell_width < 1 || cell_height < 1)
        return nullptr;
    int32_t rows = 0, columns = 0;
    nozzle_group_grid(n, &rows, &columns);
    // A nozzle is a picture: beyond the size limit it is refused.
    const int64_t height = int64_t(rows) * cell_height, width = int64_t(columns) * cell_width;
    // The member count has to fit the 16-bit field of the description, just as the sides have to
    // keep their limit.
    if (height > kNozzleMaxSide || width > kNozzleMaxSide || n > 0x7FFF) {
        (void)alert_message(kAlertNozzleTooLarge);
        return nullptr;
    }
    OktFileSpec file;
    OktGetIndString(file.name, kGeneralMessagesList, kNozzleFromGroupNameString);
    DocumentRecord* nozzle = picture_new_default(int16_t(height), int16_t(width), &file, 0xFF000000u, 0);
    if (nozzle == nullptr) {
        (void)alert_message(kAlertOutOfMemory);
        return nullptr;
    }
    std::vector<uint32_t> row;
    // Fills the cells row by row: with 5 members in 2 rows of 3, member 4 goes to column 1 of row
    // 1 and the sixth cell stays unused.
    for (int32_t k = 0; k < n; ++k)
        nozzle_copy_member(nozzle, members[size_t(k)], (k % columns) * cell_width,
                           (k / columns) * cell_height, cell_width, cell_height, row);
    NozzleDescription d;
    d.ranks = 1;
    // The number of members, not of cells, so spare cells are not counted as items.
    d.counts[0] = int16_t(n);
    d.cell_height = int16_t(cell_height);
    d.cell_width = int16_t(cell_width);
    const std::string text = format_nozzle_description(d);
    (void)set_floater_link_text(nozzle, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return nozzle;
}

void nozzle_make_from_group(FloaterRecord* group)
{
    DocumentRecord* nozzle = nozzle_picture_from_group(group);
    if (nozzle == nullptr)
        return;
    if (!open_document_window(nozzle))
        return; // the window code has released the picture
    nozzle->has_selection = 0;
    nozzle->selection_from_paths = 0;
    (void)set_picture_changed(&nozzle->changed, &kPictureChanged);
    rebuild_channel_list();
    refresh_layer_palettes();
    update_menus();
}

void nozzle_make_from_group_command()
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->current_floater == nullptr)
        return;
    // Any current floater is passed on; one that is not a group makes nozzle_picture_from_group
    // return null, and the command ends without a message.
    nozzle_make_from_group(document->current_floater);
}

void bind_nozzle_commands()
{
    bind_command_routine("nozzle_define_from_front", [](const CommandCall&) {
        nozzle_define_from_front();
        return true;
    });
    bind_command_routine("nozzle_make_from_group", [](const CommandCall&) {
        nozzle_make_from_group_command();
        // True is returned whatever the command did, even when no group was found.
        return true;
    });
}
