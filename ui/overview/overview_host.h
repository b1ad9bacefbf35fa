// What the overview asks of the window it belongs to: the database and its current
// picture, and the commands it hands on. The reader window implements it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ui::overview {

class Host {
 public:
  virtual ~Host() = default;

  virtual std::string DatabasePath() const = 0;
  virtual std::int32_t PictureCount() const = 0;
  // The picture the reader shows, zero-based.
  virtual std::int32_t CurrentPicture() const = 0;
  // Shows picture `index` as a click on its thumbnail would.
  virtual void ShowPicture(std::int32_t index) = 0;

  // The commands of the keys and the context menu, on the picture now shown.
  enum class Command { PictureWindow, Copy, SaveImage, SaveAllImages };
  virtual void Run(Command command) = 0;
  // Save Selected Pictures: asks for a folder and a type once and writes `pictures`.
  virtual void SavePictures(const std::vector<std::int32_t>& pictures) = 0;
};

}  // namespace ui::overview
