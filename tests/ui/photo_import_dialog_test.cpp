// The photo import dialog: corners found on opening, the sizes that follow them, recognition in
// the background with a recognition engine that reads nothing, and the way back to step one.
#include "ui/import/photo_import_dialog.h"
#include "document/element_factory.h"
#include "host/command_table.h"
#include "host/host_services.h"
#include "host/ocr/ocr_commands.h"
#include "import/photo_analysis.h"
#include "import/photo_source.h"
#include "render/code_renderer.h"
#include "ui/import/import_side_panel.h"
#include "ui/import/quad_editor.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPainter>
#include <QPolygonF>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace kestrel;

namespace {

// Reads no text at all.
class SilentBackend : public host::ocr::OcrBackend {
 public:
  // Chinese and English data are both reported as installed, so recognition can start. recognize
  // then returns an empty result for every image.
  host::Result<QStringList> installedDataNames() override {
    return QStringList{QStringLiteral("chi_sim"), QStringLiteral("eng")};
  }
  host::Result<host::ocr::OcrRecognition> recognize(const QImage&, const QString&) override {
    return host::ocr::OcrRecognition{};
  }
};

// A 60 × 40 mm label (10 px per mm) with a box and a code, photographed at an angle on a table.
QImage photo() {
  // The label is drawn at 10 px per mm: 600 × 400 px for 60 × 40 mm, a 300 × 120 px box, and a
  // Code 128 of "KESTREL-42" with no text line under it.
  QImage label(600, 400, QImage::Format_RGB32);
  label.fill(Qt::white);
  {
    QPainter p(&label);
    p.setPen(QPen(Qt::black, 4));
    p.drawRect(QRectF(40, 40, 300, 120));
    document::BarcodeProps code;
    code.kind = QStringLiteral("code128");
    code.showText = false;
    p.drawImage(QRectF(100, 250, 400, 120),
                render::renderCode(code, QStringLiteral("KESTREL-42"), 40, 12, 254, {}).image);
  }
  QImage out(900, 700, QImage::Format_RGB32);
  out.fill(QColor(52, 45, 40));
  QTransform t;
  // quadToQuad maps the label's corners onto a skewed quadrilateral on a dark 900 × 700
  // background. The corners found later are checked against these targets: (180, 130) first and
  // (730, 590) third, each within 4 px.
  QTransform::quadToQuad(
      QPolygonF{QPointF(0, 0), QPointF(600, 0), QPointF(600, 400), QPointF(0, 400)},
      QPolygonF{QPointF(180, 130), QPointF(760, 170), QPointF(730, 590), QPointF(150, 540)}, t);
  QPainter p(&out);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setTransform(t);
  p.drawImage(0, 0, label);
  return out;
}

class PhotoImportDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store.newTemplate(document::newTemplate(60, 40));
    // Recognition commands are registered with the silent backend, so step two runs to the end
    // without reading any text.
    host::ocr::registerOcrCommands(commands, std::make_shared<SilentBackend>());
  }

  // pxPerMm is the source resolution handed to photoFromImage. nullopt means the photo carries
  // none, and the dialog then sizes from the stored width.
  std::unique_ptr<ui::PhotoImportDialog> open(std::optional<double> pxPerMm) {
    auto dialog = std::make_unique<ui::PhotoImportDialog>(
        store, host::HostServices{}, commands,
        import::photoFromImage(photo(), QStringLiteral("桌上.jpg"), pxPerMm),
        [this](const QString& text) { statuses.append(text); });
    dialog->show();
    return dialog;
  }

  // Waits up to 60 s for settled. It is used after opening, once corners are found, and after
  // recognise, once a result exists.
  static void settle(ui::PhotoImportDialog& dialog) {
    QSignalSpy spy(&dialog, &ui::PhotoImportDialog::settled);
    ASSERT_TRUE(spy.wait(60000));
  }

  document::DocumentStore store;
  host::CommandTable commands;
  QStringList statuses;
};

