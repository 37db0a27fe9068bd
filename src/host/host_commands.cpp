// One place that knows every command group, so the window and the command line never differ.
#include "host/host_commands.h"

#include "host/chat/llm_chat.h"
#include "host/file_commands.h"
#include "host/ocr/ocr_commands.h"
#include "host/print/print_commands.h"

namespace kestrel::host {

void registerHostCommands(CommandTable& table) {
  registerFileCommands(table);
  chat::registerChatCommands(table);
  ocr::registerOcrCommands(table, ocr::makeTesseractBackend());
  print::registerPrintCommands(table, print::makeSystemSpooler());
}

}  // namespace kestrel::host
