// Texts of the data panel and its editors, in Chinese and English.
#include "ui/text/message_areas.h"

#include <array>

namespace kestrel::ui::text {
namespace {

constexpr std::array<MessageEntry, 0> kEntries{};

}  // namespace

std::span<const MessageEntry> dataPanelMessages() {
  return kEntries;
}

}  // namespace kestrel::ui::text
