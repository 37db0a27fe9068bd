// The picture picker on a real library store: browsing, searching and removing, the picked
// picture's height, imports through the preparation step, drops, packs, logo extraction from a
// PDF written here and its region selection.
#include "ui/pictures/picture_picker.h"
#include "document/element_factory.h"
#include "document/template_codec.h"
#include "host/command_table.h"
#include "host/key_value_store.h"
#include "import/pdf_document.h"
#include "import/picture_catalog.h"
#include "render/builtin_pictures.h"
#include "ui/editor_assembly.h"
#include "ui/insert_commands.h"
#include "ui/pictures/logo_extraction_view.h"
#include "ui/pictures/picture_tile.h"
#include "ui/pictures/preparation_view.h"
#include "ui/pictures/region_selection_view.h"
#include "ui/pictures/save_to_library_dialog.h"
#include "ui/properties/image_part.h"
#include "ui/properties/properties_panel.h"

#include "main_window_fixture.h"
#include "modal_script_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace kestrel::ui::pictures {
namespace {

using testing::ModalScript;

// Encodes the image as PNG in memory. The bytes are used both for files written to disk and for
// data URLs.
QByteArray pngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Saved pictures keep their pixels in src as a base64 PNG data URL, and this builds that form.
QString pngUrl(const QImage& image) {
  return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pngBytes(image).toBase64());
}

// A solid-colour picture, used where only size and colour matter.
QImage filled(int w, int h, QColor colour) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

// A black ring on white: something for trimming to take off and for the preview to show.
QImage ringOnWhite(int side) {
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::black, side / 12.0));
  // The ring runs between 20 % and 80 % of the side with a pen of side / 12, so white margins
  // remain on all four sides for trimming to remove.
  painter.drawEllipse(QRectF(side * 0.2, side * 0.2, side * 0.6, side * 0.6));
  return image;
}

// KESTREL_SCREENSHOTS=folder keeps a picture of the window for looking at it.
void keepScreenshot(QWidget& widget, const QString& name) {
  // An empty variable means no screenshot is kept and nothing is drawn.
  const QString folder = qEnvironmentVariable("KESTREL_SCREENSHOTS");
  if (folder.isEmpty()) return;
  // Widgets added while the window is up are shown and laid out by posted events.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  widget.grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

// Paints every tile and waits for their thumbnails.
void loadThumbnails(PicturePicker& picker) {
  // Tiles ask the thumbnail cache only when they are painted, so each tile is repainted first.
  // waitForIdle then waits for the workers, and the event loop lets the finished thumbnails
  // repaint.
  for (PictureTile* tile : picker.tiles()) tile->repaint();
  picker.thumbnails().waitForIdle();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

class PicturePickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test's store folder lives inside its own temporary directory, so library contents never
    // carry over from one test to the next.
    stores = std::make_shared<host::StoreRegistry>(dir.filePath(QStringLiteral("data")),
                                                   std::chrono::milliseconds(0));
    library = openPictureLibrary(stores);
    // The services use the shared fake dialogs, and the URL opener only records each URL and
    // reports success, so no browser is started.
    services = host::HostServices{dialogs, std::make_shared<host::FileAccess>(), stores,
                                  [this](const QUrl& url) {
                                    opened.append(url);
                                    return true;
                                  }};
  }

  // Waits until the picker window is exposed, so widths, visibility and painting checked
  // afterwards see a laid-out window.
  std::unique_ptr<PicturePicker> open(PicturePicker::Mode mode = PicturePicker::Mode::Insert) {
    auto picker = std::make_unique<PicturePicker>(mode, library, services);
    picker->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(picker.get()));
    return picker;
  }

  // Adds a picture straight to the library, taking its natural size from the image. value()
  // expects the add to succeed and yields the stored picture, including the id it was given.
  document::SavedPicture save(const QString& name, const QString& category, const QImage& image) {
    document::SavedPicture picture;
    picture.name = name;
    picture.category = category;
    picture.src = pngUrl(image);
    picture.naturalW = image.width();
    picture.naturalH = image.height();
    return library->add(picture).value();
  }

  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  // Tile keys in display order, each "builtin:" or "saved:" followed by an id, so whole lists can
  // be compared at once.
  static QStringList tileKeys(const PicturePicker& picker) {
    QStringList keys;
    for (const PictureTile* tile : picker.tiles()) keys.append(tile->key());
    return keys;
  }

  // A drag entering the picker and dropped there.
  static void dropOn(PicturePicker& picker, QMimeData& data) {
    // Sends the enter and drop events at the picker's centre. The drop is only sent if the picker
    // accepted the enter event.
    const QPoint at(picker.width() / 2, picker.height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&picker, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&picker, &drop);
  }

  static void waitForReady(PreparationView& view) {
    // Returns once preparation succeeds or stops working, so a picture that fails to open also
    // ends the wait instead of running to the 30 s limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.ready() || !view.busy(); }, 30000));
  }

  QTemporaryDir dir;
  // Shared with services, so tests can queue the file names the dialogs will answer and read back
  // what the picker asked for.
  std::shared_ptr<host::FakeDialogs> dialogs = std::make_shared<host::FakeDialogs>();
  std::shared_ptr<host::StoreRegistry> stores;
  std::shared_ptr<document::PictureLibrary> library;
  host::HostServices services;
  // The URLs the picker handed to the opener, in order.
  QList<QUrl> opened;
};

