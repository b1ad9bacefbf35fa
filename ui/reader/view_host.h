// What the large view's actions ask of the window the view lies in: the window and its
// client area, which picture is current out of how many, and the steps.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

#include "ui/picture_window/picture_window.h"

namespace ui::reader {

class ViewHost {
 public:
  virtual ~ViewHost() = default;

  // The window, and its client area, beneath every control.
  virtual QWidget* Window() const = 0;
  virtual QWidget* ClientArea() const = 0;
  // The current picture (zero-based) and the number of pictures; 0 without a database.
  virtual std::int32_t CurrentPicture() const = 0;
  virtual std::int32_t PictureCount() const = 0;
  // The open database's file name, without its folder; empty without one.
  virtual QString DatabaseName() const = 0;
  // Runs the window's own command for `step`.
  virtual void Step(picture_window::PictureWindow::Step step) = 0;
  // Whether picture `index` (zero-based) can be read now; shows no message.
  virtual bool Readable(std::int32_t index) const = 0;
  // Makes picture `index` current and shows it, as a click on its thumbnail does, with
  // the strip brought to it.
  virtual void Show(std::int32_t index) = 0;
};

}  // namespace ui::reader
