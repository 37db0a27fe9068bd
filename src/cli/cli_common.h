// Small pieces every kestrel-cli command shares: output lines, template files, row records.
#pragma once

#include "data/label_row.h"
#include "document/template_file.h"
#include "host/result.h"

#include <QImage>

#include <cstdio>

namespace kestrel::cli {

void writeLine(std::FILE* stream, const QString& text);
// Prints the message on standard error and returns the exit code.
int failWith(const QString& message, int code = 1);

// Reads and parses a template file (not normalised).
host::Result<document::TemplateFile> readTemplateFile(const QString& path);
// The job's data: the spreadsheet at `path` (its warnings on standard error), or the template
// file's own data when no path is given.
host::Result<std::optional<data::DataSource>> loadData(const document::TemplateFile& file,
                                                       const QString& path);

// Encodes the image as PNG and writes it through the atomic writer (as every -o does).
// Returns the exit code.
int writePngOutput(const QString& path, const QImage& image);

// A JSON object of column name to text (numbers, booleans and null taken as their text).
host::Result<data::LabelRowRecord> parseRowJson(const QString& json);

}  // namespace kestrel::cli
