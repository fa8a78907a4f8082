/*
 * Shows what the session's model expects of a paper taken today and of one taken on the exam day
 * without further review. Session changes come in through sessionChanged() and end in
 * showForecast(), which stores the new forecast and redraws the figures, the exam day's line, the
 * bars and the table from it. The exam day's part is computed from the stored forecast, so that
 * has to be renewed first. Filling the table also picks the category worth studying next, and the
 * select button passes it to the session.
 */
#include "ui/stats/forecastpage.h"

#include "ui_forecastpage.h"

#include "core/bank/bankdomain.h"
#include "core/selection/statements.h"
#include "core/stats/ratebands.h"
#include "core/study/answering.h"
#include "ui/stats/accuracypanel.h"
#include "ui/widgets/panelsetup.h"
#include "ui/widgets/zoomchartview.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/fonts.h"
#include "core/session/studysession.h"
#include "core/storage/clock.h"
#include "ui/widgets/messages.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>

namespace mirevo {

using namespace stats;

namespace {

// The header labels and the cells built in showForecast() follow this order, so a new column goes
// into all three places, before ColumnCount.
enum Column { Rank, Category, Weight, Chance, Gain, Answered, Coverage, ColumnCount };

// Whole percent, rounded as the menu's panel rounds its rates, so the two can be compared.
int whole(double percent)
{
    return roundHalfToEven(percent);
}

// A probability as a whole percent. Rounding never claims certainty: 99.6 % is "99%超", not "100%".
QString percentText(double p)
{
    const int n = whole(100 * p);
    if (n >= 100 && p < 1)
        return QStringLiteral("99%超");
    // The low end is guarded likewise: 0.004 rounds to 0 but reads "1%未満". Exact 0 and 1 skip both
    // guards and read "0%" and "100%".
    if (n <= 0 && p > 0)
        return QStringLiteral("1%未満");
    return QStringLiteral("%1%").arg(n);
}

// Without a background the label takes its parent's window colour, which wipes out the band colour
// of an earlier forecast. The label must have a parent for that.
void setFigure(QLabel *label, const QString &text, std::optional<QColor> background)
{
    label->setText(text);
    setColour(label, QPalette::Window, background ? *background : label->parentWidget()->palette().color(QPalette::Window));
}

// The chance scale's steps as a line of swatches, palest first.
QString chanceLegend()
{
    QString html = QStringLiteral("確率の色：");
    // Steps are 20 points wide and end one short of the next, 0～19 up to 60～79; the last one runs
    // 80～100 so that 100 has a place.
    for (int step = 0; step < 5; ++step)
        html += QStringLiteral("<span style=\"background-color:%1\">&nbsp;%2～%3%&nbsp;</span> ")
                    .arg(kChanceScale[step].name()).arg(step * 20).arg(step == 4 ? 100 : step * 20 + 19);
    return html;
}

// The number must be that of a known category, since the looked-up entry is used without a null
// check. A weight of 0.083 reads "8.3%".
QString categoryLabel(const CategoryForecast &c)
{
    return QStringLiteral("%1.%2 重み%3%").arg(c.number).arg(middleCategory(c.number)->name)
        .arg(QString::number(100 * c.weight, 'f', 1));
}

QString oneDecimal(double v)
{
    return QString::number(v, 'f', 1);
}

} // namespace

// The chart is built before the first showForecast(), which writes into its bar set and axis. The
// exam day is not read here; it comes with the session's Opened or ExamDateChanged.
ForecastPage::ForecastPage(StudySession &session, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::ForecastPage>()), m_session(session)
{
    ui->setupUi(this);
    ui->lblForecastHeading->setFont(uiFont(24, true));
    ui->lblExamDayForecast->setFont(uiFont(19, true));
    const QFont big = uiFont(60, true);
    for (QLabel *figure : {ui->lblExpectedScore, ui->lblPassChance, ui->lblPassZoneChance})
        figure->setFont(big);
    for (QLabel *small : {ui->lblPapers, ui->lblForecastNote, ui->lblChanceLegend})
        small->setFont(uiFont(18));
    ui->lblScoreRange->setFont(uiFont(20, true));
    ui->lblFewAnswered->setFont(uiFont(21, true));
    setColour(ui->lblFewAnswered, QPalette::WindowText, kSlowAnswerColour.darker(130));
    ui->lblChanceLegend->setTextFormat(Qt::RichText);
    ui->lblChanceLegend->setText(chanceLegend());
    setColour(ui->lblExamDay, QPalette::WindowText, kDaysLeftColour);
    ui->lblExamDay->setFont(uiFont(21, true));

    ui->tblGain->setColumnCount(ColumnCount);
    ui->tblGain->setHorizontalHeaderLabels({QStringLiteral("順位"), QStringLiteral("中分類"), QStringLiteral("重み%"),
                                            QStringLiteral("見込み%"), QStringLiteral("伸びしろ"),
                                            QStringLiteral("解答/問題"), QStringLiteral("網羅率%")});
    setUpPanelTable(ui->tblGain, 16, Category);

    buildChart();
    // "予測の確かさ" takes the place of the categories' chart and table while its button is down.
    ui->btnAccuracy->setFont(uiFont(16, true));
    // The button itself stays visible, as it is also the way back. This runs on a toggle only, so
    // the state at the start is the one set in the form.
    connect(ui->btnAccuracy, &QPushButton::toggled, this, [this](bool accuracy) {
        for (QWidget *w : std::initializer_list<QWidget *>{ui->chtForecast, ui->tblGain, ui->btnForecastSelect,
                                                           ui->lblForecastTarget})
            w->setVisible(!accuracy);
        ui->wgtAccuracy->setVisible(accuracy);
        ui->btnAccuracy->setText(accuracy ? QStringLiteral("中分類別の見込みに戻る") : QStringLiteral("予測の確かさ"));
    });
    m_accuracy = new AccuracyPanel(session, ui->wgtAccuracy);
    auto *accuracyLayout = new QVBoxLayout(ui->wgtAccuracy);
    accuracyLayout->setContentsMargins(0, 0, 0, 0);
    accuracyLayout->addWidget(m_accuracy);
    connect(ui->btnForecastSelect, &QPushButton::clicked, this, &ForecastPage::btnForecastSelectClick);
    connect(&session, &StudySession::changed, this, &ForecastPage::sessionChanged);
    showForecast();
}

void ForecastPage::sessionChanged(const SessionChange &change)
{
    switch (change.kind) {
    case SessionChange::Kind::Opened:
    case SessionChange::Kind::ExamDateChanged:
        // showExamDay() ends with showForecast(), so a moved exam date redraws the whole page too.
        showExamDay(m_session.examDate(), m_session.daysUntilExam());
        if (change.kind == SessionChange::Kind::Opened)
            showForecast();
        break;
    // All of these recompute the whole forecast. That stays cheap on the chart, because
    // showForecast() compares each bar and the labels with what is drawn before it touches them.
    case SessionChange::Kind::AnswerRecorded:
    case SessionChange::Kind::AnswerUndone:
    case SessionChange::Kind::HistoryMerged:
    case SessionChange::Kind::PaperScored:
    case SessionChange::Kind::CountsReloaded:
    case SessionChange::Kind::QuestionsEdited:
        showForecast();
        break;
    case SessionChange::Kind::WeightsFitted:
        showForecast();
        break;
    default:
        break;
    }
}

// Defaulted here, where the form's class is complete, as the unique_ptr needs it to be for
// deleting the form.
ForecastPage::~ForecastPage() = default;

// Builds what stays fixed: axes, mark lines and one bar per category. Later calls change only bar
// values, bar selection and category names. The chart takes over the series and axes added to it,
// so they are not deleted here.
void ForecastPage::buildChart()
{
    m_chart = setUpPanelChart(ui->chtForecast, QStringLiteral("中分類別の正解見込み（%）"), 18, QMargins(4, 4, 12, 4));

    m_chances = new QBarSet(QStringLiteral("見込み"));
    m_chances->setColor(kRateChartColour);
    m_chances->setBorderColor(kRateChartColour.darker(130));
    // Bars of one set share a colour, except selected ones. Selection therefore serves as the mark
    // of a category without answers, and showForecast() sets and clears it.
    m_chances->setSelectedColor(kUnansweredColour);
    // showForecast() reads and replaces values by index and never appends, so every category needs
    // its entry from the start.
    for (int i = 0; i < kCategories; ++i)
        *m_chances << 0;
    auto *bars = new QHorizontalBarSeries;
    bars->append(m_chances);
    bars->setBarWidth(0.7);
    m_chart->addSeries(bars);

    m_categoryAxis = new QBarCategoryAxis;
    m_categoryAxis->setLabelsFont(uiFont(12));
    m_chart->addAxis(m_categoryAxis, Qt::AlignLeft);
    bars->attachAxis(m_categoryAxis);

    auto *rate = new QValueAxis;
    rate->setRange(0, 100);
    // Eleven ticks from 0 to 100 put a number at every 10 percent.
    rate->setTickCount(11);
    rate->setLabelFormat(QStringLiteral("%d"));
    rate->setLabelsFont(uiFont(14, true));
    m_chart->addAxis(rate, Qt::AlignBottom);
    bars->attachAxis(rate);

    // The pass mark and the pass zone as vertical lines across every category, on an axis of their own.
    auto *across = new QValueAxis;
    // With a fixed range of 0 to 1, a line from 0 to 1 spans the full height of the plot however
    // many categories there are.
    across->setRange(0, 1);
    across->setVisible(false);
    m_chart->addAxis(across, Qt::AlignRight);
    for (const auto &[at, colour] : {std::pair{kPassMark, kPassMarkLineColour}, {kPassZone, kPassLineColour}}) {
        auto *line = new QLineSeries;
        line->setName(QStringLiteral("%1%").arg(at));
        line->append(at, 0);
        line->append(at, 1);
        QPen pen(colour);
        pen.setWidth(3);
        line->setPen(pen);
        // A series has to be in the chart before it can be attached to the chart's axes. The
        // shared rate axis places the line at its percentage, the hidden one stretches it.
        m_chart->addSeries(line);
        line->attachAxis(rate);
        line->attachAxis(across);
    }
    keepAxisLabelsWhole(m_chart);
}

void ForecastPage::showExamDay(const QDate &examDay, int daysLeft)
{
    ui->lblExamDay->setText(QStringLiteral("試験日 %1年%2月%3日　あと%4日")
                                .arg(examDay.year()).arg(examDay.month()).arg(examDay.day()).arg(daysLeft));
    // Stored before showForecast() is called, because the exam day's line is computed from it.
    m_examDay = examDay;
    // Counting back from the exam: 20 April with 5 days left gives 15 April.
    m_today = examDay.addDays(-daysLeft);
    showForecast();
}

void ForecastPage::showForecast()
{
    // One model for every day: today's paper and the exam day's differ only by what is forgotten between.
    m_forecast = m_session.modelForecast(m_session.clock().today()).value_or(Forecast{});
    const Forecast &f = m_forecast;

    // Without a valid forecast the figures fall back to dashes and lose their colours, so nothing
    // of an earlier forecast stays on the page.
    if (!f.valid()) {
        for (QLabel *figure : {ui->lblExpectedScore, ui->lblPassChance, ui->lblPassZoneChance})
            setFigure(figure, QStringLiteral("―"), std::nullopt);
        ui->lblPapers->setText(QStringLiteral("問題がないため予測できません"));
        ui->lblScoreRange->clear();
    } else {
        // The band is chosen from the rounded score, so the colour always agrees with the number
        // shown: 69.6 reads 70 and is coloured as 70.
        const int score = whole(f.expectedScore);
        setFigure(ui->lblExpectedScore, QStringLiteral("%1点").arg(score), bandColour(rateBand(score)));
        ui->lblScoreRange->setText(QStringLiteral("80%の確率で %1～%2点")
                                       .arg(whole(f.scoreLow)).arg(whole(f.scoreHigh)));
        setFigure(ui->lblPassChance, percentText(f.passChance), chanceColour(f.passChance));
        setFigure(ui->lblPassZoneChance, percentText(f.passZoneChance), chanceColour(f.passZoneChance));
        // first() and last() need a list that is not empty, so a valid forecast must have at least
        // one paper. The last entry is printed as the start of the range.
        ui->lblPapers->setText(QStringLiteral("重み：直近%1回の試験の出題割合\n%2～%3")
                                   .arg(f.papers.size()).arg(f.papers.last(), f.papers.first()));
    }
    // Has to come after m_forecast is renewed, since it projects that forecast to the exam day.
    showExamDayForecast();
    ui->lblFewAnswered->setVisible(f.valid() && f.fewAnswered());
    ui->lblCoverage->setText(QStringLiteral("網羅率 %1%（解答 %2問／全 %3問）")
                                 .arg(whole(100 * f.coverage())).arg(f.total.answered).arg(f.total.all));

    // Category 1 at the top, as in the menu's panel: horizontal bars run from the bottom up (the axis'
    // reverse flag does not turn them). The labels carry the weights, which only a new bank changes.
    QStringList labels;
    for (int i = 0; i < kCategories; ++i) {
        // Bar 0 is at the bottom and gets the highest number. With five categories, bar 0 would be
        // category 5 and bar 4 category 1.
        const int number = kCategories - i;
        const double chance = f.valid() ? 100 * f.category(number).chance : 0;
        // A category with nothing answered is drawn as such, in a colour of its own, not as a chance bar.
        const bool unanswered = f.valid() && f.category(number).nothingAnswered();
        labels << (f.valid() ? categoryLabel(f.category(number)) + (unanswered ? QStringLiteral(" 未解答") : QString())
                             : QStringLiteral("%1.%2").arg(number).arg(middleCategory(number)->name));
        // Written in both directions, so a category loses the mark with its first answer and gets
        // it back when that answer is undone.
        if (m_chances->isBarSelected(i) != unanswered)
            m_chances->setBarSelected(i, unanswered);
        // An answer moves one category: only its bar is laid out and drawn again.
        if (m_chances->at(i) != chance)
            m_chances->replace(i, chance);
    }
    // The labels also carry the 未解答 mark, so the first answer in a category changes them as well.
    // Otherwise they compare equal and the axis is not laid out again.
    if (m_categoryAxis->categories() != labels)
        m_categoryAxis->setCategories(labels);

    // No rows without a valid forecast. Shrinking the table deletes the items of the rows dropped,
    // and rows added start without items.
    ui->tblGain->setRowCount(f.valid() ? int(f.ranking.size()) : 0);
    // 0 stands for no target and is set anew each time, so a category finished since the last call
    // does not linger.
    m_target = 0;
    for (int row = 0; f.valid() && row < f.ranking.size(); ++row) {
        const CategoryForecast &c = f.category(f.ranking[row]);
        const QString chance = oneDecimal(100 * c.chance)
            + (c.nothingAnswered() ? QStringLiteral("（解答なし）") : QString());
        const QStringList cells{QString::number(row + 1),
                                QStringLiteral("%1.%2").arg(c.number).arg(middleCategory(c.number)->name),
                                oneDecimal(100 * c.weight),
                                chance,
                                QString::number(c.gain, 'f', 2),
                                QStringLiteral("%1/%2").arg(c.counts.answered).arg(c.counts.all),
                                QString::number(whole(100 * c.coverage()))};
        for (int column = 0; column < ColumnCount; ++column) {
            auto *item = ui->tblGain->item(row, column);
            // Items are made once per cell and owned by the table; later calls only change their
            // text.
            if (!item) {
                item = new QTableWidgetItem;
                item->setTextAlignment(column == Category ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
                ui->tblGain->setItem(row, column, item);
            }
            item->setText(cells[column]);
        }
        // The first row in ranking order that has something to gain and a question not yet correct
        // becomes the target. A category with 40 of 40 correct is passed over for the next; the
        // loop goes on to fill the remaining rows.
        if (!m_target && c.gain > 0 && c.counts.all > c.counts.correct)
            m_target = c.number;
    }

    ui->btnForecastSelect->setEnabled(m_target != 0);
    if (m_target) {
        // With 50 questions, 30 answered and 22 correct this reads 20 unanswered and 8 wrong:
        // together the 28 not yet correct that made the category a target.
        const CategoryCounts &t = f.category(m_target).counts;
        ui->lblForecastTarget->setText(QStringLiteral("対象：%1.%2（未解答 %3問・間違い %4問）")
                                           .arg(m_target).arg(middleCategory(m_target)->name)
                                           .arg(t.all - t.answered).arg(t.answered - t.correct));
    } else {
        ui->lblForecastTarget->setText(QStringLiteral("伸びしろのある中分類に、未解答・間違えている問題はありません"));
    }
}

void ForecastPage::showExamDayForecast()
{
    // Every question's memory, as the session keeps it.
    const review::ExamDayData *data = m_session.examDayData();
    // Without the session's data or a valid exam day an empty result takes the place of the old
    // one.
    m_examDayForecast = data && m_examDay.isValid() ? data->forecast(m_forecast, m_examDay) : review::ExamDayForecast{};
    const review::ExamDayForecast &e = m_examDayForecast;
    // Text and colour are both cleared, or the band of an earlier forecast would remain as an
    // empty coloured strip.
    if (!e.valid) {
        ui->lblExamDayForecast->setText(QString());
        setColour(ui->lblExamDayForecast, QPalette::Window, palette().color(QPalette::Window));
        return;
    }
    const QString passText = percentText(e.passChance);
    const QString zoneText = percentText(e.passZoneChance);
    const int score = whole(e.expectedScore);
    // What forgetting costs: the same model today (the box above) against the exam day.
    const double lost = e.expectedScore - m_forecast.expectedScore;
    // The scores are rounded singly and the loss is taken from the exact values, so they need not
    // add up: 71.4 today and 67.6 on the exam day read 71, 68 and −3.8. The hyphen is replaced by
    // a true minus sign.
    ui->lblExamDayForecast->setText(
        QStringLiteral("試験日（%1）まで何も復習しなければ：予想得点 %2点（今日の%3点から忘れる分 %4点）"
                       "　合格 %5　合格圏 %6")
            .arg(m_examDay.toString(QStringLiteral("yyyy/MM/dd")))
            .arg(score)
            .arg(whole(m_forecast.expectedScore))
            .arg(QString::number(lost, 'f', 1).replace(u'-', QChar(0x2212)))
            .arg(passText, zoneText));
    // Coloured from the rounded score like today's box, so equal numbers have equal colours in
    // both.
    setColour(ui->lblExamDayForecast, QPalette::Window, bandColour(rateBand(score)));
}

void ForecastPage::btnForecastSelectClick()
{
    // 0 has no category entry to look up, so this check also covers a call made while the button
    // is disabled.
    if (!m_target)
        return;
    // The page asks for studying only if guarded() returns true; otherwise the learner stays here.
    // The selection follows m_target, not the row marked in the table.
    if (guarded(this, [this] {
            m_session.applySelection(selection::toLearnInMiddleCategory(middleCategory(m_target)->name));
        }))
        emit studyWanted();
}

} // namespace mirevo
