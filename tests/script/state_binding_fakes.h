// A palette object that writes every operation the binding table calls on it
// into a shared log, as "<name> <operation> <arguments>".
#pragma once
#include <string>
#include <vector>

#include "palettes/palette_obj.h"

// Stands in for a palette control and records calls instead of drawing. Each override turns its
// argument into text and passes it to note(), which appends one line to a log owned by the caller.
// Controls given the same log show the order of calls between them. The overrides do not call the
// base class, and the log must outlive the control, which holds a reference to it.
class LoggingControl : public palette_obj {
  public:
    LoggingControl(std::vector<std::string>& log, std::string name,
                   int16_t object_kind = kQuickdrawRectObject)
        : palette_obj(0, object_kind, 0, nullptr, nullptr, nullptr, nullptr), log_(log),
          name_(std::move(name))
    {
    }

    void Redraw(bool draw_now) override { note("redraw", "", draw_now); }
    void SetEnabled(bool enable, bool draw_now) override { note("enable", enable ? "1" : "0", draw_now); }
    void SetOnOff(bool on, bool draw_now) override { note("flag", std::to_string(int(on)), draw_now); }
    void SetIndexValue(int16_t value, bool draw_now) override
    {
        note("value", std::to_string(value), draw_now);
    }
    void SetFixedValue(OktFixed value, bool draw_now) override
    {
        note("fixed", std::to_string(value), draw_now);
    }
    void SetColorValue(uint32_t color, bool draw_now) override
    {
        note("color", std::to_string(color), draw_now);
    }
    void SetText(const uint8_t* text, bool draw_now) override
    {
        note("text", std::string(reinterpret_cast<const char*>(text + 1), text[0]), draw_now);
    }

  protected:
    void note(const char* operation, const std::string& argument, bool draw_now)
    {
        // SetIndexValue(5, true) on a control named "size" gives "size value 5 now". An empty
        // argument drops its space too, so an empty text gives "size text later".
        log_.push_back(name_ + " " + operation + (argument.empty() ? "" : " " + argument) +
                       (draw_now ? " now" : " later"));
    }

  private:
    std::vector<std::string>& log_;
    std::string name_;
};