TEST_F(PicturePickerTest, BrowsingSearchingAndRemoving) {
  // Two saved pictures go into "mine". The red one's id is kept for the search and removal checks.
  save(QStringLiteral("客户标志"), QStringLiteral("mine"), filled(200, 100, Qt::blue));
  const auto lid =
      save(QStringLiteral("盖子标记"), QStringLiteral("mine"), filled(80, 80, Qt::red));
  auto picker = open();
  EXPECT_EQ(picker->windowTitle(), QStringLiteral("图片"));
  EXPECT_EQ(picker->width(), PicturePicker::kWidth);

  // The first category, with its built-in pictures and note.
  EXPECT_EQ(picker->openCategory(), QStringLiteral("ghs"));
  // The expected tiles are built from the built-in list for "ghs", so this check follows that
  // list's order and contents.
  QStringList ghs;
  for (const auto* picture : render::builtinPicturesInCategory(QStringLiteral("ghs")))
    ghs.append(QStringLiteral("builtin:") + picture->id);
  EXPECT_EQ(tileKeys(*picker), ghs);
  EXPECT_EQ(picker->noteText(), import::findPictureCategory(QStringLiteral("ghs"))->note);
  EXPECT_TRUE(picker->findChild<QLabel*>(QStringLiteral("pictureHint"))
                  ->text()
                  .endsWith(QStringLiteral("导入的图会存到「我的图片」。")));
  loadThumbnails(*picker);
  keepScreenshot(*picker, QStringLiteral("picker-browse"));

  picker->openCategory(QStringLiteral("mine"));
  // Both saved tiles carry a remove button, which the removal part uses later.
  ASSERT_EQ(picker->tiles().size(), 2);
  for (const PictureTile* tile : picker->tiles()) ASSERT_NE(tile->removeButton(), nullptr);
  EXPECT_EQ(picker->footerText(),
            QStringLiteral("本机图库 2 张。贴上标签后，图片会跟着模板一起保存。"));

  // A search looks through the built-ins (name, id or note) and every saved name; the category
  // is no longer highlighted and its note goes.
  struct Case {
    const char16_t* query;
    QStringList keys;
  } cases[] = {
      {u"易燃", {QStringLiteral("builtin:ghs-flame")}},
      {u"GHS02", {QStringLiteral("builtin:ghs-flame")}},
      {u"盖子", {QStringLiteral("saved:") + lid.id}},
      {u"没有这种图", {}},
  };
  // Each query replaces the shown tiles. A query that matches nothing leaves an empty grid, and
  // every search clears the note and the category list's selection.
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.query).toStdString());
    picker->setSearch(QString::fromUtf16(c.query));
    EXPECT_EQ(tileKeys(*picker), c.keys);
    EXPECT_TRUE(picker->noteText().isEmpty());
    EXPECT_TRUE(picker->findChild<QListWidget*>()->selectedItems().isEmpty());
  }
  // This search only sets up the screenshot below.
  picker->setSearch(QStringLiteral("锂"));
  loadThumbnails(*picker);
  keepScreenshot(*picker, QStringLiteral("picker-search"));

  // "移除" takes a saved picture out of the library at once.
  picker->setSearch(QString());
  // With the search cleared, reopening "mine" brings back both saved tiles so the red one can be
  // found by key.
  picker->openCategory(QStringLiteral("mine"));
  PictureTile* lidTile = nullptr;
  for (PictureTile* tile : picker->tiles())
    if (tile->key() == QStringLiteral("saved:") + lid.id) lidTile = tile;
  ASSERT_NE(lidTile, nullptr);
  EXPECT_EQ(lidTile->removeButton()->toolTip(),
            QStringLiteral("从本机图库移除，已经贴在标签上的不受影响"));
  // Removal happens without any confirmation dialog: the tile, the library count and the lookup by
  // id all lose the picture.
  QTest::mouseClick(lidTile->removeButton(), Qt::LeftButton);
  EXPECT_EQ(picker->tiles().size(), 1);
  EXPECT_EQ(library->count(), 1);
  EXPECT_FALSE(library->find(lid.id).has_value());
  EXPECT_EQ(picker->footerText(),
            QStringLiteral("本机图库 1 张。贴上标签后，图片会跟着模板一起保存。"));
  // Export stays enabled while one picture remains. Removing the last one disables it and switches
  // the footer to the text for an empty library.
  EXPECT_TRUE(picker->exportPackButton()->isEnabled());
  QTest::mouseClick(picker->tiles().first()->removeButton(), Qt::LeftButton);
  EXPECT_EQ(picker->footerText(),
            QStringLiteral("导入的原图留在这台电脑的图库里，贴上标签后也会写进模板。"));
  EXPECT_FALSE(picker->exportPackButton()->isEnabled());
  // The removal is in the store, not only on screen.
  EXPECT_EQ(openPictureLibrary(stores)->count(), 0);
}

