// Shared pieces of the print job tests: a test label whose text shows every system value and
// a counter, a clock that follows a job through 90 seconds at once, a host that records its
// calls and can be told to fail, and a reader for the ZPL programs a printer receives.
#pragma once

#include "document/element_factory.h"
#include "host/command_table.h"
#include "print/print_job.h"
#include "print/printer_commands.h"
#include "render/label_renderer.h"
#include "render/mono_bitmap.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace kestrel::print::testing {

inline const QString kLabelText =
    QStringLiteral("{{品名}} {{序号}}/{{总数}} 行{{行号}} 份{{份数序号}}/{{份数}}");

// 50 × 20 mm with one text element; `withCounter` adds the counter 流水号 (SN-, 5 digits).
inline document::LabelTemplate jobTemplate(bool withCounter, const QString& name = {}) {
  document::LabelTemplate tpl = document::newTemplate(50, 20);
  tpl.id = QStringLiteral("tpl-job-test");
  tpl.name = name.isEmpty() ? QStringLiteral("测试标签") : name;
  document::LabelElement text = document::makeElement(document::ElementType::Text);
  text.x = 1;
  text.y = 1;
  text.w = 48;
  text.h = 18;
  text.text()->text = withCounter ? kLabelText + QStringLiteral(" {{流水号}}") : kLabelText;
  text.text()->fontSize = 9;
  text.text()->autoShrink = false;
  tpl.elements = {text};
  tpl.variableDefaults.set(QStringLiteral("品名"), QStringLiteral("默认品"));
  if (withCounter) {
    document::Counter counter;
    counter.name = QStringLiteral("流水号");
    counter.prefix = QStringLiteral("SN-");
    counter.digits = 5;
    tpl.counters = {counter};
  }
  return tpl;
}

inline data::DataSource products(int rows) {
  data::DataSource source;
  source.columns = {QStringLiteral("品名")};
  for (int i = 1; i <= rows; ++i) {
    data::DataRow row;
    row.set(QStringLiteral("品名"), QStringLiteral("品%1").arg(i));
    source.rows.append(row);
  }
  return source;
}

// The label as it must print: the same template with the text written out literally.
inline QImage expectedLabel(const document::LabelTemplate& tpl, const QString& literal,
                            double dpi) {
  document::LabelTemplate plain = tpl;
  plain.counters.clear();
  plain.elements[0].text()->text = literal;
  return render::renderLabel(plain, std::nullopt, dpi);
}

struct ZplLabel {
  QByteArray bits;  // the ^GF graphic field, decoded
  int bytesPerRow = 0;
  int copies = 0;
};

// Every ^XA…^XZ program of a stream of hexadecimal ZPL.
inline std::vector<ZplLabel> decodeZpl(const QByteArray& stream) {
  std::vector<ZplLabel> labels;
  static const QRegularExpression program(
      QStringLiteral("\\^GFA,(\\d+),\\d+,(\\d+),([0-9A-F]+)\\^FS\\n\\^PQ(\\d+),0,1,Y\\n\\^XZ\\n"));
  auto it = program.globalMatch(QString::fromUtf8(stream));
  while (it.hasNext()) {
    const auto m = it.next();
    labels.push_back({QByteArray::fromHex(m.captured(3).toLatin1()), m.captured(2).toInt(),
                      m.captured(4).toInt()});
  }
  return labels;
}

inline QByteArray monoBits(const QImage& label) {
  return render::toMonoBitmap(label, 160).bits;
}

// Virtual time: every sleep returns at once, after running `onSleep` with the time reached.
class FakeClock final : public JobClock {
 public:
  std::chrono::milliseconds now() override { return now_; }
  bool sleep(std::chrono::milliseconds duration, JobControl& control) override {
    if (control.stopped()) return false;
    now_ += duration;
    ++sleeps;
    if (onSleep) onSleep(now_);
    return !control.stopped();
  }
  std::function<void(std::chrono::milliseconds)> onSleep;
  int sleeps = 0;

 private:
  std::chrono::milliseconds now_{0};
};

// Calls a command table, recording each call; a command may be made to fail.
class RecordingHost final : public PrintHost {
 public:
  explicit RecordingHost(const host::CommandTable& table) : table_(table) {}

  host::Result<host::Json> call(const std::string& command, const host::Json& args) override {
    {
      std::lock_guard lock(mutex_);
      calls.push_back({command, args});
      const auto failure = failures.find(command);
      if (failure != failures.end()) return host::fail(failure->second);
    }
    return table_.callSync(command, args);
  }
  std::vector<std::string> commands() const {
    std::vector<std::string> names;
    for (const auto& c : calls) names.push_back(c.first);
    return names;
  }
  int count(const std::string& command) const {
    int n = 0;
    for (const auto& c : calls) n += c.first == command;
    return n;
  }

  std::map<std::string, QString> failures;
  std::vector<std::pair<std::string, host::Json>> calls;

 private:
  const host::CommandTable& table_;
  std::mutex mutex_;
};

}  // namespace kestrel::print::testing
