/*
 * Shows the session's due plan as a table of today's questions, their count and a bar for each
 * coming day. Changes in the session arrive in sessionChanged, which calls load or refresh;
 * refresh fills the table first, then the empty-list text that depends on it, then the chart. The
 * page keeps no figures of its own beyond the model's rows and the bars. In the other direction,
 * the button hands the session a selection and the spin box a new target retention, both through
 * guarded so that a failure leaves the page usable.
 */
#include "ui/review/reviewpage.h"

#include "ui_reviewpage.h"

#include "core/review/dueplan.h"
#include "core/session/studysession.h"
#include "core/storage/clock.h"
#include "core/study/answering.h"
#include "ui/widgets/panelsetup.h"
#include "ui/widgets/zoomchartview.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/messages.h"

#include <QBarCategoryAxis>
#include <QHorizontalBarSeries>
#include <QBarSet>
#include <QChart>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QValueAxis>

#include <algorithm>

namespace mirevo {

namespace {

// An invalid date gives an empty text.
QString dateText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy/MM/dd"));
}

} // namespace

// A reset makes attached views drop their selection and place, which is why refresh compares the
// rows before calling this.
void DueListModel::setRows(QList<review::DueRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// The table is flat: a valid parent is a cell, and cells have no rows beneath them.
int DueListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DueListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DueListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const review::DueRow &r = m_rows[index.row()];
    // The two text columns are aligned left, the numbers and the date right.
    if (role == Qt::TextAlignmentRole)
        return int((index.column() == Exam || index.column() == Category ? Qt::AlignLeft : Qt::AlignRight)
                   | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Id: return QString::number(r.id);
    case Exam: return r.exam;
    case Number: return QString::number(r.number);
    case Category: return r.category;
    // The share is shown as a percentage with one decimal: 0.873 reads 87.3.
    case Recall: return QString::number(100 * r.retrievability, 'f', 1);
    case Stability: return QString::number(r.stability, 'f', 1);
    case Due: return dateText(r.due);
    }
    return {};
}

QVariant DueListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The captions must stand in the order of the Column enum, since the section number is the
    // index; a section outside the list gives an empty text.
    static const QStringList captions{QStringLiteral("ID"),          QStringLiteral("試験"),
                                      QStringLiteral("問題"),        QStringLiteral("中分類"),
                                      QStringLiteral("想起率%"),     QStringLiteral("安定度(日)"),
                                      QStringLiteral("次回復習日")};
    return captions.value(section);
}

// The model and the chart have to exist before load runs, because refresh writes to both without
// checking for null.
ReviewPage::ReviewPage(StudySession &session, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::ReviewPage>()), m_session(session)
{
    ui->setupUi(this);
    ui->lblReviewHeading->setFont(uiFont(24, true));
    ui->lblReviewDay->setFont(uiFont(21, true));
    setColour(ui->lblReviewDay, QPalette::WindowText, kDaysLeftColour);
    for (QWidget *w : std::initializer_list<QWidget *>{ui->lblReviewDueCaption, ui->lblReviewDueUnit, ui->btnReviewDue,
                                                       ui->lblRetentionCaption, ui->spnRetention})
        w->setFont(uiFont(20, true));
    ui->edtReviewDue->setFont(uiFont(24, true));
    ui->lblReviewEmpty->setFont(uiFont(21, true));
    // Clicks and wheel turns over the text reach the widget beneath it.
    ui->lblReviewEmpty->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QLabel *small : {ui->lblReviewNote, ui->lblRetentionNote})
        small->setFont(uiFont(17));

    m_model = new DueListModel(this);
    ui->dbgReviewDue->setModel(m_model);
    setUpPanelTable(ui->dbgReviewDue, 17, DueListModel::Category);

    buildChart();
    connect(ui->btnReviewDue, &QPushButton::clicked, this, &ReviewPage::btnReviewDueClick);
    connect(ui->spnRetention, &QDoubleSpinBox::valueChanged, this, &ReviewPage::spnRetentionChange);
    connect(&session, &StudySession::changed, this, &ReviewPage::sessionChanged);
    load();
}

