// Strict reading of job records. The messages are worded like the dispatcher's own conversion
// messages, because to the caller these records are arguments like any other.
#include "host/print/print_job_spec.h"

#include "host/json_fields.h"

#include <limits>
#include <set>
#include <string>

namespace kestrel::host::print {
namespace {

QString describe(const Json& value) {
  return describeJsonValue(value);
}

// Builds the type-mismatch failure from the shared wording, naming the value found and `expected`.
Failure invalidType(const Json& value, const char* expected) {
  return fail(invalidTypeText(value, expected));
}

Result<QString> readString(const Json& value) {
  return readJsonString(value);
}

// Any JSON number is accepted, integers included: 3 becomes 3.0. Strings fail as not "f64", even
// when they hold digits.
Result<double> readNumber(const Json& value) {
  if (!value.is_number()) return invalidType(value, "f64");
  return value.get<double>();
}

// Only a JSON boolean passes; 0, 1 and "true" are type errors.
Result<bool> readBool(const Json& value) {
  if (!value.is_boolean()) return invalidType(value, "a boolean");
  return value.get<bool>();
}

// Accepts a whole number from 0 to `max`. With max 255, 200 passes. 256 and -1 are integers out of
// range and fail as "invalid value: ..., expected u8". 1.5 or "7" fail as the wrong type.
Result<quint64> readUnsigned(const Json& value, quint64 max, const char* typeName) {
  // Records built in code may carry a non-negative number as a signed integer.
  if (value.is_number_integer() && value.get<qint64>() >= 0 && value.get<quint64>() <= max) {
    return value.get<quint64>();
  }
  if (value.is_number_unsigned() && value.get<quint64>() <= max) return value.get<quint64>();
  if (value.is_number_integer()) {
    return fail(QStringLiteral("invalid value: %1, expected %2")
                    .arg(describe(value), QLatin1StringView(typeName)));
  }
  return invalidType(value, typeName);
}

// Reads the members of one job record into `spec`; `extra` handles keys beyond the record's own
// (returns false when it does not know the key, which is then ignored).
template <typename Extra>
Result<void> readMembers(const Json& value, PrintJobSpec& spec, bool withPages, Extra extra) {
  if (!value.is_object())
    return invalidType(value, withPages ? "struct BitmapPrintJob" : "struct PrintJobSpec");
  // `seen` serves two purposes: it rejects a key met a second time, and after the loop it tells
  // which required keys were present.
  std::set<std::string> seen;
  // Iterate the stored members themselves: a repeated key stays visible here.
  for (const auto& [key, member] : value.items()) {
    if (!seen.insert(key).second) {
      return fail(QStringLiteral("duplicate field `%1`").arg(QString::fromStdString(key)));
    }
    Result<void> read;
    // `take` keeps a conversion failure in `read` and assigns only on success. `read` is checked
    // after each key, so reading stops at the first bad member.
    auto take = [&](auto converted, auto assign) {
      if (!converted) {
        read = Failure{converted.error()};
      } else {
        assign(converted.value());
      }
    };
    if (key == "kind") {
      take(readString(member), [&](const QString& v) { spec.kind = v; });
    } else if (key == "printer") {
      take(readString(member), [&](const QString& v) { spec.printer = v; });
    } else if (key == "job_name") {
      take(readString(member), [&](const QString& v) { spec.jobName = v; });
    } else if (key == "width_mm") {
      take(readNumber(member), [&](double v) { spec.widthMm = v; });
    } else if (key == "height_mm") {
      take(readNumber(member), [&](double v) { spec.heightMm = v; });
    } else if (key == "offset_x_mm") {
      take(readNumber(member), [&](double v) { spec.offsetXMm = v; });
    } else if (key == "offset_y_mm") {
      take(readNumber(member), [&](double v) { spec.offsetYMm = v; });
    } else if (key == "copies") {
      // Copies takes the full u32 range; 0 is not rejected here.
      take(readUnsigned(member, std::numeric_limits<quint32>::max(), "u32"),
           [&](quint64 v) { spec.copies = quint32(v); });
    } else if (key == "output_file") {
      // For output_file, dpi and threshold, null clears the value. Any other key given null fails
      // its type check.
      if (member.is_null()) {
        spec.outputFile.reset();
      } else {
        take(readString(member), [&](const QString& v) { spec.outputFile = v; });
      }
    } else if (key == "dpi") {
      if (member.is_null()) {
        spec.dpi.reset();
      } else {
        take(readUnsigned(member, std::numeric_limits<quint32>::max(), "u32"),
             [&](quint64 v) { spec.dpi = quint32(v); });
      }
    } else if (key == "threshold") {
      if (member.is_null()) {
        spec.threshold.reset();
      } else {
        // Threshold is capped at 255 so the narrowing to quint8 cannot wrap.
        take(readUnsigned(member, 255, "u8"), [&](quint64 v) { spec.threshold = quint8(v); });
      }
    } else if (key == "sharp") {
      take(readBool(member), [&](bool v) { spec.sharp = v; });
    } else {
      // Keys this record does not know go to `extra`, and whatever it returns becomes this key's
      // result.
      read = extra(key, member);
    }
    if (!read) return read;
  }
  // Only printer and job_name are required. A missing kind stays empty and so reads as a driver
  // job, and the numbers keep their defaults.
  for (const char* required : {"printer", "job_name"}) {
    if (!seen.count(required)) {
      return fail(QStringLiteral("missing field `%1`").arg(QLatin1StringView(required)));
    }
  }
  // Pages are required only for the bitmap record; an empty array still counts as present.
  if (withPages && !seen.count("pages")) return fail(QStringLiteral("missing field `pages`"));
  return {};
}

// Wraps any member fault in the dispatcher's argument wording, e.g. "invalid args `spec` for
// command `print_begin`: missing field `printer`".
Failure argumentError(const char* argumentKey, const char* command, const QString& fault) {
  return fail(QStringLiteral("invalid args `%1` for command `%2`: %3")
                  .arg(QLatin1StringView(argumentKey), QLatin1StringView(command), fault));
}

// A page must be an object with a string png_base64. Other keys are ignored but still checked for
// repeats. The text is returned undecoded.
Result<QString> readPage(const Json& page) {
  if (!page.is_object()) return invalidType(page, "struct BitmapPage");
  std::optional<QString> png;
  std::set<std::string> seen;
  for (const auto& [key, member] : page.items()) {
    if (!seen.insert(key).second) {
      return fail(QStringLiteral("duplicate field `%1`").arg(QString::fromStdString(key)));
    }
    if (key == "png_base64") {
      auto text = readString(member);
      if (!text) return text;
      png = text.value();
    }
  }
  if (!png) return fail(QStringLiteral("missing field `png_base64`"));
  return *png;
}

}  // namespace

// The kind must be exactly three characters, all ASCII, matched case-insensitively: "RAW" and
// "Raw" are raw, while "raw " and "raws" are not.
bool PrintJobSpec::isRaw() const {
  // ASCII case only: a Unicode case fold would also accept look-alike letters.
  if (kind.size() != 3) return false;
  for (QChar c : kind) {
    if (c.unicode() > 0x7f) return false;
  }
  return kind.toLatin1().toLower() == "raw";
}

Result<PrintJobSpec> readPrintJobSpec(const Json& value, const char* argumentKey,
                                      const char* command) {
  PrintJobSpec spec;
  // Extra keys are accepted and dropped, so a `pages` member in a plain spec is ignored.
  auto read = readMembers(value, spec, false,
                          [](const std::string&, const Json&) { return Result<void>(); });
  if (!read) return argumentError(argumentKey, command, read.error());
  return spec;
}

Result<BitmapPrintJob> readBitmapPrintJob(const Json& value, const char* argumentKey,
                                          const char* command) {
  BitmapPrintJob job;
  auto read = readMembers(value, job.spec, true,
                          [&](const std::string& key, const Json& member) -> Result<void> {
                            // Only "pages" is read here; every other unknown key is ignored, as in
                            // the plain spec.
                            if (key != "pages") return {};
                            if (!member.is_array()) return invalidType(member, "a sequence");
                            for (const Json& page : member) {
                              auto png = readPage(page);
                              if (!png) return Failure{png.error()};
                              // Pages are appended in array order. If a later page fails, the
                              // whole job is discarded.
                              job.pagesBase64.append(png.value());
                            }
                            return {};
                          });
  if (!read) return argumentError(argumentKey, command, read.error());
  return job;
}

}  // namespace kestrel::host::print
