/*
 * Runs a two-step photo import. In step one the user frames the label with a quad editor and gives
 * its real size; in step two the rectified photo is recognised into an import page and converted
 * with the shared side panel and footer. Edge detection and recognition run on worker threads.
 * Each takes a new value of generation_, and its finished handler returns unless that value is
 * still current, so going back, detecting again or closing drops late results. Width comes from
 * the photo's pixels per mm when the source has them, otherwise from the user, and a user-entered
 * width is remembered in the settings store. Height follows the quad while the auto box is
 * checked.
 */
#include "ui/import/photo_import_dialog.h"

#include "host/key_value_store.h"
#include "import/photo_analysis.h"
#include "ui/import/import_side_panel.h"
#include "ui/import/quad_editor.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace kestrel::ui {

namespace {

const QString kSettingsFile = QStringLiteral("settings.json");
// Starting width in mm when the photo has no resolution and no usable stored width exists.
constexpr double kDefaultWidth = 60;

// Rounds to one decimal, like the spin boxes: 59.96 becomes 60.0 and 59.94 becomes 59.9.
double r1(double v) {
  return std::round(v * 10) / 10;
}

// Size field in mm, limited to 5–500. Keyboard tracking is off, so valueChanged fires when an edit
// is committed rather than on each keystroke, and the automatic height does not chase partial
// input.
QDoubleSpinBox* sizeField(QWidget* parent, const QString& name) {
  auto* field = new QDoubleSpinBox(parent);
  field->setObjectName(name);
  field->setRange(5, 500);
  field->setSingleStep(1);
  field->setDecimals(1);
  field->setSuffix(QStringLiteral(" mm"));
  field->setKeyboardTracking(false);
  return field;
}

}  // namespace

PhotoImportDialog::PhotoImportDialog(document::DocumentStore& store, host::HostServices services,
                                     host::CommandTable& commands, import::PhotoSource source,
                                     std::function<void(const QString&)> status, QWidget* parent)
    : QDialog(parent),
      store_(store),
      services_(std::move(services)),
      commands_(commands),
      source_(std::move(source)),
      status_(std::move(status)) {
  setObjectName(QStringLiteral("photoImportDialog"));
  setWindowTitle(QStringLiteral("识别图片 · ") + source_.name);
  detectWatcher_ = new QFutureWatcher<std::optional<import::Quad>>(this);
  recogniseWatcher_ = new QFutureWatcher<Outcome>(this);

  auto* layout = new QVBoxLayout(this);
  steps_ = new QStackedWidget(this);
  auto* one = new QWidget(steps_);
  auto* two = new QWidget(steps_);
  buildStepOne(one);
  buildStepTwo(two);
  steps_->addWidget(one);
  steps_->addWidget(two);
  layout->addWidget(steps_);
  resize(kWidth, 640);

  // The quad starts as the whole image; detect() below may replace it.
  editor_->setPhoto(source_.image);
  editor_->setQuad(import::imageQuad(source_.image));
  // With a resolution, the width comes from the quad. Otherwise the stored last width is used when
  // it is a number within the fields' 5–500 range, else the default; followQuad(false) then only
  // fills in the height.
  if (source_.pxPerMm) {
    followQuad(true);
  } else {
    double width = kDefaultWidth;
    if (const auto stored = settings() ? settings()->get("photo-last-width") : std::nullopt;
        stored && stored->is_number() && stored->get<double>() >= 5 && stored->get<double>() <= 500)
      width = stored->get<double>();
    width_->setValue(width);
    followQuad(false);
  }
  detect();
}

// Invalidates any pending detect or recognise handler and tells a running recognition to stop. The
// flag is shared with the worker, so the worker can still read it after the dialog is gone.
PhotoImportDialog::~PhotoImportDialog() {
  ++generation_;
  if (cancel_) cancel_->store(true);
}

// Null when the host has no stores; each call asks the stores to open the file.
std::shared_ptr<host::KeyValueStore> PhotoImportDialog::settings() const {
  return services_.stores ? services_.stores->open(kSettingsFile) : nullptr;
}