// Only an opened session also sets the spin box and its read-only state; the other kinds listed
// change the plan or the day, for which refresh is enough.
void ReviewPage::sessionChanged(const SessionChange &change)
{
    switch (change.kind) {
    case SessionChange::Kind::Opened:
        load();
        break;
    case SessionChange::Kind::AnswerRecorded:
    case SessionChange::Kind::AnswerUndone:
    case SessionChange::Kind::HistoryMerged:
    case SessionChange::Kind::PaperScored:
    case SessionChange::Kind::RetentionChanged:
    case SessionChange::Kind::DayChanged:
    case SessionChange::Kind::WeightsFitted:
        refresh();
        break;
    default:
        break;
    }
}

ReviewPage::~ReviewPage() = default;

// The bar set is filled with zeros here because showAhead only reads and replaces values at
// existing positions. The chart takes ownership of the series and axes, and an axis must be added
// to the chart before the series can be attached to it.
void ReviewPage::buildChart()
{
    m_chart = setUpPanelChart(ui->chtReviewAhead, QStringLiteral("これから30日間の復習予定（問）"), 17,
                              QMargins(4, 4, 8, 4));

    m_ahead = new QBarSet(QStringLiteral("復習予定"));
    m_ahead->setColor(kReviewChartColour);
    m_ahead->setBorderColor(kReviewChartColour.darker(130));
    for (int i = 0; i < review::kAheadDays; ++i)
        *m_ahead << 0;
    auto *bars = new QHorizontalBarSeries;
    bars->append(m_ahead);
    bars->setBarWidth(0.7);
    m_chart->addSeries(bars);

    m_dayAxis = new QBarCategoryAxis;
    m_dayAxis->setLabelsFont(uiFont(12)); // 30 days down the chart: one line each
    m_chart->addAxis(m_dayAxis, Qt::AlignLeft);
    bars->attachAxis(m_dayAxis);

    m_countAxis = new QValueAxis;
    m_countAxis->setLabelFormat(QStringLiteral("%d"));
    m_countAxis->setLabelsFont(uiFont(14));
    m_countAxis->setRange(0, 5);
    // Six ticks make five steps. As showAhead keeps the top a multiple of 5, each tick falls on a
    // whole number: a top of 15 gives 0, 3, 6, 9, 12, 15.
    m_countAxis->setTickCount(6);
    m_chart->addAxis(m_countAxis, Qt::AlignBottom);
    bars->attachAxis(m_countAxis);
    keepAxisLabelsWhole(m_chart);
}

void ReviewPage::load()
{
    // Without the blocker, setValue would emit valueChanged and spnRetentionChange would write the
    // value just read back to the session.
    const QSignalBlocker quiet(ui->spnRetention);
    ui->spnRetention->setValue(m_session.targetRetention());
    ui->spnRetention->setEnabled(!m_session.readOnly());
    refresh();
}

const QList<int> &ReviewPage::aheadCounts() const
{
    return m_session.duePlan().ahead();
}

void ReviewPage::refresh()
{
    // The session's plan: read whole at start-up and on a new day, then moved by each answer and undo.
    const review::DuePlan &plan = m_session.duePlan();
    // The plan's own day is preferred to the clock, so that the date shown belongs to the figures
    // beside it even when midnight has passed and the plan has not been read again.
    const QDate today = plan.isLoaded() ? plan.day() : m_session.clock().today();
    ui->lblReviewDay->setText(QStringLiteral("%1年%2月%3日").arg(today.year()).arg(today.month()).arg(today.day()));
    // An answer to a question that was not due leaves the list as it was: the view keeps its place.
    if (m_model->rows() != plan.due())
        m_model->setRows(plan.due());
    ui->edtReviewDue->setText(QString::number(m_model->rowCount()));
    ui->btnReviewDue->setEnabled(m_session.isOpen());
    showEmpty(today);

    // Tomorrow at the top: horizontal bars run from the bottom up.
    QStringList labels;
    // The first category is the farthest day and the last one tomorrow, the same reversed order in
    // which showAhead places the counts; change both together.
    for (int i = review::kAheadDays; i >= 1; --i) {
        const QDate day = today.addDays(i);
        labels << QStringLiteral("%1/%2").arg(day.month()).arg(day.day());
    }
    if (m_dayAxis->categories() != labels)
        m_dayAxis->setCategories(labels);
    showAhead(plan.isLoaded() ? plan.ahead() : QList<int>(review::kAheadDays, 0));
}

