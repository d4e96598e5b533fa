// script/script_list_select.cpp: the stored selected and opened marks of
// rows, and the commands that select and deselect every row.
#include "script/script_list.h"

#include "script/script_list_internal.h"
#include "script/session.h"

namespace {

// The updating flag for the span of a stored selection change.
class UpdatingScope {
  public:
    // The earlier value is kept instead of being assumed false, so a scope entered while the flag
    // is already true leaves it true when it ends.
    UpdatingScope() : was_(script_list_state().updating) { script_list_state().updating = true; }
    ~UpdatingScope() { script_list_state().updating = was_; }
    // A copy would write the saved value back a second time, possibly after a later scope had set
    // the flag.
    UpdatingScope(const UpdatingScope&) = delete;
    UpdatingScope& operator=(const UpdatingScope&) = delete;

  private:
    bool was_;
};

// Collects the rows first and writes afterwards, so the walk has closed its session before
// write_row_selection opens one. Only token rows whose mark differs are handed on; if none differ,
// the list is empty and the script is not opened for writing.
void select_every_row(bool select)
{
    std::vector<ParamDescriptor> rows;
    if (!collect_script_rows(&rows))
        return;
    std::vector<ParamDescriptor> changed;
    for (const ParamDescriptor& d : rows)
        if (is_token_row(d) && row_selected(d) != select)
            changed.push_back(d);
    write_row_selection(changed, select);
}

} // namespace

// Changes two bytes in each row's header and no lengths, so the positions collected earlier stay
// right through the loop. A row that fails raises its own alert and the loop goes on, so a partial
// change is possible.
void write_row_selection(const std::vector<ParamDescriptor>& rows, bool select)
{
    if (rows.empty())
        return;
    Session* session = open_shown_script_for_writing();
    if (session == nullptr)
        return;
    {
        // The inner block restores the flag before the session is closed.
        UpdatingScope updating;
        for (const ParamDescriptor& d : rows) {
            if (!is_token_row(d))
                continue; // parameter rows are never selected
            if (select)
                session_change_row_bits(session, d.position, kScriptRowSelected, 0, kAlertSelectFailed);
            else
                session_change_row_bits(session, d.position, 0, kScriptRowSelected, kAlertDeselectFailed);
        }
    }
    close_script_session(session);
}

// The direction comes from the row passed in. Setting a bit that is already set, or clearing one
// already clear, writes nothing in session_change_row_bits.
void toggle_row_opened(const ParamDescriptor& row)
{
    if (!is_token_row(row))
        return;
    Session* session = open_shown_script_for_writing();
    if (session == nullptr)
        return;
    if (row_opened(row))
        session_change_row_bits(session, row.position, 0, kScriptRowOpened, kAlertToggleFailed);
    else
        session_change_row_bits(session, row.position, kScriptRowOpened, 0, kAlertToggleFailed);
    close_script_session(session);
}

// Changes the stored marks only; unlike script_list_deselect_all it asks for no redraw.
void script_list_deselect_rows()
{
    select_every_row(false);
}

void script_list_select_all()
{
    select_every_row(true);
    script_list_redraw(true);
}

void script_list_deselect_all()
{
    select_every_row(false);
    script_list_redraw(true);
}

// Leaves the current item as the one selected token row. With rows at 0, 40 and 96 selected and 40
// current, it clears 0 and 96 and writes nothing for 40.
void script_list_select_item()
{
    std::vector<ParamDescriptor> rows;
    if (!collect_script_rows(&rows))
        return;
    const ScriptListState& list = script_list_state();
    // The current item: the command row last clicked, else the one playback
    // marked last.
    const auto current = [&]() -> const ParamDescriptor* {
        // The clicked index may be negative or lie beyond the rows just collected, so both ends
        // are tested before it is used.
        if (list.click_row >= 0 && size_t(list.click_row) < rows.size() &&
            is_token_row(rows[size_t(list.click_row)]))
            return &rows[size_t(list.click_row)];
        for (const ParamDescriptor& d : rows)
            if (is_token_row(d) && d.position == list.followed_position)
                return &d;
        // The result points into rows, which must stay unchanged while it is used.
        return nullptr;
    }();
    if (current == nullptr)
        return;
    std::vector<ParamDescriptor> others;
    for (const ParamDescriptor& d : rows)
        if (is_token_row(d) && row_selected(d) && d.position != current->position)
            others.push_back(d);
    write_row_selection(others, false);
    if (!row_selected(*current))
        write_row_selection({*current}, true);
    script_list_redraw(true);
}

bool script_list_updating()
{
    return script_list_state().updating;
}

bool script_list_item_selected()
{
    return script_list_state().any_selected;
}

bool script_list_clipboard_ready()
{
    return !script_list_state().clipboard.empty();
}