TEST_F(PicturePickerTest, ThumbnailsOfALargeLibraryAreDrawnByWorkers) {
  QList<document::SavedPicture> many;
  for (int i = 0; i < 300; ++i) {
    // 300 pictures, 120–126 px wide, with hues stepping by one degree. The first has hue 0, the
    // colour checked at the tile's centre below.
    const QImage image = filled(120 + i % 7, 60, QColor::fromHsv(i % 360, 200, 200));
    many.append({{},
                 QStringLiteral("图%1").arg(i),
                 QStringLiteral("mine"),
                 pngUrl(image),
                 image.width(),
                 image.height()});
  }
  // The whole batch goes in with one merge call, not 300 separate adds.
  ASSERT_TRUE(library->merge(many));
  auto picker = open();
  picker->openCategory(QStringLiteral("mine"));
  ASSERT_EQ(picker->tiles().size(), 300);
  // The tiles exist before any thumbnail is decoded; painting asks the cache, which answers
  // from workers and repaints.
  PictureTile* first = picker->tiles().first();
  QSignalSpy ready(&picker->thumbnails(), &ThumbnailCache::ready);
  first->repaint();
  while (!ready.contains(QVariantList{first->key()})) ASSERT_TRUE(ready.wait(30000));
  const QImage drawn = first->grab().toImage();
  // Samples 8 px plus half of kSide down from the tile's top. That point must be exactly the first
  // picture's colour, which shows the worker's thumbnail was drawn in this tile.
  const QColor centre = drawn.pixelColor(drawn.width() / 2, 8 + ThumbnailCache::kSide / 2);
  EXPECT_EQ(centre.rgb(), QColor::fromHsv(0, 200, 200).rgb());
}

TEST_F(PicturePickerTest, PickedPicturesComeWithTheirPreferredHeight) {
  // A 3:1 wide picture and a square one both come in 12 mm high, and a 1:3 tall one comes in 32 mm
  // high.
  struct Case {
    const char* name;
    QSize size;
    double heightMm;
  } cases[] = {{"wide", {900, 300}, 12}, {"tall", {300, 900}, 32}, {"square", {300, 300}, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto saved = save(QString::fromLatin1(c.name), QStringLiteral("mine"),
                            filled(c.size.width(), c.size.height(), Qt::darkGreen));
    // Replace mode changes the title. Clicking a tile both picks it and accepts the dialog.
    auto picker = open(PicturePicker::Mode::Replace);
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("更换图片"));
    picker->openCategory(QStringLiteral("mine"));
    for (PictureTile* tile : picker->tiles())
      if (tile->key() == QStringLiteral("saved:") + saved.id)
        QTest::mouseClick(tile, Qt::LeftButton);
    ASSERT_TRUE(picker->picked().has_value());
    EXPECT_EQ(picker->result(), QDialog::Accepted);
    EXPECT_EQ(picker->picked()->src, saved.src);
    EXPECT_EQ(picker->picked()->name, saved.name);
    EXPECT_DOUBLE_EQ(picker->picked()->heightMm, c.heightMm);
    // Each round removes its picture, so the next round's "mine" holds only its own.
    ASSERT_TRUE(library->remove(saved.id));
  }

  // A built-in picture keeps its own height.
  auto picker = open();
  // A built-in picture takes its height from its own catalogue entry rather than from the size
  // rule for saved pictures.
  picker->openCategory(QStringLiteral("transport"));
  for (PictureTile* tile : picker->tiles())
    if (tile->key() == QStringLiteral("builtin:li-3480")) QTest::mouseClick(tile, Qt::LeftButton);
  ASSERT_TRUE(picker->picked().has_value());
  EXPECT_DOUBLE_EQ(picker->picked()->heightMm, render::findBuiltinPicture(u"li-3480"_qs)->heightMm);
  EXPECT_TRUE(picker->picked()->src.startsWith(QStringLiteral("data:image/png;base64,")));
}

// Uses the main-window fixture, whose store, click and startEmpty drive the real window.
class PictureInsertTest : public testing::MainWindowFixture {};

TEST_F(PictureInsertTest, TheTopBarInsertsThePickedPictureAtItsPreferredSize) {
  // On a label 60 mm wide: a wide picture comes in 36 mm wide, a tall one 32 mm high and a
  // square one 12 mm high.
  struct Case {
    // On a 60 mm label: 900 × 300 gives 36 × 12. 300 × 900 gives 32 high and 32 / 3 ≈ 10.67 wide,
    // so the width compared is rounded to two decimals. 300 × 300 gives 12 × 12.
    const char* name;
    QSize size;
    double w, h;
  } cases[] = {{"wide", {900, 300}, 36, 12},
               {"tall", {300, 900}, 10.67, 32},
               {"square", {300, 300}, 12, 12}};
  // This is the library the window's inserts use, the same one the picker opens.
  auto library = window->inserts().pictureLibrary();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round starts on an empty 60 × 60 mm label, so the one element checked is the inserted
    // one.
    startEmpty(60, 60);
    document::SavedPicture picture;
    picture.name = QString::fromLatin1(c.name);
    picture.category = QStringLiteral("mine");
    picture.src = pngUrl(filled(c.size.width(), c.size.height(), Qt::black));
    picture.naturalW = c.size.width();
    picture.naturalH = c.size.height();
    const auto saved = library->add(picture).value();
    // The step returns the wanted tile as the button to press, which picks it. A window that is
    // not the picker gets null and is closed.
    ModalScript script({[&](QWidget* modal) -> QAbstractButton* {
      auto* picker = qobject_cast<PicturePicker*>(modal);
      if (!picker) return nullptr;
      picker->openCategory(QStringLiteral("mine"));
      for (PictureTile* tile : picker->tiles())
        if (tile->key() == QStringLiteral("saved:") + saved.id) return tile;
      return nullptr;
    }});
    // The picker runs modally inside this call, so the insert has already happened when the call
    // returns.
    click(TopBar::Command::InsertImage);
    ASSERT_EQ(store.current().elements.size(), 1);
    const auto& e = store.current().elements.first();
    EXPECT_EQ(e.name, picture.name);
    EXPECT_EQ(e.image()->src, picture.src);
    EXPECT_DOUBLE_EQ(e.w, c.w);
    EXPECT_DOUBLE_EQ(e.h, c.h);
    // One entry in the past: the insert is a single undo step.
    EXPECT_EQ(store.past().size(), 1);
    ASSERT_TRUE(library->remove(saved.id));
  }

  // Closing the picker adds nothing.
  startEmpty();
  ModalScript script({testing::press(QStringLiteral("关闭"))});
  click(TopBar::Command::InsertImage);
  EXPECT_TRUE(store.current().elements.isEmpty());
  EXPECT_FALSE(store.canUndo());
}

