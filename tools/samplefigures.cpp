// Draws the figures of the sample question bank (data/sample-bank/figures). Run by
// scripts/make-sample-figures; the PNGs it writes are committed, so building never depends on it.
// Each figure belongs to one question of data/sample-bank/bank.json; its numbers must agree with that
// question's text and explanation.

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cstdio>
#include <functional>

namespace {

// Draws a fixed set of figures and writes them as PNG files into one folder. main passes a size
// and a drawing function to save, which prepares a white image, lets the function paint on it and
// stores the result. The drawing functions work with fixed pixel coordinates, so they fit only the
// sizes given in main. Some take a solved flag and add the answer to the same base drawing, which
// keeps question and solution aligned. Results such as node times and expected values are typed
// in, not calculated, so a change to the input data means reworking them by hand.
const QString kFontFamily = QStringLiteral("Noto Sans CJK JP");
const QColor kInk(0x20, 0x20, 0x20);
const QColor kAccent(0xc0, 0x28, 0x28);
const QColor kBlue(0x1f, 0x5f, 0xb0);
const QColor kGreen(0x2a, 0x8a, 0x3a);

// Sizes are in pixels, not points, so text keeps its proportion to the pixel coordinates whatever
// the screen resolution.
QFont font(int pixelSize, bool bold = false)
{
    QFont f(kFontFamily);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// Draws a line with a filled head. shorten trims both ends, so an arrow between node centres stops
// outside the circles. The points must differ, since the length is a divisor, and shorten must
// stay below half the length or the arrow turns round. Activity A runs about 194 pixels from node
// 1 to node 2; trimmed by 24 at each end, about 146 remain.
void arrow(QPainter &p, QPointF from, QPointF to, qreal shorten = 0, qreal head = 10)
{
    const QLineF full(from, to);
    const qreal len = full.length();
    const QPointF a = full.pointAt(shorten / len);
    const QPointF b = full.pointAt((len - shorten) / len);
    p.drawLine(a, b);
    const qreal angle = std::atan2(b.y() - a.y(), b.x() - a.x());
    QPolygonF tip;
    tip << b << b - QPointF(std::cos(angle - 0.4) * head, std::sin(angle - 0.4) * head)
        << b - QPointF(std::cos(angle + 0.4) * head, std::sin(angle + 0.4) * head);
    // Keeps the fill colour from leaking into shapes the caller draws next.
    p.save();
    p.setBrush(p.pen().color());
    p.drawPolygon(tip);
    p.restore();
}

// Uses the painter's current font and pen, so callers set both first. Given flags replace the
// centring in both directions: AlignLeft alone puts the text at the top of its box.
void text(QPainter &p, QRectF box, const QString &s, int flags = Qt::AlignCenter)
{
    p.drawText(box, flags, s);
}

// --- Arrow diagram: activities, durations in days ------------------------------------------------------

struct Activity
{
    const char *name;
    int from, to, days;
};

// Entry 0 is a filler, so that node n is kNodes[n]; the time arrays below do the same.
const QPointF kNodes[] = {{0, 0}, {70, 200}, {230, 90}, {230, 310}, {420, 200}, {420, 360}, {600, 250}};
const Activity kActivities[] = {{"A", 1, 2, 3}, {"B", 1, 3, 5}, {"C", 2, 4, 4}, {"D", 3, 4, 2},
                                {"E", 3, 5, 6}, {"F", 4, 6, 5}, {"G", 5, 6, 2}};

void arrowDiagram(QPainter &p, bool solved)
{
    // The earliest time is the largest arrival over the incoming activities: node 4 gets max(3+4,
    // 5+2) = 7 and node 6 gets max(7+5, 11+2) = 13.
    const int earliest[] = {0, 0, 3, 5, 7, 11, 13};
    // The latest time works back from 13 and takes the smallest: node 3 gets min(8−2, 11−6) = 5
    // and node 2 gets 8−4 = 4. Where both arrays agree there is no slack.
    const int latest[] = {0, 0, 4, 5, 8, 11, 13};
    const qreal r = 22;
    for (const Activity &a : kActivities) {
        // An activity is critical when both its nodes have no slack and its duration fills the gap
        // between them. E qualifies with 5+6 = 11; A fails because node 2 has 3 against 4. The
        // last test would rule out a short activity joining two critical nodes.
        const bool critical = solved && earliest[a.from] == latest[a.from] && earliest[a.to] == latest[a.to]
            && earliest[a.from] + a.days == earliest[a.to];
        p.setPen(QPen(critical ? kAccent : kInk, critical ? 3.5 : 2));
        const QPointF from = kNodes[a.from], to = kNodes[a.to];
        arrow(p, from, to, r + 2);
        const QPointF mid = (from + to) / 2;
        const QLineF line(from, to);
        // A perpendicular 20 pixels long. Subtracting it puts the label on the upper side, because
        // every activity runs left to right and y grows downwards; the (40, 14) offset then
        // centres the 80 × 28 box.
        const QPointF normal = QPointF(-line.dy(), line.dx()) / line.length() * 20;
        p.setFont(font(18, true));
        text(p, QRectF(mid - normal - QPointF(40, 14), QSizeF(80, 28)),
             QStringLiteral("%1 (%2)").arg(QLatin1String(a.name)).arg(a.days));
    }
    // Starts at 1 to pass over the filler. Nodes come after the arrows, and the white brush set
    // here also fills the time boxes, so lines beneath do not run through the numbers.
    for (int n = 1; n <= 6; ++n) {
        p.setPen(QPen(kInk, 2));
        p.setBrush(Qt::white);
        p.drawEllipse(kNodes[n], r, r);
        p.setFont(font(20, true));
        text(p, QRectF(kNodes[n] - QPointF(r, r), QSizeF(2 * r, 2 * r)), QString::number(n));
        if (solved) {
            p.setFont(font(15));
            const QRectF box(kNodes[n] + QPointF(-36, 26), QSizeF(72, 24));
            p.setPen(QPen(kBlue, 1.5));
            p.drawRect(box);
            text(p, box, QStringLiteral("%1 / %2").arg(earliest[n]).arg(latest[n]));
        }
    }
    p.setPen(kInk);
    p.setFont(font(15));
    // The path B→E→G is plain text and must match the activities highlighted above.
    const QString legend = solved
        ? QStringLiteral("□内: 最早結合点時刻 / 最遅結合点時刻(日)   太線: クリティカルパス B→E→G")
        : QStringLiteral("作業名 (所要日数)");
    text(p, QRectF(20, 415, 640, 24), legend, Qt::AlignLeft | Qt::AlignVCenter);
}

// --- Earned value chart ------------------------------------------------------------------------------

struct Chart
{
    QRectF plot;
    qreal maxX, maxY;
    // Maps data values to pixels and flips y, since pixel rows count downwards. With plot (80, 60,
    // 480, 300) and maxima 10 and 200, at(6, 120) is (368, 180). Both axes start at 0, the maxima
    // must not be 0, and values beyond them land outside the plot.
    QPointF at(qreal x, qreal y) const
    {
        return {plot.left() + plot.width() * x / maxX, plot.bottom() - plot.height() * y / maxY};
    }
};

Chart axes(QPainter &p, QRectF plot, qreal maxX, qreal maxY, const QString &xLabel, const QString &yLabel,
           qreal yStep)
{
    Chart c{plot, maxX, maxY};
    p.setPen(QPen(QColor(0xdd, 0xdd, 0xdd), 1));
    for (qreal y = yStep; y <= maxY; y += yStep)
        p.drawLine(c.at(0, y), c.at(maxX, y));
    p.setPen(QPen(kInk, 2));
    arrow(p, c.at(0, 0), c.at(maxX, 0) + QPointF(20, 0));
    arrow(p, c.at(0, 0), c.at(0, maxY) - QPointF(0, 20));
    p.setFont(font(15));
    for (qreal y = 0; y <= maxY; y += yStep)
        text(p, QRectF(c.at(0, y) - QPointF(56, 10), QSizeF(48, 20)), QString::number(y), Qt::AlignRight | Qt::AlignVCenter);
    for (int x = 0; x <= int(maxX); ++x)
        text(p, QRectF(c.at(x, 0) + QPointF(-15, 6), QSizeF(30, 20)), QString::number(x));
    text(p, QRectF(plot.right() - 60, plot.bottom() + 26, 120, 22), xLabel);
    text(p, QRectF(plot.left() - 60, plot.top() - 44, 160, 22), yLabel, Qt::AlignLeft | Qt::AlignVCenter);
    return c;
}

// points must hold at least one entry, as the path starts at points[0].
void polyline(QPainter &p, const Chart &c, const QList<QPointF> &points, const QPen &pen)
{
    p.setPen(pen);
    // drawPath also fills with the current brush, which would turn the curve into a closed area.
    p.setBrush(Qt::NoBrush);
    QPainterPath path(c.at(points[0].x(), points[0].y()));
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(c.at(points[i].x(), points[i].y()));
    p.drawPath(path);
}

void earnedValue(QPainter &p, bool solved)
{
    const Chart c = axes(p, QRectF(80, 60, 480, 300), 10, 200, QStringLiteral("経過月"),
                         QStringLiteral("金額(百万円)"), 40);
    // pv runs over all ten months, while ac and ev stop at month 6, the status date. Their values
    // there, 120, 110 and 96, are repeated as text in the labels below.
    const QList<QPointF> pv = {{0, 0}, {1, 8}, {2, 20}, {3, 38}, {4, 60}, {5, 88}, {6, 120},
                               {7, 148}, {8, 170}, {9, 188}, {10, 200}};
    const QList<QPointF> ac = {{0, 0}, {1, 9}, {2, 22}, {3, 42}, {4, 66}, {5, 90}, {6, 110}};
    const QList<QPointF> ev = {{0, 0}, {1, 7}, {2, 18}, {3, 33}, {4, 52}, {5, 72}, {6, 96}};
    polyline(p, c, pv, QPen(kInk, 2.5, Qt::DashLine));
    polyline(p, c, ac, QPen(kAccent, 3));
    polyline(p, c, ev, QPen(kBlue, 3));
    p.setFont(font(16, true));
    p.setPen(kInk);
    text(p, QRectF(c.at(8, 170) + QPointF(-70, -36), QSizeF(60, 22)), QStringLiteral("PV"));
    p.setPen(QPen(kInk, 1.5, Qt::DotLine));
    p.drawLine(c.at(6, 0), c.at(6, 200));
    p.setFont(font(15));
    p.setPen(kInk);
    text(p, QRectF(c.at(6, 200) + QPointF(-40, -24), QSizeF(80, 22)), QStringLiteral("現在"));
    // Values at the status date, right of the dotted line, each in its curve's colour.
    p.setFont(font(15, true));
    p.setPen(kInk);
    text(p, QRectF(c.at(6, 120) + QPointF(-92, -22), QSizeF(84, 20)), QStringLiteral("PV 120"), Qt::AlignRight);
    p.setPen(kAccent);
    text(p, QRectF(c.at(6, 110) + QPointF(-92, -24), QSizeF(84, 20)), QStringLiteral("AC 110"), Qt::AlignRight);
    p.setPen(kBlue);
    text(p, QRectF(c.at(6, 96) + QPointF(8, -2), QSizeF(84, 20)), QStringLiteral("EV 96"), Qt::AlignLeft);
    if (solved) {
        // Both arrows start at the EV level: the first climbs 24 units to PV, 36 pixels, the
        // second 14 units to AC, 21 pixels. The smaller head of 8 fits these short lengths.
        const qreal x1 = c.at(6, 0).x() + 80, x2 = x1 + 90;
        p.setPen(QPen(kGreen, 2.5));
        arrow(p, QPointF(x1, c.at(6, 96).y()), QPointF(x1, c.at(6, 120).y()), 0, 8);
        arrow(p, QPointF(x2, c.at(6, 96).y()), QPointF(x2, c.at(6, 110).y()), 0, 8);
        p.setPen(QPen(kGreen, 1, Qt::DotLine));
        p.drawLine(c.at(6, 96), QPointF(x2 + 10, c.at(6, 96).y()));
        p.drawLine(c.at(6, 120), QPointF(x1 + 10, c.at(6, 120).y()));
        p.drawLine(c.at(6, 110), QPointF(x2 + 10, c.at(6, 110).y()));
        p.setFont(font(14, true));
        p.setPen(kGreen);
        // 108 and 103 are the midpoints of 96 to 120 and 96 to 110, so each label sits halfway
        // along its arrow.
        text(p, QRectF(x1 + 4, c.at(6, 108).y() - 10, 80, 20), QStringLiteral("SV −24"), Qt::AlignLeft);
        text(p, QRectF(x2 + 4, c.at(6, 103).y() - 10, 80, 20), QStringLiteral("CV −14"), Qt::AlignLeft);
        p.setFont(font(15));
        p.setPen(kInk);
        text(p, QRectF(80, 395, 560, 22), QStringLiteral("SPI = EV/PV = 96/120 = 0.80    CPI = EV/AC = 96/110 ≒ 0.87"),
             Qt::AlignLeft);
    }
}

// --- Decision tree -------------------------------------------------------------------------------------

void decisionTree(QPainter &p, bool solved)
{
    struct Leaf
    {
        const char *label;
        // Kept as text because it is only printed; no sum is done with it.
        QString probability;
        int value;
        qreal y;
    };
    struct Branch
    {
        QString name;
        qreal y;
        QList<Leaf> leaves;
        // Typed in: 900×0.6 − 300×0.4 = 420 and 500×0.6 + 200×0.4 = 380.
        int emv;
    };
    const QList<Branch> branches = {
        {QStringLiteral("案1: 自社開発"), 120,
         {{"需要大", QStringLiteral("0.6"), 900, 60}, {"需要小", QStringLiteral("0.4"), -300, 170}}, 420},
        {QStringLiteral("案2: パッケージ導入"), 320,
         {{"需要大", QStringLiteral("0.6"), 500, 270}, {"需要小", QStringLiteral("0.4"), 200, 380}}, 380},
    };
    const QPointF root(60, 220);
    p.setPen(QPen(kInk, 2));
    p.setBrush(QColor(0xee, 0xee, 0xee));
    p.drawRect(QRectF(root - QPointF(16, 16), QSizeF(32, 32)));
    for (const Branch &b : branches) {
        const QPointF chance(300, b.y);
        // The better branch is picked by the literal 420, so a new best value has to be changed
        // here as well.
        p.setPen(QPen(solved && b.emv == 420 ? kAccent : kInk, solved && b.emv == 420 ? 3 : 2));
        p.drawLine(root + QPointF(16, 0), chance - QPointF(18, 0));
        p.setPen(kInk);
        p.setFont(font(16, true));
        // Above the upper branch, below the lower one, so that no label crosses a line.
        text(p, QRectF(chance.x() - 200, b.y < root.y() ? chance.y() - 44 : chance.y() + 22, 180, 24), b.name,
             Qt::AlignRight | Qt::AlignVCenter);
        p.setPen(QPen(kInk, 2));
        p.setBrush(Qt::white);
        p.drawEllipse(chance, 18, 18);
        for (const Leaf &l : b.leaves) {
            const QPointF end(520, l.y);
            p.setPen(QPen(kInk, 2));
            p.drawLine(chance + QPointF(18, 0), end);
            p.setFont(font(15));
            // The label is centred on the line's midpoint, lifted for the upper leaf and lowered
            // for the lower one. For the first leaf the midpoint is (410, 90) and the box starts
            // at y = 54.
            text(p, QRectF((chance.x() + end.x()) / 2 - 60, (chance.y() + end.y()) / 2 + (l.y < chance.y() ? -36 : 4), 120, 22),
                 QStringLiteral("%1 %2").arg(QString::fromUtf8(l.label), l.probability));
            p.setFont(font(16, true));
            text(p, QRectF(end.x() + 6, end.y() - 12, 120, 24), QStringLiteral("%1百万円").arg(l.value),
                 Qt::AlignLeft | Qt::AlignVCenter);
        }
        if (solved) {
            p.setPen(kBlue);
            p.setFont(font(15, true));
            text(p, QRectF(chance.x() - 80, chance.y() + 20, 160, 22), QStringLiteral("期待値 %1").arg(b.emv));
        }
    }
    p.setPen(kInk);
    p.setFont(font(14));
    text(p, QRectF(20, 420, 620, 22),
         solved ? QStringLiteral("案1: 900×0.6+(−300)×0.4=420   案2: 500×0.6+200×0.4=380")
                : QStringLiteral("□: 意思決定ノード  ○: 確率ノード   金額は利益(百万円)"),
         Qt::AlignLeft | Qt::AlignVCenter);
}

// --- Network -------------------------------------------------------------------------------------------

void network(QPainter &p)
{
    // Puts the title at the top, then one 18-pixel row per line from 28 pixels down. Nothing
    // checks the height: the 86-pixel host boxes have room for three lines.
    auto box = [&](QRectF r, const QString &title, const QStringList &lines) {
        p.setPen(QPen(kInk, 2));
        p.setBrush(QColor(0xf4, 0xf7, 0xfb));
        p.drawRoundedRect(r, 6, 6);
        p.setFont(font(16, true));
        text(p, QRectF(r.left(), r.top() + 4, r.width(), 22), title);
        p.setFont(font(13));
        for (qsizetype i = 0; i < lines.size(); ++i)
            text(p, QRectF(r.left() + 4, r.top() + 28 + 18 * i, r.width() - 8, 18), lines[i]);
    };
    p.setPen(QPen(kInk, 3));
    // The segments stop at x = 310 and start again at 350; the gap is bridged only through the
    // router, whose box spans 250 to 410 and so meets both uplinks.
    p.drawLine(QPointF(20, 150), QPointF(310, 150));
    p.drawLine(QPointF(350, 150), QPointF(640, 150));
    p.setFont(font(14));
    text(p, QRectF(30, 120, 260, 22), QStringLiteral("セグメント1  192.168.1.0/24"));
    text(p, QRectF(370, 120, 260, 22), QStringLiteral("セグメント2  192.168.2.0/24"));
    // The router sits between both segments.
    p.setPen(QPen(kInk, 2));
    p.drawLine(QPointF(310, 150), QPointF(310, 80));
    p.drawLine(QPointF(350, 150), QPointF(350, 80));
    box(QRectF(250, 10, 160, 70), QStringLiteral("ルータ"),
        {QStringLiteral("192.168.1.1 / 192.168.2.1")});
    struct Host
    {
        QString name, address, gateway;
        qreal x;
    };
    // x is the left edge of a 140-pixel box. 20 and 170 fall under segment 1, 350 and 500 under
    // segment 2, so x decides which segment the host's line at x + 70 touches.
    const QList<Host> hosts = {
        {QStringLiteral("サーバ"), QStringLiteral("192.168.1.100/24"), QStringLiteral("192.168.1.1"), 20},
        {QStringLiteral("PC-A"), QStringLiteral("192.168.1.10/24"), QStringLiteral("192.168.1.1"), 170},
        {QStringLiteral("PC-B"), QStringLiteral("192.168.2.20/24"), QStringLiteral("192.168.1.1"), 350},
        {QStringLiteral("PC-C"), QStringLiteral("192.168.2.30/24"), QStringLiteral("192.168.2.1"), 500},
    };
    for (const Host &h : hosts) {
        p.setPen(QPen(kInk, 2));
        p.drawLine(QPointF(h.x + 70, 150), QPointF(h.x + 70, 210));
        box(QRectF(h.x, 210, 140, 86), h.name,
            {QStringLiteral("IP ") + h.address, QStringLiteral("GW ") + h.gateway});
    }
    p.setPen(kInk);
    p.setFont(font(13));
    text(p, QRectF(20, 310, 620, 22), QStringLiteral("IP: IPアドレス/プレフィックス長   GW: デフォルトゲートウェイ"),
         Qt::AlignLeft | Qt::AlignVCenter);
}

// --- Table of a relation -------------------------------------------------------------------------------

void table(QPainter &p, QPointF origin, const QStringList &header, const QList<QStringList> &rows,
           const QList<int> &widths, int underlined)
{
    const qreal h = 30;
    qreal x = origin.x();
    // Works column by column, header cell first and then its body cells. widths and each row need
    // an entry for each header, as nothing checks the sizes.
    for (qsizetype c = 0; c < header.size(); ++c) {
        const QRectF cell(x, origin.y(), widths[c], h);
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(QColor(0xe8, 0xee, 0xf6));
        p.drawRect(cell);
        p.setFont(font(15, true));
        text(p, cell, header[c]);
        // underlined counts columns from the left: with 2, the first two headers are marked as the
        // key.
        if (c < underlined)
            p.drawLine(cell.bottomLeft() + QPointF(8, -5), cell.bottomRight() + QPointF(-8, -5));
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const QRectF body(x, origin.y() + h * (r + 1), widths[c], h);
            p.setBrush(Qt::white);
            p.drawRect(body);
            p.setFont(font(14));
            text(p, body, rows[r][c]);
        }
        x += widths[c];
    }
}

void orders(QPainter &p)
{
    p.setPen(kInk);
    p.setFont(font(16, true));
    text(p, QRectF(20, 10, 600, 24), QStringLiteral("受注表"), Qt::AlignLeft | Qt::AlignVCenter);
    table(p, QPointF(20, 40),
          {QStringLiteral("受注番号"), QStringLiteral("商品番号"), QStringLiteral("受注日"), QStringLiteral("顧客番号"),
           QStringLiteral("顧客名"), QStringLiteral("商品名"), QStringLiteral("数量")},
          {{QStringLiteral("1001"), QStringLiteral("P10"), QStringLiteral("4/1"), QStringLiteral("C01"),
            QStringLiteral("北山商事"), QStringLiteral("ノートPC"), QStringLiteral("3")},
           {QStringLiteral("1001"), QStringLiteral("P22"), QStringLiteral("4/1"), QStringLiteral("C01"),
            QStringLiteral("北山商事"), QStringLiteral("モニタ"), QStringLiteral("3")},
           {QStringLiteral("1002"), QStringLiteral("P10"), QStringLiteral("4/2"), QStringLiteral("C07"),
            QStringLiteral("南野工業"), QStringLiteral("ノートPC"), QStringLiteral("1")}},
          {90, 90, 70, 90, 100, 100, 60}, 2);
    p.setFont(font(13));
    p.setPen(kInk);
    text(p, QRectF(20, 170, 600, 22), QStringLiteral("下線: 主キー(受注番号, 商品番号)"), Qt::AlignLeft | Qt::AlignVCenter);
}

// --- Gantt chart with a progress line ------------------------------------------------------------------

void gantt(QPainter &p)
{
    struct Task
    {
        QString name;
        // These are boundaries, not week numbers: 0 to 3 covers the columns labelled 1 to 3.
        int start, end;   // planned, in weeks
        qreal progressTo; // week up to which the work is done
    };
    const QList<Task> tasks = {
        {QStringLiteral("要件定義"), 0, 3, 3},
        {QStringLiteral("基本設計"), 2, 6, 5.5},
        {QStringLiteral("詳細設計"), 4, 8, 4},
        {QStringLiteral("テスト計画"), 3, 7, 5},
    };
    // Eight weeks of 55 end at x = 570 and four rows of 50 end at y = 250, which leaves room for
    // the legend in the 600 × 300 image.
    const qreal left = 130, top = 50, week = 55, rowH = 50;
    p.setFont(font(14));
    for (int w = 0; w <= 8; ++w) {
        p.setPen(QPen(QColor(0xcc, 0xcc, 0xcc), 1));
        p.drawLine(QPointF(left + w * week, top), QPointF(left + w * week, top + rowH * tasks.size()));
        if (w < 8) {
            p.setPen(kInk);
            text(p, QRectF(left + w * week, top - 26, week, 22), QStringLiteral("%1週").arg(w + 1));
        }
    }
    QPolygonF line;
    const qreal today = 5;
    // The line begins and ends on the status date, 6 pixels outside the rows, and takes one point
    // in each row between.
    line << QPointF(left + today * week, top - 6);
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const Task &t = tasks[i];
        const qreal y = top + rowH * i;
        p.setPen(kInk);
        p.setFont(font(15, true));
        text(p, QRectF(10, y, left - 20, rowH), t.name, Qt::AlignLeft | Qt::AlignVCenter);
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(left + t.start * week, y + 12, (t.end - t.start) * week, rowH - 24));
        p.setBrush(QColor(0x9a, 0xb8, 0xe0));
        // Painted over the white plan bar from the same start. A task with no progress, such as
        // 詳細設計 at week 4, has width 0, so no blue area shows.
        p.drawRect(QRectF(left + t.start * week, y + 12, (t.progressTo - t.start) * week, rowH - 24));
        // A finished task is on schedule: the line passes it at the status date.
        const qreal x = t.progressTo >= t.end ? today : t.progressTo;
        // The four tasks give x = 5, 5.5, 4 and 5: 基本設計 bends right because it is half a week
        // ahead, 詳細設計 bends left because it is a week behind.
        line << QPointF(left + x * week, y + rowH / 2);
    }
    line << QPointF(left + today * week, top + rowH * tasks.size() + 6);
    p.setPen(QPen(kAccent, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(line);
    p.setPen(kInk);
    p.setFont(font(13));
    text(p, QRectF(10, top + rowH * tasks.size() + 14, 620, 22),
         QStringLiteral("□ 計画   ■ 実績(完了した分)   赤線: 5週末時点のイナズマ線"), Qt::AlignLeft | Qt::AlignVCenter);
}

// --- Control chart -------------------------------------------------------------------------------------

void controlChart(QPainter &p)
{
    // All 14 values stay between the limits 47 and 53, but the last seven, 50.1 to 51.9, rise
    // without a break above the centre line.
    const QList<qreal> values = {50.2, 49.1, 50.8, 49.6, 50.4, 48.9, 49.8, 50.1, 50.3, 50.6, 50.9, 51.2, 51.5, 51.9};
    // The vertical range of 8 stands for 46 to 54, as y() takes 46 off first: 50 falls at pixel
    // row 170 and 53 at 72.5.
    const Chart c{QRectF(80, 40, 500, 260), 15, 8};
    auto y = [&](qreal v) { return c.at(0, v - 46).y(); };
    p.setFont(font(14));
    struct Limit
    {
        qreal value;
        QString label;
        Qt::PenStyle style;
    };
    for (const Limit &l : {Limit{53, QStringLiteral("UCL 53.0"), Qt::DashLine}, Limit{50, QStringLiteral("CL 50.0"), Qt::SolidLine},
                           Limit{47, QStringLiteral("LCL 47.0"), Qt::DashLine}}) {
        p.setPen(QPen(kInk, 1.5, l.style));
        p.drawLine(QPointF(c.plot.left(), y(l.value)), QPointF(c.plot.right(), y(l.value)));
        p.setPen(kInk);
        text(p, QRectF(c.plot.right() + 4, y(l.value) - 10, 80, 20), l.label, Qt::AlignLeft | Qt::AlignVCenter);
    }
    p.setPen(QPen(kInk, 2));
    p.drawLine(c.plot.bottomLeft(), c.plot.bottomRight());
    p.drawLine(c.plot.bottomLeft(), c.plot.topLeft());
    QPolygonF points;
    // Sample numbers start at 1, and 15 units for 14 samples keep the last point off the right
    // edge.
    for (qsizetype i = 0; i < values.size(); ++i)
        points << QPointF(c.at(i + 1, 0).x(), y(values[i]));
    p.setPen(QPen(kBlue, 2));
    p.drawPolyline(points);
    p.setBrush(kBlue);
    for (const QPointF &pt : points)
        p.drawEllipse(pt, 4, 4);
    p.setPen(kInk);
    for (int i = 1; i <= values.size(); ++i)
        text(p, QRectF(c.at(i, 0).x() - 12, c.plot.bottom() + 4, 24, 20), QString::number(i));
    text(p, QRectF(c.plot.right() - 80, c.plot.bottom() + 24, 120, 20), QStringLiteral("サンプル番号"));
    text(p, QRectF(10, 10, 300, 22), QStringLiteral("部品の寸法(mm)の管理図"), Qt::AlignLeft | Qt::AlignVCenter);
}

bool save(const QString &folder, const QString &name, QSize size, const std::function<void(QPainter &)> &draw)
{
    QImage image(size, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so it has to be filled before drawing.
    image.fill(Qt::white);
    {
        // Lives in its own block so that painting has ended before the image is saved.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        draw(p);
    }
    const QString path = QDir(folder).filePath(name);
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Drawing needs fonts, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Reads the platform variable, so it must come after the lines above. It also removes Qt's own
    // options from argc, so the count is checked afterwards.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: mirevo-sample-figures OUTDIR\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    // &= does not short-circuit, so after a failure the remaining figures are still drawn, and the
    // exit code is 1 if one failed.
    bool ok = true;
    ok &= save(folder, QStringLiteral("arrow-diagram.png"), {660, 450}, [](QPainter &p) { arrowDiagram(p, false); });
    ok &= save(folder, QStringLiteral("arrow-diagram-solved.png"), {660, 450}, [](QPainter &p) { arrowDiagram(p, true); });
    ok &= save(folder, QStringLiteral("earned-value.png"), {660, 430}, [](QPainter &p) { earnedValue(p, false); });
    ok &= save(folder, QStringLiteral("earned-value-solved.png"), {660, 430}, [](QPainter &p) { earnedValue(p, true); });
    ok &= save(folder, QStringLiteral("decision-tree.png"), {660, 450}, [](QPainter &p) { decisionTree(p, false); });
    ok &= save(folder, QStringLiteral("decision-tree-solved.png"), {660, 450}, [](QPainter &p) { decisionTree(p, true); });
    ok &= save(folder, QStringLiteral("network.png"), {660, 340}, network);
    ok &= save(folder, QStringLiteral("orders-table.png"), {640, 200}, orders);
    ok &= save(folder, QStringLiteral("gantt-progress.png"), {600, 300}, gantt);
    ok &= save(folder, QStringLiteral("control-chart.png"), {680, 340}, controlChart);
    return ok ? 0 : 1;
}
