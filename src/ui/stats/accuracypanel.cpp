/*
 * Measures how well past predictions matched the answers, fits the memory weights through a
 * FitJob, and shows the outcome as text, table and chart. Session changes, showing the panel and
 * the button all lead to start(), which lets one job run at a time and notes further requests in
 * m_stale and m_pendingFit. jobFinished() shows the result, hands a usable fit to the session and
 * then starts whatever was noted meanwhile. jobDone() is emitted only when no job is running after
 * that, which is what waitForJob() relies on.
 */
#include "ui/stats/accuracypanel.h"

#include "ui_accuracypanel.h"

#include "core/forecast/history.h"
#include "core/mock/mockattempt.h"
#include "core/review/memoryweights.h"
#include "core/session/studysession.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/messages.h"
#include "ui/widgets/zoomchartview.h"

#include <QChart>
#include <QEventLoop>
#include <QHeaderView>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>

namespace mirevo {

using forecast::Calibration;

namespace {

QString loss(double v)
{
    return QString::number(v, 'f', 3);
}

// Takes a fraction and leaves the percent sign to the caller: 0.8234 becomes "82.3".
QString percent1(double v)
{
    return QString::number(100 * v, 'f', 1);
}

QString figuresLine(const QString &name, const Calibration &c)
{
    // The last % in "%3%" is printed as it is, since arg() replaces only a % followed by a number.
    return QStringLiteral("%1：対数損失 <b>%2</b>　区間ごとの誤差 <b>%3%</b>")
        .arg(name, loss(c.logLoss()), percent1(c.rmseBins()));
}

// A bin with a mean prediction of 0.74 and 0.69 answered correctly becomes the point (74, 69),
// below the diagonal: the prediction was too high. Empty bins have no mean and get no point. The
// series has no parent here; the chart it is added to takes ownership.
QScatterSeries *points(const QString &name, const QColor &colour, const Calibration &c)
{
    auto *series = new QScatterSeries;
    series->setName(name);
    series->setColor(colour);
    series->setBorderColor(colour.darker(130));
    series->setMarkerSize(11);
    for (int b = 0; b < Calibration::kBins; ++b)
        if (c.count[b] > 0)
            series->append(100 * c.meanPredicted(b), 100 * c.shareRight(b));
    return series;
}

} // namespace

AccuracyPanel::AccuracyPanel(StudySession &session, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::AccuracyPanel>()), m_session(session)
{
    ui->setupUi(this);
    ui->lblAccuracyHeading->setFont(uiFont(22, true));
    ui->lblAccuracyFigures->setFont(uiFont(15));
    ui->lblAccuracyFigures->setTextFormat(Qt::RichText);
    ui->lblFitResult->setFont(uiFont(15));
    ui->lblMockError->setFont(uiFont(15, true));
    ui->btnFitWeights->setFont(uiFont(16, true));
    ui->prgFit->setVisible(false);

    ui->tblCalibration->setColumnCount(7);
    ui->tblCalibration->setHorizontalHeaderLabels(
        {QStringLiteral("予測の区間"), QStringLiteral("件数"), QStringLiteral("予測%"), QStringLiteral("正解%"),
         QStringLiteral("中分類\n件数"), QStringLiteral("予測%"), QStringLiteral("正解%")});
    ui->tblCalibration->setRowCount(Calibration::kBins);
    ui->tblCalibration->verticalHeader()->hide();
    ui->tblCalibration->setFont(uiFont(13));
    ui->tblCalibration->horizontalHeader()->setFont(uiFont(13, true));
    ui->tblCalibration->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui->tblCalibration->verticalHeader()->setDefaultSectionSize(22);
    ui->tblCalibration->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui->tblCalibration->setToolTip(
        QStringLiteral("解答の前に出した正解の確率を10%ごとの区間に分け、区間ごとに予測の平均と実際の正解率を並べています。"
                       "左がこのモデル（記憶と初回の正解率）、右が中分類の正解率です。"));
    // Only the range labels in column 0 are written here, such as "30～40%" for bin 3;
    // showMeasured() fills the other six columns.
    for (int b = 0; b < Calibration::kBins; ++b) {
        auto *item = new QTableWidgetItem(QStringLiteral("%1～%2%").arg(10 * b).arg(10 * b + 10));
        item->setTextAlignment(Qt::AlignCenter);
        ui->tblCalibration->setItem(b, 0, item);
    }
    // Needed here because showMeasured() returns before its own buildChart() call while nothing
    // has been measured.
    buildChart();

    connect(ui->btnFitWeights, &QPushButton::clicked, this, &AccuracyPanel::btnFitWeightsClick);
    connect(&session, &StudySession::changed, this, &AccuracyPanel::sessionChanged);
    showMeasured();
}

// Defined here, where Ui::AccuracyPanel is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
AccuracyPanel::~AccuracyPanel() = default;

bool AccuracyPanel::busy() const
{
    return m_running;
}

// The nested event loop keeps delivering events, so the job's signals arrive and other handlers
// can run meanwhile. A measure noted in m_stale is waited for as well, since jobFinished() starts
// it before it would emit jobDone(). The condition is tested again after each wake-up in case a
// slot has started another job.
void AccuracyPanel::waitForJob()
{
    while (busy() || m_pendingFit) {
        QEventLoop loop;
        connect(this, &AccuracyPanel::jobDone, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void AccuracyPanel::sessionChanged(const SessionChange &change)
{
    switch (change.kind) {
    case SessionChange::Kind::Opened:
        showLastFit();
        showMockError();
        if (Database *db = m_session.database()) {
            // Stays false if the check fails, so opening a database still leads to a measure. A
            // read-only database gets no automatic fit because the weights could not be saved.
            bool due = false;
            guarded(this, [&] { due = !db->readOnly() && forecast::fitDue(*db); });
            start(due);
        }
        break;
    case SessionChange::Kind::HistoryMerged: // a merge, or a mock paper's answers
        showMockError();
        start(false);
        break;
    case SessionChange::Kind::WeightsFitted:
        showLastFit();
        // Asks for a measure only; a fit at this point could lead straight back to this case.
        start(false);
        break;
    case SessionChange::Kind::AnswerRecorded:
    case SessionChange::Kind::AnswerUndone:
        // Measured again when next shown: one answer moves the figures by little.
        m_stale = true;
        break;
    default:
        break;
    }
}

void AccuracyPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // While a job is running nothing is lost by skipping this: jobFinished() looks at m_stale
    // itself.
    if (m_stale && !busy())
        start(false);
}

void AccuracyPanel::start(bool fit)
{
    Database *db = m_session.database();
    if (!db)
        return;
    if (busy()) {
        // One job at a time: the next one runs when this one is through.
        m_stale = true;
        // Joined with "or" so that a later request for a mere measure does not cancel a fit
        // already waiting.
        m_pendingFit = m_pendingFit || fit;
        return;
    }
    // Cleared before the job starts, not after it ends: an answer recorded during the run sets it
    // again, and jobFinished() then measures once more.
    m_stale = false;
    // The job object is made on first use and kept, so its signals are connected once and not
    // again on each start.
    if (!m_job) {
        m_job = std::make_unique<forecast::FitJob>(db->path());
        connect(m_job.get(), &forecast::FitJob::progress, this, [this](int done, int total, bool fitting) {
            ui->prgFit->setFormat(fitting ? QStringLiteral("調整中 %p%") : QStringLiteral("解答を読み込み中 %p%"));
            // A range of 0 to 0 would turn the bar into Qt's endless busy indicator, hence at
            // least 1.
            ui->prgFit->setRange(0, std::max(total, 1));
            ui->prgFit->setValue(done);
        });
        connect(m_job.get(), &forecast::FitJob::finished, this, &AccuracyPanel::jobFinished);
    }
    ui->btnFitWeights->setEnabled(false);
    ui->prgFit->setValue(0);
    // A plain measure runs without a visible bar, although the progress signals update it all the
    // same.
    ui->prgFit->setVisible(fit);
    m_running = true;
    m_job->start(fit);
}

void AccuracyPanel::btnFitWeightsClick()
{
    Database *db = m_session.database();
    if (!db)
        return;
    if (db->readOnly()) {
        messages::warning(this, QStringLiteral("このデータベースには書き込めないため、調整した重みを保存できません。"));
        return;
    }
    // Before the first measure the number of answers is unknown and the request goes through;
    // jobFinished() then adopts the fit only if it had held-out answers.
    if (m_measured && m_measured->answers < forecast::kMinFitAnswers) {
        messages::info(this, QStringLiteral("解答が%1件になると、自分の解答で調整できます（いま%2件）。")
                                 .arg(forecast::kMinFitAnswers)
                                 .arg(m_measured->answers));
        return;
    }
    // Set only after the checks above, so a refused press does not make a later automatic failure
    // open a message box.
    m_fitAsked = true;
    start(true);
}

void AccuracyPanel::jobFinished(const forecast::JobResult &result, const std::optional<DbError> &error)
{
    const bool asked = m_fitAsked;
    m_fitAsked = false;
    // Cleared before anything below can call start() again, for example through a change that
    // adoptFit() reports or while a message box is open. Such a call then begins a job at once
    // instead of being queued behind one that is already over.
    m_running = false;
    ui->prgFit->setVisible(false);
    ui->btnFitWeights->setEnabled(true);
    if (error) {
        // A fit the learner asked for is told in a box; a measure of its own accord in the panel.
        if (asked)
            messages::databaseError(this, *error, QStringLiteral("解答による調整ができませんでした。"));
        // Only this line of text changes on failure; m_measured, the table and the chart keep the
        // earlier figures.
        ui->lblAccuracyFigures->setText(QStringLiteral("解答の履歴を読めなかったため、予測の確かさを示せません。"));
    } else {
        if (result.measured)
            m_measured = result.measured;
        showMeasured();
        // A fit that was cancelled, or that had no held-out answers to be tested on, is dropped
        // here without touching the stored weights.
        if (result.fit && !result.fit->cancelled && result.fit->heldOutAnswers > 0)
            guarded(this, [&] { m_session.adoptFit(*result.fit); },
                    QStringLiteral("調整した重みは保存されていません。"));
    }
    // Requests noted during the run are merged into one job. If a fit and two measures were asked
    // for, a single start(true) follows.
    if (m_stale || m_pendingFit) {
        const bool fit = m_pendingFit;
        m_pendingFit = false;
        start(fit);
    }
    if (!busy())
        emit jobDone();
}

void AccuracyPanel::showMeasured()
{
    if (!m_measured) {
        ui->lblAccuracyFigures->setText(QStringLiteral("解答の履歴から、予測がどれだけ当たったかを計算しています…"));
        return;
    }
    const forecast::Measured &m = *m_measured;
    if (m.model.all.answers == 0) {
        ui->lblAccuracyFigures->setText(QStringLiteral("まだ解答がないため、予測の確かさは示せません。"));
    } else {
        ui->lblAccuracyFigures->setText(
            QStringLiteral("これまでの%1解答を、それぞれ解答する前の予測で採点しました。<br>")
                .arg(QLocale(QLocale::Japanese).toString(m.model.all.answers))
            + figuresLine(QStringLiteral("このモデル（記憶と初回の正解率）"), m.model.all) + QStringLiteral("<br>")
            + figuresLine(QStringLiteral("中分類の正解率"), m.rate.all)
            + QStringLiteral("<br>どちらも小さいほど、予測が実際の結果に合っています。"));
    }
    // Reached with no answers too: the counts then read 0, the means show a dash, and the chart
    // loses its points.
    for (int b = 0; b < Calibration::kBins; ++b) {
        const auto cells = [&](const Calibration &c) {
            return QStringList{QString::number(c.count[b]),
                               c.count[b] ? percent1(c.meanPredicted(b)) : QStringLiteral("―"),
                               c.count[b] ? percent1(c.shareRight(b)) : QStringLiteral("―")};
        };
        // Six texts, the model's three and then the category rate's three, go into columns 1 to 6,
        // as column 0 holds the range. The items are created on the first pass and only get new
        // text afterwards.
        const QStringList row = cells(m.model.all) + cells(m.rate.all);
        for (int column = 0; column < row.size(); ++column) {
            auto *item = ui->tblCalibration->item(b, column + 1);
            if (!item) {
                item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignCenter);
                ui->tblCalibration->setItem(b, column + 1, item);
            }
            item->setText(row[column]);
        }
    }
    buildChart();
}

void AccuracyPanel::showLastFit()
{
    Database *db = m_session.database();
    if (!db)
        return;
    std::optional<review::FitRecord> fit;
    // When the record cannot be read, the label keeps its previous text.
    if (!guarded(this, [&] { fit = review::lastFit(*db); }))
        return;
    if (!fit) {
        ui->lblFitResult->setText(
            QStringLiteral("記憶の重みは、多くの人の学習から決められた既定の値です。解答が%1件を超えると、"
                           "自分の解答に合わせて調整できます（解答が前回の1.5倍になると自動で調整し直します）。")
                .arg(forecast::kMinFitAnswers));
        return;
    }
    // Single arg() calls fill the lowest number left, so the counts take %1 and %2 before the last
    // call fills %3 to %5 together. The % in "80%" and "20%" survives because no digit follows it.
    ui->lblFitResult->setText(
        QStringLiteral("%1解答で調整：古い80%で合わせ、新しい20%（%2解答）で確かめた対数損失は 既定の重み %3 → "
                       "調整した重み %4。%5")
            .arg(fit->answers)
            .arg(fit->heldOutAnswers)
            .arg(loss(fit->heldOutDefault), loss(fit->heldOutFitted),
                 fit->adopted ? QStringLiteral("予測が良くなったので、調整した重みを使っています。")
                              : QStringLiteral("既定の重みより良くならなかったため、使っていません。")));
}

void AccuracyPanel::showMockError()
{
    Database *db = m_session.database();
    if (!db)
        return;
    mock::PredictionError e;
    if (!guarded(this, [&] { e = mock::predictionError(mock::scoredAttempts(*db)); }))
        return;
    if (e.attempts < mock::kAttemptsForError) {
        ui->lblMockError->setText(QStringLiteral("模擬試験を%1回受けると、予想得点の誤差をここに示します（いま%2回）。")
                                      .arg(mock::kAttemptsForError)
                                      .arg(e.attempts));
        return;
    }
    // The sign is told in words, so the number is shown without it. Differences of +6, -2 and +2
    // points give a mean absolute error of 3.3 and a signed mean of +2.0, shown as 2.0 points
    // higher than predicted.
    ui->lblMockError->setText(QStringLiteral("模擬試験%1回での予想得点の誤差：平均 %2点（実際の得点が予想より平均 %3点%4）")
                                  .arg(e.attempts)
                                  .arg(QString::number(e.meanAbsolute, 'f', 1))
                                  .arg(QString::number(std::abs(e.meanSigned), 'f', 1))
                                  .arg(e.meanSigned >= 0 ? QStringLiteral("高い") : QStringLiteral("低い")));
}

// Builds a whole new chart on each call instead of updating series in place, so m_chart is valid
// only until the next call. Before the first measure it holds just the diagonal, on which a
// predicted 70 % came out as 70 % right.
void AccuracyPanel::buildChart()
{
    m_chart = new QChart;
    m_chart->setBackgroundRoundness(0);
    m_chart->setMargins(QMargins(4, 4, 8, 4));
    m_chart->setTitle(QStringLiteral("予測した正解の確率と実際の正解率（%）"));
    m_chart->setTitleFont(uiFont(15, true));
    m_chart->legend()->setFont(uiFont(12));
    m_chart->legend()->setAlignment(Qt::AlignBottom);

    auto *perfect = new QLineSeries;
    perfect->setName(QStringLiteral("予測どおり"));
    perfect->append(0, 0);
    perfect->append(100, 100);
    QPen pen(kPerfectLineColour);
    pen.setStyle(Qt::DashLine);
    pen.setWidth(2);
    perfect->setPen(pen);
    m_chart->addSeries(perfect);
    if (m_measured) {
        m_chart->addSeries(points(QStringLiteral("このモデル"), kModelChartColour, m_measured->model.all));
        m_chart->addSeries(points(QStringLiteral("中分類の正解率"), kCategoryRateChartColour, m_measured->rate.all));
    }
    auto *x = new QValueAxis;
    x->setRange(0, 100);
    x->setTickCount(11);
    x->setLabelFormat(QStringLiteral("%d"));
    x->setLabelsFont(uiFont(11));
    x->setTitleText(QStringLiteral("予測"));
    x->setTitleFont(uiFont(11));
    auto *y = new QValueAxis;
    y->setRange(0, 100);
    y->setTickCount(6);
    y->setLabelFormat(QStringLiteral("%d"));
    y->setLabelsFont(uiFont(11));
    y->setTitleText(QStringLiteral("実際"));
    y->setTitleFont(uiFont(11));
    m_chart->addAxis(x, Qt::AlignBottom);
    m_chart->addAxis(y, Qt::AlignLeft);
    // Qt attaches an axis only when both it and the series already belong to the chart, so this
    // loop has to follow the addSeries() and addAxis() calls.
    for (QAbstractSeries *s : m_chart->series()) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    replaceChart(ui->chtCalibration, m_chart);
}

} // namespace mirevo
