// Dialogs for tests: answers are queued in advance and handed out in order; an empty queue
// answers as if the user cancelled. What each dialog was asked is recorded for assertions.
#pragma once

#include "host/host_services.h"

#include <QList>

#include <deque>

namespace kestrel::host {

class FakeDialogs : public Dialogs {
 public:
  void queueAnswer(std::optional<QString> answer) { answers_.push_back(std::move(answer)); }

  std::optional<QString> openFile(const QList<FileFilter>& filters) override {
    lastOpenFilters = filters;
    ++openCount;
    return next();
  }

  std::optional<QString> saveFile(const QString& defaultName, const FileFilter& filter) override {
    lastSaveName = defaultName;
    lastSaveFilter = filter;
    ++saveCount;
    return next();
  }

  QList<FileFilter> lastOpenFilters;
  QString lastSaveName;
  FileFilter lastSaveFilter;
  int openCount = 0;
  int saveCount = 0;

 private:
  std::optional<QString> next() {
    if (answers_.empty()) return std::nullopt;
    auto answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
  }

  std::deque<std::optional<QString>> answers_;
};

}  // namespace kestrel::host