void PhotoImportDialog::buildStepOne(QWidget* step) {
  auto* layout = new QVBoxLayout(step);
  auto* body = new QHBoxLayout;
  editor_ = new QuadEditor(step);
  body->addWidget(editor_, 0, Qt::AlignTop);

  auto* side = new QVBoxLayout;
  auto* title = new QLabel(QStringLiteral("第一步：框出标签"), step);
  title->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 15px;"));
  side->addWidget(title);
  auto* hint = new QLabel(
      QStringLiteral("拖动四个角，把框贴到标签边缘；歪的、有透视的照片会被拉正。"), step);
  hint->setWordWrap(true);
  side->addWidget(hint);
  detectedNote_ = new QLabel(QStringLiteral("已经自动找过边，不准就手动调。"), step);
  detectedNote_->setObjectName(QStringLiteral("photoDetectedNote"));
  detectedNote_->setWordWrap(true);
  detectedNote_->hide();
  side->addWidget(detectedNote_);
  auto* buttons = new QHBoxLayout;
  auto* detectButton = new QPushButton(QStringLiteral("自动找边"), step);
  detectButton->setObjectName(QStringLiteral("photoDetect"));
  auto* whole = new QPushButton(QStringLiteral("用整张图"), step);
  whole->setObjectName(QStringLiteral("photoWhole"));
  buttons->addWidget(detectButton);
  buttons->addWidget(whole);
  buttons->addStretch(1);
  side->addLayout(buttons);

  auto* sizeTitle = new QLabel(QStringLiteral("标签实际尺寸"), step);
  sizeTitle->setStyleSheet(QStringLiteral("font-weight: 600; margin-top: 10px;"));
  side->addWidget(sizeTitle);
  auto* sizes = new QHBoxLayout;
  width_ = sizeField(step, QStringLiteral("photoWidth"));
  height_ = sizeField(step, QStringLiteral("photoHeight"));
  sizes->addWidget(new QLabel(QStringLiteral("宽"), step));
  sizes->addWidget(width_);
  sizes->addWidget(new QLabel(QStringLiteral("高"), step));
  sizes->addWidget(height_);
  side->addLayout(sizes);
  // Automatic height is on at the start, so the height field starts disabled.
  autoHeight_ = new QCheckBox(QStringLiteral("高度按框的比例自动算"), step);
  autoHeight_->setObjectName(QStringLiteral("photoAutoHeight"));
  autoHeight_->setChecked(true);
  height_->setEnabled(false);
  side->addWidget(autoHeight_);
  // The hint is chosen once, from whether the source carries a resolution.
  auto* resolutionHint = new QLabel(
      source_.pxPerMm
          ? QStringLiteral("尺寸按文件里的分辨率算出，请核对。")
          : QStringLiteral(
                "照片里没有尺寸信息，请量一下标签实际宽度填进去，所有组件的大小都按它换算。"),
      step);
  resolutionHint->setWordWrap(true);
  side->addWidget(resolutionHint);
  error_ = new QLabel(step);
  error_->setObjectName(QStringLiteral("photoError"));
  error_->setStyleSheet(QStringLiteral("color: #b91c1c;"));
  error_->setWordWrap(true);
  error_->hide();
  side->addWidget(error_);
  side->addStretch(1);
  body->addLayout(side, 1);
  layout->addLayout(body, 1);

  auto* footer = new QHBoxLayout;
  auto* note = new QLabel(QStringLiteral("识别结果只是起点，导入后请逐项核对文字和尺寸。"), step);
  note->setStyleSheet(QStringLiteral("color: #6b7280;"));
  footer->addWidget(note, 1);
  auto* cancel = new QPushButton(QStringLiteral("取消"), step);
  next_ = new QPushButton(QStringLiteral("下一步：识别"), step);
  next_->setObjectName(QStringLiteral("photoNext"));
  next_->setDefault(true);
  footer->addWidget(cancel);
  footer->addWidget(next_);
  layout->addLayout(footer);

  connect(editor_, &QuadEditor::quadChanged, this, &PhotoImportDialog::quadMoved);
  connect(detectButton, &QPushButton::clicked, this, &PhotoImportDialog::detect);
  // Using the whole image resets the quad and then runs the same follow-up as a drag.
  connect(whole, &QPushButton::clicked, this, [this] {
    editor_->setQuad(import::imageQuad(source_.image));
    quadMoved();
  });
  // Width edits recompute the height only in automatic mode. Width values set inside followQuad
  // are blocked there, so they do not loop back through this handler.
  connect(width_, &QDoubleSpinBox::valueChanged, this, [this] {
    if (autoHeight_->isChecked()) followQuad(false);
  });
  connect(autoHeight_, &QCheckBox::toggled, this, [this](bool on) {
    height_->setEnabled(!on);
    if (on) followQuad(false);
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(next_, &QPushButton::clicked, this, &PhotoImportDialog::recognise);
}

void PhotoImportDialog::buildStepTwo(QWidget* step) {
  auto* layout = new QVBoxLayout(step);
  auto* body = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  progress_ = new QLabel(step);
  progress_->setObjectName(QStringLiteral("photoProgress"));
  progress_->setWordWrap(true);
  left->addWidget(progress_);
  preview_ = new QLabel(step);
  preview_->setObjectName(QStringLiteral("photoPreview"));
  preview_->setAlignment(Qt::AlignCenter);
  // The preview has the same minimum size as the quad editor's box.
  preview_->setMinimumSize(QuadEditor::kBox);
  preview_->setStyleSheet(QStringLiteral("background: #e5e7eb; border: 1px solid #d1d5db;"));
  left->addWidget(preview_, 1);
  body->addLayout(left, 3);

  panel_ = new ImportSidePanel(
      false,
      QStringLiteral(
          "文字位置、字号由识别结果估算并已做对齐归整；标志、图案不会还原，可用「底图」对照着补。"),
      step);
  backdrop_ = new QCheckBox(QStringLiteral("把矫正后的照片放在最底层作参考（打印前删除）"), panel_);
  backdrop_->setObjectName(QStringLiteral("photoBackdrop"));
  panel_->extraArea()->addWidget(backdrop_);
  auto* scroll = new QScrollArea(step);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(panel_);
  scroll->setMinimumWidth(340);
  body->addWidget(scroll, 2);
  layout->addLayout(body, 1);

  footer_ = new ImportFooter(step);
  // The back button goes into the footer's own slot, left of the cancel button.
  back_ = new QPushButton(QStringLiteral("返回矫正"), footer_);
  back_->setObjectName(QStringLiteral("photoBack"));
  footer_->addButton(back_);
  layout->addWidget(footer_);

  connect(panel_, &ImportSidePanel::optionsChanged, this, &PhotoImportDialog::reconvert);
  // The backdrop choice feeds the conversion options, so toggling it reconverts just like the
  // panel's own options.
  connect(backdrop_, &QCheckBox::toggled, this, &PhotoImportDialog::reconvert);
  connect(back_, &QPushButton::clicked, this, &PhotoImportDialog::backToStepOne);
  connect(footer_, &ImportFooter::cancelRequested, this, &QDialog::reject);
  connect(footer_, &ImportFooter::appendRequested, this, [this] {
    if (!result_) return;
    commitImportByAppending(store_, *result_, status_);
    accept();
  });
  connect(footer_, &ImportFooter::newTemplateRequested, this, [this] {
    if (!result_) return;
    if (commitImportAsNewTemplate(this, store_, *result_, import::photoTemplateName(source_.name),
                                  QStringLiteral("图片"), status_))
      accept();
  });
}

QString PhotoImportDialog::errorText() const {
  return error_->isVisible() ? error_->text() : QString();
}

QString PhotoImportDialog::progressText() const {
  return progress_->text();
}

bool PhotoImportDialog::onStepTwo() const {
  return steps_->currentIndex() == 1;
}

void PhotoImportDialog::detect() {
  // Each search takes a fresh generation, so pressing the button again supersedes an earlier
  // search still running.
  const quint64 generation = ++generation_;
  const QImage image = source_.image;
  detectWatcher_->disconnect(this);
  connect(detectWatcher_, &QFutureWatcher<std::optional<import::Quad>>::finished, this,
          [this, generation] { detected(generation); });
  detectWatcher_->setFuture(
      QtConcurrent::run([image]() { return import::detectLabelQuad(image); }));
}

void PhotoImportDialog::detected(quint64 generation) {
  if (generation != generation_) return;
  const auto quad = detectWatcher_->result();
  // The note is shown whether or not an edge was found. A miss keeps the current quad and shows an
  // error instead.
  detectedNote_->show();
  if (quad) {
    editor_->setQuad(*quad);
    error_->hide();
  } else {
    error_->setText(QStringLiteral("没找到明显的标签边缘，请手动拖四角。"));
    error_->show();
  }
  // Runs in both cases, so the sizes match whichever quad is now shown.
  quadMoved();
  emit settled();
}

void PhotoImportDialog::quadMoved() {
  // The width is recomputed from the quad only when the source knows its pixels per mm; otherwise
  // the user's width stands and only the height follows.
  followQuad(source_.pxPerMm.has_value());
}

void PhotoImportDialog::followQuad(bool recomputeWidth) {
  const import::Quad& quad = editor_->quad();
  // With a resolution, the height field gets the computed height only in manual mode. In automatic
  // mode the height is derived last, from the width now in the field, so it also reflects a width
  // just computed.
  if (recomputeWidth && source_.pxPerMm) {
    const QSizeF size = import::sizeFromResolution(quad, *source_.pxPerMm);
    // Blocks the width field's valueChanged handler, which would otherwise call followQuad(false)
    // again in the middle of this update.
    const QSignalBlocker block(width_);
    width_->setValue(size.width());
    if (!autoHeight_->isChecked()) height_->setValue(size.height());
  }
  if (autoHeight_->isChecked()) height_->setValue(import::heightForWidth(quad, width_->value()));
}

void PhotoImportDialog::setBusy(bool busy) {
  // While busy, the back button is disabled and backToStepOne refuses, so step one cannot start
  // another round over a running recognition.
  busy_ = busy;
  back_->setEnabled(!busy);
}

void PhotoImportDialog::recognise() {
  // Rounds first, so the check, the stored width and the import all use the same values.
  const double width = r1(width_->value());
  const double height = r1(height_->value());
  // Either side under 5 mm keeps the dialog on step one and shows an error.
  if (width < 5 || height < 5) {
    error_->setText(QStringLiteral("请先填写标签的实际尺寸（毫米）。"));
    error_->show();
    return;
  }
  error_->hide();
  // Only a width the user entered is remembered; widths computed from the photo's resolution are
  // not stored.
  if (!source_.pxPerMm)
    if (auto store = settings()) store->set("photo-last-width", width);
  // Switches to step two and clears the previous page and result, so the footer cannot commit a
  // stale result while recognition runs.
  steps_->setCurrentIndex(1);
  page_.reset();
  result_.reset();
  panel_->showResult(nullptr, nullptr);
  footer_->showResult(nullptr, store_.current());
  preview_->clear();
  progress_->setText(QStringLiteral("正在矫正图片…"));
  setBusy(true);

  // Tells any earlier recognition to stop before a new flag is made; the new generation also drops
  // its result.
  if (cancel_) cancel_->store(true);
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  const quint64 generation = ++generation_;
  auto cancel = cancel_;
  const import::PhotoSource source = source_;
  const import::Quad quad = editor_->quad();
  host::CommandTable* commands = &commands_;
  QPointer<PhotoImportDialog> self(this);
  const import::PhotoProgress report = [self, generation](const QString& text) {
    // The dialog may be gone by now: the application object carries the text over, and the
    // guarded pointer is read on the window thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, generation, text] {
          // Applies the text only if the dialog still exists and this recognition is still the
          // current one.
          if (self && generation == self->generation_) self->progress_->setText(text);
        },
        Qt::QueuedConnection);
  };
  // Removes the earlier request's finished connection, so only this generation's handler is
  // attached.
  recogniseWatcher_->disconnect(this);
  connect(recogniseWatcher_, &QFutureWatcher<Outcome>::finished, this,
          [this, generation] { recognised(generation); });
  recogniseWatcher_->setFuture(
      QtConcurrent::run([source, quad, width, height, commands, cancel, report]() -> Outcome {
        // OCR passes the png string under pngBase64 to the host's ocr_image command with the
        // language fixed to zh-Hans-CN, blocking this worker thread until the command answers.
        const import::OcrCall ocr = [commands](const QString& png) {
          return commands->callSync(
              "ocr_image", host::Json{{"pngBase64", png.toStdString()}, {"lang", "zh-Hans-CN"}});
        };
        // importPhoto polls the shared flag through the last callback, so stopWork or a new round
        // can end it early.
        auto page = import::importPhoto(source, quad, width, height, ocr, report,
                                        [cancel] { return cancel->load(); });
        if (!page) return {std::nullopt, page.error()};
        return {page.value(), {}};
      }));
}