TEST_F(PhotoImportDialogTest, CornersSizesAndRecognition) {
  auto dialog = open(std::nullopt);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("识别图片 · 桌上.jpg"));
  settle(*dialog);
  const import::Quad quad = dialog->quadEditor()->quad();
  EXPECT_NEAR(quad[0].x(), 180, 4);
  EXPECT_NEAR(quad[2].y(), 590, 4);
  // No resolution in the source: the stored width (60 by default), the height from the corners.
  EXPECT_DOUBLE_EQ(dialog->widthField()->value(), 60);
  // heightForWidth gives the height that keeps the corners' proportions at 60 mm wide. While auto
  // height is on, the field must equal it exactly and stay disabled.
  const double followed = import::heightForWidth(quad, 60);
  EXPECT_DOUBLE_EQ(dialog->heightField()->value(), followed);
  EXPECT_FALSE(dialog->heightField()->isEnabled());
  dialog->autoHeight()->setChecked(false);
  EXPECT_TRUE(dialog->heightField()->isEnabled());
  dialog->heightField()->setValue(41);
  // Turning auto height back on drops the typed 41 and returns to the computed height.
  dialog->autoHeight()->setChecked(true);
  EXPECT_DOUBLE_EQ(dialog->heightField()->value(), followed);

  if (qEnvironmentVariableIsSet("KESTREL_SCREENSHOTS"))
    dialog->grab().save(qEnvironmentVariable("KESTREL_SCREENSHOTS") +
                        QStringLiteral("/photo_import_step1.png"));

  // recognise moves to step two at once, before the background work settles.
  dialog->recognise();
  EXPECT_TRUE(dialog->onStepTwo());
  settle(*dialog);
  ASSERT_TRUE(dialog->result().has_value()) << dialog->progressText().toStdString();
  EXPECT_EQ(dialog->result()->counts.barcode, 1);
  EXPECT_EQ(dialog->result()->counts.rect, 1);
  const auto* warnings = dialog->sidePanel()->findChild<QLabel*>(QStringLiteral("importWarnings"));
  // The silent backend finds no text, so the warning says so, while the box and the barcode still
  // come through.
  EXPECT_TRUE(warnings->text().contains(QStringLiteral("没有识别到文字")));
  auto* backdrop = dialog->findChild<QCheckBox*>(QStringLiteral("photoBackdrop"));
  const int images = dialog->result()->counts.image;
  // The backdrop adds the photo as one more image. It is placed first and locked, so it does not
  // move with the imported elements.
  backdrop->setChecked(true);
  EXPECT_EQ(dialog->result()->counts.image, images + 1);
  EXPECT_TRUE(dialog->result()->elements.first().locked);

  if (qEnvironmentVariableIsSet("KESTREL_SCREENSHOTS"))
    dialog->grab().save(qEnvironmentVariable("KESTREL_SCREENSHOTS") +
                        QStringLiteral("/photo_import_step2.png"));

  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("photoBack")), Qt::LeftButton);
  EXPECT_FALSE(dialog->onStepTwo());
  // Going back keeps the corners exactly as they were, so a second recognise starts from the same
  // quad.
  EXPECT_EQ(dialog->quadEditor()->quad(), quad);  // kept while the dialog is open

  dialog->recognise();
  settle(*dialog);
  QTest::mouseClick(dialog->footer()->newTemplateButton(), Qt::LeftButton);
  // The new template takes the photo's file name without ".jpg".
  EXPECT_EQ(store.current().name, QStringLiteral("桌上"));
  ASSERT_FALSE(statuses.isEmpty());
  EXPECT_TRUE(statuses.last().startsWith(QStringLiteral("已从图片导入 ")));
}

TEST_F(PhotoImportDialogTest, ResolutionGivesTheSize) {
  auto dialog = open(10.0);  // 10 px per mm
  settle(*dialog);
  const import::Quad q = dialog->quadEditor()->quad();
  // The width in pixels is the average of the top and bottom edge lengths. At 10 px per mm, that
  // value rounded and divided by 10 is the width in millimetres, and 0.11 allows for one tenth of
  // rounding.
  const double widthPx = (QLineF(q[0], q[1]).length() + QLineF(q[3], q[2]).length()) / 2;
  EXPECT_NEAR(dialog->widthField()->value(), std::round(widthPx) / 10, 0.11);
}

}  // namespace
