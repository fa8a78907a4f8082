/*
 * Turns the choices in the menu's panels into selection statements and hands them to a callback.
 * Each button's slot reads its panel's controls and builds a statement, directly or through
 * applyFilter, and both ways end in apply(). That records a readable name for the choice, runs the
 * callback under the error guard and announces a new set if one came of it. attach() has to supply
 * the callback before a selection can succeed, and setExams() fills the exam list.
 */
#include "ui/menu/selectionpanels.h"

#include "core/selection/statements.h"
#include "core/bank/bankdomain.h"
#include "core/storage/clock.h"
#include "core/storage/dataset.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/messages.h"
#include "ui/widgets/radiogroup.h"

#include "ui_selectionpanels.h"

#include <QLineEdit>
#include <QLabel>
#include <QComboBox>
#include <QRadioButton>

namespace mirevo {

using namespace selection;

namespace {
// Indexed by the button position in rgpRand, so position 2 draws 75 questions. The entries must
// match that group's buttons in number and order.
constexpr int kDrawSizes[] = {25, 50, 75, 100};
} // namespace

SelectionPanels::SelectionPanels(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::SelectionPanels>())
{
    ui->setupUi(this);
    // Pick lists without typing, and no item chosen until the learner picks one. The exams are the
    // bank's own (setExams), so every listed choice finds its questions.
    for (const MiddleCategory &category : middleCategories())
        ui->cbxCategorySelect2->addItem(category.name);
    ui->cbxCategorySelect->addItems(largeCategories());
    // This has to follow the filling, because Qt makes the first item added to an empty list
    // current. With -1 the text is empty, which applyFilter answers with its notice.
    for (QComboBox *list : {ui->cbxCategorySelect, ui->cbxCategorySelect2, ui->cbxExamSelect2})
        list->setCurrentIndex(-1);

    // The notes explain the ※ of "間違えている問題※", in blue and not bold.
    for (QLabel *note : {ui->Label6, ui->Label18, ui->Label20, ui->Label21, ui->Label106})
        setColour(note, QPalette::WindowText, kNoteColour);
    for (QGroupBox *group : findChildren<QGroupBox *>())
        arrangeRadioGroup(group);

    connect(ui->Button8, &QPushButton::clicked, this, &SelectionPanels::Button8Click);
    connect(ui->Button9, &QPushButton::clicked, this, &SelectionPanels::Button9Click);
    connect(ui->Button10, &QPushButton::clicked, this, &SelectionPanels::Button10Click);
    connect(ui->Button6, &QPushButton::clicked, this, &SelectionPanels::Button6Click);
    connect(ui->Button19, &QPushButton::clicked, this, &SelectionPanels::Button19Click);
    connect(ui->Button32, &QPushButton::clicked, this, &SelectionPanels::Button32Click);
    connect(ui->Button7, &QPushButton::clicked, this, &SelectionPanels::Button7Click);
    connect(ui->Button18, &QPushButton::clicked, this, &SelectionPanels::Button18Click);
    connect(ui->Button28, &QPushButton::clicked, this, &SelectionPanels::Button28Click);
}

SelectionPanels::~SelectionPanels() = default;

void SelectionPanels::setExams(const QList<ExamEntry> &exams)
{
    QComboBox *list = ui->cbxExamSelect2;
    // The exam's name is remembered, not its row or label, since both can change when the list is
    // rebuilt. If the name is gone, findData gives -1 and nothing is chosen.
    const QVariant chosen = list->currentData();
    list->clear();
    for (const ExamEntry &exam : exams)
        list->addItem(exam.label(), exam.name);
    list->setCurrentIndex(chosen.isValid() ? list->findData(chosen) : -1);
}

void SelectionPanels::attach(Apply apply, const Clock &clock)
{
    m_apply = std::move(apply);
    // Just the address is kept, so the clock must outlive this widget or be replaced by another
    // attach().
    m_clock = &clock;
}

namespace {
// The caption of the panel that holds the button and what is chosen in it, in the form's order.
QString choiceOf(const QWidget *button)
{
    const QWidget *panel = button ? button->parentWidget() : nullptr;
    if (!panel)
        return QStringLiteral("メニューの選択");
    QString caption;
    QStringList chosen;
    // The search goes through all levels, so radio buttons inside a group box are found as well.
    // The first bold label becomes the caption; other labels are ignored.
    for (const QObject *child : panel->findChildren<QObject *>()) {
        if (const auto *label = qobject_cast<const QLabel *>(child)) {
            if (caption.isEmpty() && label->font().bold())
                caption = QString(label->text()).remove(u'\n');
        } else if (const auto *list = qobject_cast<const QComboBox *>(child)) {
            // The exam list shows "name（N問）" and holds the name itself: the set is named by the name.
            const QString name = list->currentData().toString();
            if (!name.isEmpty())
                chosen << name;
            else if (!list->currentText().isEmpty())
                chosen << list->currentText();
        } else if (const auto *edit = qobject_cast<const QLineEdit *>(child)) {
            // A line edit whose parent is a combo box is that list's own editor, and its text was
            // already taken from the list.
            if (!edit->text().isEmpty() && !qobject_cast<const QComboBox *>(edit->parent()))
                chosen << QStringLiteral("「%1」").arg(edit->text());
        } else if (const auto *item = qobject_cast<const QRadioButton *>(child)) {
            if (item->isChecked())
                chosen << QString(item->text()).remove(u'※').trimmed();
        }
    }
    // A caption A with the choices B and C gives "A：B・C".
    return chosen.isEmpty() ? caption : caption + QStringLiteral("：") + chosen.join(QStringLiteral("・"));
}
} // namespace

void SelectionPanels::apply(const Statement &statement)
{
    // The name is set before the callback runs because the menu page reads lastChoice() inside it.
    // sender() is the clicked button while a slot runs from its signal; when a slot is called
    // directly there may be no sender, and the general name is used.
    m_lastChoice = choiceOf(qobject_cast<const QWidget *>(sender()));
    guarded(this, [&] {
        // Throwing inside the guard reports a missing callback the same way as a database error.
        if (!m_apply)
            throw DbError(QStringLiteral("データベースが開かれていません"));
        if (m_apply(statement))
            emit selectionApplied();
    });
}


void SelectionPanels::Button8Click()
{
    // The button's position is cast straight to the enum, so the order of the buttons must follow
    // the order of SelectionMode. The other enum casts in this file depend on the same match.
    apply(allByMode(SelectionMode(chosenOrFirst(ui->rgpAll))));
}

// The four panels that filter by a chosen or typed text: the text is taken as it is (a text of blanks
// only is a search for blanks); an empty one gets the panel's notice and changes nothing.
void SelectionPanels::applyFilter(const QString &text, const QString &emptyNotice, const QGroupBox *modes,
                                  Statement (*build)(const QString &, SelectionMode))
{
    if (text.isEmpty()) {
        messages::info(this, emptyNotice);
        return;
    }
    apply(build(text, SelectionMode(chosenOrFirst(modes))));
}

void SelectionPanels::Button9Click()
{
    // The item's data is the bare exam name. Its visible text also holds the question count and
    // would match no exam.
    applyFilter(ui->cbxExamSelect2->currentData().toString(), QStringLiteral("試験が選択されていません"), ui->rgpExam, byExam);
}

void SelectionPanels::Button10Click()
{
    applyFilter(ui->cbxCategorySelect2->currentText(), QStringLiteral("中分類が選択されていません"),
                ui->rgpCategory, byMiddleCategory);
}

void SelectionPanels::Button6Click()
{
    applyFilter(ui->cbxCategorySelect->currentText(), QStringLiteral("大分類が選択されていません"),
                ui->rgpExamCate, byLargeCategory);
}

void SelectionPanels::Button19Click()
{
    applyFilter(ui->edtQuestChar->text(), QStringLiteral("検索する文字列が入力されていません"), ui->rgpQuestChar,
                ui->chkSearchMemo->isChecked() ? byQuestionOrMemoText : byQuestionText);
}

void SelectionPanels::Button32Click()
{
    apply(randomDraw(DrawPool(chosenOrFirst(ui->rgpAllM1)), kDrawSizes[chosenOrFirst(ui->rgpRand)]));
}

void SelectionPanels::Button7Click()
{
    // Without a clock a null date is passed on.
    const QDate today = m_clock ? m_clock->today() : QDate();
    apply(byWrongDay(WrongDays(chosenOrFirst(ui->rgpMistake)), today));
}

void SelectionPanels::Button18Click()
{
    apply(byCorrectRate(RateRange(chosenOrFirst(ui->rgpCRate))));
}

void SelectionPanels::Button28Click()
{
    // Positions start at 0 and the counts at 1, so the third button asks for 3.
    apply(byAnswerCount(Counted(chosenOrFirst(ui->rgpCorM)), chosenOrFirst(ui->rgpCount) + 1));
}

} // namespace mirevo