TEST_F(PictureInsertTest, TheImagePanelReplacesFromThePickerAndSavesToTheLibrary) {
  host::CommandTable commands;
  // Builds the editor panels on the window with fake dialogs and file access but no stores, so the
  // properties panel and its image part exist.
  assembleEditor(*window,
                 host::HostServices{dialogs, std::make_shared<host::FileAccess>(), nullptr, {}},
                 commands);
  startEmpty(60, 40);
  const QString ring = pngUrl(ringOnWhite(120));
  // An image element of 20 × 20 mm at (5, 5), holding the 120 px ring and named 旧图. The save
  // dialog takes that name.
  store.addElement(document::makeElement(document::ElementType::Image,
                                         document::Json{{"name", "旧图"},
                                                        {"x", 5},
                                                        {"y", 5},
                                                        {"w", 20},
                                                        {"h", 20},
                                                        {"src", document::toStd(ring)},
                                                        {"naturalW", 120},
                                                        {"naturalH", 120}}));
  const QString id = store.current().elements.first().id;
  auto* panel = window->findChild<PropertiesPanel*>();
  ASSERT_NE(panel, nullptr);
  auto* part = panel->findChild<ImagePart*>();
  ASSERT_NE(part, nullptr);

  // "保存到图库…": the preparation step in its own dialog; saving reports the stored name.
  ASSERT_TRUE(part->saveButton()->isVisibleTo(panel));
  QString outcome;
  {  // one script at a time: a finished script closes any window it sees
    ModalScript saveScript({[&](QWidget* modal) -> QAbstractButton* {
      auto* dialog = qobject_cast<SaveToLibraryDialog*>(modal);
      if (!dialog) return nullptr;
      EXPECT_EQ(dialog->windowTitle(), QStringLiteral("保存到图库"));
      EXPECT_EQ(dialog->width(), SaveToLibraryDialog::kWidth);
      EXPECT_EQ(dialog->preparation()->nameField()->text(), QStringLiteral("旧图"));
      // Inside the step the dialog is up, so the test waits here for preparation to finish, and
      // the save button is enabled when it is pressed.
      EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->preparation()->ready(); }, 30000));
      // The outcome is read as the dialog finishes, while the dialog object still exists.
      QObject::connect(dialog, &QDialog::finished, [&, dialog] { outcome = dialog->outcome(); });
      return dialog->preparation()->saveButton();
    }});
    QTest::mouseClick(part->saveButton(), Qt::LeftButton);
    EXPECT_EQ(outcome, QStringLiteral("已存入图库「旧图」"));
  }

  auto library = window->inserts().pictureLibrary();
  ASSERT_EQ(library->count(), 1);
  const auto stored = library->pictures().first();

  // "从图库选择…" opens the picker in replace mode; the picked picture replaces the old one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Pending deletions have just run, so this finds the live ImagePart rather than one already
  // scheduled for deletion.
  part = panel->findChild<ImagePart*>();
  {  // one script at a time: a finished script closes any window it sees
    ModalScript pickScript({[&](QWidget* modal) -> QAbstractButton* {
      auto* picker = qobject_cast<PicturePicker*>(modal);
      if (!picker) return nullptr;
      EXPECT_EQ(picker->windowTitle(), QStringLiteral("更换图片"));
      picker->openCategory(QStringLiteral("mine"));
      // An empty category returns null, which closes the picker without a pick, and the checks
      // below then fail.
      return picker->tiles().isEmpty() ? nullptr : picker->tiles().first();
    }});
    QTest::mouseClick(part->libraryButton(), Qt::LeftButton);
  }
  const auto* replaced = store.current().findElement(id);
  ASSERT_NE(replaced, nullptr);
  EXPECT_EQ(replaced->image()->src, stored.src);
  EXPECT_EQ(replaced->image()->naturalW, stored.naturalW);
  // Replacing swaps the picture's src and natural size but keeps the element's name and id.
  EXPECT_EQ(replaced->name, QStringLiteral("旧图"));

  // Saving the same picture again finds it (the panel shows the element again after a change).
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  part = panel->findChild<ImagePart*>();
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(part->saveButton()->isVisibleTo(panel));
  {  // one script at a time: a finished script closes any window it sees
    ModalScript againScript({[&](QWidget* modal) -> QAbstractButton* {
      auto* dialog = qobject_cast<SaveToLibraryDialog*>(modal);
      if (!dialog) return nullptr;
      EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->preparation()->ready(); }, 30000));
      QObject::connect(dialog, &QDialog::finished, [&, dialog] { outcome = dialog->outcome(); });
      return dialog->preparation()->saveButton();
    }});
    QTest::mouseClick(part->saveButton(), Qt::LeftButton);
    // Saving the same content again reports the existing entry by name, and the count stays at 1.
    EXPECT_EQ(outcome, QStringLiteral("图库里已有「旧图」"));
  }

  EXPECT_EQ(library->count(), 1);
}

