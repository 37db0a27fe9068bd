// Display-rule help window.
#include "ui/properties/rule_help_window.h"

#include "data/rules.h"
#include "data/rules_examples.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrel::ui {

namespace {

// The text is escaped before wrapping, so a rule or input containing < or & shows as typed rather
// than being read as markup; the grey background sets code apart from the surrounding prose.
QString codeHtml(const QString& text) {
  return QStringLiteral(
             "<code style=\"background:#f3f4f6; color:#111827; font-family:monospace;\">") +
         text.toHtmlEscaped() + QStringLiteral("</code>");
}

// Line breaks and tabs of an output made visible without changing its layout.
QString outputHtml(const QString& text) {
  // Escaping has to come first: replacing first would escape the inserted &nbsp; and <br> into
  // visible text. For example, "A\tB\nC" becomes "A&nbsp;&nbsp;&nbsp;&nbsp;B<br>C", so a tab shows
  // as four spaces.
  QString html = text.toHtmlEscaped();
  html.replace(u'\t', QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;"));
  html.replace(u'\n', QStringLiteral("<br>"));
  return html;
}

// Every rich-text block goes through here, so rules, inputs and outputs can be selected and copied
// with the mouse, and long ones wrap instead of widening the window.
QLabel* selectable(const QString& html, QWidget* parent) {
  auto* label = new QLabel(html, parent);
  label->setTextFormat(Qt::RichText);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

RuleHelpWindow::RuleHelpWindow(const text::Messages& messages, QWidget* parent) : QDialog(parent) {
  // The window frees itself when closed, including the close() after a rule is chosen, so a
  // pointer to it is stale once it has closed.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(data::ruleHelpTitle());
  resize(560, 640);

  auto* outer = new QVBoxLayout(this);
  QString intro;
  // Each piece is escaped; pieces flagged as code also get the code styling, so the introduction
  // mixes prose and rules in one label.
  for (const data::RuleHelpTextPiece& piece : data::ruleHelpIntroduction())
    intro += piece.code ? codeHtml(piece.text) : piece.text.toHtmlEscaped();
  outer->addWidget(selectable(intro, this));

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* list = new QWidget;
  auto* cards = new QVBoxLayout(list);
  cards->setContentsMargins(0, 0, 6, 0);
  auto* heading = new QLabel(data::ruleHelpExamplesHeading(), list);
  heading->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 14px;"));
  cards->addWidget(heading);

  // The group starts empty, so the first example with a non-empty group gets a heading. A heading
  // is added only when the group differs from the previous example's, so a group split across the
  // list gets a heading for each run.
  QString group;
  for (const data::RuleHelpExample& example : data::ruleHelpExamples()) {
    if (example.group != group) {
      group = example.group;
      auto* groupLabel = new QLabel(group, list);
      groupLabel->setStyleSheet(
          QStringLiteral("font-weight: 600; color: #374151; margin-top: 6px;"));
      cards->addWidget(groupLabel);
    }
    auto* card = new QFrame(list);
    // The object name scopes the border rule to this frame, so the card's child labels and button
    // do not each get a border.
    card->setObjectName(QStringLiteral("ruleCard"));
    card->setStyleSheet(QStringLiteral(
        "#ruleCard { border: 1px solid #e5e7eb; border-radius: 6px; background: #ffffff; }"));
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setVerticalSpacing(2);
    auto* title = new QLabel(example.title, card);
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    grid->addWidget(title, 0, 0);
    auto* use = new QPushButton(data::ruleHelpUseButton(), card);
    // The rule is copied into the lambda because the example is a reference into the list, which
    // does not outlive the loop.
    const QString rule = example.rule;
    connect(use, &QPushButton::clicked, this, [this, rule] {
      emit ruleChosen(rule);
      close();
    });
    // The button spans rows 0 to 2 of column 1. The output in row 3 spans both columns, so a long
    // output is not squeezed beside the button.
    grid->addWidget(use, 0, 1, 3, 1, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(selectable(messages(u"propRuleHelpRule") + codeHtml(example.rule), card), 1, 0);
    grid->addWidget(selectable(messages(u"propRuleHelpInput") + codeHtml(example.input), card), 2,
                    0);
    // The output comes from the same rule engine that barcodes use, so each card shows what its
    // rule gives now.
    const data::RuleResult output = data::applyRules(example.input, example.rule);
    grid->addWidget(selectable(messages(u"propRuleHelpOutput") + QStringLiteral("<code>") +
                                   outputHtml(output.text) + QStringLiteral("</code>"),
                               card),
                    3, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    cards->addWidget(card);
  }
  cards->addStretch(1);
  scroll->setWidget(list);
  outer->addWidget(scroll, 1);

  auto* buttons = new QDialogButtonBox(this);
  // The reject role places the button where the platform puts a cancel or close button.
  auto* closeButton = buttons->addButton(data::ruleHelpCloseButton(), QDialogButtonBox::RejectRole);
  connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
  outer->addWidget(buttons);
}

}  // namespace kestrel::ui
