// Saving a label's picture to the picture library.
#include "ui/pictures/save_to_library_dialog.h"

#include <QVBoxLayout>

namespace kestrel::ui::pictures {

SaveToLibraryDialog::SaveToLibraryDialog(const QString& src, const QString& name,
                                         std::shared_ptr<document::PictureLibrary> library,
                                         std::function<void(const QString&)> report,
                                         QWidget* parent)
    : QDialog(parent), original_(src), library_(std::move(library)), report_(std::move(report)) {
  setObjectName(QStringLiteral("saveToLibrary"));
  setWindowTitle(QStringLiteral("保存到图库"));
  setModal(true);
  setFixedWidth(kWidth);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 16, 20, 14);
  import::PreparationInput input;
  input.src = src;
  // A blank element name is replaced by a fixed default so the view always has a name to fall back
  // on.
  input.name = name.trimmed().isEmpty() ? QStringLiteral("图片") : name.trimmed();
  input.category = document::kOwnPicturesCategory;
  input.from = QStringLiteral("当前标签上的图片");
  view_ = new PreparationView(input, this);
  layout->addWidget(view_);
  connect(view_, &PreparationView::cancelled, this, &QDialog::reject);
  connect(
      view_, &PreparationView::saveRequested, this, [this](const document::SavedPicture& record) {
        // The label's own picture or its prepared form may be in the library already.
        std::optional<document::SavedPicture> existing;
        // A library picture matching either the prepared source or the label's original source
        // counts; the last match found is the one reported.
        for (const auto& picture : library_->pictures())
          if (picture.src == record.src || picture.src == original_) existing = picture;
        if (existing) {
          outcome_ = QStringLiteral("图库里已有「") + existing->name + QStringLiteral("」");
        } else {
          // Only a picture not found in the library is added.
          const auto stored = library_->add(record);
          if (!stored) {
            // Stays open: the picture is not lost, and the user can try again.
            outcome_ = stored.error();
            if (report_) report_(outcome_);
            return;
          }
          outcome_ = QStringLiteral("已存入图库「") + stored.value().name + QStringLiteral("」");
        }
        // The found and stored cases both report and close the dialog; only a failed add keeps it
        // open.
        if (report_) report_(outcome_);
        accept();
      });
}

}  // namespace kestrel::ui::pictures
