/*
 * Turns the learner's choice in one of nine panels into a question selection and hands it on. A
 * button's slot reads its panel's radio groups, in some panels also a pick list or an edit box,
 * builds a Statement and passes it to apply, which calls the function given to attach and then
 * emits selectionApplied. attach has to come first: until then apply ends in an error and no
 * signal. When a needed radio item is not chosen, an empty optional goes the same way in place of
 * a Statement.
 */
#include "ui/selection/selectionpanels.h"

#include "core/selection/statements.h"
#include "core/bank/bankdomain.h"
#include "core/storage/clock.h"
#include "core/storage/dataset.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/messages.h"
#include "ui/widgets/radiogroup.h"

#include "ui_selectionpanels.h"

#include <QRadioButton>

namespace mirevo {

using namespace selection;

namespace {
// Indexed by the chosen item of rgpRand, so the sizes must stand in the order of its buttons and
// cover each of them: item 2 draws 75.
constexpr int kDrawSizes[] = {25, 50, 75, 100};
} // namespace

SelectionPanels::SelectionPanels(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::SelectionPanels>())
{
    ui->setupUi(this);
    // The same texts the bank is checked against, so every listed choice can find its questions. Pick
    // lists without typing, and no item chosen until the learner picks one.
    ui->cbxExamSelect2->addItems(examNames());
    for (const MiddleCategory &category : middleCategories())
        ui->cbxCategorySelect2->addItem(category.name);
    ui->cbxCategorySelect->addItems(largeCategories());
    // Filling an empty combo box selects its first item, so the choice is cleared after the texts
    // are in. currentText is then empty, which applyFilter answers with its notice.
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

// Keeps a pointer to the clock, not a copy, so the clock must live as long as the panels use it.
void SelectionPanels::attach(Apply apply, const Clock &clock)
{
    m_apply = std::move(apply);
    m_clock = &clock;
}

// The call and the signal both stand inside guarded: when m_apply throws, the emit is skipped, and
// a missing m_apply takes the same way out as a failing database call.
void SelectionPanels::apply(const std::optional<Statement> &statement)
{
    guarded(this, [&] {
        if (!m_apply)
            throw DbError(QStringLiteral("データベースが開かれていません"));
        m_apply(statement);
        emit selectionApplied();
    });
}

namespace {
// The item number is cast straight to SelectionMode, so the buttons of a mode group must follow
// the enum's order. A negative index means that none is chosen.
std::optional<SelectionMode> modeOf(int index)
{
    if (index < 0)
        return std::nullopt;
    return SelectionMode(index);
}
} // namespace

void SelectionPanels::Button8Click()
{
    const auto mode = modeOf(chosenRadioItem(ui->rgpAll));
    apply(mode ? std::optional(allByMode(*mode)) : std::nullopt);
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
    const auto mode = modeOf(chosenRadioItem(modes));
    // build runs only when there is a mode; wrapping its result gives both branches one type.
    apply(mode ? std::optional(build(text, *mode)) : std::nullopt);
}

void SelectionPanels::Button9Click()
{
    applyFilter(ui->cbxExamSelect2->currentText(), QStringLiteral("試験が選択されていません"), ui->rgpExam, byExam);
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
                byQuestionText);
}

void SelectionPanels::Button32Click()
{
    const int pool = chosenRadioItem(ui->rgpAllM1);
    const int size = chosenRadioItem(ui->rgpRand);
    // Both groups need a choice, which also keeps a negative index out of kDrawSizes.
    if (pool < 0 || size < 0)
        return apply(std::nullopt);
    apply(randomDraw(DrawPool(pool), kDrawSizes[size]));
}

void SelectionPanels::Button7Click()
{
    const int days = chosenRadioItem(ui->rgpMistake);
    if (days < 0)
        return apply(std::nullopt);
    // The invalid date occurs only before attach, and apply then throws anyway, as m_apply is
    // missing too.
    const QDate today = m_clock ? m_clock->today() : QDate();
    apply(byWrongDay(WrongDays(days), today));
}

void SelectionPanels::Button18Click()
{
    const int range = chosenRadioItem(ui->rgpCRate);
    if (range < 0)
        return apply(std::nullopt);
    apply(byCorrectRate(RateRange(range)));
}

void SelectionPanels::Button28Click()
{
    const int counted = chosenRadioItem(ui->rgpCorM);
    const int times = chosenRadioItem(ui->rgpCount);
    if (counted < 0 || times < 0)
        return apply(std::nullopt);
    // Items count from 0 and the number of answers from 1: the third item, index 2, asks for 3.
    apply(byAnswerCount(Counted(counted), times + 1));
}

} // namespace mirevo
