// Puts the editor together: the canvas, the layers list, the data panel and the properties
// panel go into the main window, the window-wide editor keys are installed, and the windows
// the panels ask for (symbol picker, calculated-field and counter editors, print dialog) are
// connected. The desktop program and the window tests build the same editor through here.
#pragma once

#include "host/command_table.h"
#include "host/host_services.h"

namespace kestrel::ui {

class MainWindow;

// `commands` must hold the print commands and outlive the window; with `llm_chat` in it the
// assistant is offered.
void assembleEditor(MainWindow& window, const host::HostServices& services,
                    host::CommandTable& commands);

}  // namespace kestrel::ui