// Reads the row count from the model, so the rows must be set before this is called.
void ReviewPage::showEmpty(const QDate &today)
{
    const bool empty = m_model->rowCount() == 0;
    ui->lblReviewEmpty->setVisible(empty);
    if (!empty)
        return;
    // An empty list says so, and when the next review falls due: from the plan's next 30 days, or
    // beyond them from the kept memory.
    std::optional<review::NextDue> next;
    const review::DuePlan &plan = m_session.duePlan();
    const QList<int> ahead = plan.isLoaded() ? plan.ahead() : QList<int>();
    // Index 0 is tomorrow, hence i + 1. With counts 0, 0, 3 the loop stops at i = 2 and gives
    // three days from today with 3 questions.
    for (int i = 0; i < ahead.size() && !next; ++i)
        if (ahead[i] > 0)
            next = review::NextDue{today.addDays(i + 1), ahead[i]};
    // The database is asked only when the plan has nothing ahead. If the session is closed, the
    // read fails or nothing is found, next stays empty and the general hint is shown.
    if (!next)
        if (Database *db = m_session.database())
            guarded(this, [&] { next = review::nextDue(*db, today); });
    QString text = QStringLiteral("今日の復習はありません");
    if (next)
        text += QStringLiteral("\n次の復習は %1月%2日（%3日後）、%4問です")
                    .arg(next->day.month())
                    .arg(next->day.day())
                    .arg(today.daysTo(next->day))
                    .arg(next->count);
    else
        text += QStringLiteral("\n問題を解くと、思い出せる見込みが下がる頃に復習の予定が入ります");
    ui->lblReviewEmpty->setText(text);
}

// Counts run from tomorrow onwards while bars run from the bottom up, so with 30 days count 0 goes
// to bar 29. Missing entries count as 0, and unchanged bars are left alone. A largest count of 12
// gives (12 + 4) / 5 * 5 = 15 as the top; 0 gives the minimum of 5.
void ReviewPage::showAhead(const QList<int> &counts)
{
    int most = 0;
    for (int i = 0; i < review::kAheadDays; ++i) {
        const int n = counts.value(i);
        most = std::max(most, n);
        const int bar = review::kAheadDays - 1 - i;
        if (m_ahead->at(bar) != n)
            m_ahead->replace(bar, n);
    }
    // Whole questions on the axis: a top of at least 5, rounded up to a multiple of 5.
    const int top = std::max(5, (most + 4) / 5 * 5);
    if (m_countAxis->max() != top)
        m_countAxis->setRange(0, top);
}

// Counts again in the database for the clock's day instead of relying on the list, which may be
// from the day before. With nothing due it stops before applySelection, so the current selection
// is kept.
void ReviewPage::btnReviewDueClick()
{
    Database *db = m_session.database();
    if (!db)
        return;
    const QDate today = m_session.clock().today();
    int due = 0;
    if (!guarded(this, [&] { due = review::dueCount(*db, today); }))
        return;
    if (due == 0) {
        messages::info(this, QStringLiteral("今日復習する問題はありません。選択中の問題はそのままです。"));
        return;
    }
    // Through the one selection path of the menu's buttons.
    if (guarded(this, [&] { m_session.applySelection(review::dueOn(today)); }))
        emit studyWanted();
}

// The session holds the valid value. If storing fails, the spin box is set back to it with signals
// blocked, as the correction would otherwise call this method again.
void ReviewPage::spnRetentionChange(double retention)
{
    if (!m_session.isOpen())
        return;
    if (!guarded(this, [&] { m_session.setTargetRetention(retention); }, QStringLiteral("目標の想起率は変更されていません。"))) {
        const QSignalBlocker quiet(ui->spnRetention);
        ui->spnRetention->setValue(m_session.targetRetention());
    }
}

} // namespace mirevo
