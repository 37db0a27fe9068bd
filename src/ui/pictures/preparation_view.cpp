// The preparation step of the picture library.
#include "ui/pictures/preparation_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "import/picture_catalog.h"

namespace kestrel::ui::pictures {
namespace {

// The preview label's fixed size; showPreview fits pictures into it less 16 px each way (404×244),
// so a 1000×500 picture is shown at 404×202 (scale 0.404, the smaller of 404/1000 and 244/500).
constexpr QSize kPreviewBox{420, 260};
// A checkerboard under the preview, so a transparent background shows as such.
QImage onCheckerboard(const QImage& picture) {
  // The canvas takes the size of the picture passed in, which is the already scaled preview, so
  // the board always matches what is shown; cells past the right or bottom edge are clipped by the
  // canvas.
  QImage canvas(picture.size(), QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&canvas);
  const int cell = 8;
  // Cells alternate by the parity of column plus row index: the cell at x=8, y=0 gives (1+0)%2=1
  // and is grey, the one at x=8, y=8 gives 2%2=0 and is white.
  for (int y = 0; y < canvas.height(); y += cell)
    for (int x = 0; x < canvas.width(); x += cell)
      painter.fillRect(x, y, cell, cell,
                       ((x / cell + y / cell) % 2) ? QColor(0xe5, 0xe7, 0xeb) : QColor(Qt::white));
  // Drawn after the board with the painter's default source-over mode, so transparent pixels let
  // the board show through and opaque ones cover it.
  painter.drawImage(0, 0, picture);
  return canvas;
}

// A wrapping label with an object name that tests can look it up by; callers switch wrapping off
// where the text must stay on fixed lines.
QLabel* note(const QString& text, QWidget* parent, const char* name) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(true);
  return label;
}

}  // namespace

