// color/mask_view_for_command.h: the document view of a colour command that
// previews in the document window: while a document mask is the current
// channel, the view shows that mask alone for as long as the command runs.
// User-interface thread only.
#pragma once

struct DocumentRecord;

// The front picture drawn at once, not invalidated: a preview must follow a
// slider while the mouse is still down on it. Nothing without a front
// document window.
void draw_front_picture_now();

class MaskViewForCommand {
  public:
    explicit MaskViewForCommand(DocumentRecord* document);
    ~MaskViewForCommand() { restore(); }
    MaskViewForCommand(const MaskViewForCommand&) = delete;
    MaskViewForCommand& operator=(const MaskViewForCommand&) = delete;
    // The usual view again, before the command's end.
    void restore();

  private:
    bool on_;
};
