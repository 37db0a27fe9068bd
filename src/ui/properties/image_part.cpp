// Image element section.
#include "ui/properties/image_part.h"

#include "document/property_rules.h"
#include "document/template_codec.h"
#include "import/picture_file.h"
#include "render/image_loader.h"
#include "ui/picture_reading.h"
#include "ui/properties/properties_panel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace kestrel::ui {

using document::Json;

namespace {

// The preview's height limit. The width comes from the label's current width in showPicture, and
// half this height is the label's minimum height.
constexpr QSize kPreviewBox{260, 120};

// Only SVG data URLs are recognised here; showPicture leaves the dpi figures and sharpness
// warnings out for them.
bool isSvg(const QString& src) {
  return src.startsWith(u"data:image/svg", Qt::CaseInsensitive);
}

}  // namespace

ImagePart::ImagePart(PanelContext& context, const document::LabelElement& element, PanelForm& form,
                     QObject* parent)
    : ElementPart(context, element.id, parent) {
  form.section(msg(u"propImageSection"));
  library_ = new QPushButton(msg(u"propImageFromLibrary"));
  file_ = new QPushButton(msg(u"propImageFromFile"));
  connect(library_, &QPushButton::clicked, this, [this] {
    // Until the picture library is connected, a file dialog stands in for it.
    if (context_.panel->hasPictureLibrary())
      emit context_.panel->pictureLibraryRequested(elementId_);
    else
      chooseFile();
  });
  connect(file_, &QPushButton::clicked, this, &ImagePart::chooseFile);
  form.line({library_, file_});
  save_ = new QPushButton(msg(u"propImageSave"));
  connect(save_, &QPushButton::clicked, this,
          [this] { emit context_.panel->savePictureToLibraryRequested(elementId_); });
  // The row is kept so that refresh can hide the save button when there is no picture or the panel
  // cannot save to the library.
  saveRow_ = form.line({save_});
  // Holds the error from a picture file that could not be used. It stays hidden until usePicture
  // gets a failed outcome, and the next good picture hides it again.
  message_ = form.note(QString(), NoteStyle::Error);
  message_->hide();

  QList<QWidget*> inkButtons;
  const struct {
    const char* ink;
    const char16_t* text;
  } inks[] = {{"", u"propInkOriginal"}, {"#000000", u"propInkBlack"}, {"#ffffff", u"propInkWhite"}};
  // After writing, each toggle refreshes at once, so the checked state of every toggle follows the
  // stored ink and not just the click.
  for (const auto& ink : inks) {
    auto* button = makeToggle(msg(ink.text));
    const QString value = QString::fromLatin1(ink.ink);
    connect(button, &QToolButton::clicked, this, [this, value] {
      // The empty ink stands for the picture's own colours and writes a JSON null. The others
      // write their hex colour.
      write(value.isEmpty() ? Json{{"ink", nullptr}} : Json{{"ink", document::toStd(value)}});
      if (const auto* e = this->element()) refresh(*e);
    });
    inks_.append({value, button});
    inkButtons.append(button);
  }
  // The toggles sit side by side with no spacing, and the trailing stretch keeps them at the left.
  auto* inkRow = new QWidget;
  auto* inkLayout = new QHBoxLayout(inkRow);
  inkLayout->setContentsMargins(0, 0, 0, 0);
  inkLayout->setSpacing(0);
  for (QWidget* b : inkButtons) inkLayout->addWidget(b);
  inkLayout->addStretch(1);
  form.row(msg(u"propInk"), inkRow);
  form.note(msg(u"propInkHint"));

  preview_ = new QLabel;
  preview_->setAlignment(Qt::AlignCenter);
  preview_->setMinimumHeight(kPreviewBox.height() / 2);
  preview_->setStyleSheet(QStringLiteral(
      "background: #f3f4f6; border: 1px solid #e5e7eb; border-radius: 4px; padding: 4px;"));
  form.wide(preview_);
  sizeText_ = form.note(QString());
  // Rich text because showPicture may wrap the dpi figure in a coloured span.
  sizeText_->setTextFormat(Qt::RichText);
  // The warning, the maximum-size note and the shrink row are hidden again by every showPicture
  // call. They only appear when the sharpness level is not Ok.
  warning_ = form.note(QString(), NoteStyle::Warning);
  maxSize_ = form.note(QString());
  shrink_ = new QPushButton(msg(u"propImageShrink"));
  connect(shrink_, &QPushButton::clicked, this, [this] {
    if (const auto* e = this->element()) write(document::shrinkToSharpPatch(*e));
  });
  shrinkRow_ = form.line({shrink_});

  keepAspect_ = new QCheckBox(msg(u"propKeepAspect"));
  // clicked, unlike toggled, is not emitted when refresh calls setChecked, so showing the stored
  // value writes nothing back.
  connect(keepAspect_, &QCheckBox::clicked, this, [this](bool on) {
    write(Json{{"keepAspect", on}});
  });
  fitHeight_ = new QPushButton(msg(u"propFitHeight"));
  connect(fitHeight_, &QPushButton::clicked, this, [this] {
    const auto* e = this->element();
    // Nothing is written without image properties, or when heightForPicture gives no height. The
    // height written is never below 0.05.
    if (!e || !e->image()) return;
    if (const auto h = document::heightForPicture(e->w, e->image()->naturalW, e->image()->naturalH))
      write(Json{{"h", std::max(0.05, *h)}});
  });
  form.line({keepAspect_});
  fitHeightRow_ = form.line({fitHeight_});
  form.note(msg(u"propImageHint"));
}

