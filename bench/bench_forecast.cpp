// Prints what the pass forecast costs on a bank of 5,000 questions over 35 papers: reading its figures at
// start-up, computing the forecast, and one answer stored through the session with the forecast page's
// refresh after it (compute, table and chart), which runs inside the answer's own frame; and what drawing
// the page costs.
#include "core/bank/bankdomain.h"
#include "core/selection/statements.h"
#include "core/session/studysession.h"
#include "core/storage/clock.h"
#include "core/storage/dataset.h"
#include "core/stats/forecast.h"
#include "core/storage/database.h"
#include "core/study/answering.h"
#include "ui/stats/forecastpage.h"
#include "timing.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

using namespace mirevo;
using bench::millis;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    auto db = Database::createNew(dir.filePath(QStringLiteral("bench.db")));
    const int questions = 5000;
    const QStringList &papers = examNames();
    db->transaction([&] {
        for (int id = 1; id <= questions; ++id) {
            const MiddleCategory &c = middleCategories()[id % middleCategories().size()];
            db->exec(Statement("INSERT INTO qbpm (ID,EXAM_NAME,NUMBER,category_number,CATEGORY,category_main,KEYWORD,"
                               "QUEST_STATE,ANSWER,CORRECT,EXPLAIN_STATE,POINT,HANTEI) VALUES "
                               "(:id,:exam,:n,:cn,:cat,:main,'WBS','問','ア\nイ\nウ\nエ','ア','解説','ポイント',:h)")
                         .bind(":id", id)
                         .bind(":exam", papers[id % papers.size()])
                         .bind(":n", id % 25 + 1)
                         .bind(":cn", c.number)
                         .bind(":cat", c.name)
                         .bind(":main", c.large)
                         .bind(":h", id % 3 == 0 ? QVariant() : QVariant(id % 3 == 1 ? kRight : kWrong)));
        }
    });

    std::printf("questions %d over %lld papers\n", questions, qsizetype(papers.size()));
    stats::PaperWeights weights;
    stats::LastAnswerCounts counts;
    std::printf("read the figures (start-up):             %8.3f ms\n", millis([&] {
                    weights = stats::PaperWeights::load(*db);
                    counts = stats::LastAnswerCounts::load(*db);
                }));
    std::printf("compute the forecast:                    %8.4f ms\n",
                millis([&] { stats::computeForecast(weights.with(counts)); }, 100));

    FixedClock clock(QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    StudySession session(QString(), clock);
    session.adopt(std::move(db));
    ForecastPage page(session);
    page.resize(1262, 920);
    session.reloadCounts();
    session.qryQuestSelect().refresh(selection::allQuestions());
    const int answers = 500;
    // One answer after another (stored, then the page refreshed), moving questions of every category
    // between the marks.
    int next = 0;
    auto answerAll = [&](bool drawn) {
        for (int i = 0; i < answers; ++i, ++next) {
            session.qryQuestSelect().moveTo((next * 37) % session.qryQuestSelect().recordCount());
            study::Answer answer = study::Answer::forCurrentRow(session.qryQuestSelect());
            answer.chosen = QStringLiteral("ア");
            answer.judgement.right = next % 2;
            answer.at = clock.now();
            clock.advance(1000);
            session.recordAnswer(answer);
            QApplication::processEvents(); // the chart lays its bars out again
            if (drawn)
                page.repaint();            // the table and the chart drawn again, as on screen
        }
    };
    // While the learner answers, the page is a tab behind the study page: it is patched, not drawn.
    page.hide();
    std::printf("answer stored + page refresh, behind:    %8.3f ms (mean of %d)\n",
                millis([&] { answerAll(false); }, 3) / answers, answers);
    page.show();
    std::printf("answer stored + page refresh, in front:  %8.3f ms (mean of %d)\n",
                millis([&] { answerAll(true); }, 3) / answers, answers);
    std::printf("page drawn with nothing changed:         %8.3f ms\n", millis([&] {
                    QApplication::processEvents();
                    page.repaint();
                }, 20));
    return 0;
}
