/*
 * Shows the correct rate of each question in a grid coloured by rate band, with the selected
 * question's fields below. The rates come from a query owned by the session, and the page reacts
 * to that dataset's signals instead of refreshing its fields after each action. The stored rate
 * stays unrounded and is rounded in two ways: to two decimals for the text and to a whole number
 * for the band. Reloads and jumps both go through the session.
 */
#include "ui/stats/questionratepage.h"

#include "ui_questionratepage.h"

#include "core/stats/ratebands.h"
#include "core/stats/ratestatements.h"
#include "core/storage/dataset.h"
#include "ui/stats/ratebanddelegate.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/datasetmodel.h"
#include "ui/widgets/messages.h"
#include "core/session/studysession.h"

#include <cmath>

namespace mirevo {

namespace questionrate = stats::questionrate;

// Scales by 100, rounds and scales back: 33.3333 becomes 3333.33, then 3333, then 33.33. The 'g'
// format drops trailing zeros, so 12.5 stays "12.5", and 15 digits hide the binary remainder of
// the division. Text that is not a number, including an empty one, is returned unchanged.
QString showQuestionRate(const QString &stored)
{
    bool ok = false;
    const double rate = stored.toDouble(&ok);
    if (!ok)
        return stored;
    return QString::number(std::round(rate * 100) / 100, 'g', 15);
}

QuestionRatePage::QuestionRatePage(StudySession &session, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::QuestionRatePage>()), m_session(session),
      m_rates(session.qryQuestCRate())
{
    QueryDataset &rates = m_rates;
    ui->setupUi(this);
    setColour(ui->lblJumpNote, QPalette::WindowText, kNoteColour);
    paintBandLegend(ui->edtQuestBand1, ui->edtQuestBand2, ui->edtQuestBand3);

    const Qt::Alignment centre = Qt::AlignCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    m_model = new DatasetModel(rates,
                               {
                                   {questionrate::kId, QStringLiteral("ID"), -1, centre},
                                   {questionrate::kExamName, QStringLiteral("試験"), 216, left},
                                   {questionrate::kNumber, QStringLiteral("問題"), 54, centre},
                                   {questionrate::kCategory, QStringLiteral("中分類"), 216, left},
                                   {questionrate::kKeyword, QStringLiteral("キーワード"), 252, left},
                                   {questionrate::kAnswers, QStringLiteral("解答数"), 80, centre},
                                   {questionrate::kCorrect, QStringLiteral("正解数"), 87, centre},
                                   {questionrate::kWrong, QStringLiteral("間違い数"), 81, centre},
                                   {questionrate::kRate, QStringLiteral("正解率（％）"), 105, centre, showQuestionRate},
                               },
                               this);
    ui->dbgQuestCRate->bind(m_model);
    ui->dbgQuestCRate->fitColumnsToTexts();
    // The rate is kept unrounded; its band is that of the nearest whole rate.
    auto bandOfRow = [this](int row) -> std::optional<RateBand> {
        // The column is looked up on every call, so the band stays right if a reset moves the
        // columns.
        const QVariant rate = m_rates.value(row, m_rates.columnIndex(questionrate::kRate));
        if (rate.isNull())
            return std::nullopt;
        // The text and the band may round differently: a row that reads 66.67 is banded as 67.
        return rateBand(roundForGrid(rate.toDouble()));
    };
    // A view does not take ownership of its delegate, so the grid is also given as its parent and
    // deletes it.
    ui->dbgQuestCRate->setItemDelegate(
        new RateBandDelegate(bandOfRow, RateBandDelegate::Selected::KeepsHighlight, ui->dbgQuestCRate));

    // Three signals lead to the same slot: the rows were replaced, the selection moved, or values
    // in a row changed. showCurrent reads every field afresh, so it does not matter which one came
    // or whether several follow each other.
    connect(&rates, &Dataset::resetDone, this, &QuestionRatePage::showCurrent);
    connect(&rates, &Dataset::currentChanged, this, &QuestionRatePage::showCurrent);
    connect(&rates, &Dataset::rowChanged, this, &QuestionRatePage::showCurrent);
    connect(ui->Button16, &QPushButton::clicked, this, &QuestionRatePage::Button16Click);
    connect(ui->Button17, &QPushButton::clicked, this, &QuestionRatePage::Button17Click);
    showCurrent();
}

QuestionRatePage::~QuestionRatePage() = default;

void QuestionRatePage::showCurrent()
{
    const bool any = m_rates.position() >= 0;
    auto show = [&](QLineEdit *edit, const Column &field) {
        edit->setText(any ? m_rates.text(field) : QString());
        // setText leaves the cursor at the end, which would scroll a long text to its tail; moving
        // it back shows the beginning.
        edit->setCursorPosition(0);
    };
    show(ui->dbeMisID, questionrate::kId);
    show(ui->DBEdit1, questionrate::kExamName);
    show(ui->DBEdit2, questionrate::kNumber);
    show(ui->DBEdit3, questionrate::kCategory);
    show(ui->DBEdit4, questionrate::kKeyword);
}

void QuestionRatePage::Button16Click()
{
    // Nothing is updated after the call: the grid and the fields follow through the dataset's
    // signals.
    guarded(this, [this] { m_session.reloadQuestionRates(stats::QuestionRateOrder::StartUp); });
}

void QuestionRatePage::Button17Click()
{
    // The selected question is the one whose ID the page shows.
    bool ok = false;
    const qint64 id = ui->dbeMisID->text().toLongLong(&ok);
    // With no current row the field is empty, the conversion fails and the click does nothing.
    if (ok)
        guarded(this, [&] { m_session.jumpToQuestion(id); });
}

} // namespace mirevo
