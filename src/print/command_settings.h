// What a ZPL or TSPL program says besides the picture: size, media, darkness, speed, offsets,
// copies.
#pragma once

#include "document/label_template.h"

namespace kestrel::print {

struct CommandSettings {
  double widthMm = 60;
  double heightMm = 40;
  int dpi = 203;
  int copies = 1;
  double darkness = -1;  // 0..15; negative sends nothing
  double speed = 0;      // inches per second; 0 sends nothing
  double offsetXMm = 0;
  double offsetYMm = 0;
  document::MediaSettings media;
  bool compress = false;  // ZPL: Z64 instead of hexadecimal
  double gapMm = 2;       // TSPL gap or black-mark height
};

}  // namespace kestrel::print