// Builds and wires the form, then sets the whole-label state and starts the first preparation;
// save stays disabled until prepared() accepts a result.
PreparationView::PreparationView(const import::PreparationInput& input, QWidget* parent)
    : QWidget(parent), input_(input) {
  setObjectName(QStringLiteral("preparationView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);

  auto* header = new QLabel(QStringLiteral("整理后存入图库"), this);
  header->setObjectName(QStringLiteral("preparationHeader"));
  header->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
  layout->addWidget(header);
  auto* from = note(import::preparationSourceText(input_.from), this, "preparationFrom");
  from->setStyleSheet(QStringLiteral("color: #6b7280;"));
  layout->addWidget(from);

  auto* body = new QHBoxLayout;
  body->setSpacing(16);
  auto* left = new QVBoxLayout;
  preview_ = new QLabel(this);
  preview_->setObjectName(QStringLiteral("preparationPreview"));
  preview_->setAlignment(Qt::AlignCenter);
  preview_->setFixedSize(kPreviewBox);
  preview_->setWordWrap(true);
  preview_->setStyleSheet(
      QStringLiteral("background: #f9fafb; border: 1px solid #e5e7eb; border-radius: 6px;"));
  left->addWidget(preview_);
  // Starts empty; showPreview fills it from preparedSizeText once a result exists and clears it
  // again when there is none.
  size_ = note(QString(), this, "preparationSize");
  // Two fixed lines; wrapping would let the layout squeeze them.
  size_->setWordWrap(false);
  size_->setStyleSheet(QStringLiteral("color: #4b5563;"));
  left->addWidget(size_);
  // Hidden until showError receives a non-empty message.
  saveError_ = note(QString(), this, "preparationError");
  saveError_->setStyleSheet(QStringLiteral("color: #cf1322;"));
  saveError_->hide();
  left->addWidget(saveError_);
  left->addStretch(1);
  body->addLayout(left);

  auto* right = new QVBoxLayout;
  auto* form = new QFormLayout;
  // Starts with input_.name; wholeLabel and startWorker fall back to input_.name when the field is
  // emptied or left blank.
  name_ = new QLineEdit(input_.name, this);
  name_->setObjectName(QStringLiteral("preparationName"));
  form->addRow(QStringLiteral("名称"), name_);
  category_ = new QComboBox(this);
  category_->setObjectName(QStringLiteral("preparationCategory"));
  // The incoming category is mapped through importCategoryFor and preselected only if a saveable
  // category has that id; otherwise the first item added stays current.
  const QString target = import::importCategoryFor(input_.category);
  for (const import::PictureCategory* category : import::saveableCategories()) {
    // Each item carries the category id as its data, which the save handler reads back with
    // currentData().
    category_->addItem(category->name, category->id);
    if (category->id == target) category_->setCurrentIndex(category_->count() - 1);
  }
  form->addRow(QStringLiteral("存到分类"), category_);
  right->addLayout(form);

  trim_ = new QCheckBox(QStringLiteral("裁掉四周空白"), this);
  trim_->setObjectName(QStringLiteral("preparationTrim"));
  // Trimming starts on; knockout and the thermal preview start off.
  trim_->setChecked(true);
  knockout_ =
      new QCheckBox(QStringLiteral("去掉白色背景（透明底，贴在有底色的标签上不留白框）"), this);
  knockout_->setObjectName(QStringLiteral("preparationKnockout"));
  thermal_ = new QCheckBox(QStringLiteral("预览热敏打印效果（黑白）"), this);
  thermal_->setObjectName(QStringLiteral("preparationThermal"));
  for (QCheckBox* box : {trim_, knockout_, thermal_}) right->addWidget(box);
  // Visible only while wholeLabel() holds; updateWholeLabel keeps it in step with the name field.
  wholeHint_ = note(
      QStringLiteral("能效标识是整张标签，只裁空白，不去背景、不裁内容；贴到标签上时会锁定比例。"),
      this, "preparationWholeHint");
  wholeHint_->setStyleSheet(QStringLiteral("color: #874d00;"));
  right->addWidget(wholeHint_);
  thermalHint_ =
      note(QStringLiteral("热敏机只印黑白。彩色标志（红色 GHS 边框、能效色条）会变成黑色或消失，"
                          "需要彩色请用彩色打印机或预印标签纸。"),
           this, "preparationThermalHint");
  thermalHint_->setStyleSheet(QStringLiteral("color: #874d00;"));
  right->addWidget(thermalHint_);
  right->addStretch(1);
  body->addLayout(right, 1);
  layout->addLayout(body, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_ = new QPushButton(QStringLiteral("取消"), this);
  cancel_->setObjectName(QStringLiteral("preparationCancel"));
  // Not auto-default, so Enter goes to save, the default button.
  cancel_->setAutoDefault(false);
  save_ = new QPushButton(QStringLiteral("存入图库"), this);
  save_->setObjectName(QStringLiteral("preparationSave"));
  save_->setDefault(true);
  save_->setEnabled(false);
  buttons->addWidget(cancel_);
  buttons->addWidget(save_);
  layout->addLayout(buttons);

  // Trim and knockout change the prepared picture and rerun the worker; the thermal box only swaps
  // which stored image showPreview draws.
  connect(trim_, &QCheckBox::toggled, this, &PreparationView::prepare);
  connect(knockout_, &QCheckBox::toggled, this, &PreparationView::prepare);
  connect(thermal_, &QCheckBox::toggled, this, &PreparationView::showPreview);
  // A name edit only rechecks the whole-label state; it reruns preparation only when that unticks
  // knockout, whose toggled signal then calls prepare.
  connect(name_, &QLineEdit::textChanged, this, &PreparationView::updateWholeLabel);
  connect(cancel_, &QPushButton::clicked, this, &PreparationView::cancelled);
  // The record takes the name and category as they read at the click, so renaming after
  // preparation needs no new run.
  connect(save_, &QPushButton::clicked, this, [this] {
    if (!prepared_) return;
    emit saveRequested(
        import::savedRecordFor(*prepared_, name_->text(), category_->currentData().toString()));
  });

  // One watcher serves every run; its finished signal drives prepared(), which either applies the
  // result or starts the next run.
  watcher_ = new QFutureWatcher<Outcome>(this);
  connect(watcher_, &QFutureWatcher<Outcome>::finished, this, &PreparationView::prepared);
  // Runs before the first prepare, so a name that marks a whole label unticks and hides knockout
  // before any work starts.
  updateWholeLabel();
  prepare();
}

PreparationView::~PreparationView() {
  // The worker holds its own copies; waiting keeps it from outliving the test or the program.
  watcher_->waitForFinished();
}

// An empty message hides the line again.
void PreparationView::showError(const QString& message) {
  saveError_->setText(message);
  saveError_->setVisible(!message.isEmpty());
}

// True from startWorker until prepared() accepts a current result, including while a stale run is
// being replaced.
bool PreparationView::busy() const {
  return working_;
}

// A blank field is judged by input_.name instead, so clearing the name never flips the whole-label
// state.
bool PreparationView::wholeLabel() const {
  return import::isWholeLabelPicture(name_->text().trimmed().isEmpty() ? input_.name
                                                                       : name_->text().trimmed());
}

QString PreparationView::sizeText() const {
  return size_->text();
}

void PreparationView::updateWholeLabel() {
  const bool whole = wholeLabel();
  wholeHint_->setVisible(whole);
  knockout_->setVisible(!whole);
  // An energy label keeps its background: a knock-out chosen before the name said so is undone.
  if (whole && knockout_->isChecked()) knockout_->setChecked(false);
}

// Each call bumps generation_, so a run already in flight finishes stale; the old picture and
// error are dropped at once and the preview shows the working text until a current result lands.
void PreparationView::prepare() {
  ++generation_;
  prepared_.reset();
  error_.clear();
  save_->setEnabled(false);
  showPreview();
  // One worker at a time: a request made while one runs starts when it ends, so toggling
  // options quickly never piles up work.
  if (!working_) startWorker();
}

// Stores the generation this run serves, which prepared() compares with generation_ to spot a
// stale result.
void PreparationView::startWorker() {
  working_ = true;
  watcherGeneration_ = generation_;
  import::PreparationOptions chosen;
  chosen.trim = trim_->isChecked();
  chosen.knockout = knockout_->isChecked();
  // The ticked boxes go through effectivePreparationOptions together with the name, and the worker
  // applies what that returns rather than the boxes as ticked.
  const QString name = name_->text().trimmed().isEmpty() ? input_.name : name_->text();
  const import::PreparationOptions options = import::effectivePreparationOptions(name, chosen);
  // input_, decoded_ and options are captured by value, so the worker reads no member of the view
  // while it runs.
  watcher_->setFuture(QtConcurrent::run([input = input_, decoded = decoded_, options]() -> Outcome {
    Outcome outcome;
    // The first run decodes the input; later runs reuse the image prepared() kept in decoded_. A
    // failed decode returns at once with a null image and the error.
    if (decoded.isNull()) {
      auto fresh = import::decodePreparationInput(input);
      if (!fresh) {
        outcome.prepared = host::fail(fresh.error());
        return outcome;
      }
      outcome.decoded = fresh.value();
    } else {
      outcome.decoded = decoded;
    }
    outcome.prepared = import::prepareDecodedPicture(outcome.decoded, options, input);
    // The thermal image is built here too, so ticking the thermal box later needs no new run.
    if (outcome.prepared) outcome.thermal = import::thermalPreview(outcome.prepared.value().image);
    return outcome;
  }));
}

void PreparationView::prepared() {
  // The options changed while it ran: the result is stale.
  if (watcherGeneration_ != generation_) {
    // working_ stays true and nothing from the stale result is kept; the new run starts from the
    // options as they are now.
    startWorker();
    return;
  }
  working_ = false;
  const Outcome outcome = watcher_->result();
  // Only a non-null decode is kept, so after a failed decode the next run tries decoding again.
  if (!outcome.decoded.isNull()) decoded_ = outcome.decoded;
  if (outcome.prepared) {
    prepared_ = outcome.prepared.value();
    thermalImage_ = outcome.thermal;
  } else {
    error_ = outcome.prepared.error();
  }
  // Save is enabled only when this result produced a picture; a failure leaves it disabled and
  // error_ set for the preview.
  save_->setEnabled(prepared_.has_value());
  showPreview();
  // Emitted only for a current result, never for a stale one that was replaced.
  emit settled();
}

void PreparationView::showPreview() {
  const bool thermal = thermal_->isChecked();
  thermalHint_->setVisible(thermal);
  if (!prepared_) {
    preview_->setPixmap({});
    // With no picture the label shows the working text or, after a failure, the error; the base
    // style is repeated because setStyleSheet replaces the whole sheet.
    preview_->setText(error_.isEmpty() ? QStringLiteral("处理中…") : error_);
    preview_->setStyleSheet(
        QStringLiteral("background: #f9fafb; border: 1px solid #e5e7eb; border-radius: 6px;") +
        (error_.isEmpty() ? QString() : QStringLiteral("color: #cf1322;")));
    size_->clear();
    return;
  }
  const QImage& shown = thermal ? thermalImage_ : prepared_->image;
  const QSize box = kPreviewBox - QSize(16, 16);
  // Only pictures larger than the box are scaled down; smaller ones are shown at natural size,
  // never enlarged.
  const QImage scaled = shown.width() > box.width() || shown.height() > box.height()
                            ? shown.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                            : shown;
  preview_->setText(QString());
  preview_->setPixmap(QPixmap::fromImage(onCheckerboard(scaled)));
  // The size text uses the picture's natural dimensions, not the scaled preview, plus whether the
  // thermal view is on.
  size_->setText(import::preparedSizeText(prepared_->naturalW, prepared_->naturalH, thermal));
}

}  // namespace kestrel::ui::pictures
