// PDFs made inside the tests: a hand-written file from raw content streams (exact operators),
// and pages painted with Qt's PDF writer (what another program's export looks like).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace kestrel::import::testing {

// A one-page PDF of `widthPt` × `heightPt` whose page draws `content`. `resources` is the body
// of the page's /Resources dictionary; `extraObjects` are appended as objects 5, 6, … (the
// content stream is object 4).
inline QByteArray handWrittenPdf(double widthPt, double heightPt, const QByteArray& content,
                                 const QByteArray& resources = {},
                                 const QList<QByteArray>& extraObjects = {}) {
  QList<QByteArray> objects;
  objects << "<< /Type /Catalog /Pages 2 0 R >>"
          << "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"
          << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(widthPt) + " " +
                 QByteArray::number(heightPt) + "] /Contents 4 0 R /Resources << " + resources +
                 " >> >>"
          << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
                 "\nendstream";
  objects << extraObjects;
  QByteArray pdf = "%PDF-1.4\n";
  QList<qsizetype> offsets;
  for (qsizetype i = 0; i < objects.size(); ++i) {
    offsets.append(pdf.size());
    pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const qsizetype xref = pdf.size();
  pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (qsizetype o : offsets) pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}

// A stream object with the given dictionary entries.
inline QByteArray streamObject(const QByteArray& dictionary, const QByteArray& data) {
  return "<< " + dictionary + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" +
         data + "\nendstream";
}

}  // namespace kestrel::import::testing