TEST_F(PicturePickerTest, AnImportedFileIsPreparedAndSaved) {
  // A 400 px ring written as a PNG file, returned later by the fake open dialogs.
  const QString path = write(QStringLiteral("客户标志.png"), pngBytes(ringOnWhite(400)));
  auto picker = open();
  picker->openCategory(QStringLiteral("cert"));
  keepScreenshot(*picker, QStringLiteral("picker-suggestions"));
  // Suggestions: an official page is shown (and handed to the browser), never fetched.
  auto* official =
      picker->suggestionsArea()->findChild<QPushButton*>(QStringLiteral("pictureOfficial"));
  ASSERT_NE(official, nullptr);
  // The button's tooltip holds the page address, and clicking passes that exact address to the
  // opener without any download.
  EXPECT_TRUE(official->toolTip().startsWith(QStringLiteral("http")));
  QTest::mouseClick(official, Qt::LeftButton);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened.first().toString(), official->toolTip());

  // "导入UL" imports a file under the suggestion's name, into the open category.
  QPushButton* importUl = nullptr;
  for (auto* button : picker->suggestionsArea()->findChildren<QPushButton*>())
    if (button->text() == QStringLiteral("导入UL")) importUl = button;
  ASSERT_NE(importUl, nullptr);
  // Queued as the answer to the open-file dialog that the button brings up.
  dialogs->queueAnswer(path);
  QTest::mouseClick(importUl, Qt::LeftButton);
  // The preparation step appears only after the file is read, so the test polls for it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return picker->preparation() != nullptr; }));
  // The filters offered for opening include SVG.
  EXPECT_TRUE(dialogs->lastOpenFilters.first().extensions.contains(QStringLiteral("svg")));
  PreparationView* view = picker->preparation();
  // The name comes from the suggestion ("UL") and the category from the open one ("cert"), not
  // from the file.
  EXPECT_EQ(view->nameField()->text(), QStringLiteral("UL"));
  EXPECT_EQ(view->categoryChoice()->currentData().toString(), QStringLiteral("cert"));
  EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("preparationFrom"))->text(),
            QStringLiteral("来源：客户标志.png"));
  waitForReady(*view);
  ASSERT_TRUE(view->ready());
  keepScreenshot(*picker, QStringLiteral("picker-preparation"));
  // Saving stores the picture and returns the picker to browsing. The checks below follow from
  // this.
  QTest::mouseClick(view->saveButton(), Qt::LeftButton);

  // Back to browsing in the picture's category, search cleared, with the status.
  ASSERT_EQ(library->count(), 1);
  EXPECT_EQ(library->pictures().first().category, QStringLiteral("cert"));
  EXPECT_EQ(picker->openCategory(), QStringLiteral("cert"));
  EXPECT_TRUE(picker->searchBox()->text().isEmpty());
  EXPECT_EQ(picker->statusText(), QStringLiteral("已存入「UL」。"));
  EXPECT_EQ(picker->tiles().size(), 1);

  // From a built-in category imports go to the user's own pictures.
  picker->openCategory(QStringLiteral("ghs"));
  // With a built-in category open, the import is named after the file without ".png" and filed
  // under "mine".
  dialogs->queueAnswer(path);
  QTest::mouseClick(picker->importFileButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return picker->preparation() != nullptr; }));
  EXPECT_EQ(picker->preparation()->nameField()->text(), QStringLiteral("客户标志"));
  EXPECT_EQ(picker->preparation()->categoryChoice()->currentData().toString(),
            QStringLiteral("mine"));
}

