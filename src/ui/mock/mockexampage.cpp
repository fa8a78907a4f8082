#include "ui/mock/mockexampage.h"

#include "ui_mockexampage.h"

#include "core/bank/bankdomain.h"
#include "core/selection/statements.h"
#include "core/session/studysession.h"
#include "core/stats/forecast.h"
#include "core/storage/clock.h"
#include "core/storage/timetext.h"
#include "core/answer/marks.h"
#include "ui/widgets/zoomchartview.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/messages.h"

#include <QChart>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineSeries>
#include <QMessageBox>
#include <QPushButton>
#include <QScatterSeries>
#include <QTimer>
#include <QValueAxis>

namespace mirevo {

namespace {

// How often the countdown is stored while it runs, so that a crash loses little of it.
constexpr int kSaveEverySeconds = 30;

enum ReviewColumn { RvNumber, RvId, RvCategory, RvChosen, RvCorrect, RvMark, ReviewColumns };
enum CategoryColumn { CtName, CtQuestions, CtRight, CtRate, CategoryColumns };
enum AttemptColumn { AtDate, AtScore, AtVerdict, AtUsed, AtForecast, AttemptColumns };

QString categoryName(int number)
{
    const MiddleCategory *c = middleCategory(number);
    return c ? QStringLiteral("%1.%2").arg(number).arg(c->name) : QString::number(number);
}

void setCell(QTableWidget *table, int row, int column, const QString &text, Qt::Alignment align = Qt::AlignCenter)
{
    auto *item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        table->setItem(row, column, item);
    }
    item->setTextAlignment(align | Qt::AlignVCenter);
    item->setText(text);
}

void setUpTable(QTableWidget *table, const QStringList &headers)
{
    table->setColumnCount(int(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setFont(uiFont(17));
    table->horizontalHeader()->setFont(uiFont(17, true));
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(24);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

bool askBox(QWidget *parent, const QString &text)
{
    return QMessageBox::question(parent, QStringLiteral("採点の確認"), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No)
        == QMessageBox::Yes;
}

} // namespace

MockExamPage::MockExamPage(StudySession &session, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::MockExamPage>()), m_session(session), m_confirm(askBox)
{
    ui->setupUi(this);
    ui->lblMockTime->setFont(uiFont(34, true));
    ui->lblMockTimeCaption->setFont(uiFont(20, true));
    ui->lblMockProgress->setFont(uiFont(20));
    ui->lblMockNumber->setFont(uiFont(26, true));
    ui->lblMockScore->setFont(uiFont(40, true));
    ui->lblMockUsed->setFont(uiFont(20));
    ui->lblMockResults->setFont(uiFont(20, true));
    ui->lblMockKeys->setFont(uiFont(16));
    ui->lblMockWrong->setFont(uiFont(18));
    ui->cbxMockAns->setFont(uiFont(27));
    ui->cbxMockAns->setCurrentIndex(-1);
    ui->cbxMockAns->setToolTip(QStringLiteral("解答を選択してください。\nキー：1～4、ア～エ、a・i・u・e"));
    ui->btnMockPrev->setToolTip(QStringLiteral("前の問題へ（←）"));
    ui->btnMockNext->setToolTip(QStringLiteral("次の問題へ（Enter または →）"));
    ui->resultsLayout->setColumnStretch(0, 5);
    ui->resultsLayout->setColumnStretch(1, 6);
    ui->resultsLayout->setRowStretch(2, 3);
    ui->resultsLayout->setRowStretch(4, 2);
    ui->questionLayout->setStretch(0, 3);
    ui->questionLayout->setStretch(1, 2);

    setUpTable(ui->tblMockCategories,
               {QStringLiteral("中分類"), QStringLiteral("出題"), QStringLiteral("正解"), QStringLiteral("正解率")});
    ui->tblMockCategories->horizontalHeader()->setSectionResizeMode(CtName, QHeaderView::Stretch);
    setUpTable(ui->tblMockReview, {QStringLiteral("問"), QStringLiteral("ID"), QStringLiteral("中分類"),
                                   QStringLiteral("解答"), QStringLiteral("正解"), QStringLiteral("判定")});
    ui->tblMockReview->horizontalHeader()->setSectionResizeMode(RvCategory, QHeaderView::Stretch);
    setUpTable(ui->dbgMockResults, {QStringLiteral("実施日"), QStringLiteral("得点"), QStringLiteral("合否"),
                                    QStringLiteral("所要時間"), QStringLiteral("開始時の合格予測")});
    ui->dbgMockResults->horizontalHeader()->setSectionResizeMode(AtForecast, QHeaderView::Stretch);
    buildChart();
    ui->explainLayout->setStretch(0, 3);
    ui->explainLayout->setStretch(1, 2);
    ui->dbiMockExplainFig->hide();
    ui->lblMockScore->setText(QStringLiteral("まだ模擬試験を受けていません"));
    ui->lblMockUsed->setText(QStringLiteral("「模擬試験を開始」で%1問・%2分の試験が始まります。合格は%3問以上です。")
                                 .arg(mock::kPaperQuestions).arg(mock::kTimeLimitSeconds / 60)
                                 .arg(stats::questionsFor(stats::kPassMark)));

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("tmrMock"));
    m_timer->setInterval(250);
    connect(m_timer, &QTimer::timeout, this, &MockExamPage::tick);

    connect(ui->btnMockStart, &QPushButton::clicked, this, &MockExamPage::btnMockStartClick);
    connect(ui->btnMockFinish, &QPushButton::clicked, this, &MockExamPage::btnMockFinishClick);
    connect(ui->btnMockPrev, &QPushButton::clicked, this, &MockExamPage::btnMockPrevClick);
    connect(ui->btnMockNext, &QPushButton::clicked, this, &MockExamPage::btnMockNextClick);
    connect(ui->btnMockSelectWrong, &QPushButton::clicked, this, &MockExamPage::btnMockSelectWrongClick);
    connect(ui->cbxMockAns, &QComboBox::activated, this, &MockExamPage::choose);
    connect(ui->chkMockFlag, &QCheckBox::clicked, this, &MockExamPage::flagChanged);
    connect(ui->tblMockReview, &QTableWidget::currentCellChanged, this, [this](int row) { showReviewed(row); });

    // The study page's keys, wherever the focus is on the paper.
    for (QWidget *child : ui->pageMockSitting->findChildren<QWidget *>())
        child->installEventFilter(this);
    ui->pageMockSitting->installEventFilter(this);

    connect(&m_session, &StudySession::changed, this, &MockExamPage::sessionChanged);
    showSitting(false);
    load();
}

MockExamPage::~MockExamPage() = default;

void MockExamPage::sessionChanged(const SessionChange &change)
{
    if (change.kind == SessionChange::Kind::Opened)
        load();
}

void MockExamPage::load()
{
    m_attempt.reset();
    m_result.reset();
    Database *db = m_session.database();
    if (!db) {
        showSitting(false);
        return;
    }
    guarded(this, [&] {
        m_attempt = mock::MockAttempt::running(*db, m_session.clock());
        if (!m_attempt) {
            const QList<mock::AttemptScore> all = mock::scoredAttempts(*db);
            if (!all.isEmpty())
                m_result = mock::loadResult(*db, all.last().attempt);
        }
    });
    if (m_attempt) {
        buildStrip();
        showSitting(true);
        showQuestion(1);
        if (isVisible())
            m_attempt->resume();
        showCountdown();
    } else {
        showSitting(false);
    }
    showAttempts();
    if (m_result)
        showResult(*m_result);
}

QPushButton *MockExamPage::stripButton(int position) const
{
    return m_strip.value(position - 1);
}

void MockExamPage::clearStrip()
{
    m_strip.clear();
    while (QLayoutItem *item = ui->stripLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void MockExamPage::buildStrip()
{
    clearStrip();
    if (!m_attempt)
        return;
    for (int p = 1; p <= m_attempt->size(); ++p) {
        auto *button = new QPushButton(QString::number(p), ui->pnlMockStrip);
        button->setObjectName(QStringLiteral("btnMockQ%1").arg(p));
        button->setFixedSize(44, 36);
        button->setFont(uiFont(17, true));
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, [this, p] { showQuestion(p); });
        ui->stripLayout->addWidget(button);
        m_strip << button;
    }
    ui->stripLayout->addStretch(1);
}

// Answered places are blue, unanswered white; a place kept for a second look shows its number in red
// with a ？; the place on screen has a thick frame.
void MockExamPage::updateStrip()
{
    if (!m_attempt)
        return;
    for (int p = 1; p <= m_strip.size(); ++p) {
        const mock::AttemptQuestion &q = m_attempt->question(p);
        QPushButton *button = m_strip[p - 1];
        button->setText(q.flagged ? QStringLiteral("%1？").arg(p) : QString::number(p));
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: %3px solid %4; }")
                                  .arg(q.answered() ? kPassBandColour.name() : QStringLiteral("white"),
                                       q.flagged ? QStringLiteral("red") : QStringLiteral("black"))
                                  .arg(p == m_position ? 3 : 1)
                                  .arg(p == m_position ? QStringLiteral("navy") : QStringLiteral("gray")));
        button->setToolTip(q.answered() ? QStringLiteral("解答済み") : QStringLiteral("未解答"));
    }
    ui->lblMockProgress->setText(QStringLiteral("解答済み %1／%2問　見直し %3問")
                                     .arg(m_attempt->size() - m_attempt->unanswered())
                                     .arg(m_attempt->size())
                                     .arg(std::count_if(m_attempt->questions().begin(), m_attempt->questions().end(),
                                                        [](const mock::AttemptQuestion &q) { return q.flagged; })));
}

void MockExamPage::showSitting(bool sitting)
{
    ui->stkMock->setCurrentWidget(sitting ? ui->pageMockSitting : ui->pageMockResults);
    ui->btnMockStart->setEnabled(!sitting && m_session.database());
    ui->btnMockFinish->setEnabled(sitting);
    ui->lblMockTime->setVisible(sitting);
    ui->lblMockTimeCaption->setVisible(sitting);
    ui->lblMockProgress->setVisible(sitting);
    if (sitting) {
        m_timer->start();
    } else {
        m_timer->stop();
        clearStrip();
    }
}

void MockExamPage::showCountdown()
{
    if (!m_attempt)
        return;
    const int left = m_attempt->timeLeft();
    ui->lblMockTime->setText(mock::countdownText(left));
    setColour(ui->lblMockTime, QPalette::WindowText, left <= mock::kWarningSeconds ? kMockLastMinutesColour : QColor(Qt::black));
}

void MockExamPage::tick()
{
    if (!m_attempt)
        return;
    showCountdown();
    if (m_attempt->timeUp()) {
        finish(true);
        return;
    }
    if (m_attempt->isSuspended())
        return;
    const int left = m_attempt->timeLeft();
    if (m_savedLeft < 0 || m_savedLeft - left >= kSaveEverySeconds) {
        m_savedLeft = left;
        // A failed store loses only the seconds since the last one: the next choice stores them again.
        try {
            m_attempt->saveTimeLeft();
        } catch (const DbError &) {
        }
    }
}

void MockExamPage::showQuestion(int position)
{
    if (!m_attempt || position < 1 || position > m_attempt->size())
        return;
    m_position = position;
    const mock::AttemptQuestion &q = m_attempt->question(position);
    ui->lblMockNumber->setText(QStringLiteral("問%1").arg(position));
    ui->edtMockID->setText(QString::number(q.id));
    ui->cbxMockAns->setCurrentIndex(int(kLetters.indexOf(q.chosen)));
    ui->chkMockFlag->setChecked(q.flagged);
    ui->btnMockPrev->setEnabled(position > 1);
    ui->btnMockNext->setEnabled(position < m_attempt->size());
    ui->dbmMockQuest->clear();
    ui->dbmMockAnswer->clear();
    ui->dbiMockQuestFig->clear();
    if (Database *db = m_session.database()) {
        guarded(this, [&] {
            if (const auto texts = study::loadTexts(*db, q.id)) {
                ui->dbmMockQuest->setPlainText(texts->question);
                ui->dbmMockAnswer->setPlainText(texts->choices);
            }
            ui->dbiMockQuestFig->setImageData(study::loadFigures(*db, q.id).question);
        });
    }
    ui->dbiMockQuestFig->setVisible(ui->dbiMockQuestFig->hasImage());
    updateStrip();
    if (isVisible())
        ui->cbxMockAns->setFocus(Qt::OtherFocusReason);
}

bool MockExamPage::canStore(const QString &notDone)
{
    Database *db = m_session.database();
    if (!db)
        return false;
    if (!db->readOnly())
        return true;
    messages::warning(this, notDone + QStringLiteral("データベースが読み取り専用のため、この起動中は何も保存できません。"));
    return false;
}

void MockExamPage::choose(int letter)
{
    if (!m_attempt || letter < 0 || letter >= kLetters.size())
        return;
    const int position = m_position;
    const bool stored = guarded(this, [&] { m_attempt->choose(position, kLetters[letter]); },
                                QStringLiteral("解答は保存されていません。"));
    // What the list shows is always what is stored.
    ui->cbxMockAns->setCurrentIndex(int(kLetters.indexOf(m_attempt->question(position).chosen)));
    if (stored)
        updateStrip();
}

void MockExamPage::flagChanged(bool flagged)
{
    if (!m_attempt)
        return;
    guarded(this, [&] { m_attempt->setFlagged(m_position, flagged); }, QStringLiteral("見直しの印は保存されていません。"));
    ui->chkMockFlag->setChecked(m_attempt->question(m_position).flagged);
    updateStrip();
}

void MockExamPage::btnMockPrevClick()
{
    showQuestion(m_position - 1);
}

void MockExamPage::btnMockNextClick()
{
    showQuestion(m_position + 1);
}

void MockExamPage::btnMockStartClick()
{
    Database *db = m_session.database();
    if (!db || m_attempt)
        return;
    if (!canStore(QStringLiteral("模擬試験を始められません。")))
        return;
    const bool started = guarded(this, [&] {
        const stats::PaperWeights weights = stats::PaperWeights::load(*db);
        if (weights.papers.isEmpty())
            throw DbError(QStringLiteral("問題集に試験の問題がないため、模擬試験を作れません"));
        // The forecast of this moment is kept with the attempt, to be compared with its score.
        const std::optional<stats::Forecast> forecast = m_session.forecast();
        std::optional<double> pass, expected;
        if (forecast && forecast->valid()) {
            pass = forecast->passChance;
            expected = forecast->expectedScore;
        }
        const QList<mock::PaperQuestion> paper =
            mock::drawPaper(*db, weights.paperQuestions, quint64(m_session.clock().now().toMSecsSinceEpoch()));
        m_attempt = mock::MockAttempt::start(*db, m_session.clock(), paper, pass, expected);
    });
    if (!started)
        return;
    m_savedLeft = m_attempt->timeLeft();
    buildStrip();
    showSitting(true);
    showQuestion(1);
    showCountdown();
}

void MockExamPage::btnMockFinishClick()
{
    if (!m_attempt)
        return;
    if (m_attempt->timeUp()) {
        finish(true);
        return;
    }
    if (const int n = m_attempt->unanswered()) {
        if (!m_confirm(this, QStringLiteral("未解答の問題が%1問あります。\n採点しますか？（未解答の問題は不正解になり、解答履歴には記録されません）").arg(n)))
            return;
    }
    finish(false);
}

void MockExamPage::finish(bool timeUp)
{
    if (!m_attempt || !canStore(QStringLiteral("採点できません。")))
        return;
    m_timer->stop();
    std::optional<mock::MockResult> result;
    const bool scored = guarded(
        this,
        [&] {
            result = m_attempt->finish([this](const QList<study::Answer> &answers, const std::function<void()> &also) {
                m_session.recordAnswers(answers, also);
            });
        },
        QStringLiteral("採点は保存されていません。"));
    if (!scored) {
        // The paper stays as it was and can be scored again; a countdown that ran out waits for the button.
        if (!timeUp)
            m_timer->start();
        return;
    }
    m_attempt.reset();
    m_savedLeft = -1;
    m_result = result;
    showSitting(false);
    showAttempts();
    showResult(*m_result);
    if (timeUp)
        messages::info(this, QStringLiteral("時間になりました。採点しました。"));
}

void MockExamPage::showResult(const mock::MockResult &result)
{
    const mock::AttemptScore &s = result.score;
    ui->lblMockScore->setText(s.scoreText());
    setColour(ui->lblMockScore, QPalette::WindowText, s.passed() ? kPassLineColour : kPassMarkLineColour);
    ui->lblMockUsed->setText(QStringLiteral("%1 実施　所要時間 %2（制限 %3分）")
                                 .arg(s.started.toString(QStringLiteral("yyyy/MM/dd HH:mm")), mock::usedText(s.secondsUsed))
                                 .arg(mock::kTimeLimitSeconds / 60));

    ui->tblMockCategories->setRowCount(int(result.categories.size()));
    for (int row = 0; row < result.categories.size(); ++row) {
        const mock::CategoryScore &c = result.categories[row];
        setCell(ui->tblMockCategories, row, CtName, categoryName(c.category), Qt::AlignLeft);
        setCell(ui->tblMockCategories, row, CtQuestions, QString::number(c.questions));
        setCell(ui->tblMockCategories, row, CtRight, QString::number(c.right));
        setCell(ui->tblMockCategories, row, CtRate, QStringLiteral("%1%").arg(std::lround(100.0 * c.right / c.questions)));
    }

    ui->tblMockReview->setRowCount(int(result.questions.size()));
    int wrong = 0;
    for (int row = 0; row < result.questions.size(); ++row) {
        const mock::AttemptQuestion &q = result.questions[row];
        setCell(ui->tblMockReview, row, RvNumber, QString::number(q.position));
        setCell(ui->tblMockReview, row, RvId, QString::number(q.id));
        setCell(ui->tblMockReview, row, RvCategory, categoryName(q.category), Qt::AlignLeft);
        setCell(ui->tblMockReview, row, RvChosen, q.answered() ? q.chosen : QStringLiteral("未解答"));
        setCell(ui->tblMockReview, row, RvCorrect, q.correct);
        setCell(ui->tblMockReview, row, RvMark, q.right() ? kRight : kWrong);
        ui->tblMockReview->item(row, RvMark)->setForeground(q.right() ? QColor(Qt::blue) : QColor(Qt::red));
        wrong += q.right() ? 0 : 1;
    }
    ui->lblMockWrong->setText(wrong ? QStringLiteral("間違い・未解答 %1問").arg(wrong)
                                    : QStringLiteral("全問正解です"));
    ui->btnMockSelectWrong->setEnabled(wrong > 0);
    ui->dbmMockExplain->clear();
    ui->dbiMockExplainFig->clear();
    // The first question's explanation, also when the first row was already the current one.
    if (!result.questions.isEmpty()) {
        ui->tblMockReview->setCurrentCell(0, RvNumber);
        showReviewed(0);
    }
}

void MockExamPage::showReviewed(int row)
{
    ui->dbmMockExplain->clear();
    ui->dbiMockExplainFig->clear();
    Database *db = m_session.database();
    if (!m_result || !db || row < 0 || row >= m_result->questions.size())
        return;
    const mock::AttemptQuestion &q = m_result->questions[row];
    guarded(this, [&] {
        if (const auto texts = study::loadTexts(*db, q.id))
            ui->dbmMockExplain->setPlainText(QStringLiteral("問%1（ID %2）　正解 %3\n\n%4\n\n【解説】\n%5")
                                                 .arg(q.position)
                                                 .arg(q.id)
                                                 .arg(texts->correct, texts->question, texts->explanation));
        ui->dbiMockExplainFig->setImageData(study::loadFigures(*db, q.id).explanation);
    });
    ui->dbiMockExplainFig->setVisible(ui->dbiMockExplainFig->hasImage());
}

void MockExamPage::showAttempts()
{
    QList<mock::AttemptScore> all;
    if (Database *db = m_session.database())
        guarded(this, [&] { all = mock::scoredAttempts(*db); });
    ui->dbgMockResults->setRowCount(int(all.size()));
    // The newest attempt on top.
    for (int i = 0; i < all.size(); ++i) {
        const mock::AttemptScore &s = all[all.size() - 1 - i];
        setCell(ui->dbgMockResults, i, AtDate, s.started.toString(QStringLiteral("yyyy/MM/dd HH:mm")));
        setCell(ui->dbgMockResults, i, AtScore, QStringLiteral("%1/%2（%3%）").arg(s.right).arg(s.questions).arg(s.percent()));
        setCell(ui->dbgMockResults, i, AtVerdict, s.verdict());
        setCell(ui->dbgMockResults, i, AtUsed, mock::usedText(s.secondsUsed));
        setCell(ui->dbgMockResults, i, AtForecast,
                s.passChance ? QStringLiteral("%1%").arg(std::lround(100 * *s.passChance)) : QStringLiteral("―"));
    }
    QList<QPointF> points;
    for (int i = 0; i < all.size(); ++i)
        points << QPointF(i + 1, all[i].percent());
    m_scores->replace(points);
    m_points->replace(points);
    // A tick on every attempt, or on every few once there are many.
    m_attemptAxis->setRange(0.5, std::max<qreal>(all.size(), 1) + 0.5);
    m_attemptAxis->setTickInterval(std::max<qsizetype>(1, (all.size() + 9) / 10));
}

void MockExamPage::buildChart()
{
    m_chart = new QChart;
    m_chart->legend()->hide();
    m_chart->setBackgroundRoundness(0);
    m_chart->setMargins(QMargins(4, 4, 12, 4));
    m_chart->setTitle(QStringLiteral("模擬試験の得点（%）"));
    m_chart->setTitleFont(uiFont(17, true));
    replaceChart(ui->chtMockScores, m_chart);
    ui->chtMockScores->setRenderHint(QPainter::Antialiasing);

    m_attemptAxis = new QValueAxis;
    m_attemptAxis->setLabelFormat(QStringLiteral("%d"));
    m_attemptAxis->setLabelsFont(uiFont(13));
    m_attemptAxis->setTitleText(QStringLiteral("回"));
    m_attemptAxis->setTitleFont(uiFont(13));
    m_attemptAxis->setTickType(QValueAxis::TicksDynamic);
    m_attemptAxis->setTickAnchor(1);
    m_attemptAxis->setTickInterval(1);
    m_attemptAxis->setRange(0.5, 1.5);
    m_chart->addAxis(m_attemptAxis, Qt::AlignBottom);
    auto *rate = new QValueAxis;
    rate->setRange(0, 100);
    rate->setTickCount(6);
    rate->setLabelFormat(QStringLiteral("%d"));
    rate->setLabelsFont(uiFont(13));
    m_chart->addAxis(rate, Qt::AlignLeft);

    m_scores = new QLineSeries;
    m_scores->setColor(kRateChartColour);
    m_points = new QScatterSeries;
    m_points->setColor(kRateChartColour);
    m_points->setMarkerSize(9);
    // The pass mark across every attempt, on an axis of its own so it spans the whole width.
    auto *across = new QValueAxis;
    across->setRange(0, 1);
    across->setVisible(false);
    m_chart->addAxis(across, Qt::AlignTop);
    auto *pass = new QLineSeries;
    pass->setName(QStringLiteral("%1%").arg(stats::kPassMark));
    pass->append(0, stats::kPassMark);
    pass->append(1, stats::kPassMark);
    QPen pen(kPassMarkLineColour);
    pen.setWidth(2);
    pass->setPen(pen);
    m_chart->addSeries(pass);
    pass->attachAxis(across);
    pass->attachAxis(rate);
    for (QXYSeries *series : std::initializer_list<QXYSeries *>{m_scores, m_points}) {
        m_chart->addSeries(series);
        series->attachAxis(m_attemptAxis);
        series->attachAxis(rate);
    }
}

void MockExamPage::btnMockSelectWrongClick()
{
    if (!m_result)
        return;
    QList<qint64> wrong;
    for (const mock::AttemptQuestion &q : m_result->questions)
        if (!q.right())
            wrong << q.id;
    if (wrong.isEmpty())
        return;
    if (guarded(this, [&] { m_session.applySelection(selection::byIds(wrong)); }))
        emit studyWanted();
}

void MockExamPage::suspendAttempt()
{
    if (m_attempt && !m_attempt->isSuspended())
        guarded(this, [&] { m_attempt->suspend(); }, QStringLiteral("残り時間は保存されていません。"));
}

void MockExamPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_attempt) {
        m_attempt->resume();
        m_savedLeft = m_attempt->timeLeft();
        showCountdown();
        ui->cbxMockAns->setFocus(Qt::OtherFocusReason);
    }
}

void MockExamPage::hideEvent(QHideEvent *event)
{
    suspendAttempt();
    QWidget::hideEvent(event);
}

bool MockExamPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_attempt)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    const int letter = letterForKey(key->text());
    if (letter >= 0) {
        choose(letter);
        return true;
    }
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (qobject_cast<QPushButton *>(watched) || qobject_cast<QCheckBox *>(watched) || key->isAutoRepeat())
            return false;
        btnMockNextClick();
        return true;
    case Qt::Key_Right:
        if (!key->isAutoRepeat())
            btnMockNextClick();
        return true;
    case Qt::Key_Left:
        if (!key->isAutoRepeat())
            btnMockPrevClick();
        return true;
    default:
        return false;
    }
}

} // namespace mirevo
