#pragma once
// Pictures saved as PNG. The file is written under a temporary name in the
// target folder and renamed over the target only when complete, so a failed
// save leaves an older file as it was. The PNG is opaque: what the picture
// leaves transparent is white.
#include <string>

namespace platform {
class Picture;

// False with a message in error when the picture cannot be encoded or written.
bool SavePicturePng(const Picture &picture, const std::string &path, std::string &error);

} // namespace platform