TEST_F(PicturePickerTest, PreparationStates) {
  const QByteArray ring = pngBytes(ringOnWhite(300));
  struct Case {
    // ready says whether the bytes open as a picture. whole says whether the name marks an energy
    // label, which is handled as a whole label: the background knockout option is replaced by a
    // hint.
    const char* label;
    QByteArray bytes;
    QString name;
    bool ready;
    bool whole;
  } cases[] = {
      {"a logo", ring, QStringLiteral("标志"), true, false},
      {"an energy label", ring, QStringLiteral("中国能效标识"), true, true},
      {"a name with 能效", ring, QStringLiteral("冰箱能效标签"), true, true},
      {"not a picture", QByteArray("no picture here"), QStringLiteral("坏图"), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    import::PreparationInput input;
    input.bytes = c.bytes;
    input.name = c.name;
    input.category = QStringLiteral("mine");
    input.from = QStringLiteral("测试");
    // The view starts preparing as soon as it is built, so the first checks see the busy state.
    PreparationView view(input);
    view.show();
    // Nothing can be saved before the picture is ready.
    EXPECT_FALSE(view.saveButton()->isEnabled());
    EXPECT_EQ(view.previewLabel()->text(), QStringLiteral("处理中…"));
    waitForReady(view);
    EXPECT_EQ(view.ready(), c.ready);
    EXPECT_EQ(view.saveButton()->isEnabled(), c.ready);
    EXPECT_EQ(view.wholeLabel(), c.whole);
    EXPECT_EQ(view.knockoutBox()->isVisible(), !c.whole);
    EXPECT_EQ(view.wholeLabelHint()->isVisible(), c.whole);
    // A picture that cannot be opened shows the error text in the preview, and the remaining
    // checks do not apply.
    if (!c.ready) {
      EXPECT_EQ(view.previewLabel()->text(), QStringLiteral("这张图打不开。"));
      continue;
    }
    // The size text gives the pixel size and the largest size that still prints clearly at 300
    // dpi.
    EXPECT_TRUE(
        view.sizeText().contains(QStringLiteral(" px\n按 300 dpi 打印，最大可清晰印到约 ")));
    EXPECT_FALSE(view.thermalHint()->isVisible());
    // The thermal preview adds its note to the size line and shows its hint.
    view.thermalBox()->setChecked(true);
    EXPECT_TRUE(view.sizeText().contains(QStringLiteral(" px · 热敏单色效果\n")));
    EXPECT_TRUE(view.thermalHint()->isVisible());
    if (c.whole) {
      view.resize(880, 420);
      keepScreenshot(view, QStringLiteral("preparation-whole-label-thermal"));
    }
    // Changing an option prepares again; the button waits for the new result.
    view.trimBox()->setChecked(false);
    EXPECT_FALSE(view.saveButton()->isEnabled());
    waitForReady(view);
    EXPECT_TRUE(view.saveButton()->isEnabled());
    // With trimming off, the full 300 × 300 px source is kept, so the size line starts with it.
    EXPECT_TRUE(view.sizeText().startsWith(QStringLiteral("300 × 300 px")));
  }

  // A name typed later that makes it an energy label hides the background option and undoes it.
  import::PreparationInput input;
  input.bytes = ring;
  input.name = QStringLiteral("标志");
  PreparationView view(input);
  view.show();
  // The knockout box is ticked first, so the rename must both untick it and hide it.
  view.knockoutBox()->setChecked(true);
  view.nameField()->setText(QStringLiteral("欧盟能效"));
  EXPECT_FALSE(view.knockoutBox()->isChecked());
  EXPECT_FALSE(view.knockoutBox()->isVisible());
  EXPECT_TRUE(view.wholeLabelHint()->isVisible());
  // The test ends only after preparation has stopped.
  waitForReady(view);
}

TEST_F(PicturePickerTest, DropsAndPacks) {
  auto picker = open();
  // A drop of something that is neither a picture nor a PDF.
  QMimeData text;
  // A lone text file is refused with a status message, and no preparation step opens.
  text.setUrls({QUrl::fromLocalFile(write(QStringLiteral("说明.txt"), "hello"))});
  dropOn(*picker, text);
  EXPECT_EQ(picker->statusText(), QStringLiteral("只能拖入图片或 PDF 文件。"));
  EXPECT_EQ(picker->preparation(), nullptr);

  // The first usable file of a drop is taken.
  QMimeData mixed;
  // The text file comes first in this drop, so taking the PNG shows that unusable files are
  // skipped rather than ending the drop.
  mixed.setUrls(
      {QUrl::fromLocalFile(dir.filePath(QStringLiteral("说明.txt"))),
       QUrl::fromLocalFile(write(QStringLiteral("拖来的.png"), pngBytes(ringOnWhite(100))))});
  dropOn(*picker, mixed);
  ASSERT_TRUE(QTest::qWaitFor([&] { return picker->preparation() != nullptr; }));
  EXPECT_EQ(picker->preparation()->nameField()->text(), QStringLiteral("拖来的"));
  waitForReady(*picker->preparation());
  QTest::mouseClick(picker->preparation()->saveButton(), Qt::LeftButton);
  ASSERT_EQ(library->count(), 1);

  // Ctrl+V while browsing takes the picture on the clipboard, even from the search box.
  QApplication::clipboard()->setImage(ringOnWhite(90));
  // Focus is in the search box, where Ctrl+V would usually paste text. The picker still takes the
  // clipboard image and leaves the box empty.
  picker->searchBox()->setFocus();
  QTest::keyClick(picker->searchBox(), Qt::Key_V, Qt::ControlModifier);
  ASSERT_NE(picker->preparation(), nullptr);
  EXPECT_EQ(picker->preparation()->findChild<QLabel*>(QStringLiteral("preparationFrom"))->text(),
            QStringLiteral("来源：剪贴板"));
  EXPECT_TRUE(picker->searchBox()->text().isEmpty());
  waitForReady(*picker->preparation());
  // Cancelling the preparation stores nothing, so the library still holds the one dropped picture.
  QTest::mouseClick(picker->preparation()->cancelButton(), Qt::LeftButton);
  EXPECT_EQ(library->count(), 1);

  // Export offers the dated name and the pack filter; import of the same pack adds nothing.
  const QString packPath = dir.filePath(QStringLiteral("图库.pictures.json"));
  dialogs->queueAnswer(packPath);
  QTest::mouseClick(picker->exportPackButton(), Qt::LeftButton);
  // The suggested name is 图库- followed by today's date in yyyy-MM-dd form and the .pictures.json
  // extension.
  EXPECT_EQ(dialogs->lastSaveName, QStringLiteral("图库-") +
                                       QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                                       QStringLiteral(".pictures.json"));
  EXPECT_EQ(dialogs->lastSaveFilter.name, QStringLiteral("图库包"));
  // Both extensions are offered, the double one first.
  EXPECT_EQ(dialogs->lastSaveFilter.extensions,
            (QStringList{QStringLiteral("pictures.json"), QStringLiteral("json")}));
  EXPECT_EQ(picker->statusText(), QStringLiteral("已导出图库包：") + packPath);
  // Importing the pack just exported finds its one picture already present: 0 added and 1 skipped.
  dialogs->queueAnswer(packPath);
  // Pack import finishes in the background, and settled marks its end. Both import checks wait on
  // the same spy.
  QSignalSpy settled(picker.get(), &PicturePicker::settled);
  QTest::mouseClick(picker->importPackButton(), Qt::LeftButton);
  ASSERT_TRUE(settled.wait(30000));
  EXPECT_EQ(picker->statusText(), QStringLiteral("已合并图库包：新增 0 张，跳过已有的 1 张。"));
  EXPECT_EQ(library->count(), 1);
  // A file that is no pack says so and changes nothing.
  dialogs->queueAnswer(write(QStringLiteral("别的.json"), R"({"kind":"other"})"));
  // A JSON file of another kind is refused with the pack message, and the library is unchanged.
  QTest::mouseClick(picker->importPackButton(), Qt::LeftButton);
  ASSERT_TRUE(settled.wait(30000));
  EXPECT_EQ(picker->statusText(),
            QStringLiteral("这不是图库包文件（应为本软件导出的 .pictures.json）"));
  EXPECT_EQ(library->count(), 1);
}

class LogoExtractionTest : public PicturePickerTest {
 protected:
  void SetUp() override {
    // The skip comes before the base SetUp, so no store is opened for a build without PDF import.
    if (!import::pdfImportBuilt()) GTEST_SKIP() << "built without PDF import";
    PicturePickerTest::SetUp();
  }

  // An A4-sized certificate: a title, a small embedded logo, and a vector mark.
  QString certificate() {
    const QString path = dir.filePath(QStringLiteral("证书.pdf"));
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins({});
    writer.setResolution(72);
    QPainter painter(&writer);
    QImage logo(240, 120, QImage::Format_RGB32);
    logo.fill(QColor(0x10, 0x60, 0xc0));
    QPainter logoPainter(&logo);
    logoPainter.fillRect(QRect(40, 30, 160, 60), Qt::white);
    logoPainter.end();
    // At 72 dpi one unit is one point, so the 240 × 120 px logo fills 120 × 60 pt. It is the
    // page's only embedded picture.
    painter.drawImage(QRectF(60, 60, 120, 60), logo);
    painter.setBrush(QColor(0xE1, 0x06, 0x13));
    painter.setPen(Qt::NoPen);
    // The red circle is drawn as vector shapes, so it adds no embedded picture and the page still
    // has exactly one.
    painter.drawEllipse(QRectF(300, 400, 120, 120));
    return path;
  }
};

TEST_F(LogoExtractionTest, PagesPicturesAndRegionSelection) {
  auto picker = open();
  dialogs->queueAnswer(certificate());
  QTest::mouseClick(picker->importPdfButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return picker->logoExtraction() != nullptr; }, 30000));
  LogoExtractionView* view = picker->logoExtraction();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view->loading() && !view->pages().isEmpty(); }, 30000));
  EXPECT_EQ(view->fileLineText(), QStringLiteral("证书.pdf"));
  ASSERT_EQ(view->pages().size(), 1);
  const auto& page = view->pages().first();
  ASSERT_EQ(page.pictures.size(), 1);
  EXPECT_TRUE(view->explanationText().startsWith(QStringLiteral("点一张图进入整理步骤")));
  auto* tile = view->findChild<QToolButton*>(QStringLiteral("logoPicture"));
  ASSERT_NE(tile, nullptr);
  // 240 px printed at 300 dpi reaches 240 / 300 × 25.4 ≈ 20.3 mm.
  EXPECT_TRUE(tile->text().contains(QStringLiteral("240 px · 清晰到 20.3 mm")));
  keepScreenshot(*picker, QStringLiteral("picker-logo-extraction"));

  // Region selection on the page.
  view->selectRegion(1);
  // Region selection replaces the picture list, and its view starts with no box, so save and clear
  // are disabled.
  RegionSelectionView* region = view->regionView();
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(region->statusText(), QStringLiteral("还没有框选。"));
  EXPECT_FALSE(region->saveButton()->isEnabled());
  EXPECT_FALSE(region->clearButton()->isEnabled());
  // setBox takes fractions of the page, so each millimetre box is divided by the page size.
  const QSizeF mm = page.sizeMm;
  struct Case {
    const char* label;
    QRectF boxMm;
    const char16_t* text;
    bool usable;
  } cases[] = {
      {"10 × 2 mm", {20, 20, 10, 2}, u"框太小了，至少 3 × 3 mm。", false},
      {"40 × 20 mm", {100, 130, 40, 20}, u"选区 40 × 20 mm，将按 600 dpi 渲染为 945 px 宽", true},
  };
  // 10 × 2 mm fails the 3 × 3 mm minimum on height. 40 mm at 600 dpi is 40 / 25.4 × 600 ≈ 944.9,
  // shown as 945 px. Even the rejected box enables clearing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    region->setBox({c.boxMm.x() / mm.width(), c.boxMm.y() / mm.height(),
                    c.boxMm.width() / mm.width(), c.boxMm.height() / mm.height()});
    EXPECT_EQ(region->statusText(), QString::fromUtf16(c.text));
    EXPECT_EQ(region->saveButton()->isEnabled(), c.usable);
    EXPECT_TRUE(region->clearButton()->isEnabled());
  }
  keepScreenshot(*picker, QStringLiteral("picker-region"));
  // A drag over the page draws a box clamped to it; a click without a drag is no box.
  PageBoxWidget* box = region->pageBox();
  // A press and a release at the same point make a click, which leaves no box.
  QTest::mousePress(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
  QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
  EXPECT_EQ(region->statusText(), QStringLiteral("还没有框选。"));
  QTest::mousePress(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
  // The move is sent by hand with the left button held and ends 50 px past the widget's corner.
  // The box is clamped, so its right and bottom are 1, the page edge in fractions.
  QMouseEvent move(QEvent::MouseMove, QPointF(box->width() + 50, box->height() + 50),
                   box->mapToGlobal(QPointF(box->width() + 50, box->height() + 50)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(box, &move);
  QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(box->width() + 50, box->height() + 50));
  ASSERT_TRUE(box->box().has_value());
  EXPECT_DOUBLE_EQ(box->box()->right(), 1);
  EXPECT_DOUBLE_EQ(box->box()->bottom(), 1);
  QTest::mouseClick(region->clearButton(), Qt::LeftButton);
  EXPECT_EQ(region->statusText(), QStringLiteral("还没有框选。"));

  // The chosen region goes to the preparation step at 600 dpi.
  region->setBox({100 / mm.width(), 130 / mm.height(), 40 / mm.width(), 20 / mm.height()});
  // The same 40 × 20 mm box as the usable case is handed on at 600 dpi.
  QTest::mouseClick(region->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return picker->preparation() != nullptr; }, 30000));
  EXPECT_EQ(picker->preparation()->findChild<QLabel*>(QStringLiteral("preparationFrom"))->text(),
            QStringLiteral("来源：证书.pdf 第 1 页（框选）"));
  waitForReady(*picker->preparation());
  EXPECT_TRUE(picker->preparation()->ready());
}