void PhotoImportDialog::recognised(quint64 generation) {
  if (generation != generation_) return;
  const Outcome outcome = recogniseWatcher_->result();
  cancel_.reset();
  setBusy(false);
  if (!outcome.page) {
    // Adds the failure prefix only when the error does not already start with it, so the prefix
    // never appears twice.
    progress_->setText(outcome.error.startsWith(QStringLiteral("识别失败："))
                           ? outcome.error
                           : QStringLiteral("识别失败：") + outcome.error);
    progress_->setStyleSheet(QStringLiteral("color: #b91c1c;"));
    emit settled();
    return;
  }
  // Clears the red style a previous failure may have left.
  progress_->setStyleSheet({});
  progress_->clear();
  page_ = outcome.page;
  QPixmap pixmap;
  if (pixmap.loadFromData(page_->preview))
    preview_->setPixmap(pixmap.scaled(preview_->size() - QSize(8, 8), Qt::KeepAspectRatio,
                                      Qt::SmoothTransformation));
  reconvert();
  emit settled();
}

// Photo conversion overrides four options whatever the panel holds: no crop to content, the photo
// tidy rules, fuzzy barcode text and the backdrop choice.
void PhotoImportDialog::reconvert() {
  if (!page_) return;
  import::ConversionOptions options = panel_->options();
  options.cropToContent = false;
  options.tidy = import::TidyOptions::photo();
  options.fuzzyBarcodeText = true;
  options.includeBackdrop = backdrop_->isChecked();
  result_ = import::convertImportPage(*page_, options);
  panel_->showResult(&*page_, &*result_);
  footer_->showResult(&*result_, store_.current());
}

void PhotoImportDialog::backToStepOne() {
  // Going back is refused while recognition runs. Otherwise the generation bump drops any result
  // still to arrive, and page_ and result_ stay until the next recognise clears them.
  if (busy_) return;
  ++generation_;
  steps_->setCurrentIndex(0);
}

}  // namespace kestrel::ui
