// `llm_chat`: one POST to an OpenAI-compatible chat-completions endpoint over libcurl, waiting
// for the whole answer. A worker command; each call has its own connection and no shared state.
#pragma once

#include "host/chat/chat_request.h"
#include "host/command_table.h"

namespace kestrel::host::chat {

// Sends the request and reads the `ChatReply` record (content, model, prompt_tokens,
// completion_tokens), or fails with the user-facing message.
Result<Json> runChat(const ChatRequest& request);

void registerChatCommands(CommandTable& table);

}  // namespace kestrel::host::chat