TEST_F(LogoExtractionTest, ALongVectorOnlyPdfShowsItsFirstTwelvePages) {
  const QString path = dir.filePath(QStringLiteral("长证书.pdf"));
  {
    QPdfWriter writer(path);
    // Thirteen 100 × 50 mm pages, each with one filled rectangle and no embedded picture.
    writer.setPageSize(QPageSize(QSizeF(100, 50), QPageSize::Millimeter));
    writer.setPageMargins({});
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 0; page < 13; ++page) {
      if (page > 0) writer.newPage();
      painter.fillRect(QRectF(20, 20, 60, 40), QColor(0x10, 0x60, 0xc0));
    }
  }
  auto picker = open();
  // The path is taken as a dropped file would be, and a PDF opens in logo extraction.
  picker->useDroppedFiles({path});
  ASSERT_TRUE(QTest::qWaitFor([&] { return picker->logoExtraction() != nullptr; }, 30000));
  LogoExtractionView* view = picker->logoExtraction();
  // Only the first 12 of the 13 pages are loaded, so the wait is for exactly 12.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !view->loading() && view->pages().size() == 12; }, 60000));
  EXPECT_EQ(view->fileLineText(), QStringLiteral("长证书.pdf · 只看前 12 页（共 13 页）"));
  EXPECT_TRUE(view->explanationText().startsWith(
      QStringLiteral("这份 PDF 里没有嵌入的位图——标志多半是矢量画的。")));
  int none = 0;
  for (const QLabel* label : view->findChildren<QLabel*>())
    if (label->text() == QStringLiteral("无嵌入图片")) ++none;
  // Each of the 12 shown pages reports that it has no embedded picture.
  EXPECT_EQ(none, 12);
  auto* whole = view->findChild<QPushButton*>(QStringLiteral("logoWholePage"));
  ASSERT_NE(whole, nullptr);
  // The writer rounds the page to whole points: 283 pt is 99.84 mm, 2400 px over it 611 dpi.
  EXPECT_EQ(whole->toolTip(), QStringLiteral("整页按最长边 2400 px 渲染，约 611 dpi"));

  // "整页存入" renders the page and hands it to the preparation step.
  QTest::mouseClick(whole, Qt::LeftButton);
  // The whole page is rendered in the background before the preparation step appears.
  ASSERT_TRUE(QTest::qWaitFor([&] { return picker->preparation() != nullptr; }, 30000));
  EXPECT_EQ(picker->preparation()->findChild<QLabel*>(QStringLiteral("preparationFrom"))->text(),
            QStringLiteral("来源：长证书.pdf 第 1 页（整页）"));
  waitForReady(*picker->preparation());
  EXPECT_TRUE(picker->preparation()->ready());
  // Cancelling goes back to the PDF, which is still open.
  QTest::mouseClick(picker->preparation()->cancelButton(), Qt::LeftButton);
  // Cancelling returns to the same extraction view object, still showing the PDF.
  EXPECT_EQ(picker->logoExtraction(), view);
  EXPECT_TRUE(view->isVisible());
}

}  // namespace
}  // namespace kestrel::ui::pictures
