// Saving a label's picture to the picture library.
#include "ui/pictures/save_to_library_dialog.h"

#include <QVBoxLayout>

namespace kestrel::ui::pictures {

SaveToLibraryDialog::SaveToLibraryDialog(const QString& src, const QString& name,
                                         std::shared_ptr<PictureLibrary> library,
                                         std::function<void(const QString&)> report,
                                         QWidget* parent)
    : QDialog(parent), original_(src), library_(std::move(library)), report_(std::move(report)) {
  setObjectName(QStringLiteral("saveToLibrary"));
  setWindowTitle(QStringLiteral("保存到图库"));
  setModal(true);
  setFixedWidth(kWidth);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 16, 20, 14);
  const QString shownName = name.trimmed().isEmpty() ? QStringLiteral("图片") : name.trimmed();
  view_ = new PreparationView(
      {src, shownName, QStringLiteral("mine"), QStringLiteral("当前标签上的图片")}, this);
  layout->addWidget(view_);
  connect(view_, &PreparationView::cancelled, this, &QDialog::reject);
  connect(view_, &PreparationView::saveRequested, this, [this](const PreparationOutput& output) {
    // The label's own picture or its prepared form may both be in the library already.
    auto existing = library_->findBySource(output.src);
    if (!existing) existing = library_->findBySource(original_);
    if (existing) {
      outcome_ = QStringLiteral("图库里已有「") + existing->name + QStringLiteral("」");
    } else {
      const SavedPicture stored =
          library_->add(output.src, output.name, output.category, output.naturalW, output.naturalH);
      outcome_ = QStringLiteral("已存入图库「") + stored.name + QStringLiteral("」");
    }
    if (report_) report_(outcome_);
    accept();
  });
}

}  // namespace kestrel::ui::pictures
