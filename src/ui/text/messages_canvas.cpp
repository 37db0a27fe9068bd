// Texts of the canvas, in Chinese and English.
#include "ui/text/message_areas.h"

namespace kestrel::ui::text {
namespace {

constexpr MessageEntry kEntries[] = {
    {u"canvasName", u"画布", u"Canvas"},
};

}  // namespace

std::span<const MessageEntry> canvasMessages() {
  return kEntries;
}

}  // namespace kestrel::ui::text
