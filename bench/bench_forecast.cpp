// Prints what the pass forecast costs on a bank of 5,000 questions over 35 papers: reading its figures at
// start-up, computing the forecast, and the forecast page's refresh after one answer (patch, compute,
// table and chart), which runs inside the answer's own frame; and what drawing the page costs.
#include "core/bank/bankdomain.h"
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
    stats::ForecastData data;
    std::printf("read the figures (start-up):             %8.3f ms\n",
                millis([&] { data = stats::ForecastData::load(*db); }));
    std::printf("compute the forecast:                    %8.4f ms\n", millis([&] { data.forecast(); }, 100));

    ForecastPage page;
    page.resize(1262, 920);
    page.load(*db, stats::LastAnswerCounts::load(*db));
    const int answers = 500;
    // One answer after another, moving questions of every category between the marks.
    auto answerAll = [&](bool drawn) {
        for (int i = 0; i < answers; ++i) {
            study::RecordedAnswer r;
            r.answer.category = middleCategories()[i % middleCategories().size()].name;
            r.answer.judgement.right = i % 2;
            r.previousMark = i % 2 ? kWrong : kRight;
            page.apply(r);
            QApplication::processEvents(); // the chart lays its bars out again
            if (drawn)
                page.repaint();            // the table and the chart drawn again, as on screen
        }
    };
    // While the learner answers, the page is a tab behind the study page: it is patched, not drawn.
    page.hide();
    std::printf("page refresh after one answer, behind:   %8.3f ms (mean of %d)\n",
                millis([&] { answerAll(false); }, 3) / answers, answers);
    page.show();
    std::printf("page refresh after one answer, in front: %8.3f ms (mean of %d)\n",
                millis([&] { answerAll(true); }, 3) / answers, answers);
    std::printf("page drawn with nothing changed:         %8.3f ms\n", millis([&] {
                    QApplication::processEvents();
                    page.repaint();
                }, 20));
    return 0;
}
