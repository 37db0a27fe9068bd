// Finding the JSON object in a model's reply: a fenced block, the whole reply, or the text
// between the first "{" and the last "}". A linear scan, never a backtracking pattern, so a
// hostile reply cannot make it slow.
#pragma once

#include "host/json.h"
#include "host/result.h"

#include <QString>

namespace kestrel::assistant {

inline const QString kNotJson = QStringLiteral("模型没有按要求返回 JSON，请重试或换个模型");

host::Result<host::Json> extractJson(const QString& reply);

}  // namespace kestrel::assistant