QToolButton* ImagePart::inkButton(const QString& ink) const {
  for (const auto& [value, button] : inks_)
    if (value == ink) return button;
  return nullptr;
}

void ImagePart::chooseFile() {
  // Without a dialog service the button does nothing. The file button stays disabled until the
  // read's callback runs, and the callback passes the outcome to usePicture.
  if (!context_.services.dialogs) return;
  const auto path = context_.services.dialogs->openFile(
      {{msg(u"propImageFilter"), import::pictureFileExtensions()}});
  if (!path) return;
  file_->setEnabled(false);
  readPictureFile(this, context_.services.files, *path, [this](const PictureOutcome& picture) {
    file_->setEnabled(true);
    usePicture(picture);
  });
}

void ImagePart::usePicture(const PictureOutcome& picture) {
  const document::LabelElement* e = this->element();
  // The element is looked up again at this point. If it is gone, the outcome is dropped.
  if (!e) return;
  if (!picture) {
    message_->setText(picture.error());
    message_->show();
    return;
  }
  message_->hide();
  const auto& placed = picture.value();
  write(document::pictureReplacementPatch(*e, placed.src, placed.naturalW, placed.naturalH,
                                          placed.name));
}

bool ImagePart::refresh(const document::LabelElement& e) {
  const document::ImageProps* image = e.image();
  // A false return makes the page's refresh fail, as happens when the element under this id no
  // longer has image properties.
  if (!image) return false;
  const bool hasPicture = !image->src.isEmpty();
  saveRow_->setVisible(hasPicture && context_.panel->hasPictureLibrarySave());
  // A missing ink reads as the empty string, which checks the original-colours toggle.
  const QString ink = image->ink.value_or(QString());
  for (const auto& [value, button] : inks_) button->setChecked(value == ink);
  keepAspect_->setChecked(image->keepAspect);
  // Fit height is offered only where it can work: proportions kept, a picture present, and both
  // natural sides positive.
  fitHeightRow_->setVisible(image->keepAspect && hasPicture && image->naturalW > 0 &&
                            image->naturalH > 0);
  showPicture(e);
  return true;
}

void ImagePart::showPicture(const document::LabelElement& e) {
  // refresh has already checked that image() is non-null. Every call first hides the sharpness
  // rows, so a sharp picture never shows an earlier warning.
  const document::ImageProps& image = *e.image();
  warning_->hide();
  maxSize_->hide();
  shrinkRow_->hide();
  if (image.src.isEmpty()) {
    preview_->hide();
    sizeText_->hide();
    return;
  }
  const QString ink = image.ink.value_or(QString());
  // A non-empty ink that is not a hex colour falls back to the picture's own colours.
  const auto decoded = ink.isEmpty() || !render::isHexColour(ink)
                           ? render::loadImage(image.src)
                           : render::loadInkedImage(image.src, ink);
  if (decoded) {
    // For example, a label 300 px wide gives a 290×120 box, and a 600×200 picture is scaled to
    // about 290×97. A picture already inside the box is shown as is and never enlarged.
    const QSize box(std::max(80, preview_->width() - 10), kPreviewBox.height());
    const QImage scaled =
        decoded.value().size().boundedTo(box) == decoded.value().size()
            ? decoded.value()
            : decoded.value().scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    preview_->setPixmap(QPixmap::fromImage(scaled));
  } else {
    // When decoding fails, the error text takes the picture's place.
    preview_->setText(decoded.error());
  }
  preview_->show();

  // The pixel size comes from the stored natural size, rounded, and is escaped because the label
  // renders rich text.
  QString text =
      msg(u"propImagePixels", {{QStringLiteral("w"), QString::number(qRound(image.naturalW))},
                               {QStringLiteral("h"), QString::number(qRound(image.naturalH))}})
          .toHtmlEscaped();
  const auto sharpness = isSvg(image.src)
                             ? std::nullopt
                             : document::pictureSharpness(image.naturalW, image.naturalH, e.w, e.h);
  if (sharpness) {
    const QString dpi =
        msg(u"propImageDpi", {{QStringLiteral("dpi"), QString::number(sharpness->dpi)}})
            .toHtmlEscaped();
    // The dpi figure stays plain when the level is Ok. Otherwise it is wrapped in the warning
    // colour.
    text += QStringLiteral(" · ") + (sharpness->level == document::SharpnessLevel::Ok
                                         ? dpi
                                         : QStringLiteral("<span style=\"color:#b45309;\">") + dpi +
                                               QStringLiteral("</span>"));
    if (sharpness->level != document::SharpnessLevel::Ok) {
      // Bad gets the error style and the blurry text. Any other non-Ok level gets the warning
      // style and the soft text. The size note names 300 dpi with the maximum width and height
      // that pictureSharpness gives.
      const bool bad = sharpness->level == document::SharpnessLevel::Bad;
      warning_->setText(msg(bad ? u"propImageBlurry" : u"propImageSoft"));
      setNoteStyle(warning_, bad ? NoteStyle::Error : NoteStyle::Warning);
      warning_->show();
      maxSize_->setText(msg(u"propImageMaxSize",
                            {{QStringLiteral("dpi"), QStringLiteral("300")},
                             {QStringLiteral("w"), QString::number(sharpness->maxWidthMm)},
                             {QStringLiteral("h"), QString::number(sharpness->maxHeightMm)}}));
      maxSize_->show();
      shrinkRow_->show();
    }
  }
  sizeText_->setText(text);
  sizeText_->show();
}

}  // namespace kestrel::ui
